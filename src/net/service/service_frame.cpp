#include "net/service/service_frame.h"

namespace serviceframe {

json::object pagedBody(std::int64_t pageNumber, json::object searchExample, std::int64_t pageSize) {
    json::object body;
    body["pageNumber"] = pageNumber;
    body["pageSize"] = pageSize;
    body["searchExample"] = std::move(searchExample);
    return body;
}

json::object pagedBodyWithoutSearch(std::int64_t pageNumber, std::int64_t pageSize) {
    json::object body;
    body["pageNumber"] = pageNumber;
    body["pageSize"] = pageSize;
    return body;
}

json::array underContent(HttpResponse &&reply) {
    auto *o = reply.data.if_object();
    if (!o)
        throw JsonTypeError("reply data: expected a JSON object holding \"content\"");
    if (auto *content = o->if_contains("content"))
        return JsonTransformUtil::transformList(std::move(*content));
    return {};
}

const json::array &strictArray(const HttpResponse &reply) {
    const auto *list = reply.data.if_array();
    if (!list)
        throw JsonTypeError("reply data: expected a JSON list");
    return *list;
}

std::optional<QByteArray> bytes(const HttpResponse &reply) {
    if (reply.responseType == ResponseType::bytes)
        return reply.bytes;
    if (reply.data.is_null())
        return std::nullopt;
    if (const auto *s = reply.data.if_string())
        return QByteArray(s->data(), qsizetype(s->size()));
    return jsonutil::serialize(reply.data);
}

} // namespace serviceframe
