#pragma once
// Fixtures of the record tests are written with single quotes ('{'id':'1'}') so they stay
// readable without escapes; every ' becomes " before parsing.
#include "util/json.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace fixture {

inline json::value value(const char *singleQuoted) {
    QByteArray text(singleQuoted);
    text.replace('\'', '"');
    return jsonutil::parse(text);
}

inline json::object obj(const char *singleQuoted) {
    json::value v = value(singleQuoted);
    if (!v.is_object())
        throw std::logic_error("fixture is not an object");
    return std::move(v.get_object());
}

// Compact JSON with single quotes, for comparing writers' output key by key in order.
inline QString dump(const json::value &v) {
    return QString::fromUtf8(jsonutil::serialize(v)).replace(u'"', u'\'');
}

} // namespace fixture
