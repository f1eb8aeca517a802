#pragma once
// The background worker on which reply bodies are decoded, and on which a service may turn a large
// decoded list into its records; and the picture workers beside it. A picture can take a second to
// decode (a long progressive JPEG); on workers of their own pictures never hold up a reply, and the
// pictures are split so that none waits behind another of a different kind:
//   - the costly lane (picturePool) decodes, in turn, the large pictures and those just downloaded;
//   - the quick lane (quickPicturePool) reads the store and decodes the small pictures, so a stored
//     avatar or thumbnail is shown at once whatever the costly lane holds;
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
// The pictures' quick lane: one kept thread for the store's reads and writes and small decodes.
QThreadPool &quickPicturePool();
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
