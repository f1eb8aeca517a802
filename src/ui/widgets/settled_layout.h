#pragma once
// A layout that follows its own width (cards in columns, cells that wrap, rows measured at a width) is
// decided once the size has settled, never inside the resize that asked for it.
//
// Laying out again inside resizeEvent feeds back: the new rows change the content's height, the scroll
// bar comes or goes, the viewport's width changes and the resize comes back inside the layout, with no
// bound. Here a resize only asks (schedule()); the check runs once the event loop is free, at most once
// per turn however many resizes came, and lays out only when what the layout tells apart at the width
// (its key: the columns, a card's width) differs from the last layout's. The width it reads does not flip
// with the scroll bar its own result brings: a scroll area's is its viewport's with the scroll bar's room
// always kept (roomyWidth), and a widget whose width an outer scroll bar changes keeps that bar's room too.
// A grid counts its columns from the width with that room given back (grid()), so the bar's coming changes
// neither its columns nor its cells.
//
// The checks of one turn run together, outer layouts first (after the layouts Qt has pending), so that a
// page inside a column that settles reads its final width and lays out once; an inner layout whose outer
// one asks again waits with it for the next turn. A turn costs O(n log n) in the layouts asked: they are
// ordered once by depth, and what ran is marked on the helper itself. SETTLED_TRACE=1 tells on the console
// what asks and runs.
#include <QObject>
#include <algorithm>
#include <functional>

class QAbstractScrollArea;
class QWidget;

class SettledLayout : public QObject {
    Q_OBJECT
public:
    // What a layout reads once the size has settled (its extent).
    enum class Measure {
        // The owner's width (a scroll area's viewport's, see roomyWidth), less the room of the scroll bars
        // around it that do not show.
        ownerWidth,
        // The roomy width of the scroll area that Options::area gives; while it is not shown, the owner's width
        // with the area's scroll bar's room kept (the owner's width alone while there is no area).
        areaWidth,
        // The owner's width as it stands, for a layout that must match its real geometry (a height for its
        // width).
        ownWidth,
        // The owner's height (a rail that follows the window's height).
        ownerHeight,
        // The width of the owner's window (a grid whose columns follow the window however wide its page).
        windowWidth,
    };

    struct Options {
        Measure measure = Measure::ownerWidth;
        // For Measure::areaWidth: the scroll area whose width is read (it may come and go).
        std::function<const QAbstractScrollArea *()> area;
        // Besides the extent, a state the layout follows (the sign-in form's orientation): a check lays out
        // again when it differs from the last layout's.
        std::function<qint64()> mode;
        // What the layout tells apart at an extent, a function of the extent alone (by default the extent).
        std::function<qint64(int extent)> key;
        // Lays the owner out at the extent.
        std::function<void(int extent)> layout;
    };

    // A grid's count at a width: columns = ⌊W ÷ slot⌋, at least one, where W is the full width (the scroll
    // bars' room given back, so their coming does not change it); the cells share `room`, the width that
    // keeps the bars' room, so they fit whether or not a bar shows.
    struct Grid {
        int columns = 1;
        int room = 0;
        // The width of each cell of a list view's grid (`setGridSize`) that shares the room: the view wraps a
        // cell whose right edge reaches the room's last pixel, so the cells share one pixel less.
        int listCellWidth() const { return std::max(1, (room - 1) / std::max(1, columns)); }
    };

    SettledLayout(QWidget *owner, Options options);
    ~SettledLayout() override;

    // From resizeEvent (or a viewport's Resize): a check once the event loop is free. Calls within one
    // turn of the loop fold into one.
    void schedule();
    // Lays out now at the settled extent (new content); a pending check is dropped. Asked during a layout,
    // it lays out again right after that layout ends, at most once a turn: one that still asks for itself
    // runs at the next turn's check, and if it asks again there (two layouts that ask for each other's
    // layoutNow()) it stops until something else asks (told under SETTLED_TRACE).
    void layoutNow();
    // The extent the layout reads now (see Measure).
    int width() const;
    // The room taken off width() for scroll bars, whether or not they show (0 where no bar can come).
    int barRoom() const;
    // The grid of `slot`-wide columns at an extent (the measured one by default).
    Grid grid(int extent, int slot) const;
    Grid grid(int slot) const { return grid(width(), slot); }
    // The grid the owner would count were it `ownerWidth` wide (a height asked for a width): the extent
    // follows the owner's width as the measured one does; a window's width does not.
    Grid gridAtOwnerWidth(int ownerWidth, int slot) const;
    // ⌊full ÷ slot⌋, at least one: the count every grid uses.
    static int columnsFor(int fullWidth, int slot) { return slot > 0 ? std::max(1, fullWidth / slot) : 1; }
    // Whether it measures the owner's width (Measure::ownerWidth), which follows the window's.
    bool followsWidth() const { return _o.measure == Measure::ownerWidth; }
    Measure measure() const { return _o.measure; }
    // The scroll area a Measure::areaWidth layout reads (null for the others, or while it has none).
    const QAbstractScrollArea *area() const { return _o.area ? _o.area() : nullptr; }
    // The slot of the grid it last counted (0 while it counts none): a test compares the columns shown with
    // ⌊W ÷ slot⌋.
    int slot() const { return _slot; }
    // What the layout tells apart at an extent (a test looks for the widths where it changes).
    qint64 keyAt(int extent) const { return _o.key ? _o.key(extent) : extent; }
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
    // The room a scroll area's vertical bar takes when it shows (0 when it is always off or lies over the
    // content).
    static int barRoomOf(const QAbstractScrollArea *area);

private:
    static void runBatch();
    void settle();
    void run(int extent);
    qint64 modeNow() const { return _o.mode ? _o.mode() : 0; }

    QWidget *_owner;
    Options _o;
    bool _counted = true;
    bool _pending = false;
    bool _queued = false; // in the queue of the coming turn
    bool _laidOut = false;
    bool _running = false;
    bool _again = false;  // layoutNow() came during a layout
    bool _forced = false; // the next check lays out whatever the key (new content that waited)
    bool _cycling = false; // its last run asked for itself twice and waits for the next turn's check
    quint64 _ranTurn = 0; // the turn it last ran in
    qint64 _laidKey = 0;
    qint64 _laidMode = 0;
    int _layouts = 0;
    int _sizeLayouts = 0;
    mutable int _slot = 0;
};
