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
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

std::atomic<qint64> g_maxBytes{PictureLoader::kDefaultMaxBytes};

// The on-disk cache of downloaded pictures: one file a picture, named by a hash of its address, in
// a folder of the image cache directory, read and written on the picture worker only. An entry is
// measured before it is read, so a file that passes the cap (or is no plain file) is dropped unread;
// entries are stored as they arrived, never compressed, so reading one costs what it is long. The
// least recently used entries go when the whole passes kCacheBytes or kCacheEntries.
QString storeDir() { return FileUtil::imageCacheDir() + QStringLiteral("/pictures"); }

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

// Which folder the index describes: a folder put in its place (the cache was cleared and the folder
// made anew by someone else) is listed anew.
struct FolderId {
    quint64 device = 0, inode = 0;
    bool operator==(const FolderId &) const = default;
};
std::optional<FolderId> folderId(const QString &path) {
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderId{quint64(st.st_dev), quint64(st.st_ino)};
#else
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return FolderId{};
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
std::vector<Listed> listStore() {
    std::vector<Listed> out;
#if defined(Q_OS_UNIX)
    DIR *dir = ::opendir(QFile::encodeName(storeDir()).constData());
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
    const QFileInfoList files = QDir(storeDir()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : files)
        out.push_back({f.fileName(), diskBytes(f.filePath(), f.size()),
                       f.lastModified().toMSecsSinceEpoch() * 1'000'000});
#endif
    return out;
}

// What the trim needs, kept in memory: each entry's disk use and when it was last used. The folder
// is listed once, on first use (oldest first, by file time, which a read refreshes so the next run
// finds the same order); after that only the loader's own reads, writes and removals change it. A
// cleared cache (its folder gone) empties it. Entries another process writes meanwhile are counted
// once they are read, or on the next run.
class StoreIndex {
public:
    static StoreIndex &instance() {
        static StoreIndex index;
        return index;
    }

    // Brings the index up to the folder as it is now; lists the folder when it is new to the index.
    void sync() {
        const std::optional<FolderId> id = folderId(storeDir());
        if (!id) {
            clear();
            _folder.reset();
            return;
        }
        if (_folder && *_folder == *id)
            return;
        clear();
        _folder = id;
        ++_listings;
        std::vector<Listed> files = listStore();
        std::stable_sort(files.begin(), files.end(),
                         [](const Listed &a, const Listed &b) { return a.modified < b.modified; }); // oldest first
        for (const Listed &f : files)
            note(f.name, f.bytes);
        trim();
    }
    // The folder was just made by the loader: it is empty, nothing to list.
    void adoptNewFolder() {
        if (!_folder)
            _folder = folderId(storeDir());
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
        const auto removeAll = [](const std::vector<QByteArray> &paths) {
            for (const QByteArray &path : paths)
                std::remove(path.constData());
        };
        if (gone.size() <= kRemovedInPlace)
            removeAll(gone);
        else
            std::thread(removeAll, std::move(gone)).detach();
    }
    void setBudget(qint64 bytes, qsizetype entries) {
        _budgetBytes = bytes > 0 ? bytes : PictureLoader::kCacheBytes;
        _budgetEntries = entries > 0 ? entries : PictureLoader::kCacheEntries;
    }
    int listings() const { return _listings; }
    qint64 bytes() const { return _bytes; }

    QMutex mutex; // the picture worker is its one user; test hooks come from other threads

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
    std::optional<FolderId> _folder;
    QHash<QString, Entry> _entries;
    std::map<quint64, QString> _byUse;
    qint64 _bytes = 0;
    quint64 _lastUse = 0;
    int _listings = 0;
    qint64 _budgetBytes = PictureLoader::kCacheBytes;
    qsizetype _budgetEntries = PictureLoader::kCacheEntries;
};

// What an earlier version cached in the image cache directory in another form (whose entries could
// be compressed, and were read whole) goes unread. The directory holds one entry otherwise, so the
// look costs next to nothing.
void dropOtherForms() {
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

std::optional<QByteArray> readEntry(const QUrl &address) {
    dropOtherForms();
    StoreIndex &index = StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    index.sync();
    const QString name = entryName(address);
    const QString path = entryPath(name);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        index.forget(name);
        return std::nullopt;
    }
    if (info.isSymLink() || !info.isFile() || info.size() > PictureLoader::maxBytes()) {
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        index.forget(name);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Bounded again, should the file have grown since it was measured.
    QByteArray bytes = file.read(PictureLoader::maxBytes() + 1);
    if (bytes.size() > PictureLoader::maxBytes()) {
        file.close();
        QFile::remove(path);
        index.forget(name);
        return std::nullopt;
    }
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime); // recently used
    index.note(name, diskBytes(path, bytes.size()));
    return bytes;
}

void removeEntry(const QUrl &address) {
    StoreIndex &index = StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    const QString name = entryName(address);
    QFile::remove(entryPath(name));
    index.forget(name);
}

void keepEntry(const QUrl &address, const QByteArray &bytes) {
    if (bytes.size() > PictureLoader::maxBytes())
        return;
    StoreIndex &index = StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
    index.sync();
    if (!QDir().mkpath(storeDir()))
        return;
    index.adoptNewFolder();
    const QString name = entryName(address);
    const QString path = entryPath(name);
    QSaveFile file(path); // whole or not at all
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        index.note(name, diskBytes(path, bytes.size()));
    index.trim();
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

qint64 PictureLoader::storeDiskBytes() {
    StoreIndex &index = StoreIndex::instance();
    const QMutexLocker lock(&index.mutex);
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
    co_return co_await loadAddress(addressFor(source), target);
}

PictureLoader::Interest PictureLoader::newInterest() { return std::make_shared<const int>(0); }

QCoro::Task<QImage> PictureLoader::load(QString source, PictureTarget target, std::weak_ptr<const void> interest) {
    if (interest.expired())
        co_return QImage();
    co_return co_await loadAddress(addressFor(source), target);
}

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target) {
    if (!isFetchable(address))
        co_return QImage();
    std::optional<QImage> cached =
        co_await decodeworker::runIn(decodeworker::picturePool(), [address, target]() -> std::optional<QImage> {
            std::optional<QByteArray> bytes = readEntry(address);
            if (!bytes)
                return std::nullopt;
            QImage image = picturedecode::decode(*bytes, target);
            if (image.isNull()) {
                removeEntry(address); // no picture, or one too large: asked for again
                return std::nullopt;
            }
            return image;
        });
    if (cached)
        co_return std::move(*cached);
    std::optional<QByteArray> fetched = co_await download(address);
    if (!fetched)
        co_return QImage(); // the view shows its error picture; no toast comes from a picture
    QByteArray bytes = std::move(*fetched);
    co_return co_await decodeworker::runIn(decodeworker::picturePool(), [address, target, bytes = std::move(bytes)] {
        QImage image = picturedecode::decode(bytes, target);
        if (!image.isNull())
            keepEntry(address, bytes); // a refused picture is never stored
        return image;
    });
}
