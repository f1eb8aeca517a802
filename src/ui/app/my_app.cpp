#include "ui/app/my_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "manager/storage_manager.h"
#include "ui/router/app_router.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "view_model/base/my_toast.h"
#include "ui/widgets/ui_resources.h"

namespace {
QPointer<MyApp> g_app;
}

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    initUiResources();
    // The named routes are there before the first page asks for one.
    AppRouter::registerAll();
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

bool MyApp::restoreSavedGeometry() {
    if (!StorageManager::isOpen())
        return false;
    const QString saved = StorageManager::getString(QString::fromLatin1(kGeometryKey));
    return !saved.isEmpty() && restoreGeometry(QByteArray::fromBase64(saved.toLatin1()));
}

void MyApp::closeEvent(QCloseEvent *e) {
    // Kept for the next start; the store writes before the window goes.
    if (StorageManager::isOpen())
        QCoro::waitFor(StorageManager::putString(QString::fromLatin1(kGeometryKey),
                                                 QString::fromLatin1(saveGeometry().toBase64())));
    QWidget::closeEvent(e);
}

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
    // Enter presses the focused button, wherever it is in the window (Qt's own buttons take only Space
    // outside a dialog). Tick boxes keep their own keys: Enter there belongs to the form.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        auto *b = qobject_cast<QAbstractButton *>(o);
        if (b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && b->hasFocus() && b->isEnabled() &&
            !qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b) && isAncestorOf(b)) {
            if (!k->isAutoRepeat())
                b->click();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::BackButton) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && (w == this || isAncestorOf(w)) && !_loading->isVisible()) {
            PageStack::goBack(w == this ? PageStack::innermostOf(_stack) : w);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
