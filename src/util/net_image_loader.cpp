#include "util/net_image_loader.h"

#include "net/api/http_environment.h"
#include "net/service/file_service.h"
#include "util/file_util.h"

#include <QCoroNetworkReply>
#include <QImageReader>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace {
constexpr qint64 kCacheBytes = 100ll * 1024 * 1024;
constexpr int kTimeoutMs = 60000;

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

QNetworkAccessManager &NetImageLoader::manager() {
    static QNetworkAccessManager *m = [] {
        auto *nam = new QNetworkAccessManager;
        auto *cache = new QNetworkDiskCache(nam);
        cache->setCacheDirectory(FileUtil::imageCacheDir());
        cache->setMaximumCacheSize(kCacheBytes);
        nam->setCache(cache);
        return nam;
    }();
    return *m;
}

QUrl NetImageLoader::addressFor(const QString &url) {
    const QUrl base(HttpEnvironment::current().baseUrl() + QLatin1Char('/'));
    if (url.startsWith(QLatin1String("http")))
        return base.resolved(QUrl(url));
    return QUrl(fileService().previewFileUrl(url));
}

bool NetImageLoader::sendsToken(const QUrl &address) {
    return sameOrigin(address, QUrl(HttpEnvironment::current().baseUrl()));
}

QCoro::Task<QImage> NetImageLoader::load(QString url) {
    const QUrl address = addressFor(url);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        co_return QImage();
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(kTimeoutMs);
    if (sendsToken(address)) {
        // The token never follows a redirect to another origin.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        // The header of the file service's preview address: "Authorization" with the stored token,
        // read the way the HTTP clients read it.
        const QString token = HttpEnvironment::current().userToken ? HttpEnvironment::current().userToken() : QString();
        if (!token.isEmpty())
            request.setRawHeader("Authorization", token.toUtf8());
    }
    std::unique_ptr<QNetworkReply> reply(manager().get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError)
        co_return QImage();
    QByteArray bytes = reply->readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    co_return reader.read();
}
