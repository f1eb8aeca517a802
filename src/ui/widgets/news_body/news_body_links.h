#pragma once
// The links of the platform's HTML bodies (news, notices, help articles): one rule for all of them. A relative or
// root-relative address leads into the platform's own site, resolved against its base address as a browser resolves
// it; a full address stays itself. Only http and https addresses open, in the system browser; any other link, and
// one no program opens, tells the reader "打开链接失败！". A link to a place in the body itself scrolls there.
#include <QUrl>
#include <functional>

class QTextBrowser;

namespace newsbodylinks {

// Where a link leads: an invalid address for one no browser may be given (a mail, file or script link).
QUrl resolve(const QUrl &link);

// Follows a link clicked in `body`; `opener` takes the address instead of the system browser when set.
void open(QTextBrowser *body, const QUrl &link, const std::function<void(const QUrl &)> &opener = {});

} // namespace newsbodylinks
