#pragma once
// What the common controls and dialogs need of the application's window, without knowing it: the
// root page stack, the window-wide toast and loading layers, and the widget those layers cover.
// The application's root installs itself at start; without one (a control shown alone, as in a
// test) the answers fall back to the control's own stack and window.
#include <QPointer>
#include <QWidget>

class PageStack;
class ToastLayer;
class LoadingOverlay;

class AppShell {
public:
    virtual ~AppShell();

    virtual PageStack *rootStack() const = 0;
    virtual ToastLayer *toasts() const = 0;
    virtual LoadingOverlay *loading() const = 0;
    // The widget that covers the whole window, above the root stack.
    virtual QWidget *shellWidget() = 0;

    // The installed shell, or null. `install(nullptr)` takes it away; the shell takes itself away
    // when it goes.
    static AppShell *instance();
    static void install(AppShell *shell);

    // The stack on which a dialog of `opener` opens: its nearest stack, else the root stack.
    static PageStack *stackFor(const QWidget *opener);
    // The stack that covers the whole window (side windows included): the root stack, else the outermost
    // stack around `opener`.
    static PageStack *windowStackFor(const QWidget *opener);
    // The window-wide host of layers for `w` (the shell's widget when there is one, else w's window).
    static QWidget *overlayHost(const QWidget *w = nullptr);
};
