#pragma once
// A page stack: holds pages one above the other and plays their transitions. The root of the window
// and every tab of the main window have one. Side windows, centre dialogs and alerts are overlay routes
// inside the stack of the page that opens them, so they cover only that stack's area.
#include <QAccessible>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <coroutine>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QVariantAnimation;
class PageStack;

// A page that may refuse to close (an unsaved form, a running upload) implements this.
class WillPopScope {
public:
    virtual ~WillPopScope() = default;
    virtual bool willPop() = 0;
};

enum class RouteTransition {
    slide,            // slides in from the right; the pages below keep their state
    fullScreenDialog, // rises from the bottom
    none,             // shown at once
    overlay,          // a modal overlay (barrier and content) that animates itself
};

// What an overlay covers, held out of reach while it covers it, not only out of sight: disabled, it leaves the
// Tab chain and takes no key, no click and no screen reader's press. It gives back exactly what it took: a widget
// disabled already when it was held stays as its owner set it, and one gone meanwhile is forgotten. Every overlay
// holds what lies beneath it this way (the stack's routes below its topmost overlay), and so does a veil that
// covers part of a page.
class CoverHold {
public:
    CoverHold() = default;
    CoverHold(const CoverHold &) = delete;
    CoverHold &operator=(const CoverHold &) = delete;
    ~CoverHold() { release(); }
    // Holds `widgets`, and gives back what it held that is not among them.
    void hold(const QList<QWidget *> &widgets);
    // Holds one more (a widget added beside the others while they are held).
    void add(QWidget *widget);
    void release() { hold({}); }
    // Lets go of what it holds without giving it back (it goes away with its holder).
    void forget() { _held.clear(); }
    bool holds(const QWidget *widget) const;
    bool isEmpty() const { return _held.isEmpty(); }

private:
    QList<QPointer<QWidget>> _held; // what this disabled
};

// The base of overlay routes: a barrier over the whole stack with content of its own on top.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ModalOverlay(QWidget *parent = nullptr);
    // 0 = hidden, 1 = fully shown; the stack animates it on entry and, backwards, on exit.
    virtual void setProgress(double p);
    double progress() const { return _progress; }
    virtual int transitionDurationMs() const { return 250; }
    void setDismissible(bool d) { _dismissible = d; }
    bool isDismissible() const { return _dismissible; }
    // The area of the content: a press outside it is a press on the barrier.
    virtual QRect contentRect() const = 0;
    // Closes the overlay without a value, as the barrier does.
    void dismiss();
    // The user closes the overlay (the barrier, Escape, a screen reader's close): an overlay may ask
    // first. Closes at once unless a subclass says otherwise.
    virtual void dismissByUser() { dismiss(); }
    // Moves the keyboard to the overlay's next (or previous) control, as Tab (Shift+Tab) does.
    bool focusNext(bool next) { return focusNextPrevChild(next); }
    // How a screen reader sees the overlay: a dialog named by its title unless a subclass says otherwise.
    // A dismissible barrier offers closing as an action; one that cannot be dismissed offers nothing.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Dialog; }
    // Overlays that lie over the window's own layers (toasts, watermark): the blocking alert.
    virtual bool liesAboveWindowLayers() const { return false; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Tab and Shift+Tab cycle inside the overlay: the covered page never gets the keyboard.
    bool focusNextPrevChild(bool next) override;
    // For overlays that show one centred card: fades the card with the overlay's progress and
    // paints its soft shadow with the given corner radius.
    static void fadeCard(QWidget *card, double p);
    void paintCardShadow(const QRectF &card, double radius);

private:
    double _progress = 0;
    bool _dismissible = true;
};

