#pragma once
// The case tables of the litigation work: a header row of column titles over rows 40 high, each
// cell one line cut with an ellipsis, and a last column of blue text actions sharing the cell.
// Rows are painted on the recycling pull-to-refresh list, so ten thousand rows cost what a screen
// does. Keyboard: Up and Down choose a row, Right and Left move onto its action cells, Enter runs the
// action cell in focus (on the row itself: the first action; Shift+Enter the second). Assistive
// technology sees each row with its action cells as buttons that can be pressed.
#include "ui/widgets/refresh_list_view.h"

#include <QAbstractListModel>
#include <functional>

struct CaseTableColumn {
    QString title;
    int flex = 1;
    Qt::Alignment align = Qt::AlignCenter;
    int minWidth = 0; // the column keeps at least this much; the others share the rest
};

struct CaseTableAction {
    QString text;
    bool enabled = true; // grey and inert when false
};

class CaseTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Cells = std::function<QStringList(int row)>;
    using Actions = std::function<QList<CaseTableAction>(int row)>;
    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows; with `appended` the first rows stay and only the new ones are inserted.
    void setRows(int count, Cells cells, Actions actions, bool appended = false);
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _count; }
    QVariant data(const QModelIndex &index, int role) const override;
    QStringList cells(int row) const { return _cells ? _cells(row) : QStringList(); }
    QList<CaseTableAction> actions(int row) const { return _actions ? _actions(row) : QList<CaseTableAction>(); }

private:
    int _count = 0;
    Cells _cells;
    Actions _actions;
};

class CaseTableView : public RefreshListView {
    Q_OBJECT
public:
    explicit CaseTableView(QList<CaseTableColumn> columns, QWidget *parent = nullptr);

    CaseTableModel *tableModel() const { return _model; }
    const QList<CaseTableColumn> &columns() const { return _columns; }
    // The header row to place above the list (it follows the list's width).
    QWidget *header() const { return _header; }
    // Columns left out in a narrow window (the last, the actions, always stays); they take no width.
    void setHiddenColumns(const QList<int> &columns);
    const QList<int> &hiddenColumns() const { return _hidden; }
    // A table too wide for its window scrolls sideways instead of cutting every cell: each column keeps
    // at least its title and a readable share, and the first column (it names the row) stays in place.
    void setScrollsSideways(bool on);
    bool scrollsSideways() const { return _sideways; }
    // The width of a row when the table scrolls sideways (every column at its least width), else 0.
    int contentWidth() const;
    // The least width at which every column, none hidden, shows its title and a readable share. Columns
    // laid out across at least this much each keep their title whole.
    int readableWidth() const;
    // The width the columns share in a table `tableWidth` wide: its frame and the vertical scroll bar's
    // room taken off (where the style gives the bar room of its own).
    int columnsWidthFor(int tableWidth) const;
    // Where the first column lies while the table is scrolled sideways (it stays at the left edge).
    QRect pinnedRect(const QRect &row) const;
    // Where the last column, the actions, lies across a row: while the table scrolls sideways it stays
    // at the right edge, so a row's actions are in reach before any scrolling.
    QRect actionsRect(const QRect &row) const;
    // Where each column lies across a row of the given width.
    QList<QRect> columnRects(const QRect &row) const;
    // The width a cell of the rows needs to show `text` whole (its padding included), for a column's
    // minimum width.
    static int cellWidth(const QString &text, const QFont &base);
    // Where action `action` of a row lies, in viewport coordinates (empty when it has none).
    QRect actionRect(int row, int action) const;

    // The action cell of the current row that has the keyboard; -1: the row itself.
    int focusedAction() const { return _action; }
    void setFocusedAction(int action);
    // Runs action `action` of a row when it is enabled.
    void trigger(int row, int action);

    static constexpr int kRowHeight = 40;
    // The padding inside a cell, half at either side of its text.
    static constexpr int kCellPadding = 12;
    // The font of the header row's titles, from the table's own.
    static QFont headerFont(const QFont &base);

signals:
    void actionTriggered(int row, int action);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // Each column's width that shows its title whole, for the table's font.
    const QList<int> &titleWidths() const;

    int _action = -1;
    bool _sideways = false;
    QList<int> _hidden;
    QList<CaseTableColumn> _columns;
    mutable QList<int> _titleWidths;
    mutable QFont _titleWidthsFont;
    CaseTableModel *_model;
    QWidget *_header;
};
