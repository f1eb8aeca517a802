#pragma once
// Pictures loaded over the network for the image views: cached on disk in the application's own
// cache directory (a picture is downloaded once per address), with the user's access token only on
// requests to the platform's own origin.
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

class NetImageLoader {
public:
    // The address a view loads for `url`: an address beginning with "http" unchanged (relative
    // parts resolved against the platform's base address); any other text is a file id, replaced
    // by the file service's preview address.
    static QUrl addressFor(const QString &url);
    // Whether the access token may go with a request to `address`: only when its scheme, host and
    // port are those of the platform's base address.
    static bool sendsToken(const QUrl &address);

    // The picture at the address of `url`; a null image when it cannot be loaded or decoded.
    static QCoro::Task<QImage> load(QString url);

    static QNetworkAccessManager &manager();
};
