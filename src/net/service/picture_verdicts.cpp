#include "net/service/picture_verdicts.h"

#include "net/service/picture_loader_testing.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <atomic>
#include <functional>
#include <optional>

namespace pictureverdicts {
namespace {

std::atomic<int> g_decodes{0};

// What tests put in place (see picture_loader_testing.h).
QMutex g_stopsMutex;
std::function<bool(QByteArrayView)> g_quickStop;
std::function<bool(QByteArrayView, const PictureTarget &)> g_costlyStop;

// Whether a test stops this decode as if it had passed its lane's budget.
bool stoppedByTest(Lane lane, QByteArrayView bytes, const PictureTarget &target) {
    const QMutexLocker lock(&g_stopsMutex);
    if (lane == Lane::quick)
        return g_quickStop && g_quickStop(bytes);
    return g_costlyStop && g_costlyStop(bytes, target);
}

// How far a refusal reaches: to the bytes at every target, at this target only, or nowhere.
enum class Reach { none, everyTarget, thisTarget };

Reach reachOf(const picturedecode::Result &r) {
    if (r.status != picturedecode::Status::refused)
        return Reach::none;
    switch (r.why) {
    case picturedecode::Refusal::size:
    case picturedecode::Refusal::damage: return Reach::everyTarget;
    case picturedecode::Refusal::cost: return Reach::thisTarget;
    default: // no picture format, or nothing the picture's own
        return Reach::none;
    }
}

QString targetKey(const PictureTarget &target) {
    return QStringLiteral("%1x%2|%3").arg(target.box.width()).arg(target.box.height()).arg(int(target.fit));
}

// The verdicts, each kept under a key: an address's entry name or the bytes' hash, for every target,
// and the same joined with a target for the verdicts of that target alone.
class Refusals {
public:
    static Refusals &instance() {
        static Refusals refusals;
        return refusals;
    }
    std::optional<picturedecode::Refusal> of(const QString &key, const QString &atTarget) {
        const QMutexLocker lock(&_mutex);
        if (const auto it = _everyTarget.constFind(key); it != _everyTarget.cend())
            return *it;
        if (_costAt.contains(key + QLatin1Char('@') + atTarget))
            return picturedecode::Refusal::cost;
        return std::nullopt;
    }
    void remember(const QString &key, const QString &atTarget, picturedecode::Refusal why, Reach reach) {
        if (key.isEmpty() || reach == Reach::none)
            return;
        const QMutexLocker lock(&_mutex);
        if (reach == Reach::everyTarget)
            _everyTarget.insert(key, why);
        else
            _costAt.insert(key + QLatin1Char('@') + atTarget);
    }

private:
    QMutex _mutex;
    QHash<QString, picturedecode::Refusal> _everyTarget;
    QSet<QString> _costAt;
};

// The bytes' key beside the addresses' names (a hex name never holds a '#').
QString bytesKey(const QByteArray &hash) {
    return hash.isEmpty() ? QString() : QLatin1Char('#') + QString::fromLatin1(hash.toHex());
}

} // namespace

QByteArray contentHash(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

std::optional<picturedecode::Refusal> known(const QString &name, const PictureTarget &target) {
    return Refusals::instance().of(name, targetKey(target));
}

picturedecode::Result decode(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target, Lane lane,
                             const QString &name) {
    using picturedecode::Status;
    const bool quick = lane == Lane::quick;
    const QString atTarget = targetKey(target);
    Refusals &refusals = Refusals::instance();
    if (const std::optional<picturedecode::Refusal> why = refusals.of(bytesKey(hash), atTarget)) {
        const picturedecode::Result known{{}, Status::refused, *why};
        refusals.remember(name, atTarget, *why, reachOf(known));
        return known;
    }
    ++g_decodes;
    picturedecode::Result r = picturedecode::decodeWithin(
        bytes, target, quick ? picturedecode::Budget::quick() : picturedecode::Budget::full());
    if (r.status == Status::decoded) {
        if (stoppedByTest(lane, bytes, target))
            r = {{}, quick ? Status::overBudget : Status::refused, picturedecode::Refusal::cost};
    }
    refusals.remember(bytesKey(hash), atTarget, r.why, reachOf(r));
    refusals.remember(name, atTarget, r.why, reachOf(r));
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
