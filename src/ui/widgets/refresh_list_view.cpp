#include "ui/widgets/refresh_list_view.h"

#include "res/theme.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/viewport_style_rules.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScrollerProperties>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kArmDistance = 60; // how far to pull before a release refreshes or loads

QList<QWidget *> rowWidgets(const RefreshListView *list) {
    QList<QWidget *> out;
    if (!list->model())
        return out;
    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
        if (QWidget *w = list->indexWidget(list->model()->index(r, 0, list->rootIndex())))
            out << w;
    return out;
}

// A list whose rows are widgets: its children are those widgets, so their buttons can be found,
// named and pressed.
class RowWidgetListAccessible : public QAccessibleWidget {
public:
    explicit RowWidgetListAccessible(RefreshListView *w) : QAccessibleWidget(w, QAccessible::List) {}
    RefreshListView *list() const { return static_cast<RefreshListView *>(widget()); }
    int childCount() const override { return int(rowWidgets(list()).size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QWidget *> rows = rowWidgets(list());
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? int(rowWidgets(list()).indexOf(child->object())) : -1;
    }
};

QAccessibleInterface *rowWidgetListFactory(const QString &className, QObject *o) {
    if (className != QLatin1String("RefreshListView"))
        return nullptr;
    auto *list = qobject_cast<RefreshListView *>(o);
    return list && list->rowsAreWidgets() ? new RowWidgetListAccessible(list) : nullptr;
}
} // namespace

RefreshListView::RefreshListView(QWidget *parent) : QListView(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(rowWidgetListFactory);
        return true;
    }();
    (void)installed;
    _headerLabel = new QLabel(this);
    _headerLabel->setAlignment(Qt::AlignCenter);
    _headerLabel->setStyleSheet(QStringLiteral("color:" QSS_STATE_GREY ";font-size:13px;background:transparent;"));
    _headerLabel->hide();
    _footerLabel = new QLabel(viewport());
    _footerLabel->setAlignment(Qt::AlignCenter);
    _footerLabel->setStyleSheet(QStringLiteral("color:" QSS_STATE_GREY ";font-size:13px;background:transparent;"));
    _footerLabel->installEventFilter(this);
    _footerLabel->hide();

    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    verticalScrollBar()->setSingleStep(24);

    // Lists are dragged with the mouse as well as the touch screen.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    props.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.4);
    scroller->setScrollerProperties(props);
    connect(scroller, &QScroller::stateChanged, this, &RefreshListView::onScrollerState);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        placeIndicators();
        maybeAutoLoad();
    });
    setHeader(HeaderState::idle);
    setFooter(FooterState::idle);
    keepViewportOutOfStyleRules(this); // the lists' sheets give the list its background
}

