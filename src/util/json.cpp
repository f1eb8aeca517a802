#include "util/json.h"

namespace jsonutil {

json::value parse(const QByteArray &bytes) {
    boost::system::error_code ec;
    json::value v = json::parse(json::string_view(bytes.constData(), std::size_t(bytes.size())), ec);
    if (ec)
        throw JsonFormatError("invalid JSON: " + ec.message());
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
