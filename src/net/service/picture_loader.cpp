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
#include <atomic>
#include <optional>

namespace {

std::atomic<qint64> g_maxBytes{PictureLoader::kDefaultMaxBytes};

// The on-disk cache of downloaded pictures: one file a picture, named by a hash of its address, in
// a folder of the image cache directory, read and written on the worker only. An entry is measured
// before it is read, so a file that passes the cap (or is no plain file) is dropped unread; entries
// are stored as they arrived, never compressed, so reading one costs what it is long. The least
// recently used entries go when the whole passes kCacheBytes.
QString storeDir() { return FileUtil::imageCacheDir() + QStringLiteral("/pictures"); }

QString entryPath(const QUrl &address) {
    return storeDir() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha256).toHex());
}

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
    const QString path = entryPath(address);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (info.isSymLink() || !info.isFile() || info.size() > PictureLoader::maxBytes()) {
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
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
        return std::nullopt;
    }
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime); // recently used
    return bytes;
}

void removeEntry(const QUrl &address) { QFile::remove(entryPath(address)); }

void trimStore() {
    static QMutex trimming;
    const QMutexLocker lock(&trimming);
    const QFileInfoList entries =
        QDir(storeDir()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time); // newest first
    qint64 total = 0;
    for (const QFileInfo &e : entries) {
        total += e.size();
        if (total > PictureLoader::kCacheBytes)
            QFile::remove(e.filePath());
    }
}

void keepEntry(const QUrl &address, const QByteArray &bytes) {
    if (bytes.size() > PictureLoader::maxBytes() || !QDir().mkpath(storeDir()))
        return;
    QSaveFile file(entryPath(address)); // whole or not at all
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
    trimStore();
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

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address, PictureTarget target) {
    if (!isFetchable(address))
        co_return QImage();
    std::optional<QImage> cached = co_await decodeworker::run([address, target]() -> std::optional<QImage> {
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
    co_return co_await decodeworker::run([address, target, bytes = std::move(bytes)] {
        QImage image = picturedecode::decode(bytes, target);
        if (!image.isNull())
            keepEntry(address, bytes);
        return image;
    });
}
