/*
 * Hands web addresses to the system's browser once canLaunch has passed them, with a toast when
 * that fails.
 */
#include "view_model/base/utils.h"

#include "view_model/base/my_toast.h"

#include <QDesktopServices>

bool Utils::canLaunch(const QUrl &url) {
    // The host is required too, so "https:page" is refused despite its scheme.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool Utils::openWebURL(const QString &address) {
    // Surrounding blanks are forgiven; otherwise strict parsing leaves a malformed address
    // invalid, which canLaunch refuses.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return canLaunch(url) && QDesktopServices::openUrl(url);
}

QCoro::Task<void> Utils::launchWebURL(QString address) {
    if (!openWebURL(address))
        MyToast::show(QStringLiteral("打开链接失败！"));
    co_return;
}
