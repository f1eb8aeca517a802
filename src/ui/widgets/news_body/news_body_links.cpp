/*
 * Turns a clicked link into a scroll, an opened web address or an error toast; open() relies on
 * resolve() returning an empty QUrl for whatever it refuses.
 */
#include "ui/widgets/news_body/news_body_links.h"

#include <QTextBrowser>

#include "config/build_config.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/utils.h"
#include "view_model/message/news_picture.h"

namespace newsbodylinks {

QUrl resolve(const QUrl &link) {
    QString base = buildConfig().baseUrl();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/'); // the base address names a folder ("…/api"): "x" lies inside it
    // With a base path of "/api/", "x" becomes "/api/x" but "/x" stays "/x".
    const QUrl url = link.isRelative() ? QUrl(base).resolved(link) : link;
    return newspicture::isWebAddress(url) ? url : QUrl();
}

void open(QTextBrowser *body, const QUrl &link, const std::function<void(const QUrl &)> &opener) {
    // Tested before resolve(), which would make "#top" an address under the base; "a#top" has a
    // path, so it goes on.
    if (body && link.isRelative() && link.hasFragment() && link.path().isEmpty() && !link.hasQuery()) {
        body->scrollToAnchor(link.fragment());
        return;
    }
    const QUrl url = resolve(link);
    if (!url.isValid())
        MyToast::show(QStringLiteral("打开链接失败！"));
    else if (opener)
        opener(url);
    else
        (void)Utils::launchWebURL(url.toString(QUrl::FullyEncoded));
}

} // namespace newsbodylinks
