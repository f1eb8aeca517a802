#include "net/service/picture_loader.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_url.h"
#include "net/service/file_service.h"
#include "util/file_util.h"

#include "util/picture_decode.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QReadLocker>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

std::atomic<qint64> g_maxBytes{PictureLoader::kDefaultMaxBytes};
std::atomic<int> g_decodes{0};
std::atomic<qint64> g_queuedBytes{0};

// The on-disk cache of downloaded pictures: one file a picture, named by a hash of its address, in
// a folder of the image cache directory. An entry is measured before it is read, so a file that
// passes the cap (or is no plain file) is dropped unread; entries are stored as they arrived, never
// compressed, so reading one costs what it is long. The least recently used entries go when the
// whole passes kCacheBytes or kCacheEntries, whoever wrote them (another client of the same user
// shares the folder).
QString storeDir() { return FileUtil::imageCacheDir() + QStringLiteral("/pictures"); }

// The downloaded pictures that wait for the costly lane wait here, as files, not in memory: fifty
// pictures at the cap would otherwise hold a gigabyte while they wait.
QString queueDir() { return storeDir() + QStringLiteral("/queued"); }

QString entryName(const QUrl &address) {
    return QString::fromLatin1(QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha256).toHex());
}

QString entryPath(const QString &name) {
    return storeDir() + QLatin1Char('/') + name;
}

// What a file holds of the disk: its allocated blocks (a sparse file only what it really takes), and
// never less than a block of 4 KiB (a file of 100 bytes still takes a block, an inode and its name in
// the folder). Where the blocks are not told, its length rounded up to whole blocks.
constexpr qint64 kBlock = 4096;
#if defined(Q_OS_UNIX)
qint64 diskBytes(const struct stat &st) {
    return std::max(kBlock, qint64(st.st_blocks) * 512);
}
#endif
qint64 diskBytes(const QString &path, qint64 size) {
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return diskBytes(st);
#else
    Q_UNUSED(path);
#endif
    return std::max(kBlock, (size + kBlock - 1) / kBlock * kBlock);
}

