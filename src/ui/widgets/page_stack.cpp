#include "ui/widgets/page_stack.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

#include "res/theme.h"
#include "ui/widgets/refresh_list_view.h"

namespace {
bool g_animations = true;

// The overlay as a screen reader sees it: its own role (dialog, alert), and, only while the barrier may be
// dismissed, the action "关闭" (the localised dismiss label). A barrier that cannot be dismissed is not
// presented as something to press.
class OverlayAccessible : public QAccessibleWidget {
public:
    explicit OverlayAccessible(ModalOverlay *o) : QAccessibleWidget(o, o->accessibleRole()) {}
    ModalOverlay *overlay() const { return static_cast<ModalOverlay *>(widget()); }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (overlay()->isDismissible())
            names << dismissAction();
        return names;
    }
    void doAction(const QString &name) override {
        if (name == dismissAction() && overlay()->isDismissible())
            overlay()->dismissByUser();
        else
            QAccessibleWidget::doAction(name);
    }
    static QString dismissAction() { return QStringLiteral("关闭"); }
};

QAccessibleInterface *overlayAccessibleFactory(const QString &className, QObject *o) {
    auto *overlay = qobject_cast<ModalOverlay *>(o);
    // Asked once per class of the object's hierarchy; answer for the most derived one.
    if (!overlay || className != QLatin1String(o->metaObject()->className()))
        return nullptr;
    return new OverlayAccessible(overlay);
}

void installOverlayAccessibility() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(overlayAccessibleFactory);
    }
}

// The last control that had the keyboard: a route opened while no widget has it (the control that
// opened it was hidden or replaced a moment before) still gives the keyboard back there.
QPointer<QWidget> g_lastFocus;

QWidget *focusForNewRoute() {
    static const bool watching = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
            if (now)
                g_lastFocus = now;
        });
        return true;
    }();
    (void)watching;
    if (QWidget *f = QApplication::focusWidget())
        return f;
    return g_lastFocus && g_lastFocus->isVisible() ? g_lastFocus.data() : nullptr;
}

bool focusableIn(const QWidget *w, const QWidget *root) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root) && !w->focusProxy();
}
} // namespace

// ---- CoverHold -------------------------------------------------------------------------------

void CoverHold::hold(const QList<QWidget *> &widgets) {
    _held.removeAll(nullptr);
    for (qsizetype i = _held.size(); i-- > 0;) {
        if (widgets.contains(_held.at(i).data()))
            continue;
        QWidget *w = _held.takeAt(i);
        w->setEnabled(true);
    }
    for (QWidget *w : widgets)
        add(w);
}

void CoverHold::add(QWidget *w) {
    // Only what is enabled of itself is taken (and given back): one its owner disabled stays so.
    if (!w || w->testAttribute(Qt::WA_Disabled) || holds(w))
        return;
    _held.append(w);
    w->setEnabled(false);
}

bool CoverHold::holds(const QWidget *w) const {
    for (const auto &h : _held)
        if (h == w)
            return true;
    return false;
}

// ---- ModalOverlay ----------------------------------------------------------------------------

ModalOverlay::ModalOverlay(QWidget *parent) : QWidget(parent) {
    installOverlayAccessibility();
    (void)focusForNewRoute(); // starts following the keyboard
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

namespace {
// The list of widget rows that holds `w` inside `overlay`, if any: such a list is one stop of the
// overlay's chain and leads the keyboard through its rows itself, in row order.
RefreshListView *rowListOf(const QWidget *w, const QWidget *overlay) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p && p != overlay; p = p->parentWidget())
        if (auto *list = qobject_cast<RefreshListView *>(p); list && list->rowsAreWidgets())
            return list;
    return nullptr;
}
} // namespace

