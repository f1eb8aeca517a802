#include "ui/pages/home/widget/home_section_list.h"

#include "ui/widgets/widget_row_delegate.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

HomeSectionList::HomeSectionList(const QList<QMargins> &sectionMargins, QWidget *parent)
    : RefreshListView(parent), _rows(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("homeSections"));
    setAccessibleName(QStringLiteral("首页"));
    setUniformItemSizes(false);
    setEnablePullUp(false); // the home page has no pages to load
    setRowsAreWidgets(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setModel(_rows);
    setItemDelegate(new WidgetRowDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:#F5F6F8;} QListView::item{border:none;}"));
    for (const QMargins &m : sectionMargins) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        item->setData(QSize(1, 0), Qt::SizeHintRole);
        _rows->appendRow(item);
        auto *holder = new QWidget;
        holder->setStyleSheet(QStringLiteral("background:transparent;"));
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(m);
        l->setSpacing(0);
        holder->installEventFilter(this);
        setIndexWidget(item->index(), holder);
        // A section is no cell editor: Tab, Escape and Enter stay its controls' own keys.
        holder->removeEventFilter(itemDelegate());
        _holders << holder;
    }
}

QVBoxLayout *HomeSectionList::sectionLayout(int i) const {
    QWidget *h = section(i);
    return h ? static_cast<QVBoxLayout *>(h->layout()) : nullptr;
}

int HomeSectionList::sectionHeight(int i) const {
    QWidget *h = section(i);
    if (!h)
        return 0;
    QLayout *l = h->layout();
    l->activate();
    const int width = viewport()->width();
    if (l->hasHeightForWidth())
        return std::max(0, l->totalHeightForWidth(width));
    return std::max(0, l->totalSizeHint().height());
}

void HomeSectionList::remeasure() {
    _remeasurePending = false;
    bool changed = false;
    for (int i = 0; i < _holders.size(); ++i) {
        const QSize size(1, sectionHeight(i));
        QStandardItem *item = _rows->item(i);
        if (item->data(Qt::SizeHintRole).toSize() != size) {
            item->setData(size, Qt::SizeHintRole);
            changed = true;
        }
    }
    if (changed) {
        doItemsLayout();
        updateEditorGeometries();
    }
}

void HomeSectionList::scheduleRemeasure() {
    if (_remeasurePending)
        return;
    _remeasurePending = true;
    QTimer::singleShot(0, this, [this] {
        if (_remeasurePending)
            remeasure();
    });
}

void HomeSectionList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    remeasure();
}

bool HomeSectionList::eventFilter(QObject *o, QEvent *e) {
    // Something inside a section changed its size: the rows follow once the event loop is free.
    if (e->type() == QEvent::LayoutRequest && _holders.contains(static_cast<QWidget *>(o)))
        scheduleRemeasure();
    return RefreshListView::eventFilter(o, e);
}

bool HomeSectionList::viewportEvent(QEvent *e) {
    // A section whose size hint changed asks its parent, the viewport, for a new layout.
    if (e->type() == QEvent::LayoutRequest)
        scheduleRemeasure();
    return RefreshListView::viewportEvent(e);
}

void HomeSectionList::ensureWidgetVisible(QWidget *w) {
    if (!w || !viewport()->isAncestorOf(w))
        return;
    const QRect r(w->mapTo(viewport(), QPoint(0, 0)), w->size());
    QScrollBar *v = verticalScrollBar();
    const int margin = 8;
    if (r.top() < margin)
        v->setValue(v->value() + r.top() - margin);
    else if (r.bottom() > viewport()->height() - margin)
        v->setValue(v->value() + std::min(r.top() - margin, r.bottom() - viewport()->height() + margin));
}

bool HomeSectionList::focusNextPrevChild(bool next) {
    // The list brings a section into view by its row; a control low in a tall section (a tile of the
    // case distribution) is then brought fully into view as well.
    const bool moved = RefreshListView::focusNextPrevChild(next);
    ensureWidgetVisible(QApplication::focusWidget());
    return moved;
}
