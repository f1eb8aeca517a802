#include "net/api/response_data.h"

namespace {
ResponseData readHead(const json::object &o) {
    ResponseData r;
    const json::value &code = jsonutil::member(o, "code");
    if (const auto *i = code.if_int64())
        r.code = *i;
    else if (const auto *u = code.if_uint64(); u && *u <= std::uint64_t(INT64_MAX))
        r.code = std::int64_t(*u);
    else
        throw JsonTypeError("envelope: \"code\" is not an integer");
    r.message = jsonutil::optString(jsonutil::member(o, "msg"), "envelope \"msg\"");
    return r;
}
} // namespace

ResponseData ResponseData::fromJson(const json::object &o) {
    ResponseData r = readHead(o);
    r.data = jsonutil::member(o, "data");
    return r;
}

ResponseData ResponseData::take(json::object &&o) {
    ResponseData r = readHead(o);
    if (auto *d = o.if_contains("data"))
        r.data = std::move(*d);
    return r;
}
