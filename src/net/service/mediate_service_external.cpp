// External mediation.
#include "net/api/api.h"
#include "net/service/mediate_service.h"
#include "net/service/mediate_service_common.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

#include <exception>

namespace {

using Text = MediateService::Text;

json::value text(const Text &t) { return jsonutil::toJson(t); }

QueryParams organisation(const Text &lawyerCoId) { return {{QStringLiteral("lawyerCoId"), lawyerCoId}}; }

} // namespace

QCoro::Task<QList<CaseAssetPackageInfo>> MediateService::getExternalMediationList(Text lawyerCoId,
                                                                                 std::int64_t pageNumber, Text role,
                                                                                 Text searchText, Text status) {
    json::object search;
    search["status"] = text(status);
    search["lawyerCoId"] = text(lawyerCoId);
    search["checkType"] = "1";
    search["checkStr"] = text(searchText);
    search["role"] = text(role);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/peopleMediate/findPageApp"),
                                                   json::value(serviceframe::pagedBody(pageNumber, std::move(search))));
    co_return serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
}

QCoro::Task<QList<ExternalMediationInfo>> MediateService::getExternalMediationCaseList(Text assetPkgId,
                                                                                      Text lawyerCoId,
                                                                                      std::int64_t pageNumber,
                                                                                      Text role, Text searchText,
                                                                                      Text status) {
    json::object search;
    search["assetPkgId"] = text(assetPkgId);
    search["status"] = text(status);
    search["lawyerCoId"] = text(lawyerCoId);
    search["checkType"] = "1";
    search["checkStr"] = text(searchText);
    search["role"] = text(role);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/peopleMediate/findPageAppCaseList"),
                                                   json::value(serviceframe::pagedBody(pageNumber, std::move(search))));
    co_return serviceframe::lenientListFromRecords<ExternalMediationInfo>(std::move(reply));
}

QCoro::Task<ExternalMediationInfo> MediateService::getExternalMediationDetail(QString caseId, Text lawyerCoId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/peopleMediate/findByCaseId/"), caseId, "caseId");
    const HttpResponse reply = co_await apiClient().get(path, organisation(lawyerCoId));
    co_return serviceframe::record<ExternalMediationInfo>(reply);
}

QCoro::Task<QList<CaseReviewInfo>> MediateService::getExternalMediationUpdateHistories(QString caseId,
                                                                                      Text lawyerCoId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/peopleMediate/findRecordByCaseId/"), caseId, "caseId");
    HttpResponse reply = co_await apiClient().get(path, organisation(lawyerCoId));
    co_return serviceframe::lenientList<CaseReviewInfo>(std::move(reply));
}

QCoro::Task<void> MediateService::externalMediateReceiving(Text id, Text lawyerCoId, Text lawyerCoName, Text role) {
    json::object body;
    body["id"] = text(id);
    body["lawyerCoId"] = text(lawyerCoId);
    body["lawyerCoName"] = text(lawyerCoName);
    body["role"] = text(role);
    return report(QStringLiteral("/order-service/peopleMediate/receive"), json::value(std::move(body)));
}

QCoro::Task<void> MediateService::externalMediateUpdateRemark(Text caseId, Text caseNo, Text content,
                                                              Text mediatorCoId, Text mediatorCoName, Text id) {
    json::object body;
    body["id"] = text(id);
    body["content"] = text(content);
    body["caseId"] = text(caseId);
    body["caseNo"] = text(caseNo);
    body["mediatorCoId"] = text(mediatorCoId);
    body["mediatorCoName"] = text(mediatorCoName);
    return report(QStringLiteral("/order-service/peopleMediate/mediateContent"), json::value(std::move(body)));
}

QCoro::Task<RepaymentChannel> MediateService::getExternalMediatePayeeList(QString caseId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/project/findByCaseId/"), caseId, "caseId");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<RepaymentChannel>(reply);
}

QCoro::Task<void> MediateService::getExternalMediatePreviousUpdateInfo(QString caseId, Text lawyerCoId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/repaymentInfo/findSimpleByCaseId/"), caseId, "caseId");
    co_await apiClient().get(path, organisation(lawyerCoId));
}

QCoro::Task<std::optional<QString>> MediateService::externalMediateUpdate(Annexes annexes, Text caseId, Text caseNo,
                                                                          Text lawyerCoId, Text lawyerCoName,
                                                                          Text lawyerId, Text lawyerName,
                                                                          RepaymentInfo repaymentInfoDto) {
    json::object body;
    body["caseId"] = text(caseId);
    body["caseNo"] = text(caseNo);
    body["lawyerId"] = text(lawyerId);
    body["lawyerName"] = text(lawyerName);
    body["lawyerCoId"] = text(lawyerCoId);
    body["lawyerCoName"] = text(lawyerCoName);
    body["submitType"] = 2;
    body["repaymentInfoDto"] = repaymentInfoDto.toJson();
    body["proveAnnexList"] = mediateservice::annexList(annexes);
    const HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/peopleMediate/submit"), json::value(std::move(body)));
    co_return jsonutil::optString(reply.data, "reply data");
}

QCoro::Task<QList<CaseReviewItemData>> MediateService::getExternalMediationReviewList(Text debtorName,
                                                                                     Text lawyerCoId,
                                                                                     std::int64_t pageNumber,
                                                                                     Text reviewStatus, Text role) {
    json::object search;
    search["lawyerCoId"] = text(lawyerCoId);
    search["reviewStatus"] = text(reviewStatus);
    search["debtorName"] = text(debtorName);
    search["role"] = text(role);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/peopleMediate/review/findPage"),
                                                   json::value(serviceframe::pagedBody(pageNumber, std::move(search))));
    co_return serviceframe::lenientListFromContent<CaseReviewItemData>(std::move(reply));
}

QCoro::Task<QList<CaseReviewCountInfo>> MediateService::getExternalMediationReviewCondition(Text lawyerCoId,
                                                                                           Text role) {
    json::object body;
    body["lawyerCoId"] = text(lawyerCoId);
    body["role"] = text(role);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/peopleMediate/findReviewCondition"),
                                                   json::value(std::move(body)));
    co_return mediateservice::reviewCounts(std::move(reply.data));
}

QCoro::Task<HttpResponse> MediateService::externalMediateCancelReview(Text caseId, Text caseStage, QString reviewId) {
    QString path;
    try {
        path = pathsegment::append(QStringLiteral("/order-service/peopleMediate/cancelSubmit/"), reviewId, "reviewId");
    } catch (...) {
        return pathsegment::failed<HttpResponse>(std::current_exception());
    }
    return apiClient().put(std::move(path), {},
                           QueryParams{{QStringLiteral("caseId"), caseId}, {QStringLiteral("caseStage"), caseStage}});
}
