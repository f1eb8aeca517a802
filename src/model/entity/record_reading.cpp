#include "model/entity/record_reading.h"

#include "model/entity/field_reader.h"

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

std::optional<QString> optText(const json::object &o, const char *key) { return fieldread::optText(o, key); }

QString text(const json::object &o, const char *key) {
    const auto s = optText(o, key);
    if (!s)
        fail(key, "a text");
    return *s;
}

QString textOrEmpty(const json::object &o, const char *key) { return optText(o, key).value_or(QString()); }

QString textOr(const json::object &o, const char *key, const char *fallback) {
    return fieldread::textOr(o, key, QString::fromUtf8(fallback));
}

bool flag(const json::object &o, const char *key) { return fieldread::flag(o, key); }

bool isText(const json::object &o, const char *key, const char *expected) { return fieldread::isText(o, key, expected); }

std::optional<qint64> optStrictInt(const json::value &v, const char *key) { return fieldread::optWholeNumber(v, key); }

double strictDouble(const json::object &o, const char *key) { return fieldread::optNumber(o, key).value_or(0.0); }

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
    if (const json::object *m = fieldread::optObject(o, key))
        return *m;
    return std::nullopt;
}

const json::object &elementObject(const json::value &v, const char *key) {
    if (const auto *m = v.if_object())
        return *m;
    fail(key, "a list of objects");
}

} // namespace recordjson