bool ModalOverlay::focusNextPrevChild(bool next) {
    // The focus chain of the whole window, kept to the overlay's own controls, in chain order; a list
    // of widget rows counts once, where the list stands.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || rowListOf(w, this))
            continue;
        auto *list = qobject_cast<RefreshListView *>(w);
        if (list && list->rowsAreWidgets() && w->isVisibleTo(this) && w->isEnabled() &&
            ((w->focusPolicy() & Qt::TabFocus) || !list->rowWidgetTabChain().isEmpty()))
            chain << w;
        else if (focusableIn(w, this))
            chain << w;
    }
    if (chain.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    QWidget *current = QApplication::focusWidget();
    if (RefreshListView *list = rowListOf(current, this))
        current = list;
    while (current && current != this && !chain.contains(current))
        current = current->parentWidget() && isAncestorOf(current->parentWidget()) ? current->parentWidget() : nullptr;
    const qsizetype at = current ? chain.indexOf(current) : -1;
    qsizetype to;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    auto *list = qobject_cast<RefreshListView *>(chain[to]);
    if (list && list->rowsAreWidgets() && !(list->focusPolicy() & Qt::TabFocus)) {
        // A list that takes no focus itself: its first row control, or its last going backwards.
        const QList<QWidget *> rows = list->rowWidgetTabChain();
        list->focusRowControl(next ? rows.first() : rows.last(), reason);
        return true;
    }
    chain[to]->setFocus(reason);
    return true;
}

void ModalOverlay::setProgress(double p) {
    _progress = p;
    update();
}

void ModalOverlay::dismiss() {
    if (auto *stack = PageStack::of(this))
        if (auto *r = stack->routeOf(this))
            stack->removeRoute(r, {});
}

void ModalOverlay::fadeCard(QWidget *card, double p) {
    if (p >= 1.0) {
        card->setGraphicsEffect(nullptr);
        return;
    }
    auto *fx = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
    if (!fx) {
        fx = new QGraphicsOpacityEffect(card);
        card->setGraphicsEffect(fx);
    }
    fx->setOpacity(std::clamp(p, 0.0, 1.0));
}

void ModalOverlay::paintCardShadow(const QRectF &r, double radius) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i <= 6; ++i) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
        p.fillPath(path, Colours::argb(Colours::kShadow, qRound(6 * progress())));
    }
}

void ModalOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QColor c = Colours::argb(Colours::kBarrier);
    c.setAlphaF(c.alphaF() * std::clamp(_progress, 0.0, 1.0));
    p.fillRect(rect(), c);
}

void ModalOverlay::mousePressEvent(QMouseEvent *e) {
    e->accept(); // the barrier swallows every press, so nothing below reacts
    if (_dismissible && !contentRect().contains(e->position().toPoint()))
        dismissByUser();
}

void ModalOverlay::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        if (_dismissible)
            dismissByUser();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- Route -------------------------------------------------------------------------------------

Route::Route(QWidget *widget, RouteTransition transition, QObject *parent)
    : QObject(parent), _widget(widget), _transition(transition) {}

Route::~Route() { finish({}); }

void Route::finish(const QVariant &result) {
    if (_finished)
        return;
    _finished = true;
    _result = result;
    emit finished(result);
}

// ---- RouteAwaiter ------------------------------------------------------------------------------

RouteAwaiter::RouteAwaiter(Route *route, QObject *guard) : _route(route), _guard(guard), _hasGuard(guard != nullptr) {}

bool RouteAwaiter::await_ready() const noexcept { return false; }

void RouteAwaiter::await_suspend(std::coroutine_handle<> h) {
    auto state = _state;
    QPointer<QObject> guard = _guard;
    const bool hasGuard = _hasGuard;
    // Resumed from the event loop, never inside the stack's own bookkeeping: the opener may push or
    // pop routes as soon as it resumes, and callbacks of the closing route run first.
    auto resumeLater = [state, guard, hasGuard, h](const QVariant &v) {
        state->value = v;
        QTimer::singleShot(0, qApp, [guard, hasGuard, h] {
            if (hasGuard && !guard)
                return; // the opener is gone: leave its coroutine suspended
            h.resume();
        });
    };
    if (!_route || _route->isFinished()) {
        resumeLater(_route ? _route->result() : QVariant());
        return;
    }
    QObject::connect(_route, &Route::finished, qApp, resumeLater, Qt::DirectConnection);
}

