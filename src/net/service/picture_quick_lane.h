#pragma once
// The pictures' quick lane (decodeworker::quickPicturePool): small decodes, each within a small share
// of a decode's budget, taken newest first: the picture asked last is what the user looks at now (a
// page scrolled on, an avatar just opened). Once the oldest has waited two seconds, every other turn
// is its own, so no view waits long behind the asks that follow it, and a picture just asked waits
// one decode at most behind the old ones. A stored picture goes ahead of downloaded ones; what no
// view wants any more is dropped at once, and its bytes with it.
#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quicklane {

// The views that wait for one picture (one address at one target): its decode starts only while one
// of them still wants it. A load made without an interest always wants it. Once the decode was
// dropped for want of anyone, a view that asks again starts a load of its own.
class Wanted {
public:
    explicit Wanted(std::optional<std::weak_ptr<const void>> interest) { add(std::move(interest)); }
    // False when the decode was already dropped.
    bool add(std::optional<std::weak_ptr<const void>> interest) {
        const QMutexLocker lock(&_mutex);
        if (_dropped)
            return false;
        if (!interest)
            _always = true;
        else
            _interests.push_back(std::move(*interest));
        return true;
    }
    bool any() {
        const QMutexLocker lock(&_mutex);
        return anyLocked();
    }
    // Whether the decode may start now; when no one wants it any more, it never will.
    bool claim() {
        const QMutexLocker lock(&_mutex);
        _dropped = _dropped || !anyLocked();
        return !_dropped;
    }

private:
    bool anyLocked() const {
        return _always || std::any_of(_interests.begin(), _interests.end(),
                                      [](const std::weak_ptr<const void> &i) { return !i.expired(); });
    }
    QMutex _mutex;
    bool _always = false;
    bool _dropped = false;
    std::vector<std::weak_ptr<const void>> _interests;
};

// A job's priority: a stored picture is decoded ahead of the downloaded ones, since the store holds
// pictures that were shown, and a view opened again shows them at once.
constexpr int kStoredFirst = 1;

// Tells the lane that a view's interest went: it then drops, first thing, what no view wants.
void interestGone();
// How many jobs wait.
qsizetype waiting();

namespace detail {
// Queues `run` for `wanted` on the lane's thread.
void queue(std::shared_ptr<Wanted> wanted, std::function<void()> run, int priority);
} // namespace detail

// Runs job() on the lane, in its turn, and completes with its result. The job and what it captured
// (a picture's bytes) die on the lane as soon as it has run, before the awaiting load goes on:
// asked again, the address is fetched anew.
template <class F, class R = std::invoke_result_t<F &>>
QCoro::Task<R> run(std::shared_ptr<Wanted> wanted, F job, int priority = 0) {
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> done = promise->future();
    detail::queue(
        std::move(wanted),
        [promise, job = std::move(job)]() mutable {
            std::optional<R> out;
            std::exception_ptr error;
            {
                F local = std::move(job);
                try {
                    out.emplace(local());
                } catch (...) {
                    error = std::current_exception();
                }
            }
            if (error)
                promise->setException(error);
            else
                promise->addResult(std::move(*out));
            promise->finish();
        },
        priority);
    co_return co_await done;
}

} // namespace quicklane
