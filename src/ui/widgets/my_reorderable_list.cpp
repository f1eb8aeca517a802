/*
 * Lets the user reorder keyed items by dragging a handle or with Ctrl+Up/Down. A press on a handle
 * starts a recognizer in the list, which follows the pointer through an application event filter;
 * once accepted, the item turns into a placeholder and a floating copy moves with the pointer.
 * When the copy passes an item's middle, the reorder callback is asked to change the order, and
 * the passed items glide from their old places. Letting go glides the copy into the item's slot.
 * Items register with the enclosing list when shown, and the key of the dragged item is the state
 * that the parts share.
 */
#include "ui/widgets/my_reorderable_list.h"

#include "ui/widgets/focus_frame.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "res/theme.h"

namespace {
// A press held this long becomes a drag even without a vertical movement.
constexpr int kAcceptMs = 150;
constexpr int kShiftMs = 300;
constexpr int kDropMs = 300;
constexpr int kScrollStepMs = 14;
constexpr double kStepFactor = 1.0;
// With these values the slowest scroll step is 1.0 * 20 / 10 = 2 pixels every 14 ms; a copy 60
// pixels past the edge scrolls 6 per step.
constexpr double kMinOverdrag = 20.0;
constexpr double kOverdragDivisor = 10.0;
} // namespace

// ---- ReorderableItem -----------------------------------------------------------------------------

ReorderableItem::ReorderableItem(const QString &key, Builder childBuilder, QWidget *parent)
    : QWidget(parent), _key(key), _builder(std::move(childBuilder)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // No list is attached yet, so this first build gives the normal look.
    refresh();
}

ReorderableItem::~ReorderableItem() {
    if (_list)
        _list->unregisterItem(this);
}

// Finds the list by walking up the parents and moves the registration when the item has come under
// another list. It can be called repeatedly: an unchanged list ends it at once.
void ReorderableItem::attach() {
    MyReorderableList *list = MyReorderableList::of(this);
    if (list == _list)
        return;
    if (_list)
        _list->unregisterItem(this);
    _list = list;
    if (_list)
        _list->registerItem(this);
}

void ReorderableItem::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The constructor may run before the item has its place in the widget tree; by the time it is
    // shown, its parents can be searched for the list.
    attach();
}

void ReorderableItem::setChildBuilder(Builder childBuilder) {
    _builder = std::move(childBuilder);
    // Forced, because the state is the same but the builder is new. If the item is being dragged,
    // the floating copy is rebuilt as well.
    refresh(true);
    if (_list && _list->draggedKey() == _key)
        _list->draggedItemWidgetUpdated();
}

// The look follows from the list's dragged key alone, so callers must set or clear that key before
// calling this. An unchanged state keeps the existing content unless force is set.
void ReorderableItem::refresh(bool force) {
    const ReorderableItemState next = (_list && _list->draggedKey() == _key) ? ReorderableItemState::placeholder
                                                                            : ReorderableItemState::normal;
    if (_content && next == _state && !force)
        return;
    // Keep the keyboard focus where it was when the look is rebuilt.
    const bool hadFocus = _content && _content->isAncestorOf(focusWidget()) && focusWidget() &&
                          focusWidget()->hasFocus();
    _state = next;
    QWidget *old = _content;
    _content = build(_state);
    // A builder that returns null gets an empty widget, so the code below can rely on having
    // content.
    if (!_content)
        _content = new QWidget;
    if (_state == ReorderableItemState::placeholder)
        _content->setAccessibleDescription(QStringLiteral("正在拖动"));
    layout()->addWidget(_content);
    if (isVisible())
        _content->show();
    // The focus goes over to the new look before the old one is hidden: otherwise the focus chain
    // would move it on, and an enclosing scroll area would scroll to wherever it landed.
    if (hadFocus) {
        auto *handle = _content->findChild<ReorderableListener *>();
        if (handle && handle->isVisibleTo(this))
            handle->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason); // a look without a visible handle: the item keeps the keys
    }
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        // Deletion is deferred because the old look can contain the very handle whose event led
        // here.
        old->deleteLater();
    }
}

