#include "net/service/picture_loader.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_error.h"
#include "net/api/request_url.h"
#include "net/service/file_service.h"
#include "net/service/picture_costly_lane.h"
#include "net/service/picture_loader_testing.h"
#include "net/service/picture_quick_lane.h"
#include "net/service/picture_store.h"
#include "net/service/picture_verdicts.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// How long a download may receive nothing (no connection made, no byte of its reply) before it ends.
// A slot held by an origin that accepts connections and never answers is a slot the next pictures
// of that origin wait for: this bounds the wait, where the file client's bound (a minute, for
// uploads and stored files) would hold a page's pictures that long.
constexpr int kStallMs = 15000;
std::atomic<int> g_stallMs{kStallMs};
// The least a download must receive in each such while once its reply has begun (about 1 KiB a
// second, a poor mobile link's tenth): an origin that sends a byte every ten seconds never stalls,
// and would hold its slots for as long as it likes.
constexpr qint64 kSlowestBytes = 16 * 1024;

// The longest a download may take in all, once it has its slot: an origin that sends just above the slowest
// pace would otherwise hold a slot for hours (48 MiB at 16 KiB in 15 s takes half a day) while its next
// pictures wait. A download cut by this bound keeps what arrived where the origin offers ranges, and the next
// showing goes on from there.
constexpr int kWholeMs = 5 * 60 * 1000;
std::atomic<int> g_wholeMs{kWholeMs};

// A download that no load wants any more is stopped only once it has been unwanted this long: the
// view that replaces another of the same address (an article laid out anew when its row is clicked
// again, whose pictures are asked once the new body has been laid out) takes it over, where it would
// otherwise start it again and throw the bytes received so far away.
constexpr int kLetGoMs = 250;

// The pictures' own client: a file client's time-outs, checks and headers over connections of their
// own, so that a page of pictures of a slow origin never takes the connections the file client opens
// there (a stored file downloaded, an upload) from it.
FileClient &pictureClient() {
    static FileClient *client = new FileClient; // lives until the process ends, like its replies
    return *client;
}

// A download's bytes, or why there are none.
struct Downloaded {
    std::shared_ptr<costlylane::Held> held;
    QString failure;
    bool dropped = false; // ended because no load wanted it any more
};

// A download under way: the loads that wait for its bytes, its place in the queue for a slot while it
// waits there, and how to stop its request. On the user-interface thread only.
//
// Its states, and what moves it from each:
//
//   queued ──(a slot of its origin: free at once in take(), or handed on by give())──▶ sending
//   queued ──(unwanted for kLetGoMs: dropUnwantedDownloads() → DownloadSlots::leave())──▶ dropped
//   sending ──(the reply whole, within maxBytes(): the transport)──▶ landed
//   sending ──(unwanted for kLetGoMs: dropUnwantedDownloads() → CallStop::stop())──▶ dropped
//   sending ──(an error status, kStallMs of silence, less than kSlowestBytes in a kStallMs, past
//              maxBytes(): the transport; kWholeMs since its slot came: its own timer)──▶ failed
//
// Every end gives its slot to the next queued download of the origin (give()) and leaves
// downloadsUnderWay(), in download(). Landed: the bytes go to every load that waits, and stay in
// heldByAddress() while one of them uses them. Dropped: a load that wants the picture again (asked
// since) starts a new download (showDownloaded()), which goes on from what arrived (Partials). Failed:
// the loads show their error picture; the address is asked again only when a view asks. A load that
// asks while the download is queued or sending (unwanted and waiting to be let go, too) joins it
// (joinDownload(), download()) and so keeps it.
struct Download {
    QString origin;
    std::shared_ptr<PartialReply> arriving = std::make_shared<PartialReply>(); // what arrived of its reply
    QFuture<Downloaded> done;
    std::vector<std::shared_ptr<Wanted>> loads;
    std::shared_ptr<QPromise<bool>> turn;
    std::shared_ptr<CallStop> stop = std::make_shared<CallStop>();
    std::optional<QDeadlineTimer> letGo; // when it is stopped, unless a load wants it again before

    bool wanted() const {
        return std::any_of(loads.begin(), loads.end(), [](const std::shared_ptr<Wanted> &w) { return w->any(); });
    }
};

