#include "ui/pages/webview_page.h"

#include "view_model/base/utils.h"

void WebViewPage::nav(QWidget *, const QString &url) {
    // The client runs on desktops only, where every page opens in the system browser.
    (void)Utils::launchWebURL(url);
}
