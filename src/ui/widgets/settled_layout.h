#pragma once
// A layout that follows its own width (cards in columns, cells that wrap, rows measured at a width) is
// decided once the size has settled, never inside the resize that asked for it.
//
// Laying out again inside resizeEvent feeds back: the new rows change the content's height, the scroll
// bar comes or goes, the viewport's width changes and the resize comes back inside the layout, with no
// bound (the 待接单 grid nested 2,494 rebuilds and crashed). Here a resize only asks (schedule()); the
// check runs once the event loop is free, at most once per turn however many resizes came, and lays out
// only when what the layout tells apart at the width (its key: the columns, a card's width) differs from
// the last layout's. The width it reads does not flip with the scroll bar its own result brings: a scroll
// area's is its viewport's with the scroll bar's room always kept (roomyWidth), and a widget whose width
// an outer scroll bar changes keeps that bar's room too.
//
// The checks of one turn run together, outer layouts first (after the layouts Qt has pending), so that a
// page inside a column that settles reads its final width and lays out once; an inner layout whose outer
// one asks again waits with it for the next turn. SETTLED_TRACE=1 tells on the console what asks and runs.
#include <QObject>
#include <functional>

class QAbstractScrollArea;
class QWidget;

class SettledLayout : public QObject {
    Q_OBJECT
public:
    // `layout(width)` lays the owner out at a width. `key(width)` tells apart what the layout does at that
    // width (by default the width itself). `width()` is the width the layout reads (by default the owner's,
    // or for a scroll area the viewport's with the scroll bar's room kept).
    SettledLayout(QWidget *owner, std::function<void(int width)> layout, std::function<qint64(int width)> key = {},
                  std::function<int()> width = {});
    ~SettledLayout() override;

    // From resizeEvent (or a viewport's Resize): a check once the event loop is free. Calls within one
    // turn of the loop fold into one.
    void schedule();
    // Lays out now at the settled width (new content); a pending check is dropped.
    void layoutNow();
    // The width the layout reads now: by default the owner's (a scroll area's viewport's, see roomyWidth),
    // less the room of the scroll bars around it that do not show.
    int width() const;
    // Whether it follows the owner's width (not a width or height of its own choosing).
    bool followsWidth() const { return !_width; }
    // What the layout tells apart at a width (a test looks for the widths where it changes).
    qint64 keyAt(int width) const { return _key ? _key(width) : width; }
    // A helper that only follows Qt's geometry (a list's scroll bars and rows), which may run again as the
    // viewport settles, is not counted among the layouts a size change brings.
    void setCounted(bool counted) { _counted = counted; }

    // How many times it laid out, and how many of them a size change brought (a size change may lay out
    // once; new content lays out besides).
    int layouts() const { return _layouts; }
    int sizeLayouts() const { return _sizeLayouts; }
    bool pending() const { return _pending; }
    // Checks asked for and not yet run, across the program: a test waits until none is left.
    static int pendingCount();
    // The viewport's width with the vertical scroll bar's room kept whether or not the bar shows (none
    // where the bar is always off).
    static int roomyWidth(const QAbstractScrollArea *area);

private:
    static void runBatch();
    void settle();
    void run(int width);

    QWidget *_owner;
    std::function<void(int)> _layout;
    std::function<qint64(int)> _key;
    std::function<int()> _width;
    bool _counted = true;
    bool _pending = false;
    bool _laidOut = false;
    bool _running = false;
    qint64 _laidKey = 0;
    int _layouts = 0;
    int _sizeLayouts = 0;
};
