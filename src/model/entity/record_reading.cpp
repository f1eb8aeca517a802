#include "model/entity/record_reading.h"

#include <cmath>
#include <limits>

namespace recordjson {
namespace {
[[noreturn]] void fail(const char *key, const char *expected) {
    throw JsonTypeError(std::string(key) + ": expected " + expected);
}
} // namespace

double toDouble(const JsonNumber &n) {
    return std::visit([](auto x) { return double(x); }, n);
}

json::value toJson(const JsonNumber &n) {
    return std::visit([](auto x) { return json::value(x); }, n);
}

std::optional<QString> optText(const json::object &o, const char *key) {
    return jsonutil::optString(jsonutil::member(o, key), key);
}

QString text(const json::object &o, const char *key) {
    const auto s = optText(o, key);
    if (!s)
        fail(key, "a text");
    return *s;
}

QString textOrEmpty(const json::object &o, const char *key) { return optText(o, key).value_or(QString()); }

QString textOr(const json::object &o, const char *key, const char *fallback) {
    return optText(o, key).value_or(QString::fromUtf8(fallback));
}

bool flag(const json::object &o, const char *key) {
    return jsonutil::optBool(jsonutil::member(o, key), key).value_or(false);
}

bool isText(const json::object &o, const char *key, const char *expected) {
    const auto *s = jsonutil::member(o, key).if_string();
    return s && *s == expected;
}

std::optional<qint64> optStrictInt(const json::value &v, const char *key) {
    switch (v.kind()) {
    case json::kind::null: return std::nullopt;
    case json::kind::int64: return v.get_int64();
    case json::kind::uint64:
        if (v.get_uint64() > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(key, "an integer in range");
        return qint64(v.get_uint64());
    case json::kind::double_: {
        const double d = v.get_double();
        // Only a whole number inside the 64-bit range is the same count in another spelling.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            fail(key, "an integer");
        return qint64(d);
    }
    default: fail(key, "an integer");
    }
}

double strictDouble(const json::object &o, const char *key) {
    const json::value &v = jsonutil::member(o, key);
    switch (v.kind()) {
    case json::kind::null: return 0.0;
    case json::kind::int64: return double(v.get_int64());
    case json::kind::uint64: return double(v.get_uint64());
    case json::kind::double_: return v.get_double();
    default: fail(key, "a number");
    }
}

JsonNumber number(const json::object &o, const char *key, JsonNumber fallback) {
    const json::value &v = jsonutil::member(o, key);
    switch (v.kind()) {
    case json::kind::null: return fallback;
    case json::kind::int64: return qint64(v.get_int64());
    case json::kind::uint64:
        if (v.get_uint64() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return double(v.get_uint64());
        return qint64(v.get_uint64());
    case json::kind::double_: return v.get_double();
    default: fail(key, "a number");
    }
}

std::optional<json::object> optObject(const json::object &o, const char *key) {
    const json::value &v = jsonutil::member(o, key);
    if (v.is_null())
        return std::nullopt;
    if (const auto *m = v.if_object())
        return *m;
    fail(key, "an object");
}

const json::object &elementObject(const json::value &v, const char *key) {
    if (const auto *m = v.if_object())
        return *m;
    fail(key, "a list of objects");
}

} // namespace recordjson