void RefreshListView::setRowsAreWidgets(bool on) {
    if (_rowsAreWidgets == on)
        return;
    _rowsAreWidgets = on;
    // Qt keeps the first interface made for an object, and one is made as soon as anything reports a
    // change (a name set, a model reset), even while the object is still being constructed. One of
    // the wrong kind goes, so the next query makes the right one.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(this);
    if (iface && (dynamic_cast<RowWidgetListAccessible *>(iface) != nullptr) != on)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void RefreshListView::setEnablePullUp(bool on) {
    _pullUp = on;
    updateGeometries();
}

int RefreshListView::contentHeight() const {
    if (!model() || model()->rowCount(rootIndex()) == 0)
        return 0;
    const int rows = model()->rowCount(rootIndex());
    if (isWrapping() && flow() == QListView::LeftToRight && gridSize().isValid()) {
        // Cards in a grid: as many per line as the grid's cells fit into the width.
        const int perLine = std::max(1, viewport()->width() / std::max(1, gridSize().width()));
        return (rows + perLine - 1) / perLine * gridSize().height();
    }
    if (!uniformItemSizes()) {
        // Rows of their own heights (cards that open and close): added up, as the list lays them out.
        int total = 0;
        for (int row = 0; row < rows; ++row)
            total += sizeHintForIndex(model()->index(row, 0, rootIndex())).height() + 2 * spacing();
        return total;
    }
    const QSize one = sizeHintForIndex(model()->index(0, 0, rootIndex()));
    return rows * (one.height() + 2 * spacing());
}

bool RefreshListView::contentFillsViewport() const { return contentHeight() > viewport()->height(); }

bool RefreshListView::footerShown() const { return _pullUp && contentFillsViewport(); }

void RefreshListView::updateGeometries() {
    // Rows are laid out at the viewport's width: at another width (the list was resized) they are laid out
    // again and drawn anew, not left at the old width until the pointer passes over them. (Laying the items
    // out comes back here, at the width it laid them out at.)
    if (viewport()->width() != _rowsWidth && model()) {
        _rowsWidth = viewport()->width();
        doItemsLayout();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    const int position = v->value();
    QListView::updateGeometries();
    // The footer takes one row of space after the last card; it is hidden while the list does not
    // fill its viewport.
    if (footerShown()) {
        const int base = std::max(0, contentHeight() - viewport()->height());
        if (v->maximum() != base + kFooterHeight)
            v->setRange(0, base + kFooterHeight);
        // The view's own range leaves the footer out and pulls a list scrolled into the footer back by
        // up to its height; only the range with the footer limits the position.
        if (v->value() < position)
            v->setValue(std::min(position, v->maximum()));
    }
    placeIndicators();
}

void RefreshListView::placeIndicators() {
    if (!_headerLabel || !_footerLabel)
        return;
    // Header: in the space above the viewport revealed by a pull or kept open while refreshing.
    const int top = viewport()->geometry().top();
    const int frameTop = contentsRect().top();
    const int headerSpace = top - frameTop;
    if (headerSpace > 4 || _header == HeaderState::refreshing) {
        _headerLabel->setGeometry(contentsRect().left(), std::max(frameTop, top - kHeaderHeight), contentsRect().width(),
                                  std::min(kHeaderHeight, std::max(headerSpace, 0)));
        _headerLabel->setVisible(headerSpace > 4);
        _headerLabel->lower();
    } else {
        _headerLabel->hide();
    }
    if (footerShown()) {
        const int y = contentHeight() - verticalScrollBar()->value();
        _footerLabel->setGeometry(0, y, viewport()->width(), kFooterHeight);
        _footerLabel->setVisible(y < viewport()->height());
    } else {
        _footerLabel->hide();
    }
}

QString RefreshListView::headerText() const {
    switch (_header) {
    case HeaderState::idle:
    case HeaderState::pulling: return QStringLiteral("下拉刷新");
    case HeaderState::armed: return QStringLiteral("松开开始刷新数据");
    case HeaderState::refreshing: return QStringLiteral("刷新中…");
    case HeaderState::completed: return QStringLiteral("刷新成功");
    case HeaderState::failed: return QStringLiteral("刷新失败");
    }
    return {};
}

QString RefreshListView::footerText() const {
    switch (_footer) {
    case FooterState::idle: return QStringLiteral("上拉加载");
    case FooterState::armed: return QStringLiteral("松手开始加载数据");
    case FooterState::loading: return QStringLiteral("加载中…");
    case FooterState::noMore: return QStringLiteral("没有更多数据了");
    case FooterState::failed: return QStringLiteral("加载失败");
    }
    return {};
}

void RefreshListView::setHeader(HeaderState s) {
    _header = s;
    _headerLabel->setText(headerText());
    _headerLabel->setAccessibleName(headerText());
    // While refreshing (and briefly for its outcome) the header stays open above the first card.
    const bool open = s == HeaderState::refreshing || s == HeaderState::completed || s == HeaderState::failed;
    setViewportMargins(0, open ? kHeaderHeight : 0, 0, 0);
    placeIndicators();
}

void RefreshListView::setFooter(FooterState s) {
    _footer = s;
    _footerLabel->setText(footerText());
    _footerLabel->setAccessibleName(footerText());
    _footerLabel->setCursor(s == FooterState::failed ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RefreshListView::requestRefresh() {
    if (_header == HeaderState::refreshing)
        return;
    scrollToTop();
    setHeader(HeaderState::refreshing);
    emit refreshRequested();
}

void RefreshListView::refreshCompleted(bool resetFooter) {
    setHeader(HeaderState::completed);
    if (resetFooter || _footer == FooterState::loading || _footer == FooterState::failed)
        setFooter(FooterState::idle);
    QTimer::singleShot(500, this, [this] {
        if (_header == HeaderState::completed)
            setHeader(HeaderState::idle);
    });
}

void RefreshListView::refreshFailed() {
    setHeader(HeaderState::failed);
    QTimer::singleShot(500, this, [this] {
        if (_header == HeaderState::failed)
            setHeader(HeaderState::idle);
    });
}

void RefreshListView::loadComplete() { setFooter(FooterState::idle); }
void RefreshListView::loadNoData() { setFooter(FooterState::noMore); }
void RefreshListView::loadFailed() { setFooter(FooterState::failed); }

bool RefreshListView::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::Scroll) {
        auto *se = static_cast<QScrollEvent *>(e);
        _pull = -qRound(se->overshootDistance().y());
        const bool r = QListView::viewportEvent(e);
        if (_scrollerState == QScroller::Dragging && innerListDragged()) {
            yieldDrag();
        } else if (_scrollerState == QScroller::Dragging) {
            if (_pull > 0 && _pullDown && _header != HeaderState::refreshing)
                setHeader(_pull >= kArmDistance ? HeaderState::armed : HeaderState::pulling);
            else if (_pull < 0 && footerShown() &&
                     (_footer == FooterState::idle || _footer == FooterState::armed || _footer == FooterState::failed))
                setFooter(-_pull >= kArmDistance ? FooterState::armed : FooterState::idle);
        }
        placeIndicators();
        return r;
    }
    return QListView::viewportEvent(e);
}

void RefreshListView::onScrollerState(QScroller::State s) {
    const QScroller::State was = _scrollerState;
    _scrollerState = s;
    if (s == QScroller::Pressed || s == QScroller::Dragging) {
        // A list inside another (a page's pull area around a panel's list) sees the same drag: the inner
        // list takes it, so that one list moves and one pull indicator shows.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget())
            if (auto *outer = qobject_cast<RefreshListView *>(up))
                outer->yieldDrag();
        if (innerListDragged()) {
            yieldDrag();
            return;
        }
    }
    if (was == QScroller::Dragging && s != QScroller::Dragging) {
        if (_header == HeaderState::armed) {
            setHeader(HeaderState::refreshing);
            emit refreshRequested();
        } else if (_header == HeaderState::pulling) {
            setHeader(HeaderState::idle);
        }
        if (_footer == FooterState::armed) {
            setFooter(FooterState::loading);
            emit loadMoreRequested();
        }
    }
}

bool RefreshListView::innerListDragged() const {
    const auto inner = findChildren<RefreshListView *>();
    return std::any_of(inner.cbegin(), inner.cend(), [](const RefreshListView *l) {
        return (l->_scrollerState == QScroller::Pressed || l->_scrollerState == QScroller::Dragging) && l->isVisible();
    });
}

void RefreshListView::yieldDrag() {
    // Whatever this drag began here ends without an effect: no pull arms, nothing loads.
    if (_header == HeaderState::pulling || _header == HeaderState::armed)
        setHeader(HeaderState::idle);
    if (_footer == FooterState::armed)
        setFooter(FooterState::idle);
    if (_scrollerState != QScroller::Inactive)
        QScroller::scroller(viewport())->stop();
}

void RefreshListView::maybeAutoLoad() {
    // Reaching the footer loads the next page, whether by wheel, keyboard or drag.
    if (!footerShown() || _footer != FooterState::idle || _header == HeaderState::refreshing)
        return;
    QScrollBar *v = verticalScrollBar();
    if (v->value() >= v->maximum() - kFooterHeight / 2) {
        setFooter(FooterState::loading);
        emit loadMoreRequested();
    }
}

bool RefreshListView::eventFilter(QObject *o, QEvent *e) {
    if (o == _footerLabel && e->type() == QEvent::MouseButtonRelease && _footer == FooterState::failed) {
        setFooter(FooterState::loading);
        emit loadMoreRequested();
        return true;
    }
    return QListView::eventFilter(o, e);
}

void RefreshListView::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5 && _pullDown) {
        requestRefresh();
        return;
    }
    QListView::keyPressEvent(e);
}

