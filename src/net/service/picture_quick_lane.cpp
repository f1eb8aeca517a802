#include "net/service/picture_quick_lane.h"

#include "net/api/decode_worker.h"
#include "net/service/picture_loader_testing.h"

#include <atomic>
#include <chrono>
#include <utility>

namespace quicklane {
namespace {

// Set when a view's interest goes: the lane then drops, first thing, what no view wants.
std::atomic<bool> g_interestGone{false};

// How long a job waits before it takes every other turn from the jobs asked after it: the newest
// first keeps a page that is scrolled on quick, and this keeps the views asked first from starving
// while asks keep coming.
constexpr std::chrono::milliseconds kLongestWait{2000};

// The lane's clock; tests move it on (see picture_loader_testing.h).
std::atomic<qint64> g_clockAheadMs{0};
std::chrono::steady_clock::time_point now() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_clockAheadMs.load());
}

class Lane {
public:
    static Lane &instance() {
        static auto *lane = new Lane; // outlives the lane's thread
        return *lane;
    }
    void queue(std::shared_ptr<Wanted> wanted, std::function<void()> run, int priority) {
        {
            const QMutexLocker lock(&_mutex);
            const auto key = std::pair(priority, ++_serial);
            _waiting.emplace(key, Job{std::move(wanted), std::move(run), now()});
            _byAge.emplace(key.second, key);
        }
        decodeworker::quickPicturePool().start([this] { turn(); }, priority);
    }
    qsizetype waiting() {
        const QMutexLocker lock(&_mutex);
        return qsizetype(_waiting.size());
    }

private:
    struct Job {
        std::shared_ptr<Wanted> wanted;
        std::function<void()> run;
        std::chrono::steady_clock::time_point asked;
    };
    using Key = std::pair<int, quint64>; // priority, then the order asked
    // The job to run next: the newest of the highest priority, and every other turn the oldest once
    // it has waited its longest. The oldest thus goes within a turn or two of its longest wait, and a
    // picture just asked (a stored avatar above all) still waits one decode at most behind them.
    std::map<Key, Job>::iterator next() {
        const bool oldestsTurn = !std::exchange(_oldestWent, false);
        if (const auto oldest = _byAge.begin(); oldestsTurn && oldest != _byAge.end()) {
            const auto it = _waiting.find(oldest->second);
            if (now() - it->second.asked >= kLongestWait) {
                _oldestWent = true;
                return it;
            }
        }
        return std::prev(_waiting.end());
    }
    Job take(std::map<Key, Job>::iterator it) {
        Job job = std::move(it->second);
        _byAge.erase(it->first.second);
        _waiting.erase(it);
        return job;
    }
    // One turn of the lane's thread: the jobs no view wants (when a view went since the last look),
    // else the next one.
    void turn() {
        std::vector<Job> due;
        {
            const QMutexLocker lock(&_mutex);
            if (g_interestGone.exchange(false)) {
                for (auto it = _waiting.begin(); it != _waiting.end();) {
                    if (it->second.wanted->any()) {
                        ++it;
                        continue;
                    }
                    const auto gone = it++;
                    due.push_back(take(gone));
                }
            }
            if (due.empty() && !_waiting.empty())
                due.push_back(take(next()));
        }
        for (Job &job : due)
            job.run(); // a job no view wants ends at once, dropped
    }
    QMutex _mutex;
    std::map<Key, Job> _waiting;
    std::map<quint64, Key> _byAge; // the same jobs, oldest first
    bool _oldestWent = false;      // the last turn went to the oldest
    quint64 _serial = 0;
};

} // namespace

void interestGone() {
    g_interestGone = true;
}

qsizetype waiting() {
    return Lane::instance().waiting();
}

void detail::queue(std::shared_ptr<Wanted> wanted, std::function<void()> run, int priority) {
    Lane::instance().queue(std::move(wanted), std::move(run), priority);
}

} // namespace quicklane

qsizetype pictureloadertesting::quickLaneWaiting() {
    return quicklane::waiting();
}

void pictureloadertesting::moveQuickLaneClock(qint64 ms) {
    quicklane::g_clockAheadMs += ms;
}