class DownloadSlots {
public:
    static DownloadSlots &instance() {
        static DownloadSlots downloadSlots;
        return downloadSlots;
    }
    // A slot of the origin for `download`, at once or in turn; false when the download left the
    // queue before its turn came (see leave).
    QCoro::Task<bool> take(std::shared_ptr<Download> download) {
        const QString origin = download->origin;
        if (_busy.value(origin) < kDownloadsPerOrigin) {
            ++_busy[origin];
            co_return true;
        }
        auto turn = std::make_shared<QPromise<bool>>();
        turn->start();
        _waiting[origin].push_back(turn);
        download->turn = turn;
        const bool got = co_await turn->future(); // the slot of a download that ended, handed on
        download->turn.reset();
        co_return got;
    }
    void give(const QString &origin) {
        if (const auto it = _waiting.find(origin); it != _waiting.end()) {
            const std::shared_ptr<QPromise<bool>> next = it->front();
            it->pop_front();
            if (it->empty())
                _waiting.erase(it);
            next->addResult(true);
            next->finish();
            return;
        }
        if (--_busy[origin] <= 0)
            _busy.remove(origin);
    }
    // A download that no load wants any more leaves the queue without a slot; false when it is not
    // in the queue (its turn has come, or it never waited).
    bool leave(const Download &download) {
        const auto it = _waiting.find(download.origin);
        if (it == _waiting.end() || !download.turn)
            return false;
        const auto at = std::find(it->begin(), it->end(), download.turn);
        if (at == it->end())
            return false;
        it->erase(at);
        if (it->empty())
            _waiting.erase(it);
        download.turn->addResult(false);
        download.turn->finish();
        return true;
    }

private:
    QHash<QString, int> _busy;
    QHash<QString, std::deque<std::shared_ptr<QPromise<bool>>>> _waiting;
};

// The downloads under way, by address, and the bytes of those done that loads still use: a view that
// asks for a picture whose download has started (the same banner in a carousel made again, the same
// avatar twice on a page, a picture at another size) uses those bytes instead of fetching them a
// second time. On the user-interface thread only.
QHash<QString, std::shared_ptr<Download>> &downloadsUnderWay() {
    static QHash<QString, std::shared_ptr<Download>> downloads;
    return downloads;
}
QHash<QString, std::weak_ptr<costlylane::Held>> &heldByAddress() {
    static QHash<QString, std::weak_ptr<costlylane::Held>> held;
    return held;
}

QString downloadKey(const QUrl &address) {
    return address.toString(QUrl::FullyEncoded);
}

// A load that will wait for the download of its address, if one is under way, counts among those
// that want it from now on: the view that replaces another (a list row bound again) keeps the
// download going while its own load still looks in the store.
void joinDownload(const QUrl &address, const std::shared_ptr<Wanted> &wanted) {
    if (const auto it = downloadsUnderWay().constFind(downloadKey(address)); it != downloadsUnderWay().cend())
        (*it)->loads.push_back(wanted);
}

// Looks at the downloads again once the earliest of them is to be let go.
void dropUnwantedDownloadsLater(qint64 inMs);

// The downloads that no load has wanted for kLetGoMs end: one waiting for a slot leaves the queue,
// one under way is stopped, and its slot goes to the next. A view asking for the picture again
// starts anew. One that a load wants again is kept.
void dropUnwantedDownloads() {
    std::vector<std::shared_ptr<Download>> unwanted;
    std::optional<qint64> nextMs;
    downloadsUnderWay().removeIf([&unwanted, &nextMs](const auto &entry) {
        Download &download = *entry.value();
        if (download.wanted()) {
            download.letGo.reset();
            return false;
        }
        if (!download.letGo)
            download.letGo = QDeadlineTimer(kLetGoMs);
        if (!download.letGo->hasExpired()) {
            nextMs = std::min(nextMs.value_or(kLetGoMs), download.letGo->remainingTime());
            return false;
        }
        unwanted.push_back(entry.value());
        return true;
    });
    for (const std::shared_ptr<Download> &download : unwanted) {
        if (!DownloadSlots::instance().leave(*download))
            download->stop->stop();
    }
    if (nextMs)
        dropUnwantedDownloadsLater(*nextMs);
}

// Told from wherever a view lets go of its interest; looked at once on the user-interface thread.
std::atomic<bool> g_dropScheduled{false};
void interestGoneForDownloads() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_dropScheduled.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            g_dropScheduled = false;
            dropUnwantedDownloads();
        },
        Qt::QueuedConnection);
}

