#pragma once
// The pull-to-refresh list whose rows are real widgets (page sections, cards with buttons, rows of a
// grid, finance cards that open and close): each row is one item of the recycling list with its own
// height, and its widget lies on it, taking the list's width. A row's height is either given or
// measured at the list's width, again whenever the width or the row's layout changes. Screen readers
// see the rows' widgets, and so their texts and buttons, as the list's children.
// Only the rows in or near the viewport are shown and so laid out; the others stay hidden at their
// places, their heights known, until a scroll brings them near (a resize of a list of hundreds of rows
// lays out a few screens of them, not all). A hidden row keeps its whole text as its description.
#include "ui/widgets/refresh_list_view.h"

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
    int rowCountShown() const { return rowCount(); }
    QWidget *rowWidget(int row) const;

    // A measured row's widget changed its height (opened or closed): measured again at once.
    void rowHeightChanged(QWidget *widget);
    // Something inside a row changed its height (a grid that reflowed); tells the row's list.
    static void heightChangedInside(QWidget *inside);
    // Measures every measured row again; the rows move at once.
    void remeasure();
    // Measures again once the event loop is free (new content counts only once it is shown).
    void scheduleRemeasure();
    // The height a measured row takes at the list's current width.
    int measuredHeight(QWidget *row) const;
    // Whether the row's widget is shown and laid out (it lies in or near the viewport, or holds the focus).
    bool rowLaidOut(int row) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    // Places every row at its item; shows the rows near the viewport and hides the rest.
    void updateEditorGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *e) override;

private:
    // Places the rows: `all` sets every row's geometry (after the items were laid out); otherwise only
    // rows that come near the viewport or leave it change (after a scroll, which moved the rest).
    void placeRows(bool all);
    // The part of the viewport's coordinates whose rows are shown: the viewport and a screen above and below.
    QRect shownBand() const;

    QStandardItemModel *_rows;
    SettledLayout *_widthLayout;
    QList<QWidget *> _widgets;
    QList<QWidget *> _measured; // the rows without a given height
    bool _remeasurePending = false;
    int _placements = 0; // counts placeRows(true), to tell whether a pending item layout placed the rows
};
