#include "ui/app/my_app.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "ui/router/app_router.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "util/my_toast.h"

namespace {
QPointer<MyApp> g_app;
}

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    initUiResources();
    g_app = this;
    setObjectName(QStringLiteral("MyApp"));
    _stack = new PageStack(this);
    _stack->setObjectName(QStringLiteral("Main Navigator"));
    // Toasts lie over every page and dialog but under the blocking alert, which must stay readable.
    _toasts = new ToastLayer(_stack);
    _stack->addLayer(_toasts);
    _loading = new LoadingOverlay(this);
    _loading->hide();
    MyToast::setSink(_toasts);
    setMinimumSize(667, 375);
    installEventFilter(this);
    // The mouse's back button is a request to go back wherever it is pressed in the window.
    qApp->installEventFilter(this);
    AppShell::install(this);
}

MyApp::~MyApp() {
    if (AppShell::instance() == this)
        AppShell::install(nullptr);
    if (MyToast::sink() == _toasts)
        MyToast::setSink(nullptr);
}

MyApp *MyApp::instance() { return g_app; }

void MyApp::openInitialRoute(const QString &name) {
    const auto made = AppRouter::generateRoute(RouteSettings{name, {}});
    _stack->push(made.page, made.transition);
}

PageStack *MyApp::stackFor(const QWidget *opener) { return AppShell::stackFor(opener); }

QWidget *MyApp::overlayHost(const QWidget *w) { return AppShell::overlayHost(w); }

void MyApp::resizeEvent(QResizeEvent *) {
    _stack->setGeometry(rect());
    _loading->setGeometry(rect());
}

void MyApp::keyPressEvent(QKeyEvent *e) {
    // Escape that reached the window itself (nothing had the keyboard): back in the topmost stack.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        PageStack::goBack(PageStack::innermostOf(_stack));
        return;
    }
    QWidget::keyPressEvent(e);
}

bool MyApp::eventFilter(QObject *o, QEvent *e) {
    // Child layers are raised whenever something new is added to the window.
    if (o == this && e->type() == QEvent::ChildAdded)
        _loading->raise();
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::BackButton) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && (w == this || isAncestorOf(w)) && !_loading->isVisible()) {
            PageStack::goBack(w == this ? PageStack::innermostOf(_stack) : w);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