void ReorderableItem::keyPressEvent(QKeyEvent *e) {
    if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        attach();
        if (_list)
            _list->moveByKeyboard(this, e->key() == Qt::Key_Up ? -1 : 1);
        // Accepted even when the move was impossible, as at either end of the list, so the key
        // does not go on to a parent.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- ReorderableColumn ---------------------------------------------------------------------------

ReorderableColumn::ReorderableColumn(QWidget *parent) : QWidget(parent) {
    // The height is taken exactly from sizeHint, since the column places its items itself and has
    // no use for extra space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ReorderableColumn::addItem(ReorderableItem *item) {
    // The parent is set before show, so that attach can find the list; show is needed because
    // setParent hides a widget.
    item->setParent(this);
    _items.append(item);
    item->show();
    relayout();
    updateGeometry();
}

int ReorderableColumn::indexOf(const QString &key) const {
    for (int i = 0; i < _items.size(); ++i)
        if (_items.at(i)->key() == key)
            return i;
    return -1;
}

ReorderableItem *ReorderableColumn::item(const QString &key) const {
    const int i = indexOf(key);
    return i < 0 ? nullptr : _items.at(i);
}

// The item takes the target's index, so it lands after the target when moving down and before it
// when moving up. From A B C D, moving A to C gives B C A D, and moving D to B gives A D B C. An
// unknown key changes nothing.
bool ReorderableColumn::moveItem(const QString &key, const QString &targetKey) {
    const int from = indexOf(key);
    const int to = indexOf(targetKey);
    if (from < 0 || to < 0)
        return false;
    _items.move(from, to);
    // Tab follows the new order.
    for (int i = 1; i < _items.size(); ++i)
        QWidget::setTabOrder(_items.at(i - 1), _items.at(i));
    // Done at once, so that layout positions already match the new order when the caller goes on
    // to compute glides.
    relayout();
    return true;
}

// Items whose height depends on their width, such as wrapped text, are measured at the column's
// present width.
int ReorderableColumn::heightOf(ReorderableItem *item) const {
    if (item->hasHeightForWidth())
        return item->heightForWidth(width());
    return item->sizeHint().height();
}

void ReorderableColumn::relayout() {
    MyReorderableList *list = MyReorderableList::of(this);
    int y = 0;
    for (ReorderableItem *item : std::as_const(_items)) {
        const int h = heightOf(item);
        // The resting place is kept apart from the drawn one: drag decisions use it, so an item
        // that is still gliding does not count as being somewhere in between.
        item->_layoutTop = y;
        const int shift = list ? int(std::lround(list->itemTranslation(item->key()))) : 0;
        item->setGeometry(0, y + shift, width(), h);
        // The shift is left out here, so one gliding item does not push the items below it.
        y += h;
    }
}

QSize ReorderableColumn::sizeHint() const {
    int h = 0, w = 0;
    for (ReorderableItem *item : _items) {
        h += item->sizeHint().height();
        w = std::max(w, item->sizeHint().width());
    }
    return {w, h};
}

// The column may be squeezed in width but not in height.
QSize ReorderableColumn::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ReorderableColumn::resizeEvent(QResizeEvent *) { relayout(); }

bool ReorderableColumn::event(QEvent *e) {
    // There is no QLayout here to react when an item's size hint changes, so the column passes the
    // new hint up and places its items again itself.
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
    }
    return QWidget::event(e);
}

// ---- ReorderableListener -------------------------------------------------------------------------

ReorderableListener::ReorderableListener(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    // Leaves room for the focus frame: its 1.5 pixel pen is centred 1 pixel inside the edge and so
    // covers about 0.25 to 1.75.
    l->setContentsMargins(2, 2, 2, 2);
    if (child) {
        child->setParent(this);
        // Presses on the icon must reach the handle, which starts the drag.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(child, 0, Qt::AlignCenter);
    }
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("拖动排序"));
    setAccessibleDescription(QStringLiteral("按 Ctrl+上/下 移动"));
    setToolTip(QStringLiteral("拖动排序（Ctrl+↑/↓）"));
}