void dropUnwantedDownloadsLater(qint64 inMs) {
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] { dropUnwantedDownloads(); });
        return t;
    }();
    if (!timer->isActive() || timer->remainingTime() > inMs)
        timer->start(int(std::max<qint64>(inMs, 0)));
}

// What arrived of a picture whose download was cut (no view wanted it any more, it ran past its time), kept
// where its origin offers ranges so that the next download of the address asks for the rest alone: the
// pieces, the picture's whole length, and what tells the same picture (its entity tag or its date), sent back
// so that a changed picture comes whole. On the user-interface thread only; the most recent kept within
// kPartialBytes.
struct Partial {
    QList<QByteArray> pieces;
    qint64 bytes = 0;
    qint64 whole = 0;
    QByteArray validator;
};
constexpr qint64 kPartialBytes = 64LL * 1024 * 1024;

class Partials {
public:
    static Partials &instance() {
        static Partials partials;
        return partials;
    }
    const Partial *find(const QString &key) const {
        const auto it = _byKey.constFind(key);
        return it == _byKey.cend() ? nullptr : &*it;
    }
    void remove(const QString &key) {
        if (const auto it = _byKey.constFind(key); it != _byKey.cend()) {
            _bytes -= it->bytes;
            _byKey.erase(it);
            _order.removeOne(key);
        }
    }
    void keep(const QString &key, Partial partial) {
        remove(key);
        if (partial.bytes <= 0 || partial.bytes >= partial.whole || partial.bytes > kPartialBytes)
            return;
        _bytes += partial.bytes;
        _byKey.insert(key, std::move(partial));
        _order.append(key);
        while (_bytes > kPartialBytes && !_order.isEmpty())
            remove(_order.front());
    }

private:
    QHash<QString, Partial> _byKey;
    QStringList _order; // the oldest first
    qint64 _bytes = 0;
};

// What tells the picture a reply carries from another at its address: a strong entity tag, else its date.
// Empty where the reply gives neither, or is no plain body a range could continue.
QByteArray validatorOf(const QList<QPair<QByteArray, QByteArray>> &headers) {
    if (!headerIn(headers, "Content-Encoding").trimmed().isEmpty() ||
        headerIn(headers, "Accept-Ranges").trimmed().toLower() != QByteArrayLiteral("bytes"))
        return {};
    if (const QByteArray tag = headerIn(headers, "ETag").trimmed(); tag.startsWith('"'))
        return tag;
    return headerIn(headers, "Last-Modified").trimmed();
}

// The first byte, last byte and whole length of a 206 reply's Content-Range ("bytes 100-199/200"); nullopt
// where it says anything else.
struct Range {
    qint64 first = 0, last = 0, whole = 0;
};
std::optional<Range> rangeOf(const QList<QPair<QByteArray, QByteArray>> &headers) {
    const QByteArray value = headerIn(headers, "Content-Range").trimmed();
    if (!value.startsWith("bytes "))
        return std::nullopt;
    const qsizetype dash = value.indexOf('-'), slash = value.indexOf('/');
    if (dash < 0 || slash < dash)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const Range range{value.mid(6, dash - 6).toLongLong(&ok1), value.mid(dash + 1, slash - dash - 1).toLongLong(&ok2),
                      value.mid(slash + 1).toLongLong(&ok3)};
    if (!ok1 || !ok2 || !ok3 || range.first < 0 || range.last < range.first || range.whole <= range.last)
        return std::nullopt;
    return range;
}

// Whether a 206's range goes on from what was kept of the same picture.
bool continues(const std::optional<Range> &range, const Partial *before) {
    return before && range && range->first == before->bytes && range->whole == before->whole;
}

// What a cut reply leaves to go on from, with what was kept before it (`before`, where the reply was the
// rest asked for by range); nothing where the origin offers no range, or the reply does not continue it. A
// download stopped before any of its reply arrived (`stopped`) keeps what was kept; one refused keeps nothing.
std::optional<Partial> goOnFrom(const PartialReply &cut, const Partial *before, bool stopped) {
    if (cut.pieces.isEmpty())
        return before && stopped ? std::optional(*before) : std::nullopt;
    Partial out;
    if (cut.statusCode == 200) {
        bool ok = false;
        out.whole = headerIn(cut.headers, "Content-Length").trimmed().toLongLong(&ok);
        out.validator = validatorOf(cut.headers);
        if (!ok || out.validator.isEmpty())
            return std::nullopt;
    } else {
        if (cut.statusCode != 206 || !continues(rangeOf(cut.headers), before))
            return std::nullopt;
        out = *before;
    }
    out.pieces += cut.pieces;
    out.bytes += cut.bytes;
    return out;
}

