#include "net/service/picture_loader.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_error.h"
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
#include <deque>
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
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

using Loaded = PictureLoader::Loaded;
using Failure = PictureLoader::Loaded::Failure;

// Requests of the loader handed to the transport at once, for each origin: as many as Qt opens
// connections to one host. The rest wait here, in the order asked, rather than in Qt's queue, where
// a request's connect time-out runs while it waits behind the loader's own requests: with 2,500
// pictures asked at once of a slow server, the last ones would run out of time before they were sent.
constexpr int kDownloadsPerOrigin = 6;

class DownloadSlots {
public:
    static DownloadSlots &instance() {
        static DownloadSlots downloadSlots;
        return downloadSlots;
    }
    QCoro::Task<void> take(QString origin) {
        if (_busy.value(origin) < kDownloadsPerOrigin) {
            ++_busy[origin];
            co_return;
        }
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        _waiting[origin].push_back(waiter);
        co_await waiter->future(); // the slot of a download that ended, handed on
    }
    void give(const QString &origin) {
        if (const auto it = _waiting.find(origin); it != _waiting.end()) {
            const std::shared_ptr<QPromise<void>> next = it->front();
            it->pop_front();
            if (it->empty())
                _waiting.erase(it);
            next->finish();
            return;
        }
        if (--_busy[origin] <= 0)
            _busy.remove(origin);
    }

private:
    QHash<QString, int> _busy;
    QHash<QString, std::deque<std::shared_ptr<QPromise<void>>>> _waiting;
};

// A download's bytes, or why there are none.
struct Downloaded {
    std::shared_ptr<costlylane::Held> held;
    QString failure;
};

// The downloads under way, by address, and the bytes of those done that loads still use: a view that
// asks for a picture whose download has started (the same banner in a carousel made again, the same
// avatar twice on a page, a picture at another size) uses those bytes instead of fetching them a
// second time. On the user-interface thread only.
QHash<QString, QFuture<Downloaded>> &downloadsUnderWay() {
    static QHash<QString, QFuture<Downloaded>> downloads;
    return downloads;
}
QHash<QString, std::weak_ptr<costlylane::Held>> &heldByAddress() {
    static QHash<QString, std::weak_ptr<costlylane::Held>> held;
    return held;
}

QCoro::Task<Downloaded> download(QUrl address) {
    const QString key = address.toString(QUrl::FullyEncoded);
    if (const auto it = heldByAddress().find(key); it != heldByAddress().end()) {
        if (std::shared_ptr<costlylane::Held> held = it->lock())
            co_return Downloaded{held, {}};
        heldByAddress().erase(it);
    }
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().constEnd()) {
        QFuture<Downloaded> underWay = *it;
        co_return co_await underWay;
    }
    QPromise<Downloaded> promise;
    promise.start();
    downloadsUnderWay().insert(key, promise.future());
    const QString origin =
        address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    co_await DownloadSlots::instance().take(origin);
    Downloaded out;
    CallOptions options;
    options.responseType = ResponseType::pieces;
    options.replyLimit = PictureLoader::maxBytes();
    try {
        HttpResponse reply = co_await fileClient().get(key, {}, std::move(options));
        out.held = std::make_shared<costlylane::Held>(std::move(reply.pieces));
    } catch (...) {
        out.failure = errorText(std::current_exception());
    }
    DownloadSlots::instance().give(origin);
    if (out.held) {
        if (heldByAddress().size() > 64)
            heldByAddress().removeIf([](const auto &entry) { return entry.value().expired(); });
        heldByAddress().insert(key, out.held);
    }
    downloadsUnderWay().remove(key);
    promise.addResult(out);
    promise.finish();
    co_return out;
}

// The loads under way, by address and target: a view opened again while its pictures still wait
// (an article reopened five times) joins the load it started before instead of queuing its decodes
// again.
struct Pending {
    std::shared_ptr<Wanted> wanted;
    QFuture<Loaded> loaded;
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

Loaded refusedFor(picturedecode::Refusal why) {
    return {{}, Failure::refused, why, {}};
}
Loaded dropped() {
    return {{}, Failure::dropped, picturedecode::Refusal::none, {}};
}

// What a lane made of a picture, as the steps of a load below hand it on: shown (its image), costly
// (past the quick lane's share: the costly lane's turn, with the bytes of a stored picture), refused
// (and why), dropped (no view wants it any more), missing (no stored entry, or one removed: the
// picture is downloaded), parked (its bytes wait for the costly lane) or full (no room to wait there).
struct Outcome {
    enum Kind { shown, costly, refused, dropped, missing, parked, full };
    Outcome(Kind kind = missing, QImage image = {}, picturedecode::Refusal why = picturedecode::Refusal::none)
        : kind(kind), image(std::move(image)), why(why) {}