void RefreshListView::resizeEvent(QResizeEvent *e) {
    // QListView places its scroll bars inside the resize (updateGeometries lays the children out at
    // once), so a bar that comes or goes would resize the viewport again inside its own resize; and a list
    // that lays its items out again on a resize (wrapping, adjusting) does so a tenth of a second later,
    // after the layouts inside its rows have read their widths. The list's items, scroll bars and rows
    // follow once the size has settled instead, before the layouts inside its rows read their widths.
    if (!isVisible()) {
        QListView::resizeEvent(e);
    } else {
        QAbstractScrollArea::resizeEvent(e);
        if (!_geometries) {
            // Besides the width, the viewport's own size: the scroll bars and rows follow it exactly.
            _geometries = new SettledLayout(
                this, {.mode = [this] { return qint64(viewport()->width()) << 20 | viewport()->height(); },
                       .layout =
                           [this](int) {
                               if (isWrapping() || resizeMode() == QListView::Adjust)
                                   doItemsLayout();
                               else
                                   updateGeometries();
                           }});
            _geometries->setCounted(false);
        }
        _geometries->schedule();
    }
    placeIndicators();
}

QList<QWidget *> RefreshListView::rowWidgetTabChain() const {
    QList<QWidget *> chain;
    for (QWidget *row : rowWidgets(this)) {
        QList<QWidget *> inRow;
        if (row->focusPolicy() & Qt::TabFocus)
            inRow << row;
        inRow << row->findChildren<QWidget *>();
        QList<QWidget *> stops;
        for (QWidget *w : inRow)
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && (w == row || w->isVisibleTo(row)))
                stops << w;
        // findChildren walks each card in turn, its controls in the order they were made.
        chain << stops;
    }
    return chain;
}