// Which folder the index describes, and when its list of names last changed: a folder put in its
// place (the cache was cleared and the folder made anew by someone else) is listed anew, and so is
// one whose names another writer changed.
struct FolderId {
    quint64 device = 0, inode = 0;
    qint64 changed = 0; // the folder's modification time, in nanoseconds
    bool sameFolder(const FolderId &o) const { return device == o.device && inode == o.inode; }
};
std::optional<FolderId> folderId(const QString &path) {
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderId{quint64(st.st_dev), quint64(st.st_ino),
                    qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
#else
    const QFileInfo info(path);
    if (!info.isDir())
        return std::nullopt;
    return FolderId{0, 0, info.lastModified().toMSecsSinceEpoch() * 1'000'000};
#endif
}

// One plain file of the store as listed: its name, its disk use and when it was last used.
struct Listed {
    QString name;
    qint64 bytes = 0;
    qint64 modified = 0; // nanoseconds since the epoch
};

// Every plain file of the store's folder, each measured once (a store of 200,000 files is listed in
// about a second this way; through QDir, which measures each file twice, it took nine).
std::vector<Listed> listFolder(const QString &folder) {
    std::vector<Listed> out;
#if defined(Q_OS_UNIX)
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    const int fd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        out.push_back({QFile::decodeName(e->d_name), diskBytes(st),
                       qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    ::closedir(dir);
#else
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : files)
        out.push_back({f.fileName(), diskBytes(f.filePath(), f.size()),
                       f.lastModified().toMSecsSinceEpoch() * 1'000'000});
#endif
    return out;
}

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the trim needs, kept in memory: each entry's disk use and when it was last used. The folder
// is listed on first use (oldest first, by file time, which a read refreshes so the next run finds
// the same order), and again when another writer (a second client of the same user) has changed its
// names since this one last did: one stat of the folder per use tells it, and a busy neighbour gets
// the folder listed at most every few seconds. A cleared cache empties it. Used on the picture
// workers, under its mutex, with the cache directory's write lock held for reading.
class StoreIndex {
public:
    static StoreIndex &instance() {
        static auto *index = new StoreIndex; // outlives the removal threads it may have started
        return *index;
    }

    // Brings the index up to the folder as it is now.
    void sync() {
        if (_clearings != FileUtil::cacheClearings()) {
            _clearings = FileUtil::cacheClearings();
            clear();
            _folder.reset();
        }
        const std::optional<FolderId> id = folderId(storeDir());
        if (!id) {
            clear();
            _folder.reset();
            return;
        }
        if (_folder && _folder->sameFolder(*id)) {
            // Changed by no one but this index (or by its removals, still under way)?
            if (_folder->changed != id->changed && _removing.load() == 0)
                _stale = true;
            if (!_stale)
                return;
            // A neighbour that keeps writing gets the folder listed now and then, the listing
            // taking at most a fiftieth of the time.
            if (nowNs() - _listedAt < 50 * _listingCost)
                return;
        }
        list(*id);
    }
    // The folder was just made by the loader: it is empty, nothing to list.
    void adoptNewFolder() {
        if (!_folder)
            _folder = folderId(storeDir());
    }
    // After this index changed the folder's names: the folder's time is this index's own.
    void ownChange() {
        if (!_folder)
            return;
        if (const std::optional<FolderId> id = folderId(storeDir()); id && _folder->sameFolder(*id))
            _folder->changed = id->changed;
    }
    // An entry written or read: counted at what it holds now, and the most recently used.
    void note(const QString &name, qint64 bytes) {
        forget(name);
        const quint64 use = ++_lastUse;
        _entries.insert(name, {bytes, use});
        _byUse.emplace(use, name);
        _bytes += bytes;
    }
    void forget(const QString &name) {
        const auto it = _entries.constFind(name);
        if (it == _entries.cend())
            return;
        _bytes -= it->bytes;
        _byUse.erase(it->use);
        _entries.erase(it);
    }
    // The least recently used entries go until the store is within both bounds. Many at once (a
    // store an earlier version let grow to 200,000 files takes a minute to empty on a busy disk) are
    // removed on a thread of their own, which no picture waits for and the end of the run does not
    // wait for either: what it has not removed by then the next run finds and trims again.
    void trim() {
        std::vector<QByteArray> gone;
        while ((_bytes > _budgetBytes || _entries.size() > _budgetEntries) && !_byUse.empty()) {
            const QString name = _byUse.begin()->second;
            gone.push_back(QFile::encodeName(entryPath(name)));
            forget(name);
        }
        if (gone.size() <= kRemovedInPlace) {
            for (const QByteArray &path : gone)
                std::remove(path.constData());
            ownChange();
            return;
        }
        ++_removing;
        std::thread([this, paths = std::move(gone)] {
            for (const QByteArray &path : paths)
                std::remove(path.constData());
            const QMutexLocker lock(&mutex);
            ownChange();
            --_removing;
        }).detach();
    }
    void setBudget(qint64 bytes, qsizetype entries) {
        _budgetBytes = bytes > 0 ? bytes : PictureLoader::kCacheBytes;
        _budgetEntries = entries > 0 ? entries : PictureLoader::kCacheEntries;
    }
    int listings() const { return _listings; }
    qint64 bytes() const { return _bytes; }

    QMutex mutex;

private:
    static constexpr size_t kRemovedInPlace = 64;
    static constexpr qint64 kLeftQueuedNs = 3600LL * 1'000'000'000;
    struct Entry {
        qint64 bytes;
        quint64 use;
    };
    void clear() {
        _entries.clear();
        _byUse.clear();
        _bytes = 0;
    }
    void list(const FolderId &id) {
        clear();
        _folder = id;
        _stale = false;
        _listedAt = nowNs();
        ++_listings;
        const auto cost = qScopeGuard([this] { _listingCost = nowNs() - _listedAt; });
        std::vector<Listed> files = listFolder(storeDir());
        std::stable_sort(files.begin(), files.end(),
                         [](const Listed &a, const Listed &b) { return a.modified < b.modified; }); // oldest first
        for (const Listed &f : files)
            note(f.name, f.bytes);
        // What a run that ended early left waiting (another client's waiting files are younger).
        for (const Listed &f : listFolder(queueDir()))
            if (_listedAt - f.modified > kLeftQueuedNs)
                QFile::remove(queueDir() + QLatin1Char('/') + f.name);
        trim();
    }
    std::optional<FolderId> _folder;
    quint64 _clearings = FileUtil::cacheClearings();
    qint64 _listedAt = 0;
    qint64 _listingCost = 0;
    bool _stale = false; // another writer changed the folder since it was listed
    std::atomic<int> _removing{0};
    QHash<QString, Entry> _entries;
    std::map<quint64, QString> _byUse;
    qint64 _bytes = 0;
    quint64 _lastUse = 0;
    int _listings = 0;
    qint64 _budgetBytes = PictureLoader::kCacheBytes;
    qsizetype _budgetEntries = PictureLoader::kCacheEntries;
};

// The store at work: its index locked, and the cache directory not being cleared meanwhile.
class StoreUse {
public:
    StoreUse() : _index(StoreIndex::instance()), _lock(&_index.mutex), _writers(&FileUtil::cacheWriteLock()) {
        _index.sync();
    }
    StoreIndex *operator->() { return &_index; }

private:
    StoreIndex &_index;
    QMutexLocker<QMutex> _lock;
    QReadLocker _writers;
};

// What an earlier version cached in the image cache directory in another form (whose entries could
// be compressed, and were read whole) goes unread. The directory holds one entry otherwise, so the
// look costs next to nothing.
void dropOtherForms() {
    const QReadLocker writers(&FileUtil::cacheWriteLock());
    const QFileInfoList entries =
        QDir(FileUtil::imageCacheDir())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.fileName() == QLatin1String("pictures") && e.isDir() && !e.isSymLink())
            continue;
        if (e.isDir() && !e.isSymLink())
            QDir(e.filePath()).removeRecursively();
        else
            QFile::remove(e.filePath());
    }
}

