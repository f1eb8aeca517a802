#pragma once
// Small pieces the platform services share beyond the result forms: ids appended to a path and the
// checked reading of a reply asked for as raw bytes.
#include "net/api/http_response.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace servicepath {

// An id made into exactly one path segment, as pathsegment::append makes it (refused ids throw
// InvalidPathIdError before anything is sent).
QString segment(const std::optional<QString> &id, const char *what = "id");

// The bytes of a bytes call, or nullopt for an empty data. A reply that is the platform's envelope
// with a code other than 200 (e.g. "file not found") never gets here: the client raises it as the
// same RequestError that an envelope error of any JSON call raises.
std::optional<QByteArray> checkedBytes(const HttpResponse &reply);

} // namespace servicepath
