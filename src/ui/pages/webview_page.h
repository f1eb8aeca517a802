#pragma once
// The one way the client opens a web address: on the desktop, the system browser.
#include <QString>

class QWidget;

class WebViewPage {
public:
    // Hands url to the system browser ("打开链接失败！" when it cannot be opened); the client stays
    // on its page.
    static void nav(QWidget *context, const QString &url);
};
