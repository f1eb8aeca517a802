#include "net/service/message_service.h"

#include "net/api/api.h"
#include "net/api/streaming_decoder.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"

namespace {
QCoro::Task<HttpResponse> failed(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return HttpResponse{};
}
} // namespace

QCoro::Task<std::int64_t> MessageService::getUnReadCount() const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/msg-service/msgRecord/getUnReadCount"));
    if (const auto *n = reply.data.if_int64())
        co_return *n;
    if (const auto *n = reply.data.if_uint64(); n && *n <= std::uint64_t(INT64_MAX))
        co_return std::int64_t(*n);
    throw JsonTypeError("reply data: expected the unread count as an integer");
}

QCoro::Task<HttpResponse> MessageService::readMsg(std::optional<QString> id) const {
    QString target;
    try {
        target = QStringLiteral("/msg-service/msgRecord/updateReadFlag/") + servicepath::segment(id, "message id");
    } catch (...) {
        return failed(std::current_exception());
    }
    return apiClient().get(target);
}

QCoro::Task<QList<MessageInfo>> MessageService::getMessages(int pageNumber, int pageSize) const {
    json::object search;
    // The message backend files this client's messages under its own fixed code.
    search["appName"] = "ridaviVev";
    // The messages are read on the decode worker while the reply arrives, without a tree.
    auto stream = std::make_shared<RecordListStream<MessageInfo>>(kRecordContentShape);
    CallOptions options;
    options.bodyStream = stream;
    HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/msg-service/msgRecord/findPage"),
                                  json::value(serviceframe::pagedBody(pageNumber, std::move(search), pageSize)), {},
                                  std::move(options));
    if (reply.streamed)
        co_return stream->take();
    co_return serviceframe::record<MessageInfoResponse>(reply).content;
}

QCoro::Task<QList<NewestDynamic>> MessageService::getNewestDynamic() const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/order-service/withdrawalApply/getLastBill"));
    co_return serviceframe::lenientList<NewestDynamic>(std::move(reply));
}

MessageService &messageService() {
    static MessageService *instance = new MessageService;
    return *instance;
}