void ReorderableListener::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    e->accept();
    MyReorderableList *list = MyReorderableList::of(this);
    Q_ASSERT(list);
    if (!list || list->isDragging())
        return; // a drag, or its drop, runs: other handles wait
    QString key;
    // The nearest enclosing item is the one to drag.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *item = qobject_cast<ReorderableItem *>(p)) {
            key = item->key();
            break;
        }
    QAbstractScrollArea *area = nullptr;
    // The search ends at the list, so only a scroll area between the handle and the list is
    // scrolled during the drag; with none, area stays null.
    for (QWidget *p = parentWidget(); p && p != list; p = p->parentWidget())
        if ((area = qobject_cast<QAbstractScrollArea *>(p)))
            break;
    setCursor(Qt::ClosedHandCursor);
    list->startDragging(e->globalPosition(), key, area);
}

// The list follows the pointer from the press on (the handle may be rebuilt while it drags).
void ReorderableListener::mouseMoveEvent(QMouseEvent *e) { e->accept(); }

void ReorderableListener::mouseReleaseEvent(QMouseEvent *e) {
    setCursor(Qt::OpenHandCursor);
    e->accept();
}

void ReorderableListener::paintEvent(QPaintEvent *) {
    if (!focusframe::shows(this))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Colours::argb(Colours::kTheme), 1.5));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void ReorderableListener::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    update();
}

void ReorderableListener::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

// ---- DragProxy -----------------------------------------------------------------------------------

DragProxy::DragProxy(MyReorderableList *list) : QWidget(list), _list(list) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("dragProxy"));
    hide();
}

void DragProxy::redecorate() {
    // The control can be gone by now; the decoration made for it is then hidden.
    if (!_control) {
        if (_decorated)
            _decorated->hide();
        return;
    }
    const DecoratedPlaceholder d = _list->decorate(_control, _opacity);
    // A decorator that returns no widget leaves the plain control as what is shown.
    QWidget *w = d.widget ? d.widget : _control.data();
    if (w != _decorated) {
        // The current control is spared, because a decorator may wrap it or return it unchanged,
        // and its lifetime is managed by the methods that set it.
        if (_decorated && _decorated != _control && _decorated != w)
            _decorated->deleteLater();
        _decorated = w;
        w->setParent(this);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->show();
    }
    _decoratedOffset = d.offset;
    place();
}

void DragProxy::place() {
    if (!_control) {
        hide();
        return;
    }
    // A margin for the shadow around the copy.
    const int m = 8;
    // The decoration offset lifts the copy above its logical top. With a top of 200 and an offset
    // of 10 the copy is drawn at 190, and this widget starts at 182 to include the margin.
    setGeometry(_left - m, int(std::lround(_top - _decoratedOffset)) - m, _size.width() + 2 * m, _size.height() + 2 * m);
    if (_decorated)
        _decorated->setGeometry(m, m, _size.width(), _size.height());
    show();
    raise();
    update();
}

// Starts a new copy at full decoration, laid exactly over the item's box in the list's
// coordinates.
void DragProxy::setWidget(QWidget *control, const QRect &itemRect) {
    if (_control && _control != control)
        _control->deleteLater();
    _control = control;
    _opacity = 1;
    _left = itemRect.left();
    _top = itemRect.top();
    _size = itemRect.size();
    redecorate();
}

void DragProxy::updateWidget(QWidget *control) {
    if (_control == control)
        return;
    // The old control stays until the new one is decorated, as it may be on screen itself. The
    // guarded pointer covers the case that it dies on the way.
    QPointer<QWidget> old = _control;
    _control = control;
    if (control) {
        control->setParent(this);
        control->hide();
    }
    redecorate();
    if (old && old != _decorated)
        old->deleteLater();
}

void DragProxy::setOffset(double top) {
    _top = top;
    place();
}

void DragProxy::setDecorationOpacity(double opacity) {
    _opacity = opacity;
    redecorate();
}