// ---- PageStack ---------------------------------------------------------------------------------

PageStack::PageStack(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
}

PageStack::~PageStack() {
    // What its overlays held goes with the stack: nothing to give back.
    _covered.forget();
    // Openers that still wait learn that their routes are gone.
    const auto routes = _routes;
    _routes.clear();
    for (auto *r : routes)
        r->finish({});
}

void PageStack::setAnimationsEnabled(bool enabled) { g_animations = enabled; }
bool PageStack::animationsEnabled() { return g_animations; }

int PageStack::durationFor(RouteTransition t) {
    switch (t) {
    case RouteTransition::slide: return 350;
    case RouteTransition::fullScreenDialog: return 350;
    case RouteTransition::none: return 0;
    case RouteTransition::overlay: return 250;
    }
    return 0;
}

PageStack *PageStack::of(const QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *s = qobject_cast<PageStack *>(p))
            return s;
    return nullptr;
}

Route *PageStack::routeOf(const QWidget *inside) const {
    for (auto it = _routes.crbegin(); it != _routes.crend(); ++it) {
        QWidget *w = (*it)->widget();
        if (w && (w == inside || w->isAncestorOf(inside)))
            return *it;
    }
    return nullptr;
}

bool PageStack::popFrom(QWidget *inside, const QVariant &result) {
    for (PageStack *s = of(inside); s; s = of(s)) {
        if (Route *r = s->routeOf(inside)) {
            if (!r->isOverlay() && s->_routes.size() <= 1)
                return false; // the last page of a stack stays
            return s->removeRoute(r, result);
        }
    }
    return false;
}

bool PageStack::goBack(QWidget *from) {
    PageStack *s = qobject_cast<PageStack *>(from);
    for (s = s ? s : of(from); s; s = of(s)) {
        Route *t = s->top();
        if (!t || !t->widget())
            continue;
        if (t->isOverlay()) {
            auto *overlay = static_cast<ModalOverlay *>(t->widget());
            if (overlay->isDismissible())
                overlay->dismiss();
            return true;
        }
        if (s->depth() > 1) {
            maybePopFrom(t->widget());
            return true;
        }
    }
    return false;
}

PageStack *PageStack::innermostOf(PageStack *s) {
    while (s) {
        Route *t = s->top();
        if (!t || !t->widget() || t->isOverlay())
            return s;
        PageStack *inner = nullptr;
        const auto stacks = t->widget()->findChildren<PageStack *>();
        for (PageStack *c : stacks) {
            if (of(c) == s && c->isVisible()) {
                inner = c;
                break;
            }
        }
        if (!inner)
            return s;
        s = inner;
    }
    return s;
}

bool PageStack::maybePopFrom(QWidget *inside, const QVariant &result) {
    for (PageStack *s = of(inside); s; s = of(s)) {
        if (Route *r = s->routeOf(inside)) {
            if (auto *scope = dynamic_cast<WillPopScope *>(r->widget()); scope && !scope->willPop())
                return false;
            return popFrom(inside, result);
        }
    }
    return false;
}

Route *PageStack::push(QWidget *page, RouteTransition transition) {
    auto *route = new Route(page, transition, this);
    route->_focusBefore = focusForNewRoute();
    page->setParent(this);
    page->setGeometry(rect());
    page->setAutoFillBackground(true);
    _routes.append(route);
    page->show();
    page->raise();
    restack();
    startTransition(route, true);
    holdCovered();
    emit routesChanged();
    return route;
}

Route *PageStack::pushOverlay(ModalOverlay *overlay) {
    auto *route = new Route(overlay, RouteTransition::overlay, this);
    route->_focusBefore = focusForNewRoute();
    overlay->setParent(this);
    overlay->setGeometry(rect());
    _routes.append(route);
    overlay->show();
    overlay->raise();
    restack();
    startTransition(route, true);
    holdCovered(); // once the keyboard has moved into the overlay
    emit routesChanged();
    return route;
}

