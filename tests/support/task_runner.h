#pragma once
// Runs a coroutine task to its end inside a test, keeping the event loop turning, and hands back
// its value or the exception it ended with.
#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace testsupport {

template <class T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;

    // The exception as E, or nullopt when the task ended otherwise.
    template <class E>
    std::optional<E> errorAs() const {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {
template <class T>
struct TaskState {
    TaskOutcome<T> outcome;
    QPointer<QEventLoop> loop;
};

template <class T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state) {
    try {
        state->outcome.value = co_await std::move(task);
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace detail

// Gives up after timeoutMs (outcome.finished stays false); the task may still end later.
template <class T>
TaskOutcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    static_assert(!std::is_void_v<T>, "wrap a void task so that it returns a value");
    auto state = std::make_shared<detail::TaskState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->outcome.finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state->loop = nullptr;
    return state->outcome;
}

} // namespace testsupport