// A stored entry as found: missing, or its length (it is a plain file within the cap).
std::optional<qint64> measureEntry(StoreUse &store, const QString &name) {
    const QString path = entryPath(name);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        store->forget(name);
        return std::nullopt;
    }
    if (info.isSymLink() || !info.isFile() || info.size() > PictureLoader::maxBytes()) {
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        store->forget(name);
        store->ownChange();
        return std::nullopt;
    }
    return info.size();
}

std::optional<QByteArray> readEntry(StoreUse &store, const QString &name) {
    const QString path = entryPath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Bounded again, should the file have grown since it was measured.
    QByteArray bytes = file.read(PictureLoader::maxBytes() + 1);
    if (bytes.size() > PictureLoader::maxBytes()) {
        file.close();
        QFile::remove(path);
        store->forget(name);
        store->ownChange();
        return std::nullopt;
    }
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime); // recently used
    store->note(name, diskBytes(path, bytes.size()));
    return bytes;
}

void removeEntry(const QString &name) {
    StoreUse store;
    QFile::remove(entryPath(name));
    store->forget(name);
    store->ownChange();
}

void keepEntry(const QString &name, const QByteArray &bytes) {
    if (bytes.size() > PictureLoader::maxBytes())
        return;
    StoreUse store;
    if (!QDir().mkpath(storeDir()))
        return;
    store->adoptNewFolder();
    const QString path = entryPath(name);
    QSaveFile file(path); // whole or not at all
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        store->note(name, diskBytes(path, bytes.size()));
    store->trim();
    store->ownChange();
}

// A downloaded picture that waits for the costly lane: its bytes in a file of the queue folder. The
// queue holds at most kQueuedBytes of them; a picture that finds it full lets go of its bytes, waits
// for room and is downloaded again.
constexpr qint64 kQueuedBytes = 256LL * 1024 * 1024;
std::atomic<qint64> g_queueBound{kQueuedBytes};

struct QueueFull {};

std::variant<QString, QueueFull, std::monostate> queueBytes(const QByteArray &bytes) {
    if (g_queuedBytes.fetch_add(bytes.size()) + bytes.size() > g_queueBound.load()) {
        g_queuedBytes -= bytes.size();
        return QueueFull{};
    }
    StoreUse store;
    QString path;
    if (QDir().mkpath(queueDir())) {
        store->adoptNewFolder();
        QTemporaryFile file(queueDir() + QStringLiteral("/XXXXXX"));
        file.setAutoRemove(false);
        if (file.open() && file.write(bytes) == bytes.size() && file.flush())
            path = file.fileName();
        else if (!file.fileName().isEmpty())
            file.remove();
    }
    store->ownChange();
    if (path.isEmpty()) {
        g_queuedBytes -= bytes.size();
        return std::monostate{}; // a full disk, a folder that cannot be written: not shown
    }
    return path;
}

