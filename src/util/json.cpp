#include "util/json.h"

#include <boost/json/basic_parser_impl.hpp>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>

RecordLimitError::RecordLimitError() : ReplyLimitError(QStringLiteral("服务器返回的数据条目过多，已停止读取")) {}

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

namespace {

std::atomic<qint64> g_buildLimit{kDefaultBuildLimit};

constexpr qint64 kValue = qint64(sizeof(json::value));
constexpr qint64 kMember = qint64(sizeof(json::key_value_pair));
constexpr std::size_t kShortText = 14;    // kept inside the value itself
constexpr qint64 kTextHead = 8;           // a longer text: its size and capacity before its characters
constexpr qint64 kArrayHead = 8;          // size and capacity
constexpr qint64 kObjectHead = 16;        // size, capacity and hash salt
constexpr std::size_t kSmallObject = 18;  // a larger object has a hash index too
constexpr qint64 kIndexEntry = 4;

qint64 textBytes(std::size_t size) { return size > kShortText ? kTextHead + qint64(size) + 1 : 0; }
qint64 arrayBytes(std::size_t size) { return size ? kArrayHead + qint64(size) * kValue : 0; }
qint64 objectBytes(std::size_t size) {
    if (!size)
        return 0;
    return kObjectHead + qint64(size) * kMember + (size > kSmallObject ? qint64(size) * kIndexEntry : 0);
}

// The handler of Boost.JSON's own parser, metered: the parse stops once it would build more than
// the build limit.
struct MeteredHandler {
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    json::value_stack stack;
    TreeMeter meter;
    qint64 limit = buildLimit();
    bool overLimit = false;

    bool fits(boost::system::error_code &ec) {
        if (meter.bytes() <= limit)
            return true;
        overLimit = true;
        ec = boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
        return false;
    }

    // Meters what the value will build, then builds it unless that passes the limit.
    template <class Meter, class Push>
    bool build(boost::system::error_code &ec, Meter measure, Push push) {
        measure();
        if (!fits(ec))
            return false;
        push();
        return true;
    }

    bool on_document_begin(boost::system::error_code &) {
        stack.reset();
        return true;
    }
    bool on_document_end(boost::system::error_code &) { return true; }
    bool on_object_begin(boost::system::error_code &) { return true; }
    bool on_object_end(std::size_t n, boost::system::error_code &ec) {
        return build(ec, [&] { meter.object(n); }, [&] { stack.push_object(n); });
    }
    bool on_array_begin(boost::system::error_code &) { return true; }
    bool on_array_end(std::size_t n, boost::system::error_code &ec) {
        return build(ec, [&] { meter.array(n); }, [&] { stack.push_array(n); });
    }
    // The characters of a key or text in pieces are bounded by the body's own size.
    bool on_key_part(json::string_view s, std::size_t, boost::system::error_code &) {
        stack.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t n, boost::system::error_code &ec) {
        return build(ec, [&] { meter.key(n); }, [&] { stack.push_key(s); });
    }
    bool on_string_part(json::string_view s, std::size_t, boost::system::error_code &) {
        stack.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t n, boost::system::error_code &ec) {
        return build(ec, [&] { meter.text(n); }, [&] { stack.push_string(s); });
    }
    bool on_number_part(json::string_view, boost::system::error_code &) { return true; }
    template <class Push>
    bool scalar(boost::system::error_code &ec, Push push) {
        return build(ec, [&] { meter.scalar(); }, push);
    }
    bool on_int64(std::int64_t i, json::string_view, boost::system::error_code &ec) {
        return scalar(ec, [&] { stack.push_int64(i); });
    }
    bool on_uint64(std::uint64_t u, json::string_view, boost::system::error_code &ec) {
        return scalar(ec, [&] { stack.push_uint64(u); });
    }
    bool on_double(double d, json::string_view, boost::system::error_code &ec) {
        return scalar(ec, [&] { stack.push_double(d); });
    }
    bool on_bool(bool b, boost::system::error_code &ec) {
        return scalar(ec, [&] { stack.push_bool(b); });
    }
    bool on_null(boost::system::error_code &ec) {
        return scalar(ec, [&] { stack.push_null(); });
    }
    bool on_comment_part(json::string_view, boost::system::error_code &) { return true; }
    bool on_comment(json::string_view, boost::system::error_code &) { return true; }
};

json::value parsePieces(const QByteArray *begin, const QByteArray *end) {
    json::basic_parser<MeteredHandler> parser{json::parse_options()};
    boost::system::error_code ec;
    for (const QByteArray *piece = begin; piece != end && !ec; ++piece) {
        const std::size_t size = std::size_t(piece->size());
        const std::size_t used = parser.write_some(true, piece->constData(), size, ec);
        if (!ec && used < size)
            ec = json::error::extra_data;
    }
    if (!ec)
        parser.write_some(false, nullptr, 0, ec);
    if (parser.handler().overLimit)
        throw RecordLimitError();
    if (ec)
        throw JsonFormatError("invalid JSON: " + ec.message());
    json::value v = parser.handler().stack.release();
    if (!allFinite(v))
        throw JsonFormatError("invalid JSON: a number out of range");
    return v;
}

} // namespace

qint64 buildLimit() { return g_buildLimit.load(); }

void setBuildLimit(qint64 bytes) { g_buildLimit.store(bytes > 0 ? bytes : kDefaultBuildLimit); }

void TreeMeter::push() {
    _stack += kValue;
    // The stack doubles as it grows: it holds up to twice what is on it, and its old block while it moves.
    _stackHeld = std::max(_stackHeld, _stack + _stack / 2);
}

void TreeMeter::text(std::size_t size) {
    push();
    _tree += textBytes(size);
}

void TreeMeter::key(std::size_t size) {
    push();
    _tree += qint64(size) + 1;
}

void TreeMeter::array(std::size_t size) {
    _stack -= qint64(size) * kValue;
    push();
    _tree += arrayBytes(size);
}

void TreeMeter::object(std::size_t size) {
    _stack -= 2 * qint64(size) * kValue; // each member's key and value
    push();
    _tree += objectBytes(size);
}

qint64 footprint(const json::object &o) {
    qint64 bytes = objectBytes(o.size());
    for (const auto &member : o)
        bytes += qint64(member.key().size()) + 1 + footprint(member.value());
    return bytes;
}

qint64 footprint(const json::value &v) {
    switch (v.kind()) {
    case json::kind::string: return textBytes(v.get_string().size());
    case json::kind::array: {
        qint64 bytes = arrayBytes(v.get_array().size());
        for (const auto &item : v.get_array())
            bytes += footprint(item);
        return bytes;
    }
    case json::kind::object: return footprint(v.get_object());
    default: return 0;
    }
}

json::value parse(const QByteArray &bytes) { return parsePieces(&bytes, &bytes + 1); }

json::value parse(const QList<QByteArray> &pieces) {
    return parsePieces(pieces.constData(), pieces.constData() + pieces.size());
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
