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
std::function<bool(QByteArrayView)> g_costlyStop;

std::function<bool(QByteArrayView)> stopOf(Lane lane) {
    const QMutexLocker lock(&g_stopsMutex);
    return lane == Lane::quick ? g_quickStop : g_costlyStop;
}

class Refusals {
public:
    static Refusals &instance() {
        static Refusals refusals;
        return refusals;
    }
    bool byAddress(const QString &name) {
        const QMutexLocker lock(&_mutex);
        return _names.contains(name);
    }
    std::optional<picturedecode::Refusal> byContent(const QByteArray &hash) {
        const QMutexLocker lock(&_mutex);
        const auto it = _contents.constFind(hash);
        return it == _contents.cend() ? std::nullopt : std::optional(*it);
    }
    void remember(const QString &name, const QByteArray &hash, picturedecode::Refusal why) {
        const QMutexLocker lock(&_mutex);
        if (!name.isEmpty())
            _names.insert(name);
        if (!hash.isEmpty())
            _contents.insert(hash, why);
    }

private:
    QMutex _mutex;
    QSet<QString> _names;
    QHash<QByteArray, picturedecode::Refusal> _contents;
};

} // namespace

QByteArray contentHash(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

bool refusedAt(const QString &name) {
    return Refusals::instance().byAddress(name);
}

picturedecode::Result decode(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target, Lane lane,
                             const QString &name) {
    using picturedecode::Status;
    const bool quick = lane == Lane::quick;
    if (const std::optional<picturedecode::Refusal> why = Refusals::instance().byContent(hash)) {
        Refusals::instance().remember(name, {}, *why);
        return {{}, Status::refused, *why};
    }
    ++g_decodes;
    picturedecode::Result r = picturedecode::decodeWithin(
        bytes, target, quick ? picturedecode::Budget::quick() : picturedecode::Budget::full());
    if (r.status == Status::decoded) {
        if (const auto stops = stopOf(lane); stops && stops(bytes))
            r = {{}, quick ? Status::overBudget : Status::refused, picturedecode::Refusal::cost};
    }
    if (r.status == Status::refused && r.why != picturedecode::Refusal::format && r.why != picturedecode::Refusal::cost)
        Refusals::instance().remember(name, hash, r.why);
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

void pictureloadertesting::setCostlyLaneStop(std::function<bool(QByteArrayView)> stops) {
    const QMutexLocker lock(&pictureverdicts::g_stopsMutex);
    pictureverdicts::g_costlyStop = std::move(stops);
}