QCoro::Task<Downloaded> download(QUrl address, std::shared_ptr<Wanted> wanted) {
    const QString key = downloadKey(address);
    if (const auto it = heldByAddress().find(key); it != heldByAddress().end()) {
        if (std::shared_ptr<costlylane::Held> held = it->lock())
            co_return Downloaded{held, {}};
        heldByAddress().erase(it);
    }
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().constEnd()) {
        (*it)->loads.push_back(wanted);
        QFuture<Downloaded> underWay = (*it)->done;
        co_return co_await underWay;
    }
    const auto underWay = std::make_shared<Download>();
    underWay->origin =
        address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    underWay->loads.push_back(wanted);
    QPromise<Downloaded> promise;
    promise.start();
    underWay->done = promise.future();
    downloadsUnderWay().insert(key, underWay);
    Downloaded out;
    const bool slot = co_await DownloadSlots::instance().take(underWay);
    bool overTime = false;
    if (slot && !underWay->stop->stopped()) {
        CallOptions options;
        options.responseType = ResponseType::pieces;
        options.replyLimit = PictureLoader::maxBytes();
        options.connectTimeoutMs = g_stallMs.load();
        options.receiveTimeoutMs = g_stallMs.load();
        options.slowestPace = ReplyPace{kSlowestBytes, g_stallMs.load()};
        options.stop = underWay->stop;
        options.partial = underWay->arriving;
        // The rest of what arrived before, where the origin offered a range of the same picture.
        std::optional<Partial> before;
        if (const Partial *kept = Partials::instance().find(key); kept && kept->whole <= PictureLoader::maxBytes())
            before = *kept;
        if (before) {
            options.headers = {{"Range", "bytes=" + QByteArray::number(before->bytes) + '-'},
                               {"If-Range", before->validator}};
            options.replyLimit = PictureLoader::maxBytes() - before->bytes;
        }
        const int wholeMs = g_wholeMs.load();
        QTimer whole;
        whole.setSingleShot(true);
        QObject::connect(&whole, &QTimer::timeout, &whole, [&overTime, stop = underWay->stop] {
            overTime = true;
            stop->stop();
        });
        whole.start(wholeMs);
        try {
            HttpResponse reply = co_await pictureClient().get(key, {}, std::move(options));
            whole.stop();
            if (reply.statusCode == 206) {
                // The rest of the picture kept, and nothing else: a range that does not continue it is no picture.
                const std::optional<Range> range = rangeOf(reply.headers);
                if (!continues(range, before ? &*before : nullptr) || range->last + 1 != range->whole)
                    throw TransferError(QStringLiteral("A part of the picture that does not continue what arrived."));
                reply.pieces = before->pieces + reply.pieces;
            }
            Partials::instance().remove(key);
            out.held = std::make_shared<costlylane::Held>(std::move(reply.pieces));
        } catch (...) {
            whole.stop();
            out.failure = overTime ? QStringLiteral("The download took longer than %1 ms in all.").arg(wholeMs)
                                   : errorText(std::current_exception());
            if (std::optional<Partial> kept =
                    goOnFrom(*underWay->arriving, before ? &*before : nullptr, underWay->stop->stopped()))
                Partials::instance().keep(key, std::move(*kept));
            else
                Partials::instance().remove(key);
        }
    }
    if (slot)
        DownloadSlots::instance().give(underWay->origin);
    out.dropped = !out.held && !overTime && (!slot || underWay->stop->stopped());
    if (out.held) {
        if (heldByAddress().size() > 64)
            heldByAddress().removeIf([](const auto &entry) { return entry.value().expired(); });
        heldByAddress().insert(key, out.held);
    }
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().cend() && *it == underWay)
        downloadsUnderWay().erase(it);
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
    QByteArray bytes; // a stored picture for the costly lane, when it was read
    QByteArray hash;  // and the hash of its bytes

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
            if (out.kind == Outcome::costly) {
                out.bytes = look.bytes;
                out.hash = look.hash;
            }
            return out;
        },
        quicklane::kStoredFirst);
}

