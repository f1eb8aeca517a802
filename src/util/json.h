#pragma once
// The one JSON value type of the client. Boost.JSON keeps the key order of objects as written
// and tells an integer (12) from a floating-point number (12.0), which the platform relies on.
#include <boost/json.hpp>
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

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

// A reply that asks for more than the client gives one reply: more bytes than a call keeps, or more
// records than one reply may build. The call ends; what() is the message shown to the user.
class ReplyLimitError : public std::runtime_error {
public:
    explicit ReplyLimitError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

namespace jsonutil {

inline QString toQString(json::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline json::string toJsonString(const QString &s) {
    const QByteArray utf8 = s.toUtf8();
    return json::string(utf8.constData(), std::size_t(utf8.size()));
}
inline json::value fromQString(const QString &s) { return json::value(toJsonString(s)); }

// The one number-to-text form of the client for doubles: the shortest decimal that reads back as
// the same double, always with a fractional part and never in exponent form ("100000.0", "0.1",
// "1.0E-7" is written "0.0000001"). Non-finite numbers have no JSON form: nullopt.
std::optional<std::string> decimalText(double d);
// decimalText as a QString; the empty text for a non-finite number.
QString decimalQString(double d);

// Compact JSON text (keys in their stored order). Integers stay integers, doubles are written by
// decimalText, and a non-finite double (which no parser hands out) is written as null.
QByteArray serialize(const json::value &v);

// Parses a complete document; throws JsonFormatError on anything that is not JSON, including a
// number out of the range of a double (1e400), which would otherwise read as infinity.
json::value parse(const QByteArray &bytes);
// Whether every number in the value is finite: false for a value read by a parser of its own that
// took 1e400 as infinity. Such a document is refused as parse() refuses it.
bool allFinite(const json::value &v);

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