void DragProxy::hideProxy() {
    // When there is no separate decoration, both pointers name the same widget, which is then
    // released once by the next check.
    if (_decorated && _decorated != _control)
        _decorated->deleteLater();
    if (_control)
        _control->deleteLater();
    _control = nullptr;
    _decorated = nullptr;
    hide();
}

void DragProxy::paintEvent(QPaintEvent *) {
    // The lift of the copy: a soft shadow that follows the decoration opacity.
    if (!_decorated || _opacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(_decorated->geometry());
    // Six translucent layers overlap, so the shadow is darkest near the copy and fades outwards.
    // The largest reaches 6 pixels sideways, 4 up and 8 down, which just fits the 8 pixel margin.
    for (int i = 1; i <= 6; ++i) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), 4 + i, 4 + i);
        p.fillPath(path, Colours::argb(Colours::kShadow, int(7 * _opacity)));
    }
    // Keeps the shadow layers from showing through a look without a background of its own.
    p.fillRect(r, Qt::white);
}

// ---- MyReorderableList ---------------------------------------------------------------------------

MyReorderableList::MyReorderableList(QWidget *child, OnReorder onReorder, DecoratePlaceholder decoratePlaceholder,
                                     QWidget *parent)
    : QWidget(parent), _child(child), _onReorder(std::move(onReorder)), _decorate(std::move(decoratePlaceholder)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    child->setParent(this);
    l->addWidget(child);
    // Not in the layout: the proxy floats above the child and sets its own geometry. The child
    // must not be null.
    _proxy = new DragProxy(this);
    _acceptTimer.setSingleShot(true);
    _acceptTimer.setInterval(kAcceptMs);
    connect(&_acceptTimer, &QTimer::timeout, this, [this] {
        // Holding still is accepted here, moving vertically in pointerMoved; whichever comes first
        // sets accepted, so the drag starts once.
        if (_pointer.active && !_pointer.accepted) {
            _pointer.accepted = true;
            dragStart();
            if (_pointer.pending.y() != 0)
                dragUpdate(_pointer.pending.y());
        }
    });
}

MyReorderableList::~MyReorderableList() {
    // Every animation dies with the list; nothing of a drag outlives it.
    disconnect(_scrollConnection);
    if (_dropAnimation)
        _dropAnimation->stop();
    if (_scrollAnimation)
        _scrollAnimation->stop();
    for (QVariantAnimation *a : std::as_const(_shifts))
        a->stop();
    _scrolling = false;
    releaseRecognizer();
    const auto items = _items;
    // The items are deleted as descendants after this body, by the base class. With the pointer
    // cleared, their destructors do not call back into a list that is already torn down.
    for (ReorderableItem *item : items)
        item->_list = nullptr;
}

MyReorderableList *MyReorderableList::of(const QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *list = qobject_cast<MyReorderableList *>(p))
            return list;
    return nullptr;
}

DecoratedPlaceholder MyReorderableList::decorate(QWidget *control, double opacity) const {
    if (_decorate)
        return _decorate(control, opacity);
    return {10, control};
}

void MyReorderableList::registerItem(ReorderableItem *item) {
    // A rebuilt item with a known key replaces the old entry and keeps its place in the order.
    if (!_items.contains(item->key()))
        _order.append(item->key());
    _items.insert(item->key(), item);
}

void MyReorderableList::unregisterItem(ReorderableItem *item) {
    // If another item has taken over the key, the entry belongs to that one and the late removal
    // of the old item must leave it alone.
    if (_items.value(item->key()) != item)
        return;
    _items.remove(item->key());
    _order.removeAll(item->key());
}

// How far the item is drawn from its resting place: it runs towards 0 and is 0 without an
// animation.
double MyReorderableList::itemTranslation(const QString &key) const {
    QVariantAnimation *a = _shifts.value(key);
    return a ? a->currentValue().toDouble() : 0.0;
}

