#include "view_model/message/news_picture.h"

#include "net/api/api.h"

namespace newspicture {

bool isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl resolve(const QString &baseUrl, const QString &source) {
    const QString src = source.trimmed();
    if (src.isEmpty())
        return {};
    // The base address ends in "/api": as a folder, so that "/x" and "x" both land under it.
    QString base = baseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl relative(src.startsWith(QLatin1Char('/')) && !src.startsWith(QLatin1String("//")) ? src.mid(1) : src);
    if (!relative.isValid())
        return {};
    const QUrl url = QUrl(base).resolved(relative);
    return isWebAddress(url) ? url : QUrl();
}

QCoro::Task<std::optional<QImage>> fetch(QUrl url) {
    if (!isWebAddress(url))
        co_return std::nullopt;
    CallOptions options;
    options.responseType = ResponseType::bytes;
    try {
        HttpResponse reply = co_await fileClient().get(url.toString(QUrl::FullyEncoded), {}, options);
        const QByteArray bytes = reply.bytes;
        QImage image;
        if (!image.loadFromData(bytes))
            co_return std::nullopt;
        co_return image;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace newspicture
