#include "net/service/picture_loader.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_url.h"
#include "net/service/file_service.h"
#include "util/file_util.h"
#include "util/regular_file.h"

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
#include <QSet>
#include <QWaitCondition>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::atomic<qint64> g_maxBytes{PictureLoader::kDefaultMaxBytes};
std::atomic<int> g_decodes{0};
// The bytes of the pictures that wait for the costly lane: in files, and in memory where no file
// could be written.
std::atomic<qint64> g_queuedInFiles{0};
std::atomic<qint64> g_queuedInMemory{0};

// What tests put in place (see the header).
QMutex g_seamsMutex;
std::function<bool(QByteArrayView)> g_quickStop;
std::function<bool(QByteArrayView)> g_fullStop;
std::function<void()> g_listingHook;
std::function<void()> g_trimHook;

template <class T>
T seam(const T &which) {
    const QMutexLocker lock(&g_seamsMutex);
    return which;
}

// The on-disk cache of downloaded pictures: one file a picture, named by a hash of its address, in
// a folder of the image cache directory. An entry is measured before it is read, so a file that
// passes the cap (or is no plain file) is dropped unread; entries are stored as they arrived, never
// compressed, so reading one costs what it is long. The least recently used entries go when the
// whole passes kCacheBytes or kCacheEntries, whoever wrote them (another client of the same user
// shares the folder).
QString storeDir() { return FileUtil::imageCacheDir() + QStringLiteral("/pictures"); }

// The downloaded pictures that wait for the costly lane wait here, as unnamed files, not in memory:
// fifty pictures at the cap would otherwise hold a gigabyte while they wait. Unnamed, they cannot be
// swapped for anything else, a cleared cache leaves them to be shown, and the system frees their
// disk when the run ends however it ends.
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
// the folder listed at most every few seconds. A listing runs on a thread of its own and is merged in
// when done, so no read waits for it. A cleared cache empties it. Used on the picture workers, under
// its mutex, with the cache directory's write lock held for reading.
class StoreIndex {
public:
    static StoreIndex &instance() {
        static auto *index = new StoreIndex; // outlives the removal threads it may have started
        return *index;
    }

