#pragma once
// What every platform service shares: the paged request body and the forms in which a call's
// result is taken from the reply. A service method is one request through apiClient()/fileClient()
// followed by one of these, e.g.
//     HttpResponse reply = co_await apiClient().post("/order-service/x/list", serviceframe::pagedBody(page, search));
//     co_return serviceframe::lenientListFromContent<CaseInfo>(std::move(reply));
#include "model/entity/record_budget.h"
#include "net/api/http_response.h"
#include "util/json.h"
#include "util/json_transform_util.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>
#include <utility>

namespace serviceframe {

// {"pageNumber": pageNumber, "pageSize": pageSize, "searchExample": searchExample}, in that order.
json::object pagedBody(std::int64_t pageNumber, json::object searchExample = {}, std::int64_t pageSize = 20);
// {"pageNumber": pageNumber, "pageSize": pageSize}.
json::object pagedBodyWithoutSearch(std::int64_t pageNumber, std::int64_t pageSize = 20);

// Reads a record from a JSON object: through R::fromJson(object) where a record has it, else through
// its constructor R(object).
template <class R>
struct RecordReader {
    R operator()(const json::object &o) const {
        if constexpr (requires { R::fromJson(o); })
            return R::fromJson(o);
        else
            return R(o);
    }
};

// Every element must be a JSON object; one that is not fails the whole list. The records, nested
// ones included, take from the reply's record budget: a list too long for it fails before it is built.
template <class R, class Reader = RecordReader<R>>
QList<R> readEach(const json::array &list, Reader read = {}) {
    const RecordBudget::Scope reply;
    RecordBudget::takeFromCurrent(qint64(list.size()), qint64(sizeof(R)));
    QList<R> out;
    out.reserve(qsizetype(list.size()));
    for (const json::value &element : list) {
        const auto *o = element.if_object();
        if (!o)
            throw JsonTypeError("list element: expected a JSON object");
        out.append(read(*o));
    }
    return out;
}

// Record: data must be a JSON object (null, a list, a text or a number fail with JsonTypeError).
template <class R, class Reader = RecordReader<R>>
R record(const HttpResponse &reply, Reader read = {}) {
    const auto *o = reply.data.if_object();
    if (!o)
        throw JsonTypeError("reply data: expected a JSON object");
    const RecordBudget::Scope budget; // its nested lists share one reply's budget
    return read(*o);
}

// Record for the few rows that accept a null data: null gives nullopt.
template <class R, class Reader = RecordReader<R>>
std::optional<R> recordOrNull(const HttpResponse &reply, Reader read = {}) {
    if (reply.data.is_null())
        return std::nullopt;
    return record<R>(reply, read);
}

// Lenient list: data if it is a list, else an empty list.
template <class R, class Reader = RecordReader<R>>
QList<R> lenientList(HttpResponse &&reply, Reader read = {}) {
    return readEach<R>(JsonTransformUtil::transformList(std::move(reply.data)), read);
}

// Lenient list from content: data["content"] when data is an object holding a list there, else empty.
template <class R, class Reader = RecordReader<R>>
QList<R> lenientListFromContent(HttpResponse &&reply, Reader read = {}) {
    return readEach<R>(JsonTransformUtil::transformListFromContent(std::move(reply.data)), read);
}

// Lenient list from records: the same under "records".
template <class R, class Reader = RecordReader<R>>
QList<R> lenientListFromRecords(HttpResponse &&reply, Reader read = {}) {
    return readEach<R>(JsonTransformUtil::transformListFromRecords(std::move(reply.data)), read);
}

// data["content"] must be reachable: a data that is null or no object fails; a missing or
// non-list "content" gives an empty list.
json::array underContent(HttpResponse &&reply);
template <class R, class Reader = RecordReader<R>>
QList<R> lenientListUnderContent(HttpResponse &&reply, Reader read = {}) {
    return readEach<R>(underContent(std::move(reply)), read);
}

// Strict list: data must be a list (null included fails).
const json::array &strictArray(const HttpResponse &reply);
template <class R, class Reader = RecordReader<R>>
QList<R> strictList(const HttpResponse &reply, Reader read = {}) {
    return readEach<R>(strictArray(reply), read);
}

// Data: the envelope's data unchanged.
inline json::value data(HttpResponse &&reply) { return std::move(reply.data); }

// Bytes: the body of a bytes call; for any other reply its data as bytes, or nullopt when it is null.
std::optional<QByteArray> bytes(const HttpResponse &reply);

} // namespace serviceframe
