#pragma once
// The pictures of a news body. A source is resolved against the platform's base address (a path,
// with or without its leading slash, lies under the base address; a full address stays itself), and
// only http and https addresses are fetched. The HTTP client sends the access token to the
// platform's own origin alone, so a picture on another host is fetched without it.
#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>

namespace newspicture {

// The address a picture source is fetched from; an invalid QUrl for a source that must not be
// fetched (empty, or a scheme other than http and https: file, data, javascript, ...).
QUrl resolve(const QString &baseUrl, const QString &source);

// Only http and https addresses open in the system browser.
bool isWebAddress(const QUrl &url);

// Fetches and decodes a picture; nothing when the address is not fetchable, the fetch fails or the
// bytes are no picture.
QCoro::Task<std::optional<QImage>> fetch(QUrl url);

} // namespace newspicture