    // Brings the index up to the folder as it is now. A listing is made on a thread of its own and
    // merged in when it is done: the reads and writes meanwhile go on (a store of 200,000 files takes
    // seconds to list), and what they did is kept over what the listing found.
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
            if (_listing) {
                _listAgain = true; // what the listing under way may have missed
                return;
            }
            // A neighbour that keeps writing gets the folder listed now and then, the listing
            // taking at most a fiftieth of the time.
            if (nowNs() - _listedAt < 50 * _listingCost)
                return;
        }
        list(*id);
    }
    // Waits (the index locked by `lock`) until no listing is under way.
    void waitForListing(QMutexLocker<QMutex> &lock) {
        while (_listing > 0)
            _listed.wait(lock.mutex());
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
        if (_listing)
            _touched.insert(name);
        const quint64 use = ++_lastUse;
        _entries.insert(name, {bytes, use});
        _byUse.emplace(use, name);
        _bytes += bytes;
    }
    void forget(const QString &name) {
        if (_listing)
            _forgotten.insert(name);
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
        std::vector<QString> gone;
        while ((_bytes > _budgetBytes || _entries.size() > _budgetEntries) && !_byUse.empty()) {
            gone.push_back(_byUse.begin()->second);
            forget(gone.back());
        }
        remove(std::move(gone));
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
    struct Entry {
        qint64 bytes;
        quint64 use;
    };
    void clear() {
        _entries.clear();
        _byUse.clear();
        _bytes = 0;
    }
    // Removes the entries of `names`, already forgotten: a few in place, many on a thread of their own.
    void remove(std::vector<QString> names) {
        const auto removeAll = [](const std::vector<QString> &names) {
            const QString folder = storeDir() + QLatin1Char('/'); // once: it asks the system where it is
            for (const QString &name : names)
                std::remove(QFile::encodeName(folder + name).constData());
        };
        if (names.size() <= kRemovedInPlace) {
            removeAll(names);
            ownChange();
            return;
        }
        ++_removing;
        std::thread([this, removeAll, names = std::move(names)] {
            removeAll(names);
            const QMutexLocker lock(&mutex);
            ownChange();
            --_removing;
        }).detach();
    }
    // What a listing found, in the index's form, trimmed to the bounds: made off the lock, so that a
    // store of 200,000 files holds up no read while it is counted.
    struct Listing {
        QHash<QString, Entry> entries;
        std::map<quint64, QString> byUse;
        qint64 bytes = 0;
        std::vector<QString> gone; // the oldest, past the bounds
    };
    static Listing indexed(std::vector<Listed> files, qint64 budgetBytes, qsizetype budgetEntries) {
        std::stable_sort(files.begin(), files.end(),
                         [](const Listed &a, const Listed &b) { return a.modified < b.modified; }); // oldest first
        Listing out;
        qsizetype count = qsizetype(files.size());
        qint64 bytes = 0;
        for (const Listed &f : files)
            bytes += f.bytes;
        quint64 use = 0;
        out.entries.reserve(std::min(count, budgetEntries + 1));
        for (Listed &f : files) {
            if (bytes > budgetBytes || count > budgetEntries) {
                bytes -= f.bytes;
                --count;
                out.gone.push_back(std::move(f.name));
                continue;
            }
            out.entries.insert(f.name, {f.bytes, ++use});
            out.byUse.emplace(use, std::move(f.name));
        }
        out.bytes = bytes;
        return out;
    }
    void list(const FolderId &id) {
        _folder = id;
        _stale = false;
        _listedAt = nowNs();
        ++_listing;
        _forgotten.clear();
        _touched.clear();
        ++_listings;
        std::thread([this, clearings = _clearings, started = _listedAt, listing = _listings, budgetBytes = _budgetBytes,
                     budgetEntries = _budgetEntries] {
            if (const auto hook = seam(g_listingHook))
                hook();
            Listing found = indexed(listFolder(storeDir()), budgetBytes, budgetEntries);
            if (const auto hook = seam(g_trimHook))
                hook();
            std::vector<QString> gone;
            const QMutexLocker lock(&mutex);
            {
                const QReadLocker writers(&FileUtil::cacheWriteLock());
                _listingCost = nowNs() - started;
                // Kept unless the cache was cleared meanwhile (the folder is listed again then).
                if (listing == _listings && clearings == _clearings && clearings == FileUtil::cacheClearings()) {
                    gone = adopt(found);
                    trim();
                }
            }
            if (!gone.empty())
                remove(std::move(gone));
            if (--_listing > 0)
                return;
            _forgotten.clear();
            _touched.clear();
            if (std::exchange(_listAgain, false) && clearings == _clearings) {
                if (const std::optional<FolderId> now = folderId(storeDir()); now && _folder && _folder->sameFolder(*now)) {
                    list(*now);
                    return;
                }
            }
            _listed.wakeAll();
        }).detach();
    }
    // The listed entries, older than whatever was read or written while the folder was listed: the
    // listing's own structures are taken as they are (the index's earlier ones go to `found`, freed
    // off the lock), and only what was touched meanwhile is looked at here. The listed entries past
    // the bounds, unless touched meanwhile.
    std::vector<QString> adopt(Listing &found) {
        std::vector<std::pair<QString, qint64>> used; // in the order they were used
        for (const auto &[use, name] : _byUse)
            if (_touched.contains(name))
                used.emplace_back(name, _entries.value(name).bytes);
        const auto drop = [&found](const QString &name) {
            const auto it = found.entries.constFind(name);
            if (it == found.entries.cend())
                return;
            found.bytes -= it->bytes;
            found.byUse.erase(it->use);
            found.entries.erase(it);
        };
        for (const QString &name : std::as_const(_touched))
            drop(name);
        for (const QString &name : std::as_const(_forgotten))
            drop(name);
        std::swap(_entries, found.entries);
        std::swap(_byUse, found.byUse);
        _bytes = found.bytes;
        _lastUse = std::max<quint64>(_lastUse, _byUse.empty() ? 0 : _byUse.rbegin()->first);
        for (const auto &[name, bytes] : used)
            note(name, bytes);
        std::vector<QString> gone;
        gone.reserve(found.gone.size());
        for (QString &name : found.gone)
            if (!_touched.contains(name))
                gone.push_back(std::move(name));
        return gone;
    }
    std::optional<FolderId> _folder;
    quint64 _clearings = FileUtil::cacheClearings();
    qint64 _listedAt = 0;
    qint64 _listingCost = 0;
    bool _stale = false; // another writer changed the folder since it was listed
    int _listing = 0; // listings under way
    bool _listAgain = false;
    QSet<QString> _forgotten; // removed while the folder was listed
    QSet<QString> _touched;   // read or written while the folder was listed
    QWaitCondition _listed;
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

// An entry that is no plain file within the cap goes unread.
void dropEntry(StoreUse &store, const QString &name) {
    const QString path = entryPath(name);
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    store->forget(name);
    store->ownChange();
}

#if defined(Q_OS_UNIX)
// Whether an open failed for a reason of the process or the system (no descriptor to spare, no
// memory), which says nothing about the entry: it is then kept.
bool failedForTheProcess(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR || error == EAGAIN;
}
#endif

// A stored entry as found: missing, read (at most `readUpTo` bytes long), or longer than that and
// left for the lane that decodes it to read.
struct Look {
    enum Kind { missing, read, longer } kind = missing;
    QByteArray bytes;
};

Look lookEntry(StoreUse &store, const QString &name, qint64 readUpToBytes) {
    const QString path = entryPath(name);
#if defined(Q_OS_UNIX)
    struct stat st {};
    const int fd = regularfile::open(path, regularfile::Links::refuse, &st);
    if (fd < 0) {
        if (errno == ENOENT)
            store->forget(name);
        else if (!failedForTheProcess(errno))
            dropEntry(store, name);
        return {};
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    if (st.st_size > PictureLoader::maxBytes()) {
        dropEntry(store, name);
        return {};
    }
    if (st.st_size > readUpToBytes)
        return {Look::longer, {}};
    // Bounded again, should the file have grown since it was measured.
    std::optional<QByteArray> bytes = regularfile::readUpTo(fd, PictureLoader::maxBytes() + 1);
    if (!bytes || bytes->size() > PictureLoader::maxBytes()) {
        dropEntry(store, name);
        return {};
    }
    ::futimens(fd, nullptr); // recently used
    store->note(name, diskBytes(st));
    return {Look::read, std::move(*bytes)};
#else
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        store->forget(name);
        return {};
    }
    if (info.isSymLink() || !info.isFile() || info.size() > PictureLoader::maxBytes()) {
        dropEntry(store, name);
        return {};
    }
    if (info.size() > readUpToBytes)
        return {Look::longer, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(PictureLoader::maxBytes() + 1);
    if (bytes.size() > PictureLoader::maxBytes()) {
        file.close();
        dropEntry(store, name);
        return {};
    }
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime); // recently used
    store->note(name, diskBytes(path, bytes.size()));
    return {Look::read, std::move(bytes)};
#endif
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

// Once a run, on first use: what an earlier run left in the queue folder (a run that was killed, or
// an earlier version that named its waiting files) is removed. This run names nothing there.
void removeLeftovers() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QReadLocker writers(&FileUtil::cacheWriteLock());
        const QString dir = queueDir();
        const QFileInfo info(dir);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            QFile::remove(dir);
        else if (info.isDir())
            QDir(dir).removeRecursively();
    });
}