void MyReorderableList::relayoutItem(const QString &key) {
    // Gliding needs a ReorderableColumn as the parent, since that is what applies the translation;
    // under another parent nothing moves here.
    if (ReorderableItem *item = _items.value(key))
        if (auto *column = qobject_cast<ReorderableColumn *>(item->parentWidget()))
            column->relayout();
}

// Forgets the press and stops following the pointer, but leaves the dragged key alone: an accepted
// drag still needs it for the drop.
void MyReorderableList::releaseRecognizer() {
    _acceptTimer.stop();
    if (_pointer.active)
        qApp->removeEventFilter(this);
    _pointer = {};
}

bool MyReorderableList::eventFilter(QObject *watched, QEvent *e) {
    // The pressed pointer is followed wherever its events go: the handle that was pressed is
    // rebuilt when its item turns into the placeholder, and the release may land on any widget.
    if (_pointer.active) {
        if (e->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(e);
            // A move without the left button is not part of the drag and goes on to its receiver.
            if (me->buttons() & Qt::LeftButton) {
                pointerMoved(me->globalPosition());
                return true;
            }
        } else if (e->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            pointerReleased();
            return true;
        } else if (e->type() == QEvent::WindowDeactivate && watched == window()) {
            // The window lost the pointer (another window came up): the release will never come.
            pointerCancelled();
        }
    }
    return QWidget::eventFilter(watched, e);
}

void MyReorderableList::startDragging(const QPointF &globalPos, const QString &key, QAbstractScrollArea *scrollArea) {
    _scrollArea = scrollArea;
    _pressedKey = key;
    _lastOfferedKey.clear();
    // Resets what an earlier press left before the new one is recorded; the drag itself waits for
    // the timer or a vertical movement.
    releaseRecognizer();
    _pointer.active = true;
    _pointer.last = globalPos;
    qApp->installEventFilter(this);
    _acceptTimer.start();
}

void MyReorderableList::pointerMoved(const QPointF &globalPos) {
    if (!_pointer.active)
        return;
    const QPointF delta = globalPos - _pointer.last;
    _pointer.last = globalPos;
    if (_pointer.accepted) {
        dragUpdate(delta.y());
        return;
    }
    _pointer.pending += delta;
    // A mainly vertical movement is accepted at once: (3, 5) starts the drag, while (5, 3) keeps
    // adding up until the timer decides.
    if (std::abs(_pointer.pending.y()) > std::abs(_pointer.pending.x())) {
        _acceptTimer.stop();
        _pointer.accepted = true;
        dragStart();
        // The movement so far is the drag's first step.
        dragUpdate(_pointer.pending.y());
    }
}

void MyReorderableList::pointerReleased() {
    const bool accepted = _pointer.active && _pointer.accepted;
    if (!accepted) {
        releaseRecognizer(); // released before the drag was accepted: nothing starts
        _pressedKey.clear();
        return;
    }
    end();
}

// The order was already changed step by step during the drag, so a cancelled drag settles where it
// stands instead of going back.
void MyReorderableList::pointerCancelled() { pointerReleased(); }

// Uses the layout top, not the drawn position, and maps it into the list, so scrolling is included
// but a running glide is not.
int MyReorderableList::itemOffset(ReorderableItem *item) const {
    QWidget *parent = item->parentWidget();
    return parent ? parent->mapTo(this, QPoint(0, item->layoutTop())).y() : 0;
}

void MyReorderableList::dragStart() {
    if (_draggedKey.isEmpty()) {
        // Must come before the refresh below, which picks the placeholder look by comparing keys.
        _draggedKey = _pressedKey;
        _pressedKey.clear();
    }
    ReorderableItem *item = _items.value(_draggedKey);
    if (!item)
        return;
    // Haptics: desktops have none.
    item->refresh();
    const QRect box(QPoint(item->mapTo(this, QPoint(0, 0)).x(), itemOffset(item)), item->size());
    QWidget *look = item->build(ReorderableItemState::dragProxy);
    if (look)
        _proxy->setWidget(look, box);
    // When the content scrolls, items move under a resting copy, so passing has to be checked
    // without a pointer move too.
    if (_scrollArea)
        _scrollConnection = connect(_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                    [this] { scrolled(); });
    emit dragStarted(_draggedKey);
}

