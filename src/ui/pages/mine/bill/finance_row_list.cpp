#include "ui/pages/mine/bill/finance_row_list.h"

#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/widget_row_delegate.h"

#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>

FinanceRowList::FinanceRowList(QWidget *parent) : RefreshListView(parent), _rows(new QStandardItemModel(this)) {
    setUniformItemSizes(false);
    // Rows follow the list's width when the window is resized.
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setModel(_rows);
    setItemDelegate(new WidgetRowDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:transparent;} QListView::item{border:none;}"));
    viewport()->setAutoFillBackground(false);
    KeyboardUtil::activateRowOnEnter(this, [this](int row) { emit rowActivated(row); });
}

int FinanceRowList::rowCount() const { return int(_widgets.size()); }

QWidget *FinanceRowList::rowWidget(int row) const {
    return row >= 0 && row < _widgets.size() ? _widgets.at(row) : nullptr;
}

int FinanceRowList::heightOf(QWidget *w) const {
    const int width = std::max(1, viewport()->width());
    if (w->hasHeightForWidth())
        return std::max(1, w->heightForWidth(width));
    return std::max(1, w->sizeHint().height());
}

void FinanceRowList::setRows(const QList<Row> &rows) {
    _rows->clear();
    _widgets.clear();
    appendRows(rows);
}

void FinanceRowList::appendRows(const QList<Row> &rows) {
    for (const auto &row : rows) {
        auto *item = new QStandardItem(row.text);
        item->setEditable(false);
        item->setData(row.text, Qt::AccessibleTextRole);
        item->setData(QSize(1, heightOf(row.widget)), Qt::SizeHintRole);
        _rows->appendRow(item);
        row.widget->setAccessibleDescription(row.text);
        setIndexWidget(item->index(), row.widget);
        _widgets << row.widget;
    }
    updateGeometries();
}

void FinanceRowList::showItems(int count, const std::function<Row(int)> &make) {
    QList<Row> rows;
    const bool append = _append && count >= rowCount();
    _append = false;
    for (int i = append ? rowCount() : 0; i < count; ++i)
        rows << make(i);
    if (append)
        appendRows(rows);
    else
        setRows(rows);
}

void FinanceRowList::rowHeightChanged(QWidget *widget) {
    const int row = int(_widgets.indexOf(widget));
    if (row < 0)
        return;
    if (widget->layout())
        widget->layout()->activate();
    if (QStandardItem *item = _rows->item(row))
        item->setData(QSize(1, heightOf(widget)), Qt::SizeHintRole);
    scheduleDelayedItemsLayout();
}

void FinanceRowList::updateHeights() {
    for (int row = 0; row < _widgets.size(); ++row)
        if (QStandardItem *item = _rows->item(row)) {
            const QSize size(1, heightOf(_widgets.at(row)));
            if (item->data(Qt::SizeHintRole).toSize() != size)
                item->setData(size, Qt::SizeHintRole);
        }
}

void FinanceRowList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    if (e->size().width() != e->oldSize().width())
        updateHeights();
}

void FinanceRowList::heightChangedInside(QWidget *inside) {
    for (QWidget *w = inside; w; w = w->parentWidget())
        if (auto *list = qobject_cast<FinanceRowList *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            // w is a row widget: its parent is the list's viewport.
            if (w->parentWidget() == list->viewport()) {
                list->rowHeightChanged(w);
                return;
            }
        }
}