class Route : public QObject {
    Q_OBJECT
public:
    Route(QWidget *widget, RouteTransition transition, QObject *parent = nullptr);
    ~Route() override;
    QWidget *widget() const { return _widget; }
    RouteTransition transition() const { return _transition; }
    bool isOverlay() const { return _transition == RouteTransition::overlay; }
    bool isFinished() const { return _finished; }
    const QVariant &result() const { return _result; }

signals:
    // Emitted once, when the route leaves its stack (an invalid value means: closed without a value).
    void finished(const QVariant &result);

private:
    friend class PageStack;
    void finish(const QVariant &result);
    QPointer<QWidget> _widget;
    RouteTransition _transition;
    QVariant _result;
    bool _finished = false;
    QVariantAnimation *_animation = nullptr;
    QPointer<QWidget> _focusBefore; // where the keyboard was when the route opened; it returns there
};

class PageStack : public QWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);
    ~PageStack() override;

    // The nearest stack that holds `w` (the stack itself excluded).
    static PageStack *of(const QWidget *w);
    // Closes the route that holds `inside` on its nearest stack, handing `result` to its opener.
    static bool popFrom(QWidget *inside, const QVariant &result = {});
    // The same, but a page that implements WillPopScope may refuse.
    static bool maybePopFrom(QWidget *inside, const QVariant &result = {});
    // A request to go back (Escape, the mouse's back button, the back button of a title bar) made from
    // `from`: the topmost overlay of the nearest stack closes when it is dismissible (one that is not
    // refuses, and the request ends there); otherwise the top page of the nearest stack that holds
    // more than one page is popped, unless it refuses. True when something took the request.
    static bool goBack(QWidget *from);
    // The stack that is shown deepest inside `stack`'s top page (a tab's stack in the main window).
    static PageStack *innermostOf(PageStack *stack);
    // Marks the control that takes the keyboard when the route holding it opens: the one field of an
    // input dialog, so that what is typed at once goes there and not to the dialog itself.
    static void focusOnOpen(QWidget *control);

    Route *push(QWidget *page, RouteTransition transition = RouteTransition::slide);
    Route *pushOverlay(ModalOverlay *overlay);
    // Pops the top route; the last page of a stack is never popped.
    bool pop(const QVariant &result = {});
    bool removeRoute(Route *route, const QVariant &result = {});
    // Pushes `page` and removes every other route (their openers get no value).
    Route *pushAndRemoveAll(QWidget *page, RouteTransition transition = RouteTransition::none);

    // A layer that lies over every page and overlay of this stack but under the blocking alert (the
    // root stack holds the toasts and the watermark this way). It follows the stack's size.
    void addLayer(QWidget *layer);

    int depth() const { return static_cast<int>(_routes.size()); }
    Route *top() const { return _routes.isEmpty() ? nullptr : _routes.last(); }
    QList<Route *> routes() const { return _routes; }
    Route *routeOf(const QWidget *inside) const;

    // Test hook and reduced-motion switch: without animations every transition is instant.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();
    static int durationFor(RouteTransition t);

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void restack();
    bool restoreFocus(Route *closed);
    // Puts a route's page where its transition has it at progress `p` (0 out, 1 in).
    void applyProgress(Route *route, double p);
    void startTransition(Route *route, bool entering);
    void updateVisibility();
    // Holds the routes below the topmost overlay (CoverHold), and gives back those no overlay covers any longer.
    void holdCovered();
    void focusTop();
    QList<Route *> _routes;
    CoverHold _covered;
    QList<QPointer<QWidget>> _layers;
};

// Awaits the end of a route. When the opener (the guard) is gone by then, the awaiting coroutine is
// never resumed: it would run on a destroyed page.
class RouteAwaiter {
public:
    RouteAwaiter(Route *route, QObject *guard);
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h);
    QVariant await_resume() const { return _state->value; }

private:
    struct State {
        QVariant value;
    };
    QPointer<Route> _route;
    QPointer<QObject> _guard;
    bool _hasGuard;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

template <typename T>
QCoro::Task<std::optional<T>> awaitRoute(Route *route, QObject *guard) {
    const QVariant v = co_await RouteAwaiter(route, guard);
    if (!v.isValid())
        co_return std::nullopt;
    if constexpr (std::is_same_v<T, QVariant>) {
        co_return v;
    } else {
        if (!v.canConvert<T>())
            co_return std::nullopt; // a page that pops a value of another type hands back nothing
        co_return v.value<T>();
    }
}
