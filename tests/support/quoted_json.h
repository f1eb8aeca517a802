#pragma once
// Test fixtures write JSON with ' for " so it reads without escapes inside a C++ string.
#include "util/json.h"

#include <QByteArray>

namespace testsupport {

inline QByteArray unquoteJson(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }
inline json::value parseQuotedJson(const char *singleQuoted) { return jsonutil::parse(unquoteJson(singleQuoted)); }

} // namespace testsupport