// What was refused for itself (broken, past a cap) is remembered for the run, by the address's entry
// name and by a hash of the bytes, and never downloaded or decoded again. Bytes of no picture format
// are not remembered: they are refused at their first bytes, at no cost, and an error page served in
// a picture's place may be followed by the picture. Nor is a picture stopped for its cost: a machine
// busy at that moment stops a picture it shows at another.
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
    // `name` empty: the address is not remembered (a stored entry's bytes, which the address may
    // replace with a picture).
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

QByteArray contentHash(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

// A decode on a lane: within the quick lane's share of the budget or the full one. A picture refused
// by its bytes before goes undecoded; one refused now for itself is remembered (its address too,
// unless `name` is empty).
picturedecode::Result decodeMeasured(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target,
                                     bool quick, const QString &name) {
    using picturedecode::Status;
    if (const std::optional<picturedecode::Refusal> why = Refusals::instance().byContent(hash)) {
        Refusals::instance().remember(name, {}, *why);
        return {{}, Status::refused, *why};
    }
    ++g_decodes;
    picturedecode::Result r =
        picturedecode::decodeWithin(bytes, target, quick ? picturedecode::Budget::quick() : picturedecode::Budget::full());
    if (r.status == Status::decoded) {
        if (const auto stops = seam(quick ? g_quickStop : g_fullStop); stops && stops(bytes))
            r = {{}, quick ? Status::overBudget : Status::refused, picturedecode::Refusal::cost};
    }
    if (r.status == Status::refused && r.why != picturedecode::Refusal::format && r.why != picturedecode::Refusal::cost)
        Refusals::instance().remember(name, hash, r.why);
    return r;
}

// A download longer than this is not tried on the quick lane: reading it alone passes its share.
constexpr qint64 kQuickBytes = 512 * 1024;

// Whether the first bytes are those of a format the decoder reads. Anything else (an error page in a
// picture's place, however long) is refused at once: nothing to wait for.
bool isPictureFormat(QByteArrayView b) { return picturedecode::formatOf(b) != picturedecode::Format::other; }

// The queue of the costly lane holds at most kQueuedBytes in files; where no file can be written (a
// full disk, a folder that cannot be written) at most kQueuedInMemoryBytes wait in memory instead.
// A picture that finds no room lets go of its bytes, waits for room and is downloaded again.
constexpr qint64 kQueuedBytes = 256LL * 1024 * 1024;
constexpr qint64 kQueuedInMemoryBytes = 64LL * 1024 * 1024;
std::atomic<qint64> g_queueBound{kQueuedBytes};
// And at most this many pictures wait, however small: each waiting file holds a descriptor, and a
// desktop gives a process 1,024 of them (2,500 small pictures past the quick lane's share took them
// all, and the store's reads failed).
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
    if (!QDir().mkpath(queueDir()))
        return -1;
    const QByteArray dir = QFile::encodeName(queueDir());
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

// A downloaded picture's bytes while the loads of its address use them: in memory as they arrived
// (in the pieces the reply brought, joined only on the lane that decodes them, never on the
// user-interface thread), then (once they wait for the costly lane) in an unnamed file, or in memory
// within its bound where no file can be written. Every size of the address asked for meanwhile is
// decoded from these bytes, and the first that decodes stores them.
class Held {
public:
    explicit Held(QList<QByteArray> pieces) : _pieces(std::move(pieces)), _length(lengthOf(_pieces)) {
        for (const QByteArray &piece : std::as_const(_pieces)) {
            if (_head.size() >= 16)
                break;
            _head += piece.left(16 - _head.size());
        }
    }
    ~Held() {
#if defined(Q_OS_UNIX)
        if (_fd >= 0)
            ::close(_fd);
#endif
        g_queuedInFiles -= _inFile;
        g_queuedInMemory -= _inMemory;
        if (_parked)
            --g_queuedPictures;
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

    qint64 length() const { return _length; }
    // Told by the bytes as they arrived.
    bool looksLikeAPicture() const {
        return isPictureFormat(_head);
    }
    // The hash of the bytes (`bytes`, as read from here), made once by the first decode.
    QByteArray hash(QByteArrayView bytes) {
        const QMutexLocker lock(&_mutex);
        if (_hash.isEmpty())
            _hash = contentHash(bytes);
        return _hash;
    }
    // The bytes in one block, on the calling lane.
    std::optional<QByteArray> bytes() {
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
    // Puts the bytes where they wait for the costly lane; false when there is no room for them (past
    // the bound of their bytes, or of the pictures waiting: each waiting file holds a descriptor).
    bool park() {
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
    // Whether this is the first decode of these bytes to store them.
    bool firstToStore() { return !_stored.exchange(true); }

private:
    static qint64 lengthOf(const QList<QByteArray> &pieces) {
        qint64 length = 0;
        for (const QByteArray &piece : pieces)
            length += piece.size();
        return length;
    }
    QMutex _mutex;
    QList<QByteArray> _pieces;
    const qint64 _length;
    QByteArray _head; // the first bytes, which tell the format
    QByteArray _hash;
    int _fd = -1;
    qint64 _inFile = 0, _inMemory = 0;
    bool _parked = false;
    std::atomic<bool> _stored{false};
};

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

bool queueHasRoom() {
    const qint64 files = g_queuedInFiles.load(), memory = g_queuedInMemory.load();
    if (g_queuedPictures.load() >= g_queuedPicturesBound.load())
        return false;
    if (files + memory == 0)
        return true;
    return files + PictureLoader::maxBytes() <= g_queueBound.load() &&
           memory + PictureLoader::maxBytes() <= kQueuedInMemoryBytes;
}

QCoro::Task<void> roomInTheQueue() {
    while (!queueHasRoom()) {
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        roomWaiters().push_back(waiter);
        co_await waiter->future();
    }
}

bool isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The downloads under way, by address, and the bytes of those done that loads still use: a view that
// asks for a picture whose download has started (the same banner in a carousel made again, the same
// avatar twice on a page, a picture at another size) uses those bytes instead of fetching them a
// second time. The empty result stands for a failed download. On the user-interface thread only.
QHash<QString, QFuture<std::shared_ptr<Held>>> &downloadsUnderWay() {
    static QHash<QString, QFuture<std::shared_ptr<Held>>> downloads;
    return downloads;
}
QHash<QString, std::weak_ptr<Held>> &heldByAddress() {
    static QHash<QString, std::weak_ptr<Held>> held;
    return held;
}

QCoro::Task<std::shared_ptr<Held>> download(QUrl address) {
    const QString key = address.toString(QUrl::FullyEncoded);
    if (const auto it = heldByAddress().find(key); it != heldByAddress().end()) {
        if (std::shared_ptr<Held> held = it->lock())
            co_return held;
        heldByAddress().erase(it);
    }
    if (const auto it = downloadsUnderWay().constFind(key); it != downloadsUnderWay().constEnd()) {
        QFuture<std::shared_ptr<Held>> underWay = *it;
        co_return co_await underWay;
    }
    QPromise<std::shared_ptr<Held>> promise;
    promise.start();
    downloadsUnderWay().insert(key, promise.future());
    std::shared_ptr<Held> held;
    CallOptions options;
    options.responseType = ResponseType::pieces;
    options.replyLimit = PictureLoader::maxBytes();
    try {
        HttpResponse reply = co_await fileClient().get(key, {}, std::move(options));
        held = std::make_shared<Held>(std::move(reply.pieces));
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

// What a lane made of a picture.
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

// A stored picture decoded by the quick lane ahead of the downloaded ones there: the store holds
// pictures that were shown, and a view opened again shows them at once.
constexpr int kStoredFirst = 1;

// Set when a view's interest goes: the quick lane then drops, first thing, what no view wants.
std::atomic<bool> g_interestGone{false};

// The quick lane's waiting work, newest first: the picture asked last is what the user looks at now
// (a page scrolled on, an avatar just opened), and behind two hundred downloads asked earlier it
// waited half a minute. A stored picture goes ahead of downloaded ones; what no view wants any more
// is dropped at once, and its bytes with it.
class QuickLane {
public:
    static QuickLane &instance() {
        static auto *lane = new QuickLane; // outlives the lane's thread
        return *lane;
    }
    template <class F>
    QCoro::Task<Outcome> run(std::shared_ptr<Wanted> wanted, F job, int priority = 0) {
        auto promise = std::make_shared<QPromise<Outcome>>();
        promise->start();
        QFuture<Outcome> done = promise->future();
        {
            const QMutexLocker lock(&_mutex);
            _waiting.emplace(std::pair(priority, ++_serial),
                             Job{std::move(wanted), [promise, job = std::move(job)]() mutable {
                                     std::optional<Outcome> out;
                                     std::exception_ptr error;
                                     {
                                         F local =
                                             std::move(job); // its captures (a picture's bytes) die here, before the
                                                             // load goes on: asked again, the address is fetched anew
                                         try {
                                             out.emplace(local());
                                         } catch (...) {
                                             error = std::current_exception();
                                         }
                                     }
                                     if (error)
                                         promise->setException(error);
                                     else
                                         promise->addResult(std::move(*out));
                                     promise->finish();
                                 }});
        }
        decodeworker::quickPicturePool().start([this] { turn(); }, priority);
        co_return co_await done;
    }
    qsizetype waiting() {
        const QMutexLocker lock(&_mutex);
        return qsizetype(_waiting.size());
    }

private:
    struct Job {
        std::shared_ptr<Wanted> wanted;
        std::function<void()> run;
    };
    // One turn of the lane's thread: the jobs no view wants (when a view went since the last look),
    // else the newest of the highest priority.
    void turn() {
        std::vector<Job> due;
        {
            const QMutexLocker lock(&_mutex);
            if (g_interestGone.exchange(false)) {
                for (auto it = _waiting.begin(); it != _waiting.end();) {
                    if (it->second.wanted->any()) {
                        ++it;
                        continue;
                    }
                    due.push_back(std::move(it->second));
                    it = _waiting.erase(it);
                }
            }
            if (due.empty() && !_waiting.empty()) {
                const auto newest = std::prev(_waiting.end());
                due.push_back(std::move(newest->second));
                _waiting.erase(newest);
            }
        }
        for (Job &job : due)
            job.run(); // a job no view wants ends at once, dropped
    }
    QMutex _mutex;
    std::map<std::pair<int, quint64>, Job> _waiting; // by priority, then in the order asked
    quint64 _serial = 0;
};

QCoro::Task<QImage> loadOnce(QUrl address, PictureTarget target, std::shared_ptr<Wanted> wanted) {
    const QString name = entryName(address);
    if (Refusals::instance().byAddress(name))
        co_return QImage();
    // The store first, on its own lane, which decodes nothing.
    Look look = co_await decodeworker::runIn(decodeworker::storePicturePool(), [name] {
        removeLeftovers();
        dropOtherForms();
        StoreUse store;
        return lookEntry(store, name, kQuickBytes);
    });
    Outcome stored;
    if (look.kind == Look::read) {
        stored = co_await QuickLane::instance().run(
            wanted,
            [name, target, wanted, bytes = std::move(look.bytes)]() -> Outcome {
                if (!wanted->claim())
                    return {Outcome::dropped, {}, {}};
                // A stored entry refused is removed and the picture downloaded again (see below).
                Outcome out = fromResult(decodeMeasured(bytes, contentHash(bytes), target, true, QString()));
                if (out.kind == Outcome::refused) {
                    removeEntry(name);
                    return {};
                }
                if (out.kind == Outcome::costly)
                    out.bytes = bytes;
                return out;
            },
            kStoredFirst);
    } else if (look.kind == Look::longer) {
        stored.kind = Outcome::costly;
    }
    if (stored.kind == Outcome::costly) {
        // Decoded in turn with the other costly ones; a long entry is read there too.
        stored = co_await decodeworker::runIn(
            decodeworker::picturePool(), [name, target, wanted, bytes = std::move(stored.bytes)]() -> Outcome {
                if (!wanted->claim())
                    return {Outcome::dropped, {}, {}};
                QByteArray read = bytes;
                if (read.isNull()) {
                    StoreUse store;
                    Look again = lookEntry(store, name, PictureLoader::maxBytes());
                    if (again.kind != Look::read)
                        return {};
                    read = std::move(again.bytes);
                }
                const picturedecode::Result r = decodeMeasured(read, contentHash(read), target, false, QString());
                // Stopped for its cost (a busy machine can do that): kept for the next showing.
                if (r.status == picturedecode::Status::decoded || r.why == picturedecode::Refusal::cost)
                    return fromResult(r);
                removeEntry(name);
                return {};
            });
    }
    // A stored entry that no longer decodes (a damaged file) was removed: the picture is downloaded
    // again for this showing.
    if (stored.kind != Outcome::missing)
        co_return std::move(stored.image);

    // Downloaded (or joined to the bytes of its address another load downloaded): decoded on the
    // quick lane within its share, else waiting for the costly lane.
    std::shared_ptr<Held> held;
    Outcome next{Outcome::full, {}, {}};
    // A load woken from the wait for room that queues nothing hands its turn to the next.
    bool woken = false;
    const auto passTurn = qScopeGuard([&woken, &next] {
        if (woken && next.kind != Outcome::parked)
            roomMade();
    });
    while (next.kind == Outcome::full) {
        if (!wanted->any() || Refusals::instance().byAddress(name))
            co_return QImage();
        held = co_await download(address);
        if (!held)
            co_return QImage(); // the view shows its error picture; no toast comes from a picture
        next = co_await QuickLane::instance().run(wanted, [name, target, wanted, held]() -> Outcome {
            if (held->length() <= kQuickBytes || !held->looksLikeAPicture()) {
                if (!wanted->claim())
                    return {Outcome::dropped, {}, {}};
                const std::optional<QByteArray> bytes = held->bytes();
                if (!bytes)
                    return {};
                Outcome out = fromResult(decodeMeasured(*bytes, held->hash(*bytes), target, true, name));
                if (out.kind == Outcome::shown && held->firstToStore())
                    keepEntry(name, *bytes);
                if (out.kind != Outcome::costly)
                    return out;
            }
            if (!wanted->any())
                return {Outcome::dropped, {}, {}};
            return {held->park() ? Outcome::parked : Outcome::full, {}, {}};
        });
        if (next.kind == Outcome::full) {
            held.reset(); // its bytes go while this load waits
            co_await roomInTheQueue();
            woken = true;
        }
    }
    if (next.kind != Outcome::parked)
        co_return std::move(next.image);
    // The bytes are handed to the lane, and die there with the job as a rule: closing a waiting file
    // of 20 MiB frees its pages, which is no work for the user-interface thread.
    QImage image =
        co_await decodeworker::runIn(decodeworker::picturePool(), [name, target, wanted, held = std::move(held)] {
            if (!wanted->claim())
                return QImage();
            const std::optional<QByteArray> bytes = held->bytes();
            if (!bytes)
                return QImage();
            Outcome out = fromResult(decodeMeasured(*bytes, held->hash(*bytes), target, false, name));
            if (out.kind == Outcome::shown && held->firstToStore())
                keepEntry(name, *bytes);
            return out.image;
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

qint64 PictureLoader::queuedBytes() { return g_queuedInFiles.load() + g_queuedInMemory.load(); }

void PictureLoader::setQuickLaneStopForTesting(std::function<bool(QByteArrayView)> stops) {
    const QMutexLocker lock(&g_seamsMutex);
    g_quickStop = std::move(stops);
}

void PictureLoader::setCostlyLaneStopForTesting(std::function<bool(QByteArrayView)> stops) {
    const QMutexLocker lock(&g_seamsMutex);
    g_fullStop = std::move(stops);
}

void PictureLoader::setStoreTrimHookForTesting(std::function<void()> hook) {
    const QMutexLocker lock(&g_seamsMutex);
    g_trimHook = std::move(hook);
}

void PictureLoader::setStoreListingHookForTesting(std::function<void()> hook) {
    const QMutexLocker lock(&g_seamsMutex);
    g_listingHook = std::move(hook);
}

qsizetype PictureLoader::quickLaneWaitingForTesting() {
    return QuickLane::instance().waiting();
}

void PictureLoader::setQueueBoundForTesting(qint64 bytes) { g_queueBound.store(bytes > 0 ? bytes : kQueuedBytes); }

qint64 PictureLoader::storeDiskBytes() {
    StoreIndex &index = StoreIndex::instance();
    QMutexLocker lock(&index.mutex);
    {
        const QReadLocker writers(&FileUtil::cacheWriteLock());
        index.sync();
    }
    index.waitForListing(lock);
    return index.bytes();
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
        g_interestGone = true;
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
