#pragma once
// Two calls in flight at once, answered out of order: the platform holds the first call's reply back
// so that the second's arrives first. Each call must still end with its own reply, not the other's.
#include "support/platform_server.h"
#include "support/task_runner.h"

#include <functional>
#include <utility>

namespace testsupport {

struct OverlappingReplies {
    QByteArray method; // the route both calls go to
    QString path;
    std::function<bool(const RecordedRequest &)> isFirst; // tells the first call's request from the second's
    PlatformReply first;
    PlatformReply second;
    int holdMs = 150; // how long the first reply is held back
};

// The request's path ends with the text (the id of a call that puts it last).
inline std::function<bool(const RecordedRequest &)> pathEndsWith(const QString &end) {
    return [end](const RecordedRequest &r) { return r.path.endsWith(end); };
}
// The request's raw body holds the bytes.
inline std::function<bool(const RecordedRequest &)> bodyContains(const QByteArray &part) {
    return [part](const RecordedRequest &r) { return r.body.contains(part); };
}

// Answers the route as `replies` says, starts the first call, then the second while the first waits
// for its reply, and runs both to their end: their outcomes, the first call's first.
template <class StartFirst, class StartSecond>
auto runOverlapping(PlatformServer &server, const OverlappingReplies &replies, StartFirst startFirst,
                    StartSecond startSecond) {
    server.clearRoutes();
    server.setHandler(replies.method, replies.path, [replies](const RecordedRequest &r) {
        return replies.isFirst(r) ? PlatformReply(replies.first).delayed(replies.holdMs) : replies.second;
    });
    auto first = startFirst();
    auto second = startSecond();
    auto secondOutcome = runTask(std::move(second));
    auto firstOutcome = runTask(std::move(first));
    return std::make_pair(std::move(firstOutcome), std::move(secondOutcome));
}

} // namespace testsupport