bool PageStack::pop(const QVariant &result) {
    Route *r = top();
    if (!r || (!r->isOverlay() && _routes.size() <= 1))
        return false;
    return removeRoute(r, result);
}

bool PageStack::removeRoute(Route *route, const QVariant &result) {
    const auto idx = _routes.indexOf(route);
    if (idx < 0)
        return false;
    _routes.removeAt(idx);
    const bool wasTop = idx == _routes.size();
    holdCovered(); // what it covered takes the keyboard back below
    route->finish(result);
    updateVisibility();
    if (wasTop && route->widget()) {
        startTransition(route, false);
    } else {
        if (route->widget())
            route->widget()->deleteLater();
        route->deleteLater();
    }
    if (wasTop && !restoreFocus(route))
        focusTop();
    emit routesChanged();
    return true;
}

bool PageStack::restoreFocus(Route *closed) {
    // The keyboard returns to where it was when the closed route opened, when that control still
    // stands in what is now the top route (or outside this stack, as the rail of the main window).
    QWidget *w = closed->_focusBefore;
    if (!w || !w->isEnabled() || w == closed->widget() || (closed->widget() && closed->widget()->isAncestorOf(w)))
        return false;
    if (isAncestorOf(w)) {
        Route *t = top();
        if (!t || !t->widget() || !(t->widget() == w || t->widget()->isAncestorOf(w)))
            return false;
    }
    if (!w->isVisible())
        return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

void PageStack::addLayer(QWidget *layer) {
    layer->setParent(this);
    layer->setGeometry(rect());
    _layers.removeAll(nullptr);
    if (!_layers.contains(layer))
        _layers.append(layer);
    layer->show();
    restack();
}

void PageStack::restack() {
    _layers.removeAll(nullptr);
    for (const auto &l : std::as_const(_layers))
        l->raise();
    for (auto *r : std::as_const(_routes))
        if (r->isOverlay() && r->widget() && static_cast<ModalOverlay *>(r->widget())->liesAboveWindowLayers())
            r->widget()->raise();
}

void PageStack::keyPressEvent(QKeyEvent *e) {
    // Escape that no control of the page used leaves a pushed page; the first page of a stack stays,
    // and the request goes on to the stack around this one.
    Route *t = top();
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && t && !t->isOverlay() && depth() > 1 &&
        t->widget()) {
        e->accept();
        maybePopFrom(t->widget());
        return;
    }
    QWidget::keyPressEvent(e);
}

Route *PageStack::pushAndRemoveAll(QWidget *page, RouteTransition transition) {
    const auto old = _routes;
    Route *r = push(page, transition);
    for (auto *o : old) {
        _routes.removeAll(o);
        o->finish({});
        if (o->widget())
            o->widget()->deleteLater();
        o->deleteLater();
    }
    r->_focusBefore = nullptr; // what it pointed at is gone with the old pages
    holdCovered();
    emit routesChanged();
    return r;
}

void PageStack::applyProgress(Route *route, double p) {
    QWidget *w = route->widget();
    if (!w)
        return;
    switch (route->transition()) {
    case RouteTransition::slide: {
        const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(p);
        w->setGeometry(QRect(QPoint(qRound(width() * (1 - e)), 0), size()));
        break;
    }
    case RouteTransition::fullScreenDialog: {
        const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(p);
        w->setGeometry(QRect(QPoint(0, qRound(height() * (1 - e))), size()));
        break;
    }
    case RouteTransition::none:
        w->setGeometry(rect());
        break;
    case RouteTransition::overlay:
        static_cast<ModalOverlay *>(w)->setProgress(p);
        break;
    }
}