void MyReorderableList::dragUpdate(double dy) {
    if (_draggedKey.isEmpty() || !_proxy->hasControl())
        return;
    _proxy->setOffset(_proxy->offset() + dy);
    checkDragPosition();
    maybeScroll();
}

void MyReorderableList::scrolled() { checkDragPosition(); }

// Looks for items whose middle the copy's leading edge has passed: the bottom edge below the slot,
// the top edge above it. With heights of 50 and the slot at 0, a copy at 30 has its bottom at 80
// and passes the next item's middle at 75. It offers the order change at most once per turn of the
// event loop, since positions must settle first.
void MyReorderableList::checkDragPosition() {
    if (_waitingForLayout || _draggedKey.isEmpty())
        return;
    ReorderableItem *dragged = _items.value(_draggedKey);
    if (!dragged)
        return;
    const double T = itemOffset(dragged);
    const double H = dragged->height();
    const double P = _proxy->offset();
    const bool down = P >= T;
    QList<ReorderableItem *> passed;
    ReorderableItem *target = nullptr;
    double best = 0;
    // The order here is that of registration and does not follow moves, so every item is compared
    // by its position.
    for (const QString &key : std::as_const(_order)) {
        ReorderableItem *item = _items.value(key);
        if (!item || item == dragged)
            continue;
        const double top = itemOffset(item);
        const double middle = top + item->height() / 2.0;
        if (down) {
            if (top < T || !(P + H > middle))
                continue;
            passed << item;
            const double d = P + H - middle;
            // The smallest overrun wins, which is the farthest item passed. Copy bottom 130
            // against middles at 75 and 125 gives 55 and 5, so the second is the target and both
            // glide.
            if (!target || d < best) {
                target = item;
                best = d;
            }
        } else {
            if (top > T || !(P < middle))
                continue;
            passed << item;
            const double d = middle - P;
            if (!target || d < best) {
                target = item;
                best = d;
            }
        }
    }
    if (!target || target->key() == _lastOfferedKey)
        return;
    _waitingForLayout = true;
    // The callback runs outside code that may rebuild items or delete the list, so the list is
    // guarded and passed items are remembered by key.
    QPointer<MyReorderableList> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_waitingForLayout = false;
    });
    _lastOfferedKey = target->key();
    const QString targetKey = target->key();
    QList<QString> passedKeys;
    for (ReorderableItem *p : passed)
        passedKeys << p->key();
    if (!_onReorder || !_onReorder(_draggedKey, targetKey))
        return; // refused: the same target is not offered again until another one was
    if (!self)
        return;
    // The passed items now rest one dragged height further on; starting them shifted back by that
    // height draws them where they were.
    for (const QString &key : passedKeys)
        adjustItemTranslation(key, down ? H : -H, H);
    // After a successful move the same item may be offered again, as when the user drags back over
    // it.
    _lastOfferedKey.clear();
}

// Starts a glide from startValue to 0, carrying on from a running one. With a range of 50, an item
// at +20 given -50 starts at -30, without a jump; given +50 it would start at 70 and is clamped to
// 50.
void MyReorderableList::adjustItemTranslation(const QString &key, double startValue, double range) {
    if (QVariantAnimation *old = _shifts.take(key)) {
        startValue += old->currentValue().toDouble();
        old->stop();
        old->deleteLater();
    }
    const double lo = startValue < 0 ? -range : 0;
    const double hi = startValue < 0 ? 0 : range;
    startValue = std::clamp(startValue, lo, hi);
    auto *a = new QVariantAnimation(this);
    a->setStartValue(startValue);
    a->setEndValue(0.0);
    a->setDuration(kShiftMs);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    _shifts.insert(key, a);
    connect(a, &QVariantAnimation::valueChanged, this, [this, key] { relayoutItem(key); });
    connect(a, &QVariantAnimation::finished, this, [this, key, a] {
        // The entry is removed only if it is still this animation's, so a newer glide for the same
        // key survives.
        if (_shifts.value(key) == a)
            _shifts.remove(key);
        a->deleteLater();
        relayoutItem(key);
    });
    a->start();
    // Applies the starting shift now, so the item is not seen at its new place first.
    relayoutItem(key);
}

