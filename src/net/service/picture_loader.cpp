#include "net/service/picture_loader.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_url.h"
#include "net/service/file_service.h"
#include "net/service/picture_costly_lane.h"
#include "net/service/picture_quick_lane.h"
#include "net/service/picture_store.h"
#include "net/service/picture_verdicts.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace {

using pictureverdicts::Lane;
using quicklane::Wanted;

std::atomic<qint64> g_maxBytes{PictureLoader::kDefaultMaxBytes};

// A download longer than this is not tried on the quick lane: reading it alone passes its share.
constexpr qint64 kQuickBytes = 512 * 1024;

bool isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The downloads under way, by address, and the bytes of those done that loads still use: a view that
// asks for a picture whose download has started (the same banner in a carousel made again, the same
// avatar twice on a page, a picture at another size) uses those bytes instead of fetching them a
// second time. The empty result stands for a failed download. On the user-interface thread only.
QHash<QString, QFuture<std::shared_ptr<costlylane::Held>>> &downloadsUnderWay() {
    static QHash<QString, QFuture<std::shared_ptr<costlylane::Held>>> downloads;
    return downloads;
}
QHash<QString, std::weak_ptr<costlylane::Held>> &heldByAddress() {
    static QHash<QString, std::weak_ptr<costlylane::Held>> held;
    return held;
}

QCoro::Task<std::shared_ptr<costlylane::Held>> download(QUrl address) {
    const QString key = address.toString(QUrl::FullyEncoded);
    if (const auto it = heldByAddress().find(key); it != heldByAddress().end()) {
        if (std::shared_ptr<costlylane::Held> held = it->lock())
            co_return held;
        heldByAddress().erase(it);
    }
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().constEnd()) {
        QFuture<std::shared_ptr<costlylane::Held>> underWay = *it;
        co_return co_await underWay;
    }
    QPromise<std::shared_ptr<costlylane::Held>> promise;
    promise.start();
    downloadsUnderWay().insert(key, promise.future());
    std::shared_ptr<costlylane::Held> held;
    CallOptions options;
    options.responseType = ResponseType::pieces;
    options.replyLimit = PictureLoader::maxBytes();
    try {
        HttpResponse reply = co_await fileClient().get(key, {}, std::move(options));
        held = std::make_shared<costlylane::Held>(std::move(reply.pieces));
    } catch (...) {
        // the view shows its error picture; no toast comes from a picture
    }
    if (held) {
        if (heldByAddress().size() > 64)
            heldByAddress().removeIf([](const auto &entry) { return entry.value().expired(); });
        heldByAddress().insert(key, held);
    }
    downloadsUnderWay().remove(key);
    promise.addResult(held);
    promise.finish();
    co_return held;
}

// The loads under way, by address and target: a view opened again while its pictures still wait
// (an article reopened five times) joins the load it started before instead of queuing its decodes
// again.
struct Pending {
    std::shared_ptr<Wanted> wanted;
    QFuture<QImage> image;
};
QHash<QString, Pending> &loadsUnderWay() {
    static QHash<QString, Pending> loads;
    return loads;
}

QString loadKey(const QUrl &address, const PictureTarget &target) {
    return address.toString(QUrl::FullyEncoded) + QStringLiteral("|%1x%2|%3")
                                                       .arg(target.box.width())
                                                       .arg(target.box.height())
                                                       .arg(int(target.fit));
}

// What a lane made of a picture, as the steps of a load below hand it on: shown (its image), costly
// (past the quick lane's share: the costly lane's turn, with the bytes of a stored picture), refused,
// dropped (no view wants it any more), missing (no stored entry, or one removed: the picture is
// downloaded), parked (its bytes wait for the costly lane) or full (no room to wait there).
struct Outcome {
    enum Kind { shown, costly, refused, dropped, missing, parked, full } kind = missing;
    QImage image;
    QByteArray bytes; // a stored picture the quick lane stopped
};

Outcome fromResult(picturedecode::Result r) {
    switch (r.status) {
    case picturedecode::Status::decoded:
        return {Outcome::shown, std::move(r.image), {}};
    case picturedecode::Status::overBudget:
        return {Outcome::costly, {}, {}};
    case picturedecode::Status::refused:
        break;
    }
    return {Outcome::refused, {}, {}};
}

// The store's entry of the picture, read on the store's lane, which decodes nothing. An entry
// longer than the quick lane takes is left for the costly lane to read.
QCoro::Task<picturestore::Look> readStored(QString name) {
    co_return co_await decodeworker::runIn(decodeworker::storePicturePool(), [name] {
        costlylane::removeLeftovers();
        picturestore::dropOtherForms();
        return picturestore::look(name, kQuickBytes);
    });
}

