#pragma once
// Small pieces the platform services share beyond the result forms: ids appended to a path and the
// checked reading of a reply asked for as raw bytes.
#include "net/api/http_response.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace servicepath {

// An id made into exactly one path segment: percent-encoded, so that "/", "?", "#" or ".." inside
// it cannot reach another path or add a query. An absent id, or one that is a bare "." or "..",
// throws std::invalid_argument before anything is sent (the platform would otherwise see ".../null"
// or a different resource).
QString segment(const std::optional<QString> &id, const char *what = "id");

// The bytes of a bytes call, or nullopt for an empty data. A reply that is the platform's envelope
// with a code other than 200 (e.g. "file not found") is the server's refusal, not the file: it throws
// the same RequestError that an envelope error of any JSON call raises.
std::optional<QByteArray> checkedBytes(const HttpResponse &reply);

} // namespace servicepath
