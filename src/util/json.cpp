#include "util/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace jsonutil {

std::optional<std::string> decimalText(double d) {
    if (!std::isfinite(d))
        return std::nullopt;
    if (d == 0)
        return std::signbit(d) ? std::string("-0.0") : std::string("0.0");
    // Shortest round-trip digits in scientific form, then spelled out as a plain decimal.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    std::string out;
    std::size_t i = 0;
    if (sci[i] == '-') {
        out += '-';
        ++i;
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t k = i; k < e; ++k)
        if (sci[k] != '.')
            digits += sci[k];
    const int exponent = std::atoi(sci.c_str() + e + 1);
    // digits = d1 d2 ... dn, value = d1.d2...dn * 10^exponent
    const int pointAt = exponent + 1; // digits before the decimal point
    if (pointAt <= 0) {
        out += "0.";
        out.append(std::size_t(-pointAt), '0');
        out += digits;
    } else if (std::size_t(pointAt) >= digits.size()) {
        out += digits;
        out.append(std::size_t(pointAt) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, std::size_t(pointAt));
        out += '.';
        out += digits.substr(std::size_t(pointAt));
    }
    return out;
}

QString decimalQString(double d) {
    const auto text = decimalText(d);
    return text ? QString::fromLatin1(text->data(), qsizetype(text->size())) : QString();
}

namespace {

void write(std::string &out, const json::value &v) {
    switch (v.kind()) {
    case json::kind::null: out += "null"; break;
    case json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
    case json::kind::int64: out += std::to_string(v.get_int64()); break;
    case json::kind::uint64: out += std::to_string(v.get_uint64()); break;
    case json::kind::double_: {
        const auto text = decimalText(v.get_double());
        out += text ? *text : std::string("null");
        break;
    }
    case json::kind::string: out += json::serialize(v.get_string()); break;
    case json::kind::array: {
        out += '[';
        bool first = true;
        for (const auto &item : v.get_array()) {
            if (!first)
                out += ',';
            first = false;
            write(out, item);
        }
        out += ']';
        break;
    }
    case json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto &member : v.get_object()) {
            if (!first)
                out += ',';
            first = false;
            out += json::serialize(member.key());
            out += ':';
            write(out, member.value());
        }
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray serialize(const json::value &v) {
    std::string s;
    write(s, v);
    return QByteArray(s.data(), qsizetype(s.size()));
}

bool allFinite(const json::value &v) {
    switch (v.kind()) {
    case json::kind::double_: return std::isfinite(v.get_double());
    case json::kind::array:
        for (const auto &item : v.get_array())
            if (!allFinite(item))
                return false;
        return true;
    case json::kind::object:
        for (const auto &member : v.get_object())
            if (!allFinite(member.value()))
                return false;
        return true;
    default: return true;
    }
}

json::value parse(const QByteArray &bytes) {
    boost::system::error_code ec;
    json::value v = json::parse(json::string_view(bytes.constData(), std::size_t(bytes.size())), ec);
    if (ec)
        throw JsonFormatError("invalid JSON: " + ec.message());
    if (!allFinite(v))
        throw JsonFormatError("invalid JSON: a number out of range");
    return v;
}

std::optional<QString> optString(const json::value &v, const char *what) {
    if (v.is_null())
        return std::nullopt;
    if (const auto *s = v.if_string())
        return toQString(*s);
    throw JsonTypeError(std::string(what) + ": expected a text");
}

std::optional<bool> optBool(const json::value &v, const char *what) {
    if (v.is_null())
        return std::nullopt;
    if (const auto *b = v.if_bool())
        return *b;
    throw JsonTypeError(std::string(what) + ": expected a boolean");
}

} // namespace jsonutil