// A stored picture on the costly lane, in turn with the other costly ones; a long entry (`bytes`
// null) is read there.
QCoro::Task<Outcome> decodeStoredCostly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                        QByteArray bytes, QByteArray hash) {
    co_return co_await decodeworker::runIn(
        decodeworker::picturePool(),
        [name, target, wanted, bytes = std::move(bytes), hash = std::move(hash)]() -> Outcome {
            if (!wanted->claim())
                return {Outcome::dropped};
            picturestore::Look look{picturestore::Look::read, bytes, hash};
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
// the entry no longer decodes (removed: the picture is downloaded again). Bytes known to pass the
// quick lane's share at this target go to the costly lane at once.
QCoro::Task<Outcome> showStored(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    picturestore::Look look = co_await readStored(name);
    Outcome out;
    if (look.kind == picturestore::Look::read && pictureverdicts::needsCostlyLane(look.hash, target)) {
        out.kind = Outcome::costly;
        out.bytes = std::move(look.bytes);
        out.hash = std::move(look.hash);
    } else if (look.kind == picturestore::Look::read) {
        out = co_await decodeStoredQuickly(name, target, wanted, std::move(look));
    } else if (look.kind == picturestore::Look::longer) {
        out.kind = Outcome::costly;
    }
    if (out.kind == Outcome::costly)
        out = co_await decodeStoredCostly(name, target, wanted, std::move(out.bytes), std::move(out.hash));
    co_return out;
}

// Bytes that landed for loads whose views have all gone are stored all the same, undecoded, so that
// the view that replaces one (a list row bound again, a page opened anew) reads them instead of
// downloading them again: only bytes of a picture format that were not refused before, and once.
// Read back, an entry that does not decode is removed, as any is.
void keepUnshown(const QString &name, const PictureTarget &target, costlylane::Held &held) {
    if (!held.looksLikeAPicture())
        return;
    const std::optional<QByteArray> bytes = held.bytes();
    if (!bytes)
        return;
    const QByteArray hash = held.hash(*bytes);
    if (!pictureverdicts::knownBytes(hash, target) && held.firstToStore())
        picturestore::keep(name, *bytes, hash);
}

// A downloaded picture decoded on `lane`, unless no view wants it any more (or its waiting bytes
// cannot be read back). The first decode that shows the bytes stores them.
Outcome decodeHeld(const QString &name, const PictureTarget &target, Wanted &wanted, costlylane::Held &held,
                   Lane lane) {
    if (!wanted.claim()) {
        keepUnshown(name, target, held);
        return {Outcome::dropped};
    }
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
// passes the share, or is too long, is parked to wait for the costly lane (full: no room there). Long
// bytes that no view wants any more are parked all the same, and stored on the costly lane: hashing
// and writing them is no work for the lane of small pictures.
QCoro::Task<Outcome> decodeDownloadedQuickly(QString name, PictureTarget target, std::shared_ptr<Wanted> wanted,
                                             std::shared_ptr<costlylane::Held> held) {
    co_return co_await quicklane::run(wanted, [name, target, wanted, held]() -> Outcome {
        if (held->length() <= kQuickBytes || !held->looksLikeAPicture()) {
            Outcome out = decodeHeld(name, target, *wanted, *held, Lane::quick);
            if (out.kind != Outcome::costly)
                return out;
            if (!wanted->any()) {
                keepUnshown(name, target, *held);
                return {Outcome::dropped};
            }
        }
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
        Downloaded got = co_await download(address, wanted);
        if (got.dropped) // no load wanted it: dropped, unless a view has asked for this load since
            continue;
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
    joinDownload(address, wanted);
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

void pictureloadertesting::setStallBound(int ms) {
    g_stallMs.store(ms > 0 ? ms : kStallMs);
}

void pictureloadertesting::setDownloadBound(int ms) {
    g_wholeMs.store(ms > 0 ? ms : kWholeMs);
}

qint64 pictureloadertesting::arrivedBytes(const QUrl &address) {
    const QString key = downloadKey(address);
    const Partial *kept = Partials::instance().find(key);
    qint64 bytes = kept ? kept->bytes : 0;
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().cend())
        bytes += (*it)->arriving->bytes;
    return bytes;
}

qint64 pictureloadertesting::keptBytes(const QUrl &address) {
    const Partial *kept = Partials::instance().find(downloadKey(address));
    return kept ? kept->bytes : 0;
}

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
    // Its end is told to the quick lane and the downloads, which drop what no view wants any more.
    return std::shared_ptr<const int>(new int(0), [](const int *interest) {
        delete interest;
        quicklane::interestGone();
        interestGoneForDownloads();
    });
}
