#include "net/service/service_path.h"

#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/api/response_data.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"
#include "util/json.h"

#include <memory>

namespace servicepath {

QString segment(const std::optional<QString> &id, const char *what) { return pathsegment::append({}, id, what); }

std::optional<QByteArray> checkedBytes(const HttpResponse &reply) {
    if (reply.responseType == ResponseType::bytes && BaseHttp::isJsonContentType(reply.header("Content-Type"))) {
        std::optional<ResponseData> envelope;
        try {
            const json::value parsed = jsonutil::parse(reply.bytes);
            if (const auto *object = parsed.if_object())
                envelope = ResponseData::fromJson(*object);
        } catch (const std::exception &) {
            // Not an envelope: a stored JSON file is handed over as it is.
        }
        if (envelope && !envelope->success())
            throw RequestError::wrap(std::make_exception_ptr(NotSuccessException(envelope->message)),
                                     std::make_shared<const HttpResponse>(reply));
    }
    return serviceframe::bytes(reply);
}

} // namespace servicepath