    Kind kind;
    QImage image;
    picturedecode::Refusal why;
    QByteArray bytes; // a stored picture the quick lane stopped

    Loaded loaded() && {
        switch (kind) {
        case shown: return {std::move(image), Failure::none, picturedecode::Refusal::none, {}};
        case refused: return refusedFor(why);
        default: return ::dropped();
        }
    }
};

Outcome fromResult(picturedecode::Result r) {
    switch (r.status) {
    case picturedecode::Status::decoded: return {Outcome::shown, std::move(r.image)};
    case picturedecode::Status::overBudget: return {Outcome::costly};
    case picturedecode::Status::refused:
        break;
    }
    return {Outcome::refused, {}, r.why};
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

// What a stored entry's decode leaves of it: an entry refused for its cost at this target is kept
// (the picture decoded at another when it was stored, and its verdict here is remembered), and so is
// one the last-resort clock stopped (the machine was slow, the bytes are whole); one refused otherwise
// is removed, and the picture is downloaded again (missing).
Outcome keepOrRemove(const QString &name, Outcome out) {
    if (out.kind == Outcome::refused && out.why != picturedecode::Refusal::cost &&
        out.why != picturedecode::Refusal::clock) {
        picturestore::remove(name);
        return {};
    }
    return out;
}

// A stored picture on the quick lane, ahead of the downloaded ones. One that passes the share is
// handed on with its bytes.
QCoro::Task<Outcome> decodeStoredQuickly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                         picturestore::Look look) {
    co_return co_await quicklane::run(
        wanted,
        [name, target, wanted, look = std::move(look)]() -> Outcome {
            if (!wanted->claim())
                return {Outcome::dropped};
            Outcome out =
                keepOrRemove(name, fromResult(pictureverdicts::decode(look.bytes, look.hash, target, Lane::quick, {})));
            if (out.kind == Outcome::costly)
                out.bytes = look.bytes;
            return out;
        },
        quicklane::kStoredFirst);
}

// A stored picture on the costly lane, in turn with the other costly ones; a long entry (`bytes`
// null) is read there.
QCoro::Task<Outcome> decodeStoredCostly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                        QByteArray bytes) {
    co_return co_await decodeworker::runIn(
        decodeworker::picturePool(), [name, target, wanted, bytes = std::move(bytes)]() -> Outcome {
            if (!wanted->claim())
                return {Outcome::dropped};
            picturestore::Look look{picturestore::Look::read, bytes, {}};
            if (bytes.isNull())
                look = picturestore::look(name, PictureLoader::maxBytes());
            if (look.kind != picturestore::Look::read)
                return {};
            if (look.hash.isEmpty())
                look.hash = pictureverdicts::contentHash(look.bytes);
            return keepOrRemove(name,
                                fromResult(pictureverdicts::decode(look.bytes, look.hash, target, Lane::costly, {})));
        });
}

// The picture from the store: shown, refused, dropped, or missing when there is no whole entry or
// the entry no longer decodes (removed: the picture is downloaded again).
QCoro::Task<Outcome> showStored(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    picturestore::Look look = co_await readStored(name);
    Outcome out;
    if (look.kind == picturestore::Look::read)
        out = co_await decodeStoredQuickly(name, target, wanted, std::move(look));
    else if (look.kind == picturestore::Look::longer)
        out.kind = Outcome::costly;
    if (out.kind == Outcome::costly)
        out = co_await decodeStoredCostly(name, target, wanted, std::move(out.bytes));
    co_return out;
}

// A downloaded picture decoded on `lane`, unless no view wants it any more (or its waiting bytes
// cannot be read back). The first decode that shows the bytes stores them.
Outcome decodeHeld(const QString &name, const PictureTarget &target, Wanted &wanted, costlylane::Held &held,
                   Lane lane) {
    if (!wanted.claim())
        return {Outcome::dropped};
    const std::optional<QByteArray> bytes = held.bytes();
    if (!bytes)
        return {Outcome::dropped};
    const QByteArray hash = held.hash(*bytes);
    Outcome out = fromResult(pictureverdicts::decode(*bytes, hash, target, lane, name));
    if (out.kind == Outcome::shown && held.firstToStore())
        picturestore::keep(name, *bytes, hash);
    return out;
}

// A downloaded picture on the quick lane, within its share, unless it is too long for it. One that
// passes the share, or is too long, is parked to wait for the costly lane (full: no room there).
QCoro::Task<Outcome> decodeDownloadedQuickly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                             std::shared_ptr<costlylane::Held> held) {
    co_return co_await quicklane::run(wanted, [name, target, wanted, held]() -> Outcome {
        if (held->length() <= kQuickBytes || !held->looksLikeAPicture()) {
            Outcome out = decodeHeld(name, target, *wanted, *held, Lane::quick);
            if (out.kind != Outcome::costly)
                return out;
        }
        if (!wanted->any())
            return {Outcome::dropped};
        return {held->park() ? Outcome::parked : Outcome::full};
    });
}

