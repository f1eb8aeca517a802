#include "net/service/picture_verdicts.h"

#include "net/service/picture_loader_testing.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <optional>

namespace pictureverdicts {
namespace {

using picturedecode::Refusal;
using picturedecode::Status;

std::atomic<int> g_decodes{0};

// What tests put in place (see picture_loader_testing.h).
QMutex g_stopsMutex;
std::function<bool(QByteArrayView)> g_quickStop;
std::function<bool(QByteArrayView, const PictureTarget &)> g_costlyStop;
std::function<bool(QByteArrayView, const PictureTarget &)> g_guardStop;

// How a test stops this decode, if it does: past its lane's counted work, or by the guard.
std::optional<Refusal> stoppedByTest(Lane lane, QByteArrayView bytes, const PictureTarget &target) {
    const QMutexLocker lock(&g_stopsMutex);
    if (lane == Lane::quick)
        return g_quickStop && g_quickStop(bytes) ? std::optional(Refusal::cost) : std::nullopt;
    if (g_guardStop && g_guardStop(bytes, target))
        return Refusal::clock;
    return g_costlyStop && g_costlyStop(bytes, target) ? std::optional(Refusal::cost) : std::nullopt;
}

// How far what a decode found reaches: to every target, to this target only, to this target and the larger
// ones, or nowhere; and whether it reaches the address that served the bytes, or their hash alone.
enum class Reach { none, everyTarget, thisTarget, thisAndLarger };

Reach reachOf(const picturedecode::Result &r, QByteArrayView bytes) {
    if (r.status == Status::overBudget)
        return Reach::thisTarget;
    if (r.status != Status::refused)
        return Reach::none;
    switch (r.why) {
    case Refusal::size:
    case Refusal::damage: return Reach::everyTarget;
    case Refusal::clock: return Reach::thisAndLarger;
    case Refusal::cost: return Reach::thisTarget;
    case Refusal::format: // a kind of picture the client does not show (an arithmetic-coded JPEG)
        if (picturedecode::formatOf(bytes) != picturedecode::Format::other)
            return Reach::everyTarget;
        [[fallthrough]];
    default: // no picture format: an error page in a picture's place, which the picture may follow
        return Reach::none;
    }
}

// Whether the address is refused with its bytes: only where they were a picture of their format, decoded far
// enough to tell (its header read, its kind known, its rows counted). Bytes that are not a whole picture (an
// error page behind a picture's first bytes, a picture cut short) say nothing of the next answer there.
bool reachesTheAddress(const picturedecode::Result &r) {
    return r.status != Status::refused || r.why != Refusal::damage;
}

QByteArray targetKey(const PictureTarget &target) {
    return QByteArray::number(target.box.width()) + 'x' + QByteArray::number(target.box.height()) + '|' +
           QByteArray::number(int(target.fit));
}

// Whether a decode for `larger` does at least the work of one for `smaller`: the picture's own size, or a
// box as large in both directions that the picture fits the same way (or that it covers or fills where it
// fitted inside the smaller one, which gives the smallest image).
bool atLeast(const PictureTarget &larger, const PictureTarget &smaller) {
    if (larger.box.isEmpty())
        return true;
    if (smaller.box.isEmpty())
        return false;
    return (larger.fit == smaller.fit || smaller.fit == Qt::KeepAspectRatio) &&
           larger.box.width() >= smaller.box.width() && larger.box.height() >= smaller.box.height();
}

// The targets a key's clock stops are kept for: the smallest ones, a few.
constexpr qsizetype kClockTargets = 4;

// What is remembered under one key: a refusal, or that the quick lane's share was passed; for a clock stop,
// the targets it was stopped at (it holds at those and the larger ones).
struct Verdict {
    Status status; // refused or overBudget
    Refusal why;
    QList<PictureTarget> stoppedAt;
};

// The verdicts, each under a key: an address's entry name or the bytes' hash for every target, and
// the same joined with a target for what holds at that target alone. The most recently used kKept
// stay (tests lower the bound).
class Verdicts {
public:
    static Verdicts &instance() {
        static Verdicts verdicts;
        return verdicts;
    }
    std::optional<Verdict> of(const QByteArray &key, const PictureTarget &target) {
        if (key.isEmpty())
            return std::nullopt;
        const QMutexLocker lock(&_mutex);
        if (const std::optional<Verdict> every = find(key))
            return every;
        // A clock stop before what holds at this target alone, which may only say the quick lane's share passed.
        if (const std::optional<Verdict> stopped = find(key + "@clock")) {
            for (const PictureTarget &at : stopped->stoppedAt)
                if (atLeast(target, at))
                    return stopped;
        }
        return find(key + '@' + targetKey(target));
    }
    void remember(const QByteArray &key, const PictureTarget &target, const picturedecode::Result &r,
                  QByteArrayView bytes) {
        const Reach reach = reachOf(r, bytes);
        if (key.isEmpty() || reach == Reach::none)
            return;
        const QMutexLocker lock(&_mutex);
        switch (reach) {
        case Reach::everyTarget: put(key, {r.status, r.why, {}}); break;
        case Reach::thisTarget: put(key + '@' + targetKey(target), {r.status, r.why, {}}); break;
        default: {
            // The smallest targets stopped at: one that a new one is at most as large as goes.
            const QByteArray clockKey = key + "@clock";
            QList<PictureTarget> at = find(clockKey).value_or(Verdict{}).stoppedAt;
            at.removeIf([&target](const PictureTarget &t) { return atLeast(t, target); });
            at.prepend(target);
            at.resize(std::min(at.size(), kClockTargets));
            put(clockKey, {r.status, r.why, at});
            break;
        }
        }
    }
    void setBound(qsizetype bound) {
        const QMutexLocker lock(&_mutex);
        _bound = bound > 0 ? bound : kKept;
        trim();
    }
    qsizetype size() {
        const QMutexLocker lock(&_mutex);
        return _byKey.size();
    }

private:
    struct Entry {
        Verdict verdict;
        std::list<QByteArray>::iterator use;
    };
    std::optional<Verdict> find(const QByteArray &key) {
        const auto it = _byKey.find(key);
        if (it == _byKey.end())
            return std::nullopt;
        _byUse.splice(_byUse.end(), _byUse, it->use); // the most recently used
        return it->verdict;
    }
    void put(const QByteArray &key, Verdict verdict) {
        if (const auto it = _byKey.find(key); it != _byKey.end()) {
            it->verdict = verdict;
            _byUse.splice(_byUse.end(), _byUse, it->use);
            return;
        }
        _byUse.push_back(key);
        _byKey.insert(key, {verdict, std::prev(_byUse.end())});
        trim();
    }
    void trim() {
        while (_byKey.size() > _bound) {
            _byKey.remove(_byUse.front());
            _byUse.pop_front();
        }
    }
    QMutex _mutex;
    QHash<QByteArray, Entry> _byKey;
    std::list<QByteArray> _byUse; // least recently used first
    qsizetype _bound = kKept;
};

// The keys of an address and of bytes (an entry name is hex, the bytes' hash raw: they never meet).
QByteArray nameKey(const QString &name) {
    return name.isEmpty() ? QByteArray() : 'a' + name.toLatin1();
}
QByteArray bytesKey(const QByteArray &hash) {
    return hash.isEmpty() ? QByteArray() : 'b' + hash;
}

std::optional<Refusal> refusalOf(const std::optional<Verdict> &verdict) {
    if (verdict && verdict->status == Status::refused)
        return verdict->why;
    return std::nullopt;
}

} // namespace

QByteArray contentHash(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

std::optional<Refusal> known(const QString &name, const PictureTarget &target) {
    return refusalOf(Verdicts::instance().of(nameKey(name), target));
}

std::optional<Refusal> knownBytes(const QByteArray &hash, const PictureTarget &target) {
    return refusalOf(Verdicts::instance().of(bytesKey(hash), target));
}

bool needsCostlyLane(const QByteArray &hash, const PictureTarget &target) {
    const std::optional<Verdict> verdict = Verdicts::instance().of(bytesKey(hash), target);
    return verdict && verdict->status == Status::overBudget;
}

picturedecode::Result decode(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target, Lane lane,
                             const QString &name) {
    const bool quick = lane == Lane::quick;
    Verdicts &verdicts = Verdicts::instance();
    if (const std::optional<Verdict> verdict = verdicts.of(bytesKey(hash), target);
        verdict && (verdict->status == Status::refused || quick)) {
        const picturedecode::Result known{{}, verdict->status, verdict->why};
        if (reachesTheAddress(known))
            verdicts.remember(nameKey(name), target, known, bytes);
        return known;
    }
    ++g_decodes;
    picturedecode::Result r = picturedecode::decodeWithin(
        bytes, target, quick ? picturedecode::Budget::quick() : picturedecode::Budget::full());
    if (r.status == Status::decoded) {
        if (const std::optional<Refusal> why = stoppedByTest(lane, bytes, target))
            r = {{}, quick ? Status::overBudget : Status::refused, *why};
    }
    verdicts.remember(bytesKey(hash), target, r, bytes);
    if (reachesTheAddress(r))
        verdicts.remember(nameKey(name), target, r, bytes);
    return r;
}

} // namespace pictureverdicts

int pictureloadertesting::decodes() {
    return pictureverdicts::g_decodes.load();
}

void pictureloadertesting::setQuickLaneStop(std::function<bool(QByteArrayView)> stops) {
    const QMutexLocker lock(&pictureverdicts::g_stopsMutex);
    pictureverdicts::g_quickStop = std::move(stops);
}

void pictureloadertesting::setCostlyLaneStop(std::function<bool(QByteArrayView, const PictureTarget &)> stops) {
    const QMutexLocker lock(&pictureverdicts::g_stopsMutex);
    pictureverdicts::g_costlyStop = std::move(stops);
}

void pictureloadertesting::setGuardStop(std::function<bool(QByteArrayView, const PictureTarget &)> stops) {
    const QMutexLocker lock(&pictureverdicts::g_stopsMutex);
    pictureverdicts::g_guardStop = std::move(stops);
}

void pictureloadertesting::setVerdictBound(qsizetype bound) {
    pictureverdicts::Verdicts::instance().setBound(bound);
}

qsizetype pictureloadertesting::verdictsKept() {
    return pictureverdicts::Verdicts::instance().size();
}
