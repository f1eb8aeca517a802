#include "ui/widgets/widget_row_list.h"

#include "ui/widgets/settled_layout.h"
#include "ui/widgets/widget_row_delegate.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <utility>

WidgetRowList::WidgetRowList(QWidget *parent)
    : RefreshListView(parent), _rows(new QStandardItemModel(this)),
      // Rows are measured at the list's width with the scroll bar's room kept, once the width has settled.
      _widthLayout(new SettledLayout(this, {.layout =
                                                [this](int width) {
                                                    if (width != _roundWidth)
                                                        remeasure();
                                                }})) {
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
    _outdateAll = false;
    _widgets.clear();
    _rowOf.clear();
    _measuredAt.clear();
    _shown.clear();
    _shownAt.clear();
    _measuredCount = 0;
    _contentHeight = 0;
    _rows->clear();
}

void WidgetRowList::addRow(QWidget *row, int height, const QString &text) {
    const int r = rowCount();
    const bool measured = height <= 0;
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(text, Qt::AccessibleTextRole);
    // A measured row takes the last measured row's height until it comes near the viewport and is measured.
    item->setData(QSize(1, measured ? std::max(1, _estimate) : height), Qt::SizeHintRole);
    _rows->appendRow(item);
    _widgets << row;
    _rowOf.insert(row, r);
    _measuredAt << (measured ? kOutdated : kGiven);
    if (!text.isEmpty())
        row->setAccessibleDescription(text);
    row->setStyleSheet(row->styleSheet());
    // Sized before the view shows it: a widget shown without a size is sized to its hint, which lays its texts
    // out, a cost for every row added.
    row->resize(std::max(1, _widthLayout->width()), measured ? std::max(1, _estimate) : height);
    // The view shows each row's widget as it takes it. Shown inside a viewport on show, each would look for
    // the widget under the pointer among all the rows and post the viewport a layout (a walk of thousands of
    // widgets, and of as many posted events, for every row added): the viewport is taken for hidden while the
    // view takes the row, which stays hidden until it comes near the viewport (placing the rows shows it).
    QWidget *area = viewport();
    const bool areaShown = area->testAttribute(Qt::WA_WState_Visible);
    area->setAttribute(Qt::WA_WState_Visible, false);
    setIndexWidget(item->index(), row);
    row->hide();
    area->setAttribute(Qt::WA_WState_Visible, areaShown);
    park(row);
    // A row is no cell editor: Tab, Escape and Enter stay its controls' own keys.
    row->removeEventFilter(itemDelegate());
    const int top = _contentHeight; // where the row starts in the list's content
    _contentHeight += measured ? std::max(1, _estimate) : height;
    if (measured) {
        ++_measuredCount;
        row->installEventFilter(this);
        // The first measured row gives the others their height until they are measured; a row that starts
        // within the band shown is measured now, so that the list's first screen shows its true heights.
        if (_estimate <= 0 || top - verticalScrollBar()->value() <= shownBand().bottom())
            refreshRow(r);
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

bool WidgetRowList::refreshRow(int row) {
    // A width other than the round's starts a new round: every row measured at the old one is out of date.
    if (const int width = _widthLayout->width(); width != _roundWidth) {
        ++_round;
        _roundWidth = width;
    }
    if (!measuredRow(row) || _measuredAt.at(row) == _round || !_widgets.at(row))
        return false;
    const int height = measuredHeight(_widgets.at(row));
    ++_measurements;
    _measuredAt[row] = _round;
    if (height > 0)
        _estimate = height;
    QStandardItem *item = _rows->item(row);
    const int was = item ? item->data(Qt::SizeHintRole).toSize().height() : height;
    if (was == height)
        return false;
    _contentHeight += height - was;
    item->setData(QSize(1, height), Qt::SizeHintRole);
    return true;
}

void WidgetRowList::rowHeightChanged(QWidget *widget) {
    const int row = _rowOf.value(widget, -1);
    if (row < 0 || !measuredRow(row))
        return;
    _measuredAt[row] = kOutdated;
    // Measured with the rows near the viewport, as a row that asks for a new layout is: a row above the
    // viewport that grows moves the rows below it, not the row at the viewport's top.
    placeRows(false);
    if (_measuredAt.at(row) == kOutdated)
        schedulePlacing(); // not on show, or placing now: measured once the event loop is free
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
    _outdateAll = false;
    if (_measuredCount == 0)
        return;
    // Every measured row is out of date: those near the viewport are measured now, the others when a scroll
    // brings them near.
    ++_round;
    _roundWidth = _widthLayout->width();
    placeRows(false);
}

void WidgetRowList::scheduleRemeasure() {
    if (_measuredCount == 0)
        return;
    _outdateAll = true;
    schedulePlacing();
}

void WidgetRowList::schedulePlacing() {
    if (_remeasurePending)
        return;
    _remeasurePending = true;
    QTimer::singleShot(0, this, [this] {
        if (!std::exchange(_remeasurePending, false))
            return;
        if (std::exchange(_outdateAll, false))
            remeasure();
        else
            placeRows(false);
    });
}

void WidgetRowList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    if (e->size().width() != e->oldSize().width() && _measuredCount > 0)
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

void WidgetRowList::rowsInserted(const QModelIndex &parent, int start, int end) {
    // The view places its editors after each insertion, which would lay out every item for each row added:
    // the item layout the insertion asked for places the rows once the event loop is free.
    _inserting = true;
    RefreshListView::rowsInserted(parent, start, end);
    _inserting = false;
}

void WidgetRowList::updateEditorGeometries() {
    // A list not on show places its rows when it is shown; one placing its rows places them after the items'
    // layout it asked for.
    if (!isVisible() || _placing || _inserting)
        return;
    // An item layout still pending runs first; it places the rows itself on its way.
    const int placed = _fullPlacements;
    executeDelayedItemsLayout();
    if (_fullPlacements == placed)
        placeRows(true);
}

void WidgetRowList::showEvent(QShowEvent *e) {
    RefreshListView::showEvent(e);
    updateEditorGeometries();
}

void WidgetRowList::scrollContentsBy(int, int) {
    // The view would move every row's widget with the contents (a move of each of thousands of widgets); only
    // the rows shown move here, to their items, and the viewport is drawn anew. The rows a scroll brings near
    // are measured and shown, the ones it takes away hidden.
    viewport()->update();
    placeRows(false);
}

int WidgetRowList::firstRowReaching(int y) const {
    int lo = 0;
    int hi = rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QRect rect = visualRect(_rows->index(mid, 0));
        if (rect.isValid() && rect.bottom() < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool WidgetRowList::measureNear(int top, int from) {
    if (_measuredCount == 0 || top < 0)
        return false;
    // From the row at the viewport's top, down and up until the band is covered, at the heights measured now.
    const QRect band = shownBand();
    const int step = 2 * spacing();
    const auto heightOf = [this](int r) { return _rows->item(r)->data(Qt::SizeHintRole).toSize().height(); };
    bool changed = false;
    for (int r = top, y = from; r < rowCount() && y <= band.bottom(); ++r) {
        changed = refreshRow(r) || changed;
        y += heightOf(r) + step;
    }
    for (int r = top - 1, y = from; r >= 0 && y > band.top(); --r) {
        changed = refreshRow(r) || changed;
        y -= heightOf(r) + step;
    }
    return changed;
}

void WidgetRowList::measureNearKeepingTop() {
    // A few passes: a row measured shorter than it was estimated brings more rows near.
    for (int pass = 0; pass < 3 && rowCount() > 0; ++pass) {
        // Where the row at the viewport's top is before any height changes (a changed height may lay the
        // items out at once).
        QScrollBar *bar = verticalScrollBar();
        const bool atEnd = bar->value() > 0 && bar->value() >= bar->maximum();
        const int top = std::min(firstRowReaching(0), rowCount() - 1);
        const int before = visualRect(_rows->index(top, 0)).top();
        if (!measureNear(top, before))
            return;
        doItemsLayout();
        // At the end of the list, the last row stays at the bottom; elsewhere the row at the viewport's top.
        if (atEnd) {
            bar->setValue(bar->maximum());
        } else {
            const int after = visualRect(_rows->index(top, 0)).top();
            if (after != before)
                bar->setValue(bar->value() + after - before);
        }
    }
}

void WidgetRowList::park(QWidget *row) {
    row->move(0, -row->height() - 1);
}

void WidgetRowList::placeRows(bool all) {
    if (!isVisible() || _placing)
        return;
    _placing = true;
    if (all)
        ++_fullPlacements;
    // Rows that come near at another width or with new content are measured first; a height that changed
    // moves the rows below it, not the row at the viewport's top.
    measureNearKeepingTop();

    const QRect band = shownBand();
    QList<int> near;
    for (int r = firstRowReaching(band.top()); r < rowCount(); ++r) {
        const QRect rect = visualRect(_rows->index(r, 0));
        if (rect.isValid() && rect.top() > band.bottom())
            break;
        if (rect.isValid() && rect.intersects(band))
            near << r;
    }
    // The row holding the focus stays shown: hiding it would move the focus elsewhere.
    if (QWidget *focus = QApplication::focusWidget(); focus && viewport()->isAncestorOf(focus)) {
        QWidget *w = focus;
        while (w->parentWidget() != viewport())
            w = w->parentWidget();
        const int r = _rowOf.value(w, -1);
        const auto at = std::lower_bound(near.begin(), near.end(), r);
        if (r >= 0 && !isRowHidden(r) && (at == near.end() || *at != r))
            near.insert(at, r);
    }
    for (const int r : std::as_const(_shown)) {
        if (std::binary_search(near.cbegin(), near.cend(), r) || r >= rowCount())
            continue;
        QWidget *row = _widgets.at(r);
        if (!row)
            continue;
        row->hide();
        park(row);
        _shownAt.remove(r);
        ++_placed;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (const int r : std::as_const(near)) {
        const QModelIndex index = _rows->index(r, 0);
        QWidget *row = _widgets.at(r);
        if (!row)
            continue;
        const QRect rect = visualRect(index);
        const auto last = _shownAt.constFind(r);
        const bool hidden = row->isHidden();
        if (!all && !hidden && last != _shownAt.cend() && *last == rect)
            continue;
        if (!all && !hidden && last != _shownAt.cend() && last->size() == rect.size()) {
            row->move(row->pos() + rect.topLeft() - last->topLeft()); // scrolled: the same geometry, moved
        } else {
            option.rect = rect;
            itemDelegateForIndex(index)->updateEditorGeometry(row, option, index);
        }
        _shownAt.insert(r, rect);
        ++_placed;
        if (hidden)
            row->show(); // laid out once, at the size just given
    }
    _shown = std::move(near);
    _placing = false;
}

bool WidgetRowList::eventFilter(QObject *o, QEvent *e) {
    // Something inside a measured row changed its size: the row is measured again once the event loop is free
    // (at once if it is near the viewport, or when it comes near).
    if (e->type() == QEvent::LayoutRequest && o->isWidgetType()) {
        const int row = _rowOf.value(static_cast<QWidget *>(o), -1);
        if (row >= 0 && measuredRow(row)) {
            _measuredAt[row] = kOutdated;
            schedulePlacing();
        }
    }
    return RefreshListView::eventFilter(o, e);
}

bool WidgetRowList::viewportEvent(QEvent *e) {
    // A row without a layout whose size hint changed asks its parent, the viewport, for a new layout: those on
    // show are measured again. (A row with a layout asks itself, see eventFilter; every row shown asks the
    // viewport too, which would measure the rows on show again after each scroll.)
    if (e->type() == QEvent::LayoutRequest && _measuredCount > 0) {
        for (const int r : std::as_const(_shown))
            if (r < rowCount() && measuredRow(r) && _widgets.at(r) && !_widgets.at(r)->layout())
                _measuredAt[r] = kOutdated;
        schedulePlacing();
    }
    return RefreshListView::viewportEvent(e);
}