// Runs one short scroll step at a time; its end checks the order and asks for the next step, so
// scrolling goes on while the pointer rests beyond an edge.
void MyReorderableList::maybeScroll() {
    // Only a held copy scrolls the area: not once the pointer is up and the copy glides home.
    if (_scrolling || !_scrollArea || _draggedKey.isEmpty() || !_pointer.accepted || _dropAnimation)
        return;
    QScrollBar *bar = _scrollArea->verticalScrollBar();
    QWidget *vp = _scrollArea->viewport();
    // The viewport's edges are mapped into the list's coordinates, the ones the copy's offset is
    // kept in.
    const double top = vp->mapTo(this, QPoint(0, 0)).y();
    const double bottom = top + vp->height();
    const double P = _proxy->offset();
    ReorderableItem *dragged = _items.value(_draggedKey);
    const double B = P + (dragged ? dragged->height() : 0);
    const double current = bar->value();
    const double next = autoScrollTarget(P, B, top, bottom, current, bar->minimum(), bar->maximum());
    // Nothing to scroll: the copy is inside the view or the bar is at its end.
    if (std::abs(next - current) < 1.0)
        return;
    _scrolling = true;
    auto *a = new QVariantAnimation(this);
    _scrollAnimation = a;
    a->setStartValue(current);
    a->setEndValue(next);
    a->setDuration(kScrollStepMs);
    a->setEasingCurve(QEasingCurve::Linear);
    QPointer<QScrollBar> guardBar(bar);
    connect(a, &QVariantAnimation::valueChanged, this, [guardBar](const QVariant &v) {
        if (guardBar)
            guardBar->setValue(int(std::lround(v.toDouble())));
    });
    connect(a, &QVariantAnimation::finished, this, [this, a] {
        a->deleteLater();
        _scrolling = false;
        if (!_draggedKey.isEmpty()) {
            checkDragPosition();
            maybeScroll();
        }
    });
    a->start();
}

double MyReorderableList::autoScrollTarget(double copyTop, double copyBottom, double top, double bottom,
                                           double current, double minimum, double maximum) {
    // From a value of 100, a copy 10 above the top counts as 20 and gives 98. The top edge is
    // tested first, so a copy taller than the view scrolls up until the minimum is reached.
    if (copyTop < top && current > minimum) {
        const double overdrag = std::max(top - copyTop, kMinOverdrag);
        return std::max(minimum, current - kStepFactor * overdrag / kOverdragDivisor);
    }
    if (copyBottom > bottom && current < maximum) {
        const double overdrag = std::max(copyBottom - bottom, kMinOverdrag);
        return std::min(maximum, current + kStepFactor * overdrag / kOverdragDivisor);
    }
    return current;
}

