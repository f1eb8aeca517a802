#include "ui/widgets/focus_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleOption>
#include <QWidget>

namespace focusframe {
namespace {

// Sets the window's state from the input that reaches it: a press of the mouse ends the keyboard's frames, a key
// that moves the focus starts them. The control that has the focus is drawn again either way.
class Follower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (o->isWidgetType())
                set(static_cast<QWidget *>(o)->window(), false);
            break;
        case QEvent::KeyPress:
            if (o->isWidgetType() && movesFocus(static_cast<QKeyEvent *>(e)))
                set(static_cast<QWidget *>(o)->window(), true);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool movesFocus(const QKeyEvent *e) {
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
    static void set(QWidget *window, bool keyboard) {
        if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange) == keyboard)
            return;
        window->setAttribute(Qt::WA_KeyboardFocusChange, keyboard);
        if (QWidget *f = window->focusWidget()) {
            mark(f);
            f->update();
            if (QWidget *p = f->parentWidget())
                p->update(); // an item view's frame is drawn by its viewport
        }
    }

public:
    // Style sheets draw the keyboard's frame on `[keyboardFocus=true]:focus`: the property follows the focus.
    static void mark(QWidget *w) {
        if (!w)
            return;
        const bool on = w->hasFocus() && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
        if (w->property(kProperty).toBool() == on)
            return;
        w->setProperty(kProperty, on);
        if (w->testAttribute(Qt::WA_StyleSheet)) {
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
        w->update();
    }
    static constexpr const char *kProperty = "keyboardFocus";
};

} // namespace

void install() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    auto *follower = new Follower(qApp);
    qApp->installEventFilter(follower);
    QObject::connect(qApp, &QApplication::focusChanged, follower, [](QWidget *old, QWidget *now) {
        Follower::mark(old);
        Follower::mark(now);
    });
}

bool fromKeyboard(const QWidget *w) {
    install();
    const QWidget *window = w ? w->window() : nullptr;
    return window && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool shows(const QWidget *w) {
    return w && w->hasFocus() && fromKeyboard(w);
}

} // namespace focusframe
