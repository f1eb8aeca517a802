#pragma once
// Forming a request's address. The platform expects the query built exactly this way (blank as "+",
// a null value as the bare key), which QUrlQuery does not do, so it is assembled here by hand.
#include "net/api/http_request.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace requesturl {

// Percent-encodes a key or value as a form field: unreserved characters stay, a blank becomes "+".
QByteArray encodeQueryComponent(const QString &text);

// "k=v&k2&k3=v3": keys and values encoded, a null value sends the bare key.
QByteArray encodeQuery(const QueryParams &query);

// Base address + path (unless the path is itself a full "http:"/"https:" address), every "//" after
// the scheme collapsed to "/", then the query after "?" or after "&" when the address holds a "?".
// The result keeps the query exactly as encoded.
QUrl build(const QString &baseUrl, const QString &path, const QueryParams &query);

// Scheme, host and port (default port filled in) in one comparable text.
QString origin(const QUrl &url);
bool sameOrigin(const QUrl &a, const QUrl &b);

} // namespace requesturl
