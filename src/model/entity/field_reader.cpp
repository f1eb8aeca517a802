/*
 * Reads single fields out of JSON objects with a fixed rule for each kind of value. The readers
 * fetch the value by key, check its kind and, on a mismatch, mostly throw through typeError so
 * that the message names the key. The isText and isCode comparisons answer false instead. Forms
 * with a default build on the nullable ones, so the kind check stays in one place.
 */
#include "model/entity/field_reader.h"

#include <cmath>
#include <limits>
#include <string>

namespace fieldread {

// Never returns, which is why callers may end on it without a return value.
void typeError(const char *key, const char *expected) {
    throw JsonTypeError("\"" + std::string(key) + "\": expected " + expected);
}

std::optional<QString> optText(const json::object &o, const char *key) {
    return jsonutil::optString(jsonutil::member(o, key), key);
}

QString reqText(const json::object &o, const char *key) {
    if (const auto *s = jsonutil::member(o, key).if_string())
        return jsonutil::toQString(*s);
    typeError(key, "a text (required)");
}

// The fallback replaces only an absent or null value; an empty text that was sent is kept.
QString textOr(const json::object &o, const char *key, const QString &fallback) {
    return optText(o, key).value_or(fallback);
}

std::optional<bool> optFlag(const json::object &o, const char *key) {
    return jsonutil::optBool(jsonutil::member(o, key), key);
}

bool flag(const json::object &o, const char *key) { return optFlag(o, key).value_or(false); }

bool flag(const json::value &v, const char *key) { return jsonutil::optBool(v, key).value_or(false); }

// A number never matches here: the value 1 is not the text "1". Use isCode where both forms occur.
bool isText(const json::object &o, const char *key, const char *expected) {
    const auto *s = jsonutil::member(o, key).if_string();
    return s && *s == expected;
}

bool isCode(const json::object &o, const char *key, const char *expected) {
    const json::value &v = jsonutil::member(o, key);
    if (const auto *s = v.if_string())
        return *s == expected;
    // Integers are compared by their decimal text, so 1 matches "1" but not "01". A fractional
    // kind such as 1.0 reaches the final false.
    if (v.is_int64())
        return std::to_string(v.get_int64()) == expected;
    if (v.is_uint64())
        return std::to_string(v.get_uint64()) == expected;
    return false;
}

std::optional<double> optNumber(const json::object &o, const char *key) {
    const json::value &v = jsonutil::member(o, key);
    switch (v.kind()) {
    case json::kind::null: return std::nullopt;
    // Integers beyond 2^53 may be rounded by this conversion.
    case json::kind::int64: return double(v.get_int64());
    case json::kind::uint64: return double(v.get_uint64());
    case json::kind::double_: return v.get_double();
    default: typeError(key, "a number");
    }
}

std::optional<std::int64_t> optWholeNumber(const json::object &o, const char *key) {
    return optWholeNumber(jsonutil::member(o, key), key);
}

std::optional<std::int64_t> optWholeNumber(const json::value &v, const char *key) {
    switch (v.kind()) {
    case json::kind::null: return std::nullopt;
    case json::kind::int64: return v.get_int64();
    case json::kind::uint64:
        // A larger unsigned value must fail here, since converting it would turn it negative.
        if (v.get_uint64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::int64_t(v.get_uint64());
        break;
    case json::kind::double_: {
        // 12.0 gives 12, while 12.5 fails the trunc comparison. The range has to be tested before
        // the cast, because converting an out-of-range double is undefined behaviour.
        const double d = v.get_double();
        // Only integral values inside the 64-bit range; the upper bound is exclusive since
        // 2^63 itself does not fit.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return std::int64_t(d);
        break;
    }
    default: break;
    }
    typeError(key, "a whole number");
}

const json::object *optObject(const json::object &o, const char *key) { return optObject(jsonutil::member(o, key), key); }

// The pointer refers into the given value and owns nothing, so it must not be used after that
// value is changed or destroyed.
const json::object *optObject(const json::value &v, const char *key) {
    if (v.is_null())
        return nullptr;
    if (const auto *obj = v.if_object())
        return obj;
    typeError(key, "an object");
}

// The lambda returns by value, so each object is copied and the list does not depend on o.
QList<json::object> objectList(const json::object &o, const char *key) {
    return recordList<json::object>(o, key, [](const json::object &item) { return item; });
}

} // namespace fieldread