// The loads that wait for room in the queue (on the user-interface thread), in turn: one is woken
// each time the costly lane takes a picture out of it, so the pictures that found no room are not all
// downloaded again at once for one free place.
std::deque<std::shared_ptr<QPromise<void>>> &roomWaiters() {
    static std::deque<std::shared_ptr<QPromise<void>>> waiters;
    return waiters;
}

void roomMade() {
    if (roomWaiters().empty())
        return;
    const std::shared_ptr<QPromise<void>> next = roomWaiters().front();
    roomWaiters().pop_front();
    next->finish();
}

QCoro::Task<void> roomInTheQueue() {
    while (g_queuedBytes.load() > 0 && g_queuedBytes.load() + PictureLoader::maxBytes() > g_queueBound.load()) {
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        roomWaiters().push_back(waiter);
        co_await waiter->future();
    }
}

// The bytes of a waiting picture, taken out of the queue (its file removed).
std::optional<QByteArray> unqueue(const QString &path, qint64 length) {
    const QReadLocker writers(&FileUtil::cacheWriteLock());
    g_queuedBytes -= length;
    QFile file(path);
    std::optional<QByteArray> bytes;
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray read = file.read(PictureLoader::maxBytes() + 1);
        if (read.size() == length)
            bytes = std::move(read);
    }
    QFile::remove(path);
    return bytes;
}

// What a picture costs to decode is told by its header: the pixels it holds (a JPEG's work also
// grows with its scans, which the decoder bounds). A picture of at most kQuickPixels and kQuickBytes
// decodes in a few milliseconds and never waits behind a large one; any other, or one whose size
// the header does not tell here, goes to the costly lane.
constexpr qint64 kQuickPixels = 1'000'000;
constexpr qint64 kQuickBytes = 512 * 1024;

quint32 bigEndian(const QByteArray &b, qsizetype at, int length) {
    quint32 v = 0;
    for (int i = 0; i < length; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

std::optional<QSize> headerSize(const QByteArray &b) {
    if (b.startsWith("\x89PNG\r\n\x1a\n") && b.size() >= 24 && b.mid(12, 4) == "IHDR")
        return QSize(int(bigEndian(b, 16, 4) & 0x7fffffff), int(bigEndian(b, 20, 4) & 0x7fffffff));
    if ((b.startsWith("GIF87a") || b.startsWith("GIF89a")) && b.size() >= 10)
        return QSize(quint8(b.at(6)) | quint8(b.at(7)) << 8, quint8(b.at(8)) | quint8(b.at(9)) << 8);
    if (!b.startsWith("\xff\xd8"))
        return std::nullopt;
    // The JPEG's frame header: segments are skipped by their lengths up to the first SOFn.
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b.at(at)) != 0xff)
            return std::nullopt;
        const quint8 marker = quint8(b.at(at + 1));
        if (marker == 0xff) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        const qsizetype length = bigEndian(b, at + 2, 2);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (at + 9 > b.size())
                return std::nullopt;
            return QSize(int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2)));
        }
        if (marker == 0xda || length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

bool decodesQuickly(const QByteArray &bytes) {
    // Bytes of no format the decoder reads (an error page in place of a picture) are refused at their
    // first bytes: nothing to wait for.
    if (!bytes.startsWith("\xff\xd8") && !bytes.startsWith("\x89PNG") && !bytes.startsWith("GIF8"))
        return true;
    if (bytes.size() > kQuickBytes)
        return false;
    const std::optional<QSize> size = headerSize(bytes);
    return size && qint64(size->width()) * size->height() <= kQuickPixels;
}

QImage decodeCounted(const QByteArray &bytes, const PictureTarget &target) {
    ++g_decodes;
    return picturedecode::decode(bytes, target);
}

bool isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The downloads under way, by address: a view that asks for a picture whose download has started
// (the same banner in a carousel made again, the same avatar twice on a page) waits for those
// bytes instead of fetching them a second time. The empty result stands for a failed download.
QHash<QString, QFuture<std::optional<QByteArray>>> &downloadsUnderWay() {
    static QHash<QString, QFuture<std::optional<QByteArray>>> downloads;
    return downloads;
}

QCoro::Task<std::optional<QByteArray>> download(QUrl address) {
    const QString key = address.toString(QUrl::FullyEncoded);
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().constEnd()) {
        QFuture<std::optional<QByteArray>> underWay = *it;
        co_return co_await underWay;
    }
    QPromise<std::optional<QByteArray>> promise;
    promise.start();
    downloadsUnderWay().insert(key, promise.future());
    std::optional<QByteArray> bytes;
    CallOptions options;
    options.responseType = ResponseType::bytes;
    options.replyLimit = PictureLoader::maxBytes();
    try {
        HttpResponse reply = co_await fileClient().get(key, {}, std::move(options));
        bytes = std::move(reply.bytes);
    } catch (...) {
        // the view shows its error picture; no toast comes from a picture
    }
    downloadsUnderWay().remove(key);
    promise.addResult(bytes);
    promise.finish();
    co_return bytes;
}

