#pragma once
// The background worker on which reply bodies are decoded, and on which a service may turn a large
// decoded list into its records; and the picture workers beside it. A picture can take a second to
// decode (a long progressive JPEG); on workers of their own pictures never hold up a reply, and the
// pictures are split so that none waits behind another of a different kind:
//   - the store lane (storePicturePool) reads the picture store and nothing else: no decode ever
//     holds up a read of a stored picture;
//   - the quick lane (quickPicturePool) decodes the small pictures within a small share of a
//     decode's budget (a stored picture ahead of a downloaded one), so a stored avatar or thumbnail is
//     shown at once whatever the costly lane holds; a picture that passes that share is stopped there
//     and goes to the costly lane;
//   - the costly lane (picturePool) decodes, in turn, the large pictures and those the quick lane
//     stopped;
//   - the view lane (viewPicturePool) decodes the one picture a user opened or picked (a file's
//     preview, its print, the sign-in picture code, a local photo), which must not wait behind a
//     news page's pictures either.
// The user-interface thread decodes no picture: it awaits one of these lanes (runIn).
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
#include <QtConcurrent/qtconcurrenttask.h>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace decodeworker {

// The pool of kept threads (created on first use, never expiring).
QThreadPool &pool();
// The pictures' costly lane: one kept thread, so that large pictures decode in turn.
QThreadPool &picturePool();
// The pictures' quick lane: one kept thread for small decodes, each stopped at a small budget.
QThreadPool &quickPicturePool();
// The picture store's lane: one kept thread that reads stored pictures, and decodes none.
QThreadPool &storePicturePool();
// The lane of the picture a user opened: one kept thread.
QThreadPool &viewPicturePool();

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
// A job of a higher priority runs before the lower ones still queued on the pool (never before the
// one running).
template <class F, class R = std::invoke_result_t<F &>>
QCoro::Task<R> runIn(QThreadPool &workers, F job, int priority = 0) {
    auto run = [job = std::move(job)]() mutable {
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
    };
    auto future = QtConcurrent::task(std::move(run)).onThreadPool(workers).withPriority(priority).spawn();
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
