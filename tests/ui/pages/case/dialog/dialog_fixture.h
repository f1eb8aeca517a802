#pragma once
// A window with a page stack for the case dialogs, the toasts it shows, and the outcome of an awaited
// dialog.
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"

#include <QtTest>
#include <memory>

namespace dialogfixture {

template <class T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
};

template <class T>
QCoro::Task<void> awaitInto(QCoro::Task<std::optional<T>> task, std::shared_ptr<Outcome<T>> out) {
    out->value = co_await std::move(task);
    out->done = true;
}

class Window {
public:
    Window() {
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        app = std::make_unique<MyApp>();
        page = new QWidget;
        app->rootStack()->push(page, RouteTransition::none);
        app->resize(1400, 900);
        app->show();
    }
    // The content of the dialog or side window on top.
    template <class T>
    T *top() const {
        Route *r = app->rootStack()->top();
        return r ? r->widget()->findChild<T *>() : nullptr;
    }
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    std::unique_ptr<MyApp> app;
    QWidget *page;
};
} // namespace dialogfixture
