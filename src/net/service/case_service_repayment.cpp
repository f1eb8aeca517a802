// Repayments, the monthly case index and the counters.
#include "net/service/case_service.h"

#include "net/api/api.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

#include <algorithm>
#include <limits>

namespace {

json::object repaymentFilter(const std::optional<QString> &businessType, const std::optional<QString> &lawyerCoId,
                             const std::optional<QString> &likeStr) {
    json::object body;
    body["lawyerCoId"] = jsonutil::toJson(lawyerCoId);
    body["businessType"] = jsonutil::toJson(businessType);
    body["likeStr"] = jsonutil::toJson(likeStr);
    return body;
}

json::object repaymentListBody(const std::optional<QString> &businessType, const std::optional<QString> &lawyerCoId,
                               std::int64_t pageNumber, const std::optional<QString> &likeStr,
                               const std::optional<QString> &process) {
    json::object search;
    search["process"] = jsonutil::toJson(process);
    search["lawyerCoId"] = jsonutil::toJson(lawyerCoId);
    search["businessType"] = jsonutil::toJson(businessType);
    search["likeStr"] = jsonutil::toJson(likeStr);
    return serviceframe::pagedBody(pageNumber, std::move(search));
}

} // namespace

QCoro::Task<CaseRepaymentSearchCondition> CaseService::getRepaymentSearchCondition(Text businessType, Text lawyerCoId,
                                                                                   Text likeStr) {
    const HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/repaymentInfo/getConditionByOwner"),
                                  json::value(repaymentFilter(businessType, lawyerCoId, likeStr)));
    co_return serviceframe::record<CaseRepaymentSearchCondition>(reply);
}

QCoro::Task<QList<CaseRepaymentInfo>> CaseService::postRepaymentList(QString path, json::object body) {
    HttpResponse reply = co_await apiClient().post(path, json::value(std::move(body)));
    co_return serviceframe::lenientListUnderContent<CaseRepaymentInfo>(std::move(reply));
}

QCoro::Task<QList<CaseRepaymentInfo>> CaseService::getRepaymentList(Text businessType, Text lawyerCoId,
                                                                    std::int64_t pageNumber, Text likeStr,
                                                                    Text process) {
    return postRepaymentList(QStringLiteral("/order-service/repaymentInfo/getOwner"),
                             repaymentListBody(businessType, lawyerCoId, pageNumber, likeStr, process));
}

QCoro::Task<CaseRepaymentStatusCounts> CaseService::getMediationRepaymentSearchCondition(Text businessType,
                                                                                         Text lawyerCoId,
                                                                                         Text likeStr) {
    HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/repaymentInfo/getMediationRepaymentInfoCondition"),
                                  json::value(repaymentFilter(businessType, lawyerCoId, likeStr)));
    const json::object counts = JsonTransformUtil::transformMap(std::move(reply.data));
    CaseRepaymentStatusCounts out;
    for (const auto &entry : counts) {
        const json::value &count = entry.value();
        std::int64_t number = 0;
        if (count.is_int64())
            number = count.get_int64();
        else if (count.is_uint64() && count.get_uint64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            number = std::int64_t(count.get_uint64());
        else
            throw JsonTypeError("repayment count: expected an integer");
        const std::optional<CaseRepaymentStatus> status = getCaseRepaymentStatus(jsonutil::toQString(entry.key()));
        // A state seen before keeps its place and takes the later count; every code that names no
        // state falls into the one entry without a state.
        auto existing = std::find_if(out.begin(), out.end(), [&](const auto &pair) { return pair.first == status; });
        if (existing != out.end())
            existing->second = number;
        else
            out.append({status, number});
    }
    co_return out;
}

QCoro::Task<QList<CaseRepaymentInfo>> CaseService::getMediationRepaymentList(Text businessType, Text lawyerCoId,
                                                                             std::int64_t pageNumber, Text likeStr,
                                                                             Text process) {
    return postRepaymentList(QStringLiteral("/order-service/repaymentInfo/getMediationRepaymentInfo"),
                             repaymentListBody(businessType, lawyerCoId, pageNumber, likeStr, process));
}

