#include "net/service/picture_loader.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_url.h"
#include "net/service/file_service.h"
#include "util/file_util.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QImageReader>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QPromise>
#include <atomic>
#include <memory>

namespace {

std::atomic<qint64> g_maxBytes{PictureLoader::kDefaultMaxBytes};

// The cache of downloaded pictures, used by this loader alone (no network access manager of its
// own: the file client fetches). Created on first use; a cache that holds more than its limit (a
// file left by an earlier version) is trimmed at once.
QNetworkDiskCache &cache() {
    static QNetworkDiskCache *c = [] {
        auto *disk = new QNetworkDiskCache;
        disk->setCacheDirectory(FileUtil::imageCacheDir());
        disk->setMaximumCacheSize(PictureLoader::kCacheBytes);
        (void)disk->cacheSize(); // measures, and expires what passes the limit
        return disk;
    }();
    return *c;
}

bool isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The cached bytes of an address; a cached file longer than a picture may be is dropped.
std::optional<QByteArray> cached(const QUrl &address) {
    std::unique_ptr<QIODevice> device(cache().data(address));
    if (!device)
        return std::nullopt;
    if (device->size() > PictureLoader::maxBytes()) {
        device.reset();
        cache().remove(address);
        return std::nullopt;
    }
    return device->readAll();
}

void keep(const QUrl &address, const QByteArray &bytes) {
    if (bytes.size() > PictureLoader::maxBytes())
        return;
    QNetworkCacheMetaData meta;
    meta.setUrl(address);
    meta.setSaveToDisk(true);
    // The cache refuses an entry whose length passes its own share of the limit.
    meta.setRawHeaders({{"Content-Length", QByteArray::number(bytes.size())}});
    if (QIODevice *device = cache().prepare(meta)) {
        if (device->write(bytes) == bytes.size())
            cache().insert(device);
        else
            cache().remove(address);
    }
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

QCoro::Task<QImage> decode(QByteArray bytes) {
    co_return co_await decodeworker::run([bytes = std::move(bytes)]() mutable {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        return reader.read();
    });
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

QCoro::Task<QImage> PictureLoader::load(QString source) { co_return co_await loadAddress(addressFor(source)); }

QCoro::Task<QImage> PictureLoader::loadAddress(QUrl address) {
    if (!isFetchable(address))
        co_return QImage();
    if (std::optional<QByteArray> bytes = cached(address)) {
        QImage image = co_await decode(std::move(*bytes));
        if (!image.isNull())
            co_return image;
        cache().remove(address); // no picture: asked for again
    }
    std::optional<QByteArray> bytes = co_await download(address);
    if (!bytes)
        co_return QImage();
    QImage image = co_await decode(*bytes);
    if (!image.isNull())
        keep(address, *bytes);
    co_return image;
}
