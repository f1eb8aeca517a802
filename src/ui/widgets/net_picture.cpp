#include "ui/widgets/net_picture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoroNetworkReply>

#include "config/build_config.h"
#include "net/service/file_service.h"

namespace {
QNetworkAccessManager &manager() {
    static auto *m = new QNetworkAccessManager;
    return *m;
}
} // namespace

QCoro::Task<QPixmap> loadNetworkPicture(QString source) {
    if (source.isEmpty())
        co_return QPixmap();
    const bool address = source.startsWith(QLatin1String("http"));
    const QUrl url(address ? source : fileService().previewFileUrl(source));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return QPixmap();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    if (url.toString().startsWith(buildConfig().baseUrl() + QLatin1Char('/'))) {
        const auto headers = fileService().previewFileHeader();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    std::unique_ptr<QNetworkReply> reply(manager().get(request));
    co_await reply.get();
    QPixmap picture;
    if (reply->error() == QNetworkReply::NoError)
        picture.loadFromData(reply->readAll());
    co_return picture;
}
