#pragma once
// Opening web pages. A failure is told through the toast, so this sits beside MyToast, not in util/.
#include <QCoroTask>
#include <QString>
#include <QUrl>

class Utils {
public:
    // Opens a web page in the system's browser. Only http and https addresses are handed on: the
    // addresses come from the platform (banners, notices), and any other scheme could start a local
    // program. Anything that cannot be opened shows the toast "打开链接失败！".
    static QCoro::Task<void> launchWebURL(QString address);
    // The same without the toast: whether the page was handed to the browser.
    static bool openWebURL(const QString &address);
    // Whether launchWebURL would hand the address to the browser.
    static bool canLaunch(const QUrl &url);
};