// May run several times for one drop: it comes back after 16 ms while a scroll step or a layout
// change is pending, and starts the drop animation once both are settled.
void MyReorderableList::end() {
    // The pointer is up: nothing follows it any more.
    releaseRecognizer();
    if (_draggedKey.isEmpty())
        return;
    QPointer<MyReorderableList> self(this);
    if (_scrolling) {
        // Ends the scroll loop after its step; the drop comes after the next frame.
        const QString key = _draggedKey;
        // An empty key keeps the finished handler of the running step from starting another; the
        // key is put back before the next attempt.
        _draggedKey.clear();
        _dropDeferred = true;
        QTimer::singleShot(16, this, [self, key] {
            if (!self)
                return;
            self->_dropDeferred = false;
            self->_draggedKey = key;
            self->end();
        });
        return;
    }
    // The copy's place is checked once more: the scroll step the release cut short (or a move made
    // while waiting for layout) shifted the items under the copy unchecked, and the item belongs where
    // the copy rests.
    checkDragPosition();
    if (_waitingForLayout) {
        QTimer::singleShot(16, this, [self] {
            if (self)
                self->end();
        });
        return;
    }
    disconnect(_scrollConnection);
    ReorderableItem *dragged = _items.value(_draggedKey);
    // The item was removed during the drag. There is no slot to glide to, so the copy goes away
    // without an animation or a dropped signal.
    if (!dragged) {
        _draggedKey.clear();
        _proxy->hideProxy();
        releaseRecognizer();
        return;
    }
    const double T = itemOffset(dragged);
    const double P = _proxy->offset();
    _proxy->updateWidget(dragged->build(ReorderableItemState::dragProxyFinished));
    auto *a = new QVariantAnimation(this);
    _dropAnimation = a;
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(kDropMs);
    a->setEasingCurve(QEasingCurve::OutCubic);
    connect(a, &QVariantAnimation::valueChanged, this, [this, P, T](const QVariant &v) {
        const double t = v.toDouble();
        // Moves the copy from its release point to the slot while its lift fades. From 200 to 150,
        // t = 0.5 gives 175 at half opacity.
        _proxy->setOffset(P + (T - P) * t);
        _proxy->setDecorationOpacity(1 - t);
    });
    releaseRecognizer();
    connect(a, &QVariantAnimation::finished, this, [this, a] {
        if (_dropAnimation != a)
            return;
        a->deleteLater();
        _dropAnimation = nullptr;
        const QString key = _draggedKey;
        // Cleared before the refresh, which would otherwise build the placeholder again. The
        // signal comes last, when the drag state is already gone.
        _draggedKey.clear();
        _proxy->hideProxy();
        if (ReorderableItem *item = _items.value(key))
            item->refresh();
        _scrollArea = nullptr;
        emit dropped(key);
    });
    a->start();
}

void MyReorderableList::draggedItemWidgetUpdated() {
    ReorderableItem *item = _items.value(_draggedKey);
    if (item && _proxy->hasControl())
        _proxy->updateWidget(item->build(ReorderableItemState::dragProxy));
}

// Swaps the item with its direct neighbour in the column, through the same callback as a drag.
// Returns false during a drag, at the ends, or when the callback refuses.
bool MyReorderableList::moveByKeyboard(ReorderableItem *item, int direction) {
    if (!item || isDragging() || !_onReorder)
        return false;
    auto *column = qobject_cast<ReorderableColumn *>(item->parentWidget());
    if (!column)
        return false;
    const int from = column->indexOf(item->key());
    const int to = from + (direction < 0 ? -1 : 1);
    if (from < 0 || to < 0 || to >= column->items().size())
        return false;
    ReorderableItem *neighbour = column->items().at(to);
    // Keys and heights are taken before the callback, which may rebuild or delete both items.
    const QString key = item->key();
    const QString neighbourKey = neighbour->key();
    const double H = item->height();
    const double NH = neighbour->height();
    QPointer<ReorderableItem> guard(item);
    if (!_onReorder(key, neighbourKey))
        return false;
    // Both glide from where they were: the neighbour by the item's height, the item by the neighbour's.
    adjustItemTranslation(neighbourKey, direction > 0 ? H : -H, H);
    // Moving a 40 high item down past one of 60: the item now rests at 60 and starts at -60, the
    // neighbour rests at 0 and starts at +40, so both begin where they were drawn.
    adjustItemTranslation(key, direction > 0 ? -NH : NH, NH);
    if (guard) {
        // Its new place (not where it is drawn while it glides there) comes into view.
        for (QWidget *p = guard->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) {
                if (area->widget()) {
                    const QPoint mid = guard->parentWidget()->mapTo(
                        area->widget(), QPoint(0, guard->layoutTop() + guard->height() / 2));
                    // The margin of half the height around the middle brings the whole item into
                    // view, with 8 pixels to spare.
                    area->ensureVisible(mid.x(), mid.y(), 0, guard->height() / 2 + 8);
                }
                break;
            }
        if (QAccessible::isActive()) {
            QAccessibleEvent ev(guard, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&ev);
        }
    }
    return true;
}
