// The view lane: the one picture a user opened or picked, decoded on a thread of its own
// (decodeworker::viewPicturePool) that never waits behind the pictures of a page nor the costly
// lane. A view sees only its newest picture.
#include "net/service/picture_loader.h"

#include "net/api/decode_worker.h"
#include "util/regular_file.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

namespace {
// The newest decode a view asked for; a view that is gone wants none.
struct ViewTurn {
    std::atomic<quint64> newest{0};
    std::atomic<bool> gone{false};
};

std::shared_ptr<ViewTurn> turnOf(const QObject *view) {
    static QMutex mutex;
    static QHash<const QObject *, std::shared_ptr<ViewTurn>> turns;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<ViewTurn> &turn = turns[view];
    if (!turn) {
        turn = std::make_shared<ViewTurn>();
        QObject::connect(view, &QObject::destroyed, [view] {
            const QMutexLocker lock(&mutex);
            if (const std::shared_ptr<ViewTurn> gone = turns.take(view))
                gone->gone = true;
        });
    }
    return turn;
}

// A view's decode on its lane, unless the view has asked for a newer one since or is gone. Only one
// view decode runs at once, beside the costly lane and never behind it.
template <class Read>
QCoro::Task<picturedecode::Result> decodeOnViewLane(const QObject *view, PictureTarget target, Read read) {
    std::shared_ptr<ViewTurn> turn;
    quint64 mine = 0;
    if (view) {
        turn = turnOf(view);
        mine = ++turn->newest;
    }
    return decodeworker::runIn(decodeworker::viewPicturePool(), [turn, mine, target, read = std::move(read)] {
        if (turn && (turn->gone.load() || turn->newest.load() != mine))
            return picturedecode::Result{};
        const std::optional<QByteArray> bytes = read();
        if (!bytes)
            return picturedecode::Result{{}, picturedecode::Status::refused, picturedecode::Refusal::damage};
        return picturedecode::decodeWithin(*bytes, target, picturedecode::Budget::full());
    });
}

QCoro::Task<QImage> imageOf(QCoro::Task<picturedecode::Result> decoding) {
    co_return (co_await std::move(decoding)).image;
}
} // namespace

QCoro::Task<picturedecode::Result> PictureLoader::decodeResultForView(QByteArray bytes, PictureTarget target,
                                                                      const QObject *view) {
    return decodeOnViewLane(view, target, [bytes = std::move(bytes)]() -> std::optional<QByteArray> { return bytes; });
}

QCoro::Task<QImage> PictureLoader::decodeForView(QByteArray bytes, PictureTarget target, const QObject *view) {
    return imageOf(decodeResultForView(std::move(bytes), target, view));
}

QCoro::Task<QImage> PictureLoader::decodeFileForView(QString path, PictureTarget target, const QObject *view) {
    return imageOf(decodeOnViewLane(view, target, [path = std::move(path)] {
        // The user's own link to a picture is followed; only a regular file is read, never waiting.
        regularfile::Picked picked = regularfile::readPicked(path, picturedecode::kMaxBytes);
        return picked.status == regularfile::Picked::read ? std::optional<QByteArray>(std::move(picked.bytes))
                                                          : std::nullopt;
    }));
}
