#pragma once
// The pull-to-refresh list whose rows are real widgets (page sections, cards with buttons, rows of a
// grid, finance cards that open and close): each row is one item of the recycling list with its own
// height, and its widget lies on it, taking the list's width. A row's height is either given or
// measured at the list's width, again whenever the width or the row's layout changes. Screen readers
// see the rows' widgets, and so their texts and buttons, as the list's children.
// Only the rows in or near the viewport are shown, measured and laid out; the others stay hidden, out of
// the viewport, until a scroll brings them near. A row off screen keeps the height it was last measured at,
// or, never measured, the height of the last row measured, until it comes near: a resize or a scroll of a
// list of thousands of rows costs what the rows near the viewport cost, and adding rows is linear. When a
// row's true height arrives above the viewport, the row at the viewport's top stays where it is (the
// content does not jump under the reader's eye). A hidden row keeps its whole text as its description.
#include "ui/widgets/refresh_list_view.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>

class QStandardItemModel;
class SettledLayout;

class WidgetRowList : public RefreshListView {
    Q_OBJECT
public:
    explicit WidgetRowList(QWidget *parent = nullptr);

    // Removes every row; the list deletes their widgets.
    void clearRows();
    // Adds a row after the last one; the list takes the widget. `height` 0 measures the row at the
    // list's width (and again when either changes). `text` is the row's whole text, told to assistive
    // technology as the row's description (its controls keep their own names).
    void addRow(QWidget *row, int height, const QString &text);
    int rowCount() const { return int(_widgets.size()); }
    QWidget *rowWidget(int row) const;

    // A measured row's widget changed its height (opened or closed): measured again at once if it lies near
    // the viewport (else when it comes near), the row at the viewport's top kept in place.
    void rowHeightChanged(QWidget *widget);
    // Something inside a row changed its height (a grid that reflowed); tells the row's list.
    static void heightChangedInside(QWidget *inside);
    // Every measured row is out of date: those near the viewport are measured again at once (the rows move at
    // once), the others when they come near.
    void remeasure();
    // Measures again once the event loop is free (new content counts only once it is shown).
    void scheduleRemeasure();
    // The height a measured row takes at the list's current width.
    int measuredHeight(QWidget *row) const;
    // Whether the row's widget is shown and laid out (it lies in or near the viewport, or holds the focus).
    bool rowLaidOut(int row) const;
    // The work done so far, for tests and benchmarks: rows measured at a width, and rows placed (given a
    // geometry, shown or hidden).
    int measurements() const { return _measurements; }
    int placements() const { return _placed; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    // Places every row at its item; shows the rows near the viewport and hides the rest.
    void updateEditorGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *e) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    // Measures the rows that come near and were not measured since their content or the width changed, lays
    // the items out again if a height changed, and places the rows: those near the viewport (and the one
    // holding the focus) shown at their items, the others hidden. `all`: every shown row is given its item's
    // geometry again (after the items were laid out), not only those that moved.
    void placeRows(bool all);
    // The part of the viewport's coordinates whose rows are shown: the viewport and a screen above and below.
    QRect shownBand() const;
    // The first row whose item reaches `y` (viewport coordinates) or lies below it; rowCount() if none.
    int firstRowReaching(int y) const;
    // Measures the out-of-date rows near the viewport, from the row at its top (`top`, whose item starts at
    // `from`); true if a height changed.
    bool measureNear(int top, int from);
    // Measures the out-of-date rows near the viewport and lays the items out again if a height changed,
    // keeping the row at the viewport's top where it was.
    void measureNearKeepingTop();
    // Measures one row at the list's width if it is out of date; true if its height changed.
    bool refreshRow(int row);
    // Measures the out-of-date rows near the viewport and places the rows once the event loop is free.
    void schedulePlacing();
    // A hidden row lies outside the viewport, so that nothing takes its old place for where it is.
    static void park(QWidget *row);
    bool measuredRow(int row) const { return _measuredAt.at(row) != kGiven; }

    static constexpr int kGiven = -2;   // a row of a given height, never measured
    static constexpr int kOutdated = -1; // measured before its content or the width changed, or never

    QStandardItemModel *_rows;
    SettledLayout *_widthLayout;
    QList<QPointer<QWidget>> _widgets; // a page may delete a row's widget: its row then stays empty
    QHash<const QWidget *, int> _rowOf;
    // For each row: the round of measuring (see _round) its height is of, kOutdated or kGiven.
    QList<int> _measuredAt;
    int _round = 0;      // a new width or new content starts a new round: every measured row is out of date
    int _roundWidth = -1; // the width the round started at
    int _estimate = 0;   // the height of the last row measured, for rows not measured yet
    int _measuredCount = 0; // rows without a given height
    int _contentHeight = 0; // the items' heights added up
    QList<int> _shown;   // the rows whose widgets show, in order
    QHash<int, QRect> _shownAt; // the item each shown row was last placed at
    bool _placing = false;
    bool _inserting = false;
    bool _remeasurePending = false;
    bool _outdateAll = false; // the pending check starts a new round of measuring
    int _fullPlacements = 0; // counts placeRows(true), to tell whether a pending item layout placed the rows
    int _measurements = 0;
    int _placed = 0;
};
