#pragma once
// The background worker on which reply bodies are decoded, and on which a service may turn a large
// decoded list into its records; and the picture worker beside it, on which pictures are read,
// stored and decoded. A picture can take seconds to decode (a long progressive JPEG); on a worker of
// its own it never holds up a reply.
//
// The worker's threads are kept for the whole run. A thread that is new for each reply gets a malloc
// arena without memory of its own, so every node of a large JSON tree lands on a freshly faulted page
// (about 29000 page faults for a 37 MB reply, several times the cost of the parse itself); a kept
// thread reuses the pages its arena already holds. The decoded tree should also die on the worker:
// freeing a large tree costs about as much as half of its parse.
#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace decodeworker {

// The pool of kept threads (created on first use, never expiring).
QThreadPool &pool();
// The pictures' pool: one kept thread of its own, so that pictures decode in turn, one large decode
// at a time, and no reply waits behind them.
QThreadPool &picturePool();

// Keeps the memory the process frees for its next use instead of handing it back to the system:
// a second read of a large list (its records, their texts, the worker's buffers) then touches no
// new page, and a new page costs far more than reusing one (about 20 us each in a virtual machine:
// 12000 of them for the 50 MB of records of 100000 packages). Every thread shares the one heap, and
// the heap's free top is not trimmed. Only blocks of several megabytes (a picture's pixels, a JPEG's
// coefficients, a large reply's bytes) are mapped for themselves and go back to the system as they
// are freed, so a large decode leaves nothing resident without a trim of the shared heap. The client
// calls it first thing in main, before any other thread runs.
void keepMemoryWarm();

namespace detail {
template <class R>
struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
};
} // namespace detail

// Runs job() on the pool's thread and completes with its result, or rethrows what it threw. The job
// and everything it captured are destroyed on that thread, and the result is moved, never copied,
// back to the awaiting thread.
template <class F, class R = std::invoke_result_t<F &>>
QCoro::Task<R> runIn(QThreadPool &workers, F job) {
    auto future = QtConcurrent::run(&workers, [job = std::move(job)]() mutable {
        auto out = std::make_shared<detail::Outcome<R>>();
        {
            F local = std::move(job); // its captures (a decoded tree) die here, on the worker
            try {
                out->value.emplace(local());
            } catch (...) {
                out->error = std::current_exception();
            }
        }
        return out;
    });
    std::shared_ptr<detail::Outcome<R>> out = co_await future;
    if (out->error)
        std::rethrow_exception(out->error);
    co_return std::move(*out->value);
}

// Runs job() on the reply worker (see runIn).
template <class F, class R = std::invoke_result_t<F &>>
QCoro::Task<R> run(F job) {
    return runIn(pool(), std::move(job));
}

} // namespace decodeworker