void RefreshListView::focusRowControl(QWidget *target, Qt::FocusReason reason) {
    QWidget *row = target;
    while (row->parentWidget() && row->parentWidget() != viewport())
        row = row->parentWidget();
    for (int r = 0; model() && r < model()->rowCount(rootIndex()); ++r) {
        const QModelIndex index = model()->index(r, 0, rootIndex());
        if (indexWidget(index) == row) {
            scrollTo(index);
            break;
        }
    }
    updateEditorGeometries();
    target->setFocus(reason);
}

void RefreshListView::focusInEvent(QFocusEvent *e) {
    QListView::focusInEvent(e);
    // Shift+Tab from the control after the list enters it at its last row control.
    if (e->reason() == Qt::BacktabFocusReason) {
        const QList<QWidget *> chain = rowWidgetTabChain();
        if (!chain.isEmpty())
            focusRowControl(chain.last(), Qt::BacktabFocusReason);
    }
}

bool RefreshListView::focusNextPrevChild(bool next) {
    // The controls inside widget rows are reached by Tab in row order; the row comes into view first
    // (the view hides the widgets of rows off screen).
    const QList<QWidget *> chain = rowWidgetTabChain();
    QWidget *focus = QApplication::focusWidget();
    if (chain.isEmpty() || !focus || (focus != this && !isAncestorOf(focus)))
        return QListView::focusNextPrevChild(next);
    const int at = int(chain.indexOf(focus));
    int to = -2; // -2: leave the list
    if (focus == this)
        to = next ? 0 : -2;
    else if (at >= 0)
        to = next ? (at + 1 < chain.size() ? at + 1 : -2) : at - 1; // -1: back to the list itself
    if (to == -1 && (focusPolicy() & Qt::TabFocus)) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (to == -1)
        to = -2; // a list that is no Tab stop of its own is left at once
    if (to >= 0) {
        focusRowControl(chain[to], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (!next) {
        setFocus(Qt::OtherFocusReason);
        return QListView::focusNextPrevChild(false);
    }
    // Forward out of the list: the first control after everything inside it. Inside an overlay (a
    // side window, a dialog) the keyboard stays in it: controls outside are passed over, so the walk
    // wraps round to the overlay's first control.
    QWidget *scope = nullptr;
    for (QWidget *p = parentWidget(); p && !scope; p = p->parentWidget())
        if (qobject_cast<ModalOverlay *>(p))
            scope = p;
    if (scope)
        return static_cast<ModalOverlay *>(scope)->focusNext(next); // the overlay takes the list as one stop
    QWidget *w = nextInFocusChain();
    while (w && w != this && isAncestorOf(w))
        w = w->nextInFocusChain();
    for (; w && w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !isAncestorOf(w) &&
            w->window() == window() && (!scope || scope->isAncestorOf(w))) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QListView::focusNextPrevChild(next);
}