// A stored picture on the quick lane, ahead of the downloaded ones. An entry refused is removed
// (missing: the picture is downloaded again); one that passes the share is handed on with its bytes.
QCoro::Task<Outcome> decodeStoredQuickly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                         QByteArray bytes) {
    co_return co_await quicklane::run(
        wanted,
        [name, target, wanted, bytes = std::move(bytes)]() -> Outcome {
            if (!wanted->claim())
                return {Outcome::dropped, {}, {}};
            Outcome out = fromResult(
                pictureverdicts::decode(bytes, pictureverdicts::contentHash(bytes), target, Lane::quick, QString()));
            if (out.kind == Outcome::refused) {
                picturestore::remove(name);
                return {};
            }
            if (out.kind == Outcome::costly)
                out.bytes = bytes;
            return out;
        },
        quicklane::kStoredFirst);
}

// A stored picture on the costly lane, in turn with the other costly ones; a long entry (`bytes`
// null) is read there. One stopped for its cost is kept for the next showing; one refused otherwise
// is removed (missing).
QCoro::Task<Outcome> decodeStoredCostly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                        QByteArray bytes) {
    co_return co_await decodeworker::runIn(
        decodeworker::picturePool(), [name, target, wanted, bytes = std::move(bytes)]() -> Outcome {
            if (!wanted->claim())
                return {Outcome::dropped, {}, {}};
            QByteArray read = bytes;
            if (read.isNull()) {
                picturestore::Look again = picturestore::look(name, PictureLoader::maxBytes());
                if (again.kind != picturestore::Look::read)
                    return {};
                read = std::move(again.bytes);
            }
            const picturedecode::Result r =
                pictureverdicts::decode(read, pictureverdicts::contentHash(read), target, Lane::costly, QString());
            if (r.status == picturedecode::Status::decoded || r.why == picturedecode::Refusal::cost)
                return fromResult(r);
            picturestore::remove(name);
            return {};
        });
}

// The picture from the store: shown, refused, dropped, or missing when there is no entry or the
// entry no longer decodes (a damaged file, removed: the picture is downloaded again).
QCoro::Task<Outcome> showStored(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    picturestore::Look look = co_await readStored(name);
    Outcome out;
    if (look.kind == picturestore::Look::read)
        out = co_await decodeStoredQuickly(name, target, wanted, std::move(look.bytes));
    else if (look.kind == picturestore::Look::longer)
        out.kind = Outcome::costly;
    if (out.kind == Outcome::costly)
        out = co_await decodeStoredCostly(name, target, wanted, std::move(out.bytes));
    co_return out;
}

// A downloaded picture on the quick lane, within its share, unless it is too long for it. One that
// passes the share, or is too long, is parked to wait for the costly lane (full: no room there).
// The first decode that shows the bytes stores them.
QCoro::Task<Outcome> decodeDownloadedQuickly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                             std::shared_ptr<costlylane::Held> held) {
    co_return co_await quicklane::run(wanted, [name, target, wanted, held]() -> Outcome {
        if (held->length() <= kQuickBytes || !held->looksLikeAPicture()) {
            if (!wanted->claim())
                return {Outcome::dropped, {}, {}};
            const std::optional<QByteArray> bytes = held->bytes();
            if (!bytes)
                return {};
            Outcome out = fromResult(pictureverdicts::decode(*bytes, held->hash(*bytes), target, Lane::quick, name));
            if (out.kind == Outcome::shown && held->firstToStore())
                picturestore::keep(name, *bytes, held->hash(*bytes));
            if (out.kind != Outcome::costly)
                return out;
        }
        if (!wanted->any())
            return {Outcome::dropped, {}, {}};
        return {held->park() ? Outcome::parked : Outcome::full, {}, {}};
    });
}

// A parked picture on the costly lane. Its bytes are handed to the lane, and die there with the job
// as a rule: closing a waiting file of 20 MiB frees its pages, which is no work for the
// user-interface thread.
QCoro::Task<QImage> decodeDownloadedCostly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                           std::shared_ptr<costlylane::Held> held) {
    co_return co_await decodeworker::runIn(decodeworker::picturePool(), [name, target, wanted, held = std::move(held)] {
        if (!wanted->claim())
            return QImage();
        const std::optional<QByteArray> bytes = held->bytes();
        if (!bytes)
            return QImage();
        Outcome out = fromResult(pictureverdicts::decode(*bytes, held->hash(*bytes), target, Lane::costly, name));
        if (out.kind == Outcome::shown && held->firstToStore())
            picturestore::keep(name, *bytes, held->hash(*bytes));
        return out.image;
    });
}

