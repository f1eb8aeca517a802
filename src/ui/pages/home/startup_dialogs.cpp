#include "ui/pages/home/startup_dialogs.h"

#include "ui/widgets/app_shell.h"
#include "ui/widgets/page_stack.h"

#include <QWidget>

StartupDialogs::StartupDialogs(QWidget *home) : QObject(home), _home(home) {
    _state.fill(State::waiting);
    _retry.setInterval(250);
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, [this] { next(); });
}

void StartupDialogs::offer(Slot slot, std::function<Route *()> open) {
    if (_state[slot] != State::waiting)
        return;
    _state[slot] = State::ready;
    _open[slot] = std::move(open);
    next();
}

void StartupDialogs::skip(Slot slot) {
    if (_state[slot] != State::waiting)
        return;
    _state[slot] = State::done;
    next();
}

// An overlay open anywhere in the visible window: a side window, a dialog or an alert, the user's or
// one of these.
bool StartupDialogs::windowBusy() const {
    PageStack *root = _home ? AppShell::windowStackFor(_home) : nullptr;
    if (!root)
        return false;
    QList<PageStack *> stacks = root->findChildren<PageStack *>();
    stacks.prepend(root);
    for (PageStack *stack : stacks) {
        if (!stack->isVisible())
            continue;
        for (Route *route : stack->routes())
            if (route->isOverlay() && !route->isFinished())
                return true;
    }
    return false;
}

void StartupDialogs::next() {
    if (!_home)
        return;
    for (int i = 0; i < slotCount; ++i) {
        switch (_state[i]) {
        case State::done:
            continue;
        case State::waiting:
        case State::shown:
            return; // its answer, or its closing, comes first
        case State::ready:
            break;
        }
        if (windowBusy()) {
            _retry.start();
            return;
        }
        Route *route = _open[i] ? _open[i]() : nullptr;
        _open[i] = nullptr;
        if (!route) {
            _state[i] = State::done;
            continue;
        }
        _state[i] = State::shown;
        // Looked at again once the closing has run its course: what the dialog opened on its way out
        // (the notice's detail) is then on the window, and the next one waits for it.
        connect(route, &Route::finished, this, [this, i] {
            _state[i] = State::done;
            QTimer::singleShot(0, this, [this] { next(); });
        });
        return;
    }
}
