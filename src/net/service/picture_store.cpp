#include "net/service/picture_store.h"

#include "net/service/picture_loader.h"
#include "net/service/picture_loader_testing.h"
#include "net/service/picture_verdicts.h"
#include "util/file_util.h"
#include "util/regular_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QReadLocker>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace picturestore {

QString folder() {
    return FileUtil::imageCacheDir() + QStringLiteral("/pictures");
}

QString entryName(const QUrl &address) {
    return QString::fromLatin1(QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha256).toHex());
}

namespace {

// What tests put in place to hold the store's listing (see picture_loader_testing.h).
QMutex g_hooksMutex;
std::function<void()> g_listingHook;
std::function<void()> g_trimHook;

std::function<void()> testHook(const std::function<void()> &which) {
    const QMutexLocker lock(&g_hooksMutex);
    return which;
}

QString entryPath(const QString &name) {
    return folder() + QLatin1Char('/') + name;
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

// Every plain file of the store's folder, each measured once, by its name beside the folder's open
// descriptor (no whole path resolved for each file; QDir measures each file twice, from its path): a
// listing's cost grows with the folder, which an earlier run may have let grow to hundreds of
// thousands of files, and it decides how soon such a store is trimmed.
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
        out.push_back(
            {f.fileName(), diskBytes(f.filePath(), f.size()), f.lastModified().toMSecsSinceEpoch() * 1'000'000});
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
        const std::optional<FolderId> id = folderId(folder());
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
            _folder = folderId(folder());
    }
    // After this index changed the folder's names: the folder's time is this index's own.
    void ownChange() {
        if (!_folder)
            return;
        if (const std::optional<FolderId> id = folderId(folder()); id && _folder->sameFolder(*id))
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
            const QString dir = folder() + QLatin1Char('/'); // once: it asks the system where it is
            for (const QString &name : names)
                std::remove(QFile::encodeName(dir + name).constData());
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
            if (const auto hook = testHook(g_listingHook))
                hook();
            Listing found = indexed(listFolder(folder()), budgetBytes, budgetEntries);
            if (const auto hook = testHook(g_trimHook))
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
                if (const std::optional<FolderId> now = folderId(folder());
                    now && _folder && _folder->sameFolder(*now)) {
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
    int _listing = 0;    // listings under way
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

// Behind the picture's bytes an entry keeps their hash (pictureverdicts::contentHash, 32 bytes),
// their length (8 bytes, little-endian) and a mark of 8 bytes: an entry cut short or changed on the
// disk (a crash while it was written back, a damaged block) is told before it is decoded, since a
// JPEG cut short still decodes, grey where it lacks its end. An entry of any other form is not whole.
constexpr qsizetype kHashBytes = 32;
constexpr qsizetype kTrailerBytes = kHashBytes + 8 + 8;
constexpr char kMark[] = "picture1";

QByteArray trailerOf(qint64 length, const QByteArray &hash) {
    QByteArray trailer = hash;
    for (int i = 0; i < 8; ++i)
        trailer += char((quint64(length) >> (8 * i)) & 0xff);
    trailer += QByteArray(kMark, 8);
    return trailer;
}

// The picture's bytes of an entry read whole, and their hash; nothing when the entry is not whole.
std::optional<Look> unwrap(QByteArray entry) {
    if (entry.size() < kTrailerBytes)
        return std::nullopt;
    const qsizetype length = entry.size() - kTrailerBytes;
    const QByteArray hash = entry.mid(length, kHashBytes);
    if (entry.sliced(length) != trailerOf(length, hash))
        return std::nullopt;
    entry.truncate(length);
    if (pictureverdicts::contentHash(entry) != hash)
        return std::nullopt;
    return Look{Look::read, std::move(entry), hash};
}

// The picture's length of an entry of `size` bytes, as far as its size tells.
qint64 pictureLength(qint64 size) {
    return std::max<qint64>(0, size - kTrailerBytes);
}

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
    if (pictureLength(st.st_size) > PictureLoader::maxBytes()) {
        dropEntry(store, name);
        return {};
    }
    if (pictureLength(st.st_size) > readUpToBytes)
        return {Look::longer, {}, {}};
    // Bounded again, should the file have grown since it was measured.
    std::optional<QByteArray> bytes = regularfile::readUpTo(fd, PictureLoader::maxBytes() + kTrailerBytes + 1);
    std::optional<Look> whole = bytes ? unwrap(std::move(*bytes)) : std::nullopt;
    if (!whole || whole->bytes.size() > PictureLoader::maxBytes()) {
        dropEntry(store, name);
        return {};
    }
    ::futimens(fd, nullptr); // recently used
    store->note(name, diskBytes(st));
    return std::move(*whole);
#else
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        store->forget(name);
        return {};
    }
    if (info.isSymLink() || !info.isFile() || pictureLength(info.size()) > PictureLoader::maxBytes()) {
        dropEntry(store, name);
        return {};
    }
    if (pictureLength(info.size()) > readUpToBytes)
        return {Look::longer, {}, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = info.size();
    std::optional<Look> whole = unwrap(file.read(PictureLoader::maxBytes() + kTrailerBytes + 1));
    if (!whole || whole->bytes.size() > PictureLoader::maxBytes()) {
        file.close();
        dropEntry(store, name);
        return {};
    }
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime); // recently used
    store->note(name, diskBytes(path, size));
    return std::move(*whole);
#endif
}

void removeEntry(const QString &name) {
    StoreUse store;
    QFile::remove(entryPath(name));
    store->forget(name);
    store->ownChange();
}

void keepEntry(const QString &name, const QByteArray &bytes, const QByteArray &hash) {
    if (bytes.size() > PictureLoader::maxBytes())
        return;
    StoreUse store;
    if (!QDir().mkpath(folder()))
        return;
    store->adoptNewFolder();
    const QString path = entryPath(name);
    QSaveFile file(path); // whole or not at all
    const QByteArray trailer = trailerOf(bytes.size(), hash);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.write(trailer) == trailer.size() &&
        file.commit())
        store->note(name, diskBytes(path, bytes.size() + trailer.size()));
    store->trim();
    store->ownChange();
}

} // namespace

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

Look look(const QString &name, qint64 readUpToBytes) {
    StoreUse store;
    return lookEntry(store, name, readUpToBytes);
}

void keep(const QString &name, const QByteArray &bytes, const QByteArray &hash) {
    keepEntry(name, bytes, hash);
}

void remove(const QString &name) {
    removeEntry(name);
}

qint64 diskBytes() {
    StoreIndex &index = StoreIndex::instance();
    QMutexLocker lock(&index.mutex);
    {
        const QReadLocker writers(&FileUtil::cacheWriteLock());
        index.sync();
    }
    index.waitForListing(lock);
    return index.bytes();
}

} // namespace picturestore

void pictureloadertesting::setStoreBounds(qint64 bytes, qsizetype entries) {
    picturestore::StoreIndex &index = picturestore::StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    index.setBudget(bytes, entries);
}

int pictureloadertesting::storeListings() {
    picturestore::StoreIndex &index = picturestore::StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    return index.listings();
}

void pictureloadertesting::setStoreListingHook(std::function<void()> hook) {
    const QMutexLocker lock(&picturestore::g_hooksMutex);
    picturestore::g_listingHook = std::move(hook);
}

void pictureloadertesting::setStoreTrimHook(std::function<void()> hook) {
    const QMutexLocker lock(&picturestore::g_hooksMutex);
    picturestore::g_trimHook = std::move(hook);
}
