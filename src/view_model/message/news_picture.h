#pragma once
// The pictures of a news body. A source is resolved against the platform's base address (a path,
// with or without its leading slash, lies under the base address; a full address stays itself), and
// only http and https addresses are fetched, by the one picture loader (net/service/picture_loader.h).
#include <QString>
#include <QUrl>

namespace newspicture {

// The address a picture source is fetched from; an invalid QUrl for a source that must not be
// fetched (empty, or a scheme other than http and https: file, data, javascript, ...).
QUrl resolve(const QString &baseUrl, const QString &source);

// Only http and https addresses open in the system browser.
bool isWebAddress(const QUrl &url);

} // namespace newspicture
