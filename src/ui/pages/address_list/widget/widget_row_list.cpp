/*
 * Lays ready-made widgets over the items of a list, where the item supplies the row's height and
 * the widget its look and controls.
 */
#include "ui/pages/address_list/widget/widget_row_list.h"

#include "ui/widgets/widget_row_delegate.h"

#include <QStandardItemModel>

WidgetRowList::WidgetRowList(QWidget *parent) : RefreshListView(parent), _rows(new QStandardItemModel(this)) {
    setUniformItemSizes(false);
    setEnablePullUp(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus); // the rows' own controls take the focus
    setModel(_rows);
    setItemDelegate(new WidgetRowDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:transparent;} QListView::item{border:none;}"));
}

// Clearing resets the model, and the view then deletes the row widgets too, so pointers from
// rowWidget() end here.
void WidgetRowList::clearRows() { _rows->clear(); }

void WidgetRowList::addRow(QWidget *row, int height, const QString &text) {
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(QSize(1, height), Qt::SizeHintRole);
    _rows->appendRow(item);
    row->setStyleSheet(row->styleSheet());
    // Needs the item in the model for a valid index; the view takes ownership of the widget.
    setIndexWidget(item->index(), row);
}

int WidgetRowList::rowCountShown() const { return _rows->rowCount(); }

QWidget *WidgetRowList::rowWidget(int row) const { return indexWidget(_rows->index(row, 0)); }
