#include "view_model/message/news_picture.h"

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

} // namespace newspicture
