#include "ui/widgets/widget_row_list.h"

#include "ui/widgets/settled_layout.h"
#include "ui/widgets/widget_row_delegate.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTimer>

WidgetRowList::WidgetRowList(QWidget *parent)
    : RefreshListView(parent), _rows(new QStandardItemModel(this)),
      // Rows are measured at the list's width with the scroll bar's room kept, once the width has settled.
      _widthLayout(new SettledLayout(this, {.layout = [this](int) { remeasure(); }})) {
    // Before anything asks for the list's accessibility interface (the model's reset does).
    setRowsAreWidgets(true);
    setUniformItemSizes(false);
    setEnablePullUp(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus); // the rows' own controls take the focus
    setModel(_rows);
    setItemDelegate(new WidgetRowDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:transparent;} QListView::item{border:none;}"));
    viewport()->setAutoFillBackground(false);
}

void WidgetRowList::clearRows() {
    _remeasurePending = false;
    _widgets.clear();
    _measured.clear();
    _rows->clear();
}

void WidgetRowList::addRow(QWidget *row, int height, const QString &text) {
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(text, Qt::AccessibleTextRole);
    _rows->appendRow(item);
    _widgets << row;
    if (!text.isEmpty())
        row->setAccessibleDescription(text);
    row->setStyleSheet(row->styleSheet());
    setIndexWidget(item->index(), row);
    // A list not on show keeps the row hidden: showing the list shows only the rows near its viewport.
    if (!isVisible())
        row->hide();
    // A row is no cell editor: Tab, Escape and Enter stay its controls' own keys.
    row->removeEventFilter(itemDelegate());
    if (height > 0) {
        item->setData(QSize(1, height), Qt::SizeHintRole);
    } else {
        _measured << row;
        row->installEventFilter(this);
        item->setData(QSize(1, measuredHeight(row)), Qt::SizeHintRole);
    }
    // The row's insertion asked the list to lay its items out once the event loop is free: rows added
    // together are laid out and placed once, not once each.
}

QWidget *WidgetRowList::rowWidget(int row) const {
    return row >= 0 && row < _widgets.size() ? _widgets.at(row) : nullptr;
}

int WidgetRowList::measuredHeight(QWidget *row) const {
    // At the width that keeps the scroll bar's room: a row measured so fits whether or not the bar shows,
    // and the bar its height brings does not change the height again.
    const int width = std::max(1, _widthLayout->width());
    if (QLayout *l = row->layout()) {
        l->activate();
        if (l->hasHeightForWidth())
            return std::max(0, l->totalHeightForWidth(width));
        return std::max(0, l->totalSizeHint().height());
    }
    if (row->hasHeightForWidth())
        return std::max(0, row->heightForWidth(width));
    return std::max(0, row->sizeHint().height());
}

void WidgetRowList::rowHeightChanged(QWidget *widget) {
    const int row = int(_widgets.indexOf(widget));
    if (row < 0 || !_measured.contains(widget))
        return;
    if (QStandardItem *item = _rows->item(row))
        item->setData(QSize(1, measuredHeight(widget)), Qt::SizeHintRole);
    scheduleDelayedItemsLayout();
}

void WidgetRowList::heightChangedInside(QWidget *inside) {
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        QWidget *viewport = w->parentWidget();
        auto *list = qobject_cast<WidgetRowList *>(viewport ? viewport->parentWidget() : nullptr);
        if (list && viewport == list->viewport()) {
            list->rowHeightChanged(w);
            return;
        }
    }
}

void WidgetRowList::remeasure() {
    _remeasurePending = false;
    bool changed = false;
    for (int row = 0; row < _widgets.size(); ++row) {
        QWidget *w = _widgets.at(row);
        if (!_measured.contains(w))
            continue;
        const QSize size(1, measuredHeight(w));
        QStandardItem *item = _rows->item(row);
        if (item && item->data(Qt::SizeHintRole).toSize() != size) {
            item->setData(size, Qt::SizeHintRole);
            changed = true;
        }
    }
    if (changed) {
        doItemsLayout();
        updateEditorGeometries();
    }
}

void WidgetRowList::scheduleRemeasure() {
    if (_remeasurePending || _measured.isEmpty())
        return;
    _remeasurePending = true;
    QTimer::singleShot(0, this, [this] {
        if (_remeasurePending)
            remeasure();
    });
}

void WidgetRowList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    if (e->size().width() != e->oldSize().width() && !_measured.isEmpty())
        _widthLayout->schedule();
}

bool WidgetRowList::rowLaidOut(int row) const {
    const QWidget *w = rowWidget(row);
    return w && !w->isHidden();
}

QRect WidgetRowList::shownBand() const {
    const QRect area = viewport()->rect();
    return area.adjusted(0, -area.height(), 0, area.height());
}

void WidgetRowList::updateEditorGeometries() {
    // A list not on show places its rows when it is shown.
    if (!isVisible())
        return;
    // An item layout still pending runs first; it places the rows itself on its way.
    const int placed = _placements;
    executeDelayedItemsLayout();
    if (_placements == placed)
        placeRows(true);
}

void WidgetRowList::showEvent(QShowEvent *e) {
    RefreshListView::showEvent(e);
    updateEditorGeometries();
}

void WidgetRowList::scrollContentsBy(int dx, int dy) {
    // The scroll moved every row; the rows it brings near are laid out now, the ones it takes away hidden.
    RefreshListView::scrollContentsBy(dx, dy);
    placeRows(false);
}

void WidgetRowList::placeRows(bool all) {
    if (all)
        ++_placements;
    const QRect band = shownBand();
    const QWidget *focus = QApplication::focusWidget();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int r = 0; r < _rows->rowCount(); ++r) {
        const QModelIndex index = _rows->index(r, 0);
        QWidget *row = indexWidget(index);
        if (!row)
            continue;
        const QRect rect = visualRect(index);
        // The row holding the focus stays shown: hiding it would move the focus elsewhere.
        const bool near = rect.isValid() && !isRowHidden(r) &&
                          (rect.intersects(band) || (focus && (focus == row || row->isAncestorOf(focus))));
        if (near) {
            if (all || row->isHidden()) {
                option.rect = rect;
                itemDelegateForIndex(index)->updateEditorGeometry(row, option, index);
            }
            if (row->isHidden())
                row->show(); // laid out once, at the size just given
        } else {
            if (!row->isHidden())
                row->hide();
            // A hidden row only records its place; it is laid out when it is shown.
            if (all)
                row->setGeometry(rect);
        }
    }
}

bool WidgetRowList::eventFilter(QObject *o, QEvent *e) {
    // Something inside a measured row changed its size: the rows follow once the event loop is free.
    if (e->type() == QEvent::LayoutRequest && o->isWidgetType() && _measured.contains(static_cast<QWidget *>(o)))
        scheduleRemeasure();
    return RefreshListView::eventFilter(o, e);
}

bool WidgetRowList::viewportEvent(QEvent *e) {
    // A row whose size hint changed asks its parent, the viewport, for a new layout.
    if (e->type() == QEvent::LayoutRequest)
        scheduleRemeasure();
    return RefreshListView::viewportEvent(e);
}