QCoro::Task<CaseRepaymentInfoDetail> CaseService::getRepaymentBill(QString id) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/"), id, "id");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<CaseRepaymentInfoDetail>(reply);
}

QCoro::Task<CaseRepaymentInfoDetail> CaseService::getMediationRepaymentBill(QString id) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/repaymentInfo/findMediationRecordForApp/"), id, "id");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<CaseRepaymentInfoDetail>(reply);
}

QCoro::Task<IncomeExpensesStatistics> CaseService::getSumByApplierId() {
    const HttpResponse reply = co_await apiClient().get(QStringLiteral("/order-service/repaymentInfo/sumByApplierId"));
    co_return serviceframe::record<IncomeExpensesStatistics>(reply);
}

QCoro::Task<CaseIndexNotify> CaseService::getCaseIndexNotify() {
    const HttpResponse reply =
        co_await apiClient().get(QStringLiteral("/order-service/caseIndexReport/caseIndexReportPush"));
    co_return serviceframe::record<CaseIndexNotify>(reply);
}

QCoro::Task<QList<CaseIndexInfo>> CaseService::getCaseIndexList(std::int64_t pageNumber, std::int64_t reportMonth,
                                                                std::int64_t reportYear) {
    json::object search;
    search["reportYear"] = reportYear;
    search["reportMonth"] = reportMonth;
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/caseIndexReport/findPage"),
                                                   json::value(serviceframe::pagedBody(pageNumber, std::move(search))));
    co_return serviceframe::lenientListUnderContent<CaseIndexInfo>(std::move(reply));
}

QCoro::Task<void> CaseService::saveCaseIndex(QString batchCase, QString batchTrial, AddressInfo city,
                                             std::optional<AddressInfo> county, Text id, bool onlineCase,
                                             AddressInfo province, std::int64_t reportMonth, std::int64_t reportNum,
                                             std::int64_t reportYear, QString sendCaseTime) {
    json::object body;
    body["id"] = jsonutil::toJson(id);
    body["province"] = jsonutil::toJson(province.text);
    body["provinceId"] = jsonutil::toJson(province.id);
    body["city"] = jsonutil::toJson(city.text);
    body["cityId"] = jsonutil::toJson(city.id);
    body["county"] = county ? jsonutil::toJson(county->text) : json::value(nullptr);
    body["countyId"] = county ? jsonutil::toJson(county->id) : json::value(nullptr);
    body["reportMonth"] = reportMonth;
    body["reportNum"] = reportNum;
    body["reportYear"] = reportYear;
    body["sendCaseTime"] = jsonutil::fromQString(sendCaseTime);
    body["batchCase"] = jsonutil::fromQString(batchCase);
    body["onlineCase"] = onlineCase;
    body["batchTrial"] = jsonutil::fromQString(batchTrial);
    co_await apiClient().post(QStringLiteral("/order-service/caseIndexReport/save"), json::value(std::move(body)));
}

QCoro::Task<QList<CaseReviewCountInfo>> CaseService::findPageCount(bool disposalMode, QString lawyerCoId) {
    json::object search;
    search["lawyerCoId"] = jsonutil::fromQString(lawyerCoId);
    search["disposalMode"] = disposalMode ? "1" : "0";
    json::object body;
    body["searchExample"] = std::move(search);
    HttpResponse reply = co_await apiClient().post(
        QStringLiteral("/order-service/caseReviewRecord/search/findPageCount"), json::value(std::move(body)));
    co_return serviceframe::lenientList<CaseReviewCountInfo>(std::move(reply));
}

QCoro::Task<MediationDistributionInfo> CaseService::getMediationByCompanyId(QString companyId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/caseInfoI/getMediationByCompanyId/"),
                                             companyId, "companyId");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<MediationDistributionInfo>(reply);
}
