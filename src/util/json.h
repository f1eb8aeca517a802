#pragma once
// The one JSON value type of the client. Boost.JSON keeps the key order of objects as written
// and tells an integer (12) from a floating-point number (12.0), which the platform relies on.
#include <boost/json.hpp>
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace json = boost::json;

// A JSON value of the wrong kind where a reader needs a particular one.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that should hold a JSON document but does not.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace jsonutil {

inline QString toQString(json::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline json::string toJsonString(const QString &s) {
    const QByteArray utf8 = s.toUtf8();
    return json::string(utf8.constData(), std::size_t(utf8.size()));
}
inline json::value fromQString(const QString &s) { return json::value(toJsonString(s)); }

// Compact JSON text (keys in their stored order).
inline QByteArray serialize(const json::value &v) {
    const std::string s = json::serialize(v);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Parses a complete document; throws JsonFormatError on anything that is not JSON.
json::value parse(const QByteArray &bytes);

// Reads a member of an object; absent keys read as null, as a lookup in the platform's JSON does.
inline const json::value &member(const json::object &o, json::string_view key) {
    static const json::value null;
    const auto *p = o.if_contains(key);
    return p ? *p : null;
}

// Strict text cast: null gives nullopt, a string its text, any other kind is a type error.
std::optional<QString> optString(const json::value &v, const char *what = "value");

// Strict boolean cast: null gives nullopt, a boolean its value, any other kind is a type error.
std::optional<bool> optBool(const json::value &v, const char *what = "value");

// A text or null for writers.
inline json::value toJson(const std::optional<QString> &s) { return s ? fromQString(*s) : json::value(nullptr); }

} // namespace jsonutil