// A parked picture on the costly lane. Its bytes are handed to the lane, and die there with the job
// as a rule: closing a waiting file of 20 MiB frees its pages, which is no work for the
// user-interface thread.
QCoro::Task<Outcome> decodeDownloadedCostly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                            std::shared_ptr<costlylane::Held> held) {
    co_return co_await decodeworker::runIn(decodeworker::picturePool(),
                                           [name, target, wanted, held = std::move(held)]() -> Outcome {
                                               return decodeHeld(name, target, *wanted, *held, Lane::costly);
                                           });
}

// The picture downloaded (or joined to the bytes of its address another load downloaded), decoded on
// the quick lane within its share, else waiting for the costly lane. A picture that finds no room to
// wait lets go of its bytes, waits for room and is downloaded again.
QCoro::Task<Loaded> showDownloaded(QUrl address, QString name, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    costlylane::RoomTurn turn;
    for (;;) {
        if (!wanted->any())
            co_return dropped();
        if (const std::optional<picturedecode::Refusal> why = pictureverdicts::known(name, target))
            co_return refusedFor(*why);
        Downloaded got = co_await download(address);
        if (!got.held) // the view shows its error picture; no toast comes from a picture
            co_return Loaded{{}, Failure::download, picturedecode::Refusal::none, got.failure};
        Outcome next = co_await decodeDownloadedQuickly(name, target, wanted, got.held);
        if (next.kind == Outcome::parked) {
            turn.queued();
            Outcome out = co_await decodeDownloadedCostly(name, target, wanted, std::move(got.held));
            costlylane::roomMade();
            co_return std::move(out).loaded();
        }
        if (next.kind != Outcome::full)
            co_return std::move(next).loaded();
        got.held.reset(); // its bytes go while this load waits
        co_await turn.wait();
    }
}

QCoro::Task<Loaded> loadOnce(QUrl address, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    const QString name = picturestore::entryName(address);
    if (const std::optional<picturedecode::Refusal> why = pictureverdicts::known(name, target))
        co_return refusedFor(*why);
    Outcome stored = co_await showStored(name, target, wanted);
    if (stored.kind != Outcome::missing)
        co_return std::move(stored).loaded();
    co_return co_await showDownloaded(address, name, target, wanted);
}

QCoro::Task<Loaded> loadWanted(QUrl address, PictureTarget target, std::optional<std::weak_ptr<const void>> interest) {
    if (!isFetchable(address))
        co_return Loaded{{}, Failure::noAddress, picturedecode::Refusal::none, {}};
    if (interest && interest->expired())
        co_return dropped();
    const QString key = loadKey(address, target);
    if (const auto it = loadsUnderWay().constFind(key); it != loadsUnderWay().cend() && it->wanted->add(interest)) {
        QFuture<Loaded> underWay = it->loaded;
        co_return co_await underWay;
    }
    auto wanted = std::make_shared<Wanted>(interest);
    QPromise<Loaded> promise;
    promise.start();
    loadsUnderWay().insert(key, {wanted, promise.future()});
    Loaded loaded = co_await loadOnce(address, target, wanted);
    if (const auto it = loadsUnderWay().constFind(key); it != loadsUnderWay().cend() && it->wanted == wanted)
        loadsUnderWay().erase(it);
    promise.addResult(loaded);
    promise.finish();
    co_return loaded;
}

QCoro::Task<QImage> imageOf(QCoro::Task<Loaded> loading) {
    co_return (co_await std::move(loading)).image;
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
    return imageOf(loadWanted(addressFor(source), target, std::nullopt));
}

QCoro::Task<QImage> PictureLoader::load(QString source, PictureTarget target, std::weak_ptr<const void> interest) {
    return imageOf(loadWanted(addressFor(source), target, std::move(interest)));
}

QCoro::Task<PictureLoader::Loaded> PictureLoader::loadResult(QString source, PictureTarget target) {
    return loadWanted(addressFor(source), target, std::nullopt);
}

QCoro::Task<PictureLoader::Loaded> PictureLoader::loadResult(QString source, PictureTarget target,
                                                             std::weak_ptr<const void> interest) {
    return loadWanted(addressFor(source), target, std::move(interest));
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target) {
    return imageOf(loadWanted(std::move(address), target, std::nullopt));
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target, std::weak_ptr<const void> interest) {
    return imageOf(loadWanted(std::move(address), target, std::move(interest)));
}

PictureLoader::Interest PictureLoader::newInterest() {
    // Its end is told to the quick lane, which drops what no view wants any more.
    return std::shared_ptr<const int>(new int(0), [](const int *interest) {
        delete interest;
        quicklane::interestGone();
    });
}
