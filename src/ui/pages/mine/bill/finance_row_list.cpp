/*
 * Keeps finance cards as row widgets and decides on each update whether to add rows or make all of
 * them again.
 */
#include "ui/pages/mine/bill/finance_row_list.h"

#include "ui/widgets/keyboard_util.h"

FinanceRowList::FinanceRowList(QWidget *parent) : WidgetRowList(parent) {
    setEnablePullUp(true);
    setFocusPolicy(Qt::StrongFocus);
    // Rows follow the list's width when the window is resized.
    setResizeMode(QListView::Adjust);
    KeyboardUtil::activateRowOnEnter(this, [this](int row) { emit rowActivated(row); });
}

void FinanceRowList::setRows(const QList<Row> &rows) {
    clearRows();
    appendRows(rows);
}

void FinanceRowList::appendRows(const QList<Row> &rows) {
    for (const auto &row : rows)
        addRow(row.widget, 0, row.text);
}

void FinanceRowList::showItems(int count, const std::function<Row(int)> &make) {
    QList<Row> rows;
    // With 20 rows on show and 40 items, an append makes items 20 to 39. Fewer items than rows
    // means the list was replaced, so all are remade.
    const bool append = _append && count >= rowCount();
    _append = false;
    for (int i = append ? rowCount() : 0; i < count; ++i)
        rows << make(i);
    if (append)
        appendRows(rows);
    else
        setRows(rows);
}