// The views that wait for one picture (one address at one target): its decode starts only while one
// of them still wants it. A load made without an interest always wants it. Once the decode was
// dropped for want of anyone, a view that asks again starts a load of its own.
class Wanted {
public:
    explicit Wanted(std::optional<std::weak_ptr<const void>> interest) { add(std::move(interest)); }
    // False when the decode was already dropped.
    bool add(std::optional<std::weak_ptr<const void>> interest) {
        const QMutexLocker lock(&_mutex);
        if (_dropped)
            return false;
        if (!interest)
            _always = true;
        else
            _interests.push_back(std::move(*interest));
        return true;
    }
    bool any() {
        const QMutexLocker lock(&_mutex);
        return anyLocked();
    }
    // Whether the decode may start now; when no one wants it any more, it never will.
    bool claim() {
        const QMutexLocker lock(&_mutex);
        _dropped = _dropped || !anyLocked();
        return !_dropped;
    }

private:
    bool anyLocked() const {
        return _always || std::any_of(_interests.begin(), _interests.end(),
                                      [](const std::weak_ptr<const void> &i) { return !i.expired(); });
    }
    QMutex _mutex;
    bool _always = false;
    bool _dropped = false;
    std::vector<std::weak_ptr<const void>> _interests;
};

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

// What a look into the store found.
struct Found {
    enum Kind { missing, shown, costly } kind = missing;
    QImage image;
};

// The costly lane's work on a waiting picture: decoded when still wanted, then stored when it is a
// picture; its waiting file removed either way.
QImage decodeQueued(const QString &name, const QString &path, qint64 length, const PictureTarget &target,
                    const std::shared_ptr<Wanted> &wanted) {
    if (!wanted->claim()) {
        const QReadLocker writers(&FileUtil::cacheWriteLock());
        g_queuedBytes -= length;
        QFile::remove(path);
        return {};
    }
    const std::optional<QByteArray> bytes = unqueue(path, length);
    if (!bytes)
        return {}; // the cache was cleared meanwhile
    QImage image = decodeCounted(*bytes, target);
    if (!image.isNull())
        keepEntry(name, *bytes); // a refused picture is never stored
    return image;
}

