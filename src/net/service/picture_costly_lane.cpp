#include "net/service/picture_costly_lane.h"

#include "net/service/picture_loader.h"
#include "net/service/picture_loader_testing.h"
#include "net/service/picture_store.h"
#include "net/service/picture_verdicts.h"
#include "util/file_util.h"
#include "util/picture_decode.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QReadLocker>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace costlylane {
namespace {

QString queueFolder() {
    return picturestore::folder() + QStringLiteral("/queued");
}

// The bytes of the pictures that wait for the costly lane: in files, and in memory where no file
// could be written.
std::atomic<qint64> g_queuedInFiles{0};
std::atomic<qint64> g_queuedInMemory{0};

// The queue of the costly lane holds at most kQueuedBytes in files; where no file can be written (a
// full disk, a folder that cannot be written) at most kQueuedInMemoryBytes wait in memory instead.
// A picture that finds no room lets go of its bytes, waits for room and is downloaded again.
constexpr qint64 kQueuedBytes = 256LL * 1024 * 1024;
constexpr qint64 kQueuedInMemoryBytes = 64LL * 1024 * 1024;
std::atomic<qint64> g_queueBound{kQueuedBytes};
// And at most this many pictures wait, however small: each waiting file holds a descriptor, a desktop
// gives a process 1,024 of them, and the store's reads, the network's sockets and the rest of the
// client need theirs whatever waits. A quarter of them is the most the queue may hold.
constexpr qint64 kQueuedPictures = 256;
std::atomic<qint64> g_queuedPictures{0};
std::atomic<qint64> g_queuedPicturesBound{kQueuedPictures};

// Reserves `bytes` of a bound; false (nothing reserved) when they do not fit.
bool reserve(std::atomic<qint64> &counter, qint64 bytes, qint64 bound) {
    if (counter.fetch_add(bytes) + bytes > bound) {
        counter -= bytes;
        return false;
    }
    return true;
}

#if defined(Q_OS_UNIX)
// A file of the queue folder with no name: what it holds is freed when it is closed, or when the
// run ends. -1 when none can be made.
int unnamedFile() {
    const QReadLocker writers(&FileUtil::cacheWriteLock());
    if (!QDir().mkpath(queueFolder()))
        return -1;
    const QByteArray dir = QFile::encodeName(queueFolder());
#if defined(O_TMPFILE)
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
#endif
    QByteArray pattern = dir + "/XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.constData());
    return named;
}

bool writeAll(int fd, const QList<QByteArray> &pieces) {
    for (const QByteArray &bytes : pieces) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            at += put;
        }
    }
    return true;
}
#endif

qint64 lengthOf(const QList<QByteArray> &pieces) {
    qint64 length = 0;
    for (const QByteArray &piece : pieces)
        length += piece.size();
    return length;
}

} // namespace

Held::Held(QList<QByteArray> pieces) : _pieces(std::move(pieces)), _length(lengthOf(_pieces)) {
    for (const QByteArray &piece : std::as_const(_pieces)) {
        if (_head.size() >= 16)
            break;
        _head += piece.left(16 - _head.size());
    }
}

Held::~Held() {
#if defined(Q_OS_UNIX)
    if (_fd >= 0)
        ::close(_fd);
#endif
    g_queuedInFiles -= _inFile;
    g_queuedInMemory -= _inMemory;
    if (_parked)
        --g_queuedPictures;
}

bool Held::looksLikeAPicture() const {
    return picturedecode::formatOf(_head) != picturedecode::Format::other;
}

QByteArray Held::hash(QByteArrayView bytes) {
    const QMutexLocker lock(&_mutex);
    if (_hash.isEmpty())
        _hash = pictureverdicts::contentHash(bytes);
    return _hash;
}

std::optional<QByteArray> Held::bytes() {
    const QMutexLocker lock(&_mutex);
#if defined(Q_OS_UNIX)
    if (_fd >= 0) {
        QByteArray out(_length, Qt::Uninitialized);
        qint64 at = 0;
        while (at < _length) {
            const ssize_t got = ::pread(_fd, out.data() + at, size_t(_length - at), off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            at += got;
        }
        return out;
    }
#endif
    if (_pieces.size() > 1) { // joined once, for every size decoded from them
        QByteArray all;
        all.reserve(_length);
        for (const QByteArray &piece : std::as_const(_pieces))
            all += piece;
        _pieces = {std::move(all)};
    }
    return _pieces.isEmpty() ? QByteArray() : _pieces.front();
}

bool Held::park() {
    const QMutexLocker lock(&_mutex);
    if (_parked)
        return true;
    if (!reserve(g_queuedPictures, 1, g_queuedPicturesBound.load()))
        return false;
    _parked = true;
    if (reserve(g_queuedInFiles, _length, g_queueBound.load())) {
#if defined(Q_OS_UNIX)
        const int fd = unnamedFile();
        if (fd >= 0 && writeAll(fd, _pieces)) {
            _fd = fd;
            _inFile = _length;
            _pieces.clear();
            return true;
        }
        if (fd >= 0)
            ::close(fd);
#endif
        g_queuedInFiles -= _length;
        // No file could be written: the bytes wait in memory, within their bound.
        if (reserve(g_queuedInMemory, _length, kQueuedInMemoryBytes)) {
            _inMemory = _length;
            return true;
        }
    }
    --g_queuedPictures;
    _parked = false;
    return false;
}

namespace {

// The loads that wait for room in the queue (on the user-interface thread), in turn: one is woken
// each time the costly lane takes a picture out of it, so the pictures that found no room are not all
// downloaded again at once for one free place.
std::deque<std::shared_ptr<QPromise<void>>> &roomWaiters() {
    static std::deque<std::shared_ptr<QPromise<void>>> waiters;
    return waiters;
}

bool queueHasRoom() {
    const qint64 files = g_queuedInFiles.load(), memory = g_queuedInMemory.load();
    if (g_queuedPictures.load() >= g_queuedPicturesBound.load())
        return false;
    if (files + memory == 0)
        return true;
    return files + PictureLoader::maxBytes() <= g_queueBound.load() &&
           memory + PictureLoader::maxBytes() <= kQueuedInMemoryBytes;
}

} // namespace

void roomMade() {
    if (roomWaiters().empty())
        return;
    const std::shared_ptr<QPromise<void>> next = roomWaiters().front();
    roomWaiters().pop_front();
    next->finish();
}

QCoro::Task<void> roomInTheQueue() {
    while (!queueHasRoom()) {
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        roomWaiters().push_back(waiter);
        co_await waiter->future();
    }
}

RoomTurn::~RoomTurn() {
    if (_woken)
        roomMade();
}

QCoro::Task<void> RoomTurn::wait() {
    co_await roomInTheQueue();
    _woken = true;
}

qint64 queuedBytes() {
    return g_queuedInFiles.load() + g_queuedInMemory.load();
}

void removeLeftovers() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QReadLocker writers(&FileUtil::cacheWriteLock());
        const QString dir = queueFolder();
        const QFileInfo info(dir);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            QFile::remove(dir);
        else if (info.isDir())
            QDir(dir).removeRecursively();
    });
}

} // namespace costlylane

void pictureloadertesting::setQueueBound(qint64 bytes) {
    costlylane::g_queueBound.store(bytes > 0 ? bytes : costlylane::kQueuedBytes);
}
