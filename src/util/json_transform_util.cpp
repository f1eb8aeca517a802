#include "util/json_transform_util.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

std::optional<std::int64_t> JsonTransformUtil::textToInt(QStringView text) {
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty() || t.contains('\0'))
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return std::nullopt;
    // Accumulate as unsigned magnitude so that the full signed 64-bit range is accepted.
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        if (magnitude > (limit - std::uint64_t(digit)) / std::uint64_t(base))
            return std::nullopt;
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

std::optional<double> JsonTransformUtil::textToDouble(QStringView text) {
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return std::nullopt;
    QStringView body = t;
    double sign = 1.0;
    if (body.startsWith(u'+') || body.startsWith(u'-')) {
        sign = body.startsWith(u'-') ? -1.0 : 1.0;
        body = body.mid(1);
    }
    // "NaN" and "Infinity" (and numbers past the range of a double) are no amounts: a non-finite
    // value would reach a writer, and JSON has no form for it.
    if (body == u"NaN" || body == u"Infinity")
        return std::nullopt;
    // Digits with an optional fraction and exponent; nothing else (no hex, no words).
    qsizetype i = 0;
    const qsizetype n = body.size();
    qsizetype digits = 0;
    while (i < n && body[i].isDigit() && body[i].unicode() < 128) { ++i; ++digits; }
    if (i < n && body[i] == u'.') {
        ++i;
        while (i < n && body[i].unicode() >= '0' && body[i].unicode() <= '9') { ++i; ++digits; }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (body[i] == u'e' || body[i] == u'E')) {
        ++i;
        if (i < n && (body[i] == u'+' || body[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && body[i].unicode() >= '0' && body[i].unicode() <= '9') { ++i; ++expDigits; }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const QByteArray latin = body.toLatin1();
    const double value = sign * std::strtod(latin.constData(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {
std::int64_t truncateDouble(double d) {
    if (std::isnan(d))
        return 0;
    // Saturate instead of invoking undefined behaviour on out-of-range values.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(d);
}
} // namespace

std::int64_t JsonTransformUtil::parseInt(const json::value &v) {
    switch (v.kind()) {
    case json::kind::null: return 0;
    case json::kind::int64: return v.get_int64();
    case json::kind::uint64: {
        const auto u = v.get_uint64();
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? 0 : std::int64_t(u);
    }
    case json::kind::double_: return truncateDouble(v.get_double());
    case json::kind::string: return textToInt(jsonutil::toQString(v.get_string())).value_or(0);
    default: throw JsonTypeError("expected a number or a text holding one");
    }
}

std::optional<std::int64_t> JsonTransformUtil::parseIntOrNull(const json::value &v) {
    switch (v.kind()) {
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_:
    case json::kind::string: return parseInt(v);
    default: return std::nullopt;
    }
}

std::optional<double> JsonTransformUtil::parseDoubleOrNull(const json::value &v) {
    switch (v.kind()) {
    case json::kind::int64: return double(v.get_int64());
    case json::kind::uint64: return double(v.get_uint64());
    case json::kind::double_:
        if (!std::isfinite(v.get_double()))
            return std::nullopt;
        return v.get_double();
    case json::kind::string: return textToDouble(jsonutil::toQString(v.get_string()));
    default: return std::nullopt;
    }
}

double JsonTransformUtil::parseDouble(const json::value &v) { return parseDoubleOrNull(v).value_or(0.0); }

json::object JsonTransformUtil::transformMap(const json::value &v) { return transformMap(json::value(v)); }

json::object JsonTransformUtil::transformMap(json::value &&v) {
    if (auto *o = v.if_object())
        return std::move(*o);
    if (const auto *s = v.if_string()) {
        json::value parsed = jsonutil::parse(QByteArray(s->data(), qsizetype(s->size())));
        if (auto *o = parsed.if_object())
            return std::move(*o);
        throw JsonTypeError("expected a JSON text holding an object");
    }
    return {};
}

json::array JsonTransformUtil::transformList(const json::value &v) {
    if (const auto *a = v.if_array())
        return *a;
    return {};
}

json::array JsonTransformUtil::transformList(json::value &&v) {
    if (auto *a = v.if_array())
        return std::move(*a);
    return {};
}

json::array JsonTransformUtil::keyedList(json::value v, json::string_view key) {
    if (v.is_null())
        return {};
    auto *o = v.if_object();
    if (!o)
        throw JsonTypeError("expected an object holding a list");
    if (auto *member = o->if_contains(key); member && member->is_array())
        return std::move(member->get_array());
    return {};
}

json::array JsonTransformUtil::transformListFromRecords(const json::value &v) { return keyedList(v, "records"); }
json::array JsonTransformUtil::transformListFromRecords(json::value &&v) { return keyedList(std::move(v), "records"); }
json::array JsonTransformUtil::transformListFromContent(const json::value &v) { return keyedList(v, "content"); }
json::array JsonTransformUtil::transformListFromContent(json::value &&v) { return keyedList(std::move(v), "content"); }
