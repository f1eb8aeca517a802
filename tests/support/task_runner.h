#pragma once
// Runs a coroutine task to its end inside a test, keeping the event loop turning, and hands back
// its value or the exception it ended with.
#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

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

// What a task without a value hands back when it has ended.
struct Done {};

inline QCoro::Task<Done> withValue(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return Done{};
}

// The same for a task without a value: finished and error tell how it ended.
inline TaskOutcome<Done> runTask(QCoro::Task<void> task, int timeoutMs = 10000) {
    return runTask(withValue(std::move(task)), timeoutMs);
}

// The value of a task that a test cannot go on without: a task that throws, or has not ended after
// timeoutMs, stops the test program with what happened.
template <class T>
T await(QCoro::Task<T> task, int timeoutMs = 15000) {
    TaskOutcome<T> outcome = runTask(std::move(task), timeoutMs);
    if (!outcome.finished)
        qFatal("a task did not end within %d ms", timeoutMs);
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception &e) {
            qFatal("a task threw: %s", e.what());
        } catch (...) {
            qFatal("a task threw");
        }
    }
    return std::move(*outcome.value);
}

// The same for a task without a value: returns once it has ended without an error.
inline void await(QCoro::Task<void> task, int timeoutMs = 15000) {
    (void)await(withValue(std::move(task)), timeoutMs);
}

} // namespace testsupport