QCoro::Task<QImage> loadOnce(QUrl address, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    const QString name = entryName(address);
    // The store first, on the quick lane: a small stored picture is decoded there at once.
    Found found = co_await decodeworker::runIn(decodeworker::quickPicturePool(), [name, target, wanted]() -> Found {
        dropOtherForms();
        StoreUse store;
        const std::optional<qint64> length = measureEntry(store, name);
        if (!length)
            return {};
        if (*length > kQuickBytes)
            return {Found::costly, {}};
        std::optional<QByteArray> bytes = readEntry(store, name);
        if (!bytes)
            return {};
        if (!decodesQuickly(*bytes))
            return {Found::costly, {}};
        if (!wanted->claim())
            return {Found::shown, {}};
        QImage image = decodeCounted(*bytes, target);
        if (image.isNull()) {
            QFile::remove(entryPath(name)); // no picture, or one too large: asked for again
            store->forget(name);
            store->ownChange();
            return {};
        }
        return {Found::shown, std::move(image)};
    });
    if (found.kind == Found::shown)
        co_return std::move(found.image);
    if (found.kind == Found::costly) {
        // A large stored picture: read and decoded in turn with the other large ones.
        found = co_await decodeworker::runIn(decodeworker::picturePool(), [name, target, wanted]() -> Found {
            if (!wanted->claim())
                return {Found::shown, {}};
            std::optional<QByteArray> bytes;
            {
                StoreUse store;
                if (measureEntry(store, name))
                    bytes = readEntry(store, name);
            }
            if (!bytes)
                return {};
            QImage image = decodeCounted(*bytes, target);
            if (image.isNull()) {
                removeEntry(name);
                return {};
            }
            return {Found::shown, std::move(image)};
        });
        if (found.kind == Found::shown)
            co_return std::move(found.image);
    }
    struct Queued {
        QString path;
        qint64 length = 0;
    };
    std::variant<QImage, Queued, QueueFull> next = QueueFull{};
    // A load woken from the wait for room that queues nothing hands its turn to the next.
    bool woken = false;
    const auto passTurn = qScopeGuard([&woken, &next] {
        if (woken && !std::holds_alternative<Queued>(next))
            roomMade();
    });
    while (std::holds_alternative<QueueFull>(next)) {
        if (!wanted->any())
            co_return QImage();
        std::optional<QByteArray> fetched = co_await download(address);
        if (!fetched)
            co_return QImage(); // the view shows its error picture; no toast comes from a picture
        // A small picture is decoded on the quick lane; a large one waits for the costly lane as a file.
        next = co_await decodeworker::runIn(
            decodeworker::quickPicturePool(),
            [name, target, wanted, bytes = std::move(*fetched)]() -> std::variant<QImage, Queued, QueueFull> {
                if (decodesQuickly(bytes)) {
                    if (!wanted->claim())
                        return QImage();
                    QImage image = decodeCounted(bytes, target);
                    if (!image.isNull())
                        keepEntry(name, bytes);
                    return image;
                }
                if (!wanted->any())
                    return QImage();
                auto queued = queueBytes(bytes);
                if (QString *path = std::get_if<QString>(&queued))
                    return Queued{*path, bytes.size()};
                if (std::holds_alternative<QueueFull>(queued))
                    return QueueFull{};
                return QImage();
            });
        if (std::holds_alternative<QueueFull>(next)) {
            co_await roomInTheQueue();
            woken = true;
        }
    }
    if (QImage *image = std::get_if<QImage>(&next))
        co_return std::move(*image);
    const Queued queued = std::get<Queued>(next);
    QImage image = co_await decodeworker::runIn(decodeworker::picturePool(), [name, queued, target, wanted] {
        return decodeQueued(name, queued.path, queued.length, target, wanted);
    });
    roomMade();
    co_return image;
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

void PictureLoader::setStoreBoundsForTesting(qint64 bytes, qsizetype entries) {
    StoreIndex &index = StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    index.setBudget(bytes, entries);
}

int PictureLoader::storeListingsForTesting() {
    StoreIndex &index = StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    return index.listings();
}

int PictureLoader::decodesForTesting() { return g_decodes.load(); }

qint64 PictureLoader::queuedBytes() { return g_queuedBytes.load(); }

void PictureLoader::setQueueBoundForTesting(qint64 bytes) { g_queueBound.store(bytes > 0 ? bytes : kQueuedBytes); }

qint64 PictureLoader::storeDiskBytes() {
    StoreUse store;
    return store->bytes();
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

PictureLoader::Interest PictureLoader::newInterest() { return std::make_shared<const int>(0); }

QCoro::Task<QImage> PictureLoader::load(QString source, PictureTarget target, std::weak_ptr<const void> interest) {
    return loadWanted(addressFor(source), target, std::move(interest));
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target) {
    return loadWanted(std::move(address), target, std::nullopt);
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target, std::weak_ptr<const void> interest) {
    return loadWanted(std::move(address), target, std::move(interest));
}

QCoro::Task<QImage> PictureLoader::decodeForView(QByteArray bytes, PictureTarget target) {
    return decodeworker::runIn(decodeworker::viewPicturePool(), [bytes = std::move(bytes), target] {
        return picturedecode::decode(bytes, target);
    });
}

QCoro::Task<QImage> PictureLoader::decodeFileForView(QString path, PictureTarget target) {
    return decodeworker::runIn(decodeworker::viewPicturePool(), [path = std::move(path), target] {
        return picturedecode::decodeFile(path, target);
    });
}