void PageStack::startTransition(Route *route, bool entering) {
    if (route->_animation) {
        route->_animation->stop();
        route->_animation->deleteLater();
        route->_animation = nullptr;
    }
    int duration = durationFor(route->transition());
    if (route->isOverlay())
        duration = static_cast<ModalOverlay *>(route->widget())->transitionDurationMs();
    auto finishExit = [this, route] {
        if (route->widget())
            route->widget()->deleteLater();
        route->deleteLater();
        updateVisibility();
    };
    if (!g_animations || duration <= 0) {
        applyProgress(route, entering ? 1.0 : 0.0);
        if (entering) {
            // The keyboard moves into the new page before the covered one is hidden: hiding the page
            // that holds the focus would hand it to the next control in the chain (the new page's
            // back button), and the page's own field would not get it.
            focusTop();
            updateVisibility();
        } else {
            finishExit();
        }
        return;
    }
    auto *anim = new QVariantAnimation(route);
    route->_animation = anim;
    anim->setDuration(duration);
    anim->setStartValue(entering ? 0.0 : 1.0);
    anim->setEndValue(entering ? 1.0 : 0.0);
    applyProgress(route, entering ? 0.0 : 1.0);
    connect(anim, &QVariantAnimation::valueChanged, route,
            [this, route](const QVariant &v) { applyProgress(route, v.toDouble()); });
    connect(anim, &QVariantAnimation::finished, route, [this, route, entering, finishExit] {
        route->_animation = nullptr;
        applyProgress(route, entering ? 1.0 : 0.0);
        if (entering)
            updateVisibility();
        else
            finishExit();
    });
    if (entering) {
        updateVisibility();
        focusTop();
    }
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void PageStack::holdCovered() {
    // The topmost overlay (-1: none) covers every route below it.
    qsizetype top = _routes.size() - 1;
    while (top >= 0 && !_routes.at(top)->isOverlay())
        --top;
    QList<QWidget *> covered;
    for (qsizetype i = 0; i < top; ++i)
        if (QWidget *w = _routes.at(i)->widget())
            covered << w;
    _covered.hold(covered);
}

void PageStack::updateVisibility() {
    // Pages fully covered by a settled page above them are hidden (they keep their state), so a deep
    // stack paints only what can be seen.
    bool covered = false;
    for (auto it = _routes.crbegin(); it != _routes.crend(); ++it) {
        QWidget *w = (*it)->widget();
        if (!w)
            continue;
        w->setVisible(!covered);
        if (!(*it)->isOverlay() && !(*it)->_animation)
            covered = true;
    }
}

namespace {
const char *const kFocusOnOpen = "focusOnOpen";
}

void PageStack::focusOnOpen(QWidget *control) { control->setProperty(kFocusOnOpen, true); }

void PageStack::focusTop() {
    Route *r = top();
    if (!r || !r->widget() || !isVisible())
        return;
    QWidget *w = r->widget();
    if (QWidget *f = QApplication::focusWidget(); f && w->isAncestorOf(f))
        return;
    for (QWidget *c : w->findChildren<QWidget *>())
        if (c->property(kFocusOnOpen).toBool() && focusableIn(c, w)) {
            c->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (w->focusPolicy() & Qt::TabFocus) {
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The first control of the page in the focus chain; a page without one takes the focus itself, so
    // that Escape reaches its stack and the covered page gets no key.
    for (QWidget *c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain()) {
        if (w->isAncestorOf(c) && focusableIn(c, w)) {
            c->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    w->setFocus(Qt::OtherFocusReason);
}

void PageStack::resizeEvent(QResizeEvent *) {
    // An overlay always covers the whole stack (its progress moves what it shows inside it), and a page on
    // its way in or out follows the new size at the point its animation has reached: each ends its
    // animation at the stack's size, not at the one it started at.
    for (auto *r : std::as_const(_routes)) {
        if (!r->widget())
            continue;
        if (r->_animation && !r->isOverlay())
            applyProgress(r, r->_animation->currentValue().toDouble());
        else
            r->widget()->setGeometry(rect());
    }
    for (const auto &l : std::as_const(_layers))
        if (l)
            l->setGeometry(rect());
}
