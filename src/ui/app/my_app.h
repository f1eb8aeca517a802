#pragma once
// The root of the window: the root page stack, and above it the layers that lie over the whole
// window (toasts, the loading overlay, tip bubbles).
#include <QWidget>

#include "ui/widgets/app_shell.h"

class PageStack;
class ToastLayer;
class LoadingOverlay;

// Installs itself as the controls' AppShell while it lives.
class MyApp : public QWidget, public AppShell {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    static MyApp *instance(); // the live root, or null
    PageStack *rootStack() const override { return _stack; }
    ToastLayer *toasts() const override { return _toasts; }
    LoadingOverlay *loading() const override { return _loading; }
    QWidget *shellWidget() override { return this; }

    // Opens a route by name on the root stack through the route table.
    void openInitialRoute(const QString &name);

    // The stack on which a dialog of `opener` opens: its nearest stack, else the root stack.
    static PageStack *stackFor(const QWidget *opener);
    // The window-wide host of layers for `w` (the root when there is one, else w's window).
    static QWidget *overlayHost(const QWidget *w = nullptr);

    // The size and place where the user left the window; false when none was saved (or the store
    // is closed), and the caller picks the first size.
    bool restoreSavedGeometry();
    static constexpr const char *kGeometryKey = "window_geometry";

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    PageStack *_stack;
    ToastLayer *_toasts;
    LoadingOverlay *_loading;
};