// The picture downloaded (or joined to the bytes of its address another load downloaded), decoded on
// the quick lane within its share, else waiting for the costly lane. A picture that finds no room to
// wait lets go of its bytes, waits for room and is downloaded again.
QCoro::Task<QImage> showDownloaded(QUrl address, QString name, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    costlylane::RoomTurn turn;
    for (;;) {
        if (!wanted->any() || pictureverdicts::refusedAt(name))
            co_return QImage();
        std::shared_ptr<costlylane::Held> held = co_await download(address);
        if (!held)
            co_return QImage(); // the view shows its error picture; no toast comes from a picture
        Outcome next = co_await decodeDownloadedQuickly(name, target, wanted, held);
        if (next.kind == Outcome::parked) {
            turn.queued();
            QImage image = co_await decodeDownloadedCostly(name, target, wanted, std::move(held));
            costlylane::roomMade();
            co_return image;
        }
        if (next.kind != Outcome::full)
            co_return std::move(next.image);
        held.reset(); // its bytes go while this load waits
        co_await turn.wait();
    }
}

QCoro::Task<QImage> loadOnce(QUrl address, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    const QString name = picturestore::entryName(address);
    if (pictureverdicts::refusedAt(name))
        co_return QImage();
    Outcome stored = co_await showStored(name, target, wanted);
    if (stored.kind != Outcome::missing)
        co_return std::move(stored.image);
    co_return co_await showDownloaded(address, name, target, wanted);
}

QCoro::Task<QImage> loadWanted(QUrl address, PictureTarget target, std::optional<std::weak_ptr<const void>> interest) {
    if (!isFetchable(address))
        co_return QImage();
    if (interest && interest->expired())
        co_return QImage();
    const QString key = loadKey(address, target);
    if (const auto it = loadsUnderWay().constFind(key); it != loadsUnderWay().cend() && it->wanted->add(interest)) {
        QFuture<QImage> underWay = it->image;
        co_return co_await underWay;
    }
    auto wanted = std::make_shared<Wanted>(interest);
    QPromise<QImage> promise;
    promise.start();
    loadsUnderWay().insert(key, {wanted, promise.future()});
    QImage image = co_await loadOnce(address, target, wanted);
    if (const auto it = loadsUnderWay().constFind(key); it != loadsUnderWay().cend() && it->wanted == wanted)
        loadsUnderWay().erase(it);
    promise.addResult(image);
    promise.finish();
    co_return image;
}

} // namespace

qint64 PictureLoader::maxBytes() { return g_maxBytes.load(); }

void PictureLoader::setMaxBytes(qint64 bytes) { g_maxBytes.store(bytes > 0 ? bytes : kDefaultMaxBytes); }

qint64 PictureLoader::queuedBytes() {
    return costlylane::queuedBytes();
}

qint64 PictureLoader::storeDiskBytes() {
    return picturestore::diskBytes();
}

QUrl PictureLoader::addressFor(const QString &source) {
    if (source.isEmpty())
        return {};
    if (source.startsWith(QLatin1String("http"))) {
        const QUrl base(HttpEnvironment::current().baseUrl() + QLatin1Char('/'));
        return base.resolved(QUrl(source));
    }
    return QUrl(fileService().previewFileUrl(source));
}

bool PictureLoader::sendsToken(const QUrl &address) {
    return requesturl::sameOrigin(address, QUrl(HttpEnvironment::current().baseUrl()));
}

QCoro::Task<QImage> PictureLoader::load(QString source, PictureTarget target) {
    return loadWanted(addressFor(source), target, std::nullopt);
}

PictureLoader::Interest PictureLoader::newInterest() {
    // Its end is told to the quick lane, which drops what no view wants any more.
    return std::shared_ptr<const int>(new int(0), [](const int *interest) {
        delete interest;
        quicklane::interestGone();
    });
}

QCoro::Task<QImage> PictureLoader::load(QString source, PictureTarget target, std::weak_ptr<const void> interest) {
    return loadWanted(addressFor(source), target, std::move(interest));
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target) {
    return loadWanted(std::move(address), target, std::nullopt);
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target, std::weak_ptr<const void> interest) {
    return loadWanted(std::move(address), target, std::move(interest));
}
