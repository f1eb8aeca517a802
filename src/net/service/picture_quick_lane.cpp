#include "net/service/picture_quick_lane.h"

#include "net/api/decode_worker.h"
#include "net/service/picture_loader_testing.h"

#include <atomic>

namespace quicklane {
namespace {

// Set when a view's interest goes: the lane then drops, first thing, what no view wants.
std::atomic<bool> g_interestGone{false};

class Lane {
public:
    static Lane &instance() {
        static auto *lane = new Lane; // outlives the lane's thread
        return *lane;
    }
    void queue(std::shared_ptr<Wanted> wanted, std::function<void()> run, int priority) {
        {
            const QMutexLocker lock(&_mutex);
            _waiting.emplace(std::pair(priority, ++_serial), Job{std::move(wanted), std::move(run)});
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
    };
    // One turn of the lane's thread: the jobs no view wants (when a view went since the last look),
    // else the newest of the highest priority.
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
                    due.push_back(std::move(it->second));
                    it = _waiting.erase(it);
                }
            }
            if (due.empty() && !_waiting.empty()) {
                const auto newest = std::prev(_waiting.end());
                due.push_back(std::move(newest->second));
                _waiting.erase(newest);
            }
        }
        for (Job &job : due)
            job.run(); // a job no view wants ends at once, dropped
    }
    QMutex _mutex;
    std::map<std::pair<int, quint64>, Job> _waiting; // by priority, then in the order asked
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
