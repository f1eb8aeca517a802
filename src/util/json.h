#pragma once
// The one JSON value type of the client. Boost.JSON keeps the key order of objects as written
// and tells an integer (12) from a floating-point number (12.0), which the platform relies on.
#include <boost/json.hpp>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstddef>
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

// A reply that would build more than one reply may: more records, or more memory for its JSON values,
// than the build limit (jsonutil::buildLimit()) allows.
class RecordLimitError : public ReplyLimitError {
public:
    RecordLimitError();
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

// The most memory one reply may build: its records, and the JSON values parsed from it (a tree, the
// values records keep). A parse tree costs far more than its text: "[0,0,...]" takes 24 bytes a value
// for every 2 bytes of text, plus the parser's stack, so a reply within the byte cap could otherwise
// build gigabytes. 100000 claimable packages take about 80 MB as records and about 130 MB as a tree.
inline constexpr qint64 kDefaultBuildLimit = 160LL * 1024 * 1024;
qint64 buildLimit();
void setBuildLimit(qint64 bytes); // tests lower it; 0 or less restores the default

// An estimate of the memory a parse builds, fed the values in the order a parser meets them: the
// values and their containers by Boost.JSON's own sizes, and the parser's stack of the values of
// containers still open (held at its largest, as the stack keeps its memory).
class TreeMeter {
public:
    void scalar() { push(); }
    void text(std::size_t size);
    void key(std::size_t size);
    void array(std::size_t size);
    void object(std::size_t size);
    qint64 bytes() const { return _tree + _stackHeld; }

private:
    void push();
    qint64 _tree = 0;
    qint64 _stack = 0;
    qint64 _stackHeld = 0;
};

// The memory a copy of the value holds beyond its own slot, by the same sizes.
qint64 footprint(const json::value &v);
qint64 footprint(const json::object &o);

// Parses a complete document; throws JsonFormatError on anything that is not JSON, including a
// number out of the range of a double (1e400), which would otherwise read as infinity. What the
// parse builds is held to buildLimit() (TreeMeter): past it the parse stops with RecordLimitError.
json::value parse(const QByteArray &bytes);
// The same for a document in the pieces in which it arrived: parsed piece by piece, never joined.
json::value parse(const QList<QByteArray> &pieces);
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
