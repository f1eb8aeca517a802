// Court-attached mediation.
#include "net/service/mediate_service.h"

#include "net/api/api.h"
#include "net/service/mediate_service_common.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

namespace {

using Text = MediateService::Text;

json::value text(const Text &t) { return jsonutil::toJson(t); }

} // namespace

MediateService &mediateService() {
    static MediateService instance;
    return instance;
}

QCoro::Task<void> MediateService::report(QString path, json::value body) {
    // Acceptance is the absence of an error; the reply's data is not read.
    co_await apiClient().post(path, std::move(body));
}

QCoro::Task<MediateInfoResponse> MediateService::filterMediateInfo(std::int64_t pageNumber,
                                                                  json::object searchExample) {
    const HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/mediate/search/findPage"),
                                  json::value(serviceframe::pagedBody(pageNumber, std::move(searchExample))));
    co_return serviceframe::record<MediateInfoResponse>(reply);
}

QCoro::Task<CaseSearchCondition> MediateService::getFilterCondition(Text lawyerCoId, Text mediateStatus) {
    json::object body;
    body["lawyerCoId"] = text(lawyerCoId);
    body["mediateStatus"] = text(mediateStatus);
    const HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/mediate/search/findCondition"),
                                                         json::value(std::move(body)));
    co_return serviceframe::record<CaseSearchCondition>(
        reply, [](const json::object &o) { return CaseSearchCondition::fromMediateJson(o); });
}

QCoro::Task<void> MediateService::mediateReceiving(QStringList mediateIds, Text mediatorCoId, Text mediatorCoName) {
    json::array body;
    body.reserve(std::size_t(mediateIds.size()));
    for (const QString &id : mediateIds) {
        json::object entry;
        entry["id"] = jsonutil::fromQString(id);
        entry["mediatorCoId"] = text(mediatorCoId);
        entry["mediatorCoName"] = text(mediatorCoName);
        body.push_back(std::move(entry));
    }
    return report(QStringLiteral("/order-service/mediate/batch/mediateReceiving"), json::value(std::move(body)));
}

QCoro::Task<MediateInfoDetail> MediateService::getMediateDetail(QString mediateId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/mediate/findById/"), mediateId, "mediateId");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<MediateInfoDetail>(reply);
}

QCoro::Task<QList<CaseMediateDealTimeLine>> MediateService::getTimeLine(QString caseId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/mediate/getTimeLine/"), caseId, "caseId");
    HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::lenientList<CaseMediateDealTimeLine>(std::move(reply));
}

QCoro::Task<void> MediateService::mediateRegister(Annexes annexes, Text mediationDate, Text id, Text mediationStatus,
                                                  std::optional<RepaymentInfo> repaymentInfo, Text result) {
    json::object body;
    body["id"] = text(id);
    body["caseId"] = nullptr; // the platform finds the case by the mediation id
    body["mediationStatus"] = text(mediationStatus);
    body["mediationDate"] = text(mediationDate);
    body["note"] = text(result);
    body["repaymentInfo"] = repaymentInfo ? json::value(repaymentInfo->toJson()) : json::value(nullptr);
    body["proveAnnexList"] = mediateservice::annexList(annexes);
    return report(QStringLiteral("/order-service/mediate/mediateRegister"), json::value(std::move(body)));
}

QCoro::Task<QString> MediateService::startLitigationProcess(Text caseId) {
    json::object body;
    body["caseId"] = text(caseId);
    const HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/mediate/startProcess"), json::value(std::move(body)));
    const auto *answer = reply.data.if_string();
    if (!answer)
        throw JsonTypeError("reply data: expected a text");
    co_return jsonutil::toQString(*answer);
}

QCoro::Task<MediateInfoResponse> MediateService::getCaseReviewList(Text searchText, Text lawyerCoId,
                                                                  std::int64_t pageNumber, Text reviewStatus) {
    json::object search;
    search["mediateStatus"] = "3";
    search["lawyerCoId"] = text(lawyerCoId);
    search["reviewStatus"] = text(reviewStatus);
    search["likeSearchStr"] = text(searchText);
    const HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/mediate/search/findPage"),
                                  json::value(serviceframe::pagedBody(pageNumber, std::move(search), 40)));
    co_return serviceframe::record<MediateInfoResponse>(reply);
}

QCoro::Task<QList<CaseReviewCountInfo>> MediateService::getMediateReviewCondition(Text lawyerCoId) {
    json::object body;
    body["lawyerCoId"] = text(lawyerCoId);
    body["mediateStatus"] = "3";
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/mediate/search/findCondition"),
                                                   json::value(std::move(body)));
    auto *data = reply.data.if_object();
    if (!data)
        throw JsonTypeError("reply data: expected a JSON object");
    auto *counts = data->if_contains("processNumber");
    if (!counts || counts->is_null())
        co_return QList<CaseReviewCountInfo>{};
    co_return mediateservice::reviewCounts(std::move(*counts));
}

QCoro::Task<MediateInfoDetail> MediateService::getCaseReviewDetail(QString mediateId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/mediate/findReviewById/"), mediateId, "mediateId");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<MediateInfoDetail>(reply);
}

QCoro::Task<void> MediateService::cancelReview(Text id) {
    json::object body;
    body["id"] = text(id);
    return report(QStringLiteral("/order-service/mediate/cancelMediate"), json::value(std::move(body)));
}
