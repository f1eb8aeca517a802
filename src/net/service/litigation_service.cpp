#include "net/service/litigation_service.h"

#include "net/api/api.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

#include <QLocale>
#include <cmath>

namespace {

using Text = LitigationService::Text;

json::value text(const Text &t) { return jsonutil::toJson(t); }

json::array annexList(const LitigationService::Annexes &annexes) {
    json::array out;
    out.reserve(std::size_t(annexes.size()));
    for (const CaseAnnex &annex : annexes)
        out.push_back(annex.toJson());
    return out;
}

// The first keys of most reports: the case and the workflow task that the step completes.
json::object caseAndTask(const Text &caseId, const Text &taskId) {
    json::object body;
    body["caseId"] = text(caseId);
    body["taskId"] = text(taskId);
    return body;
}

} // namespace

LitigationService &litigationService() {
    static LitigationService instance;
    return instance;
}

QCoro::Task<void> LitigationService::report(QString path, json::object body) {
    // Acceptance is the absence of an error; the reply's data is not read.
    co_await apiClient().post(path, json::value(std::move(body)));
}

QCoro::Task<QList<CaseDealProcess>> LitigationService::getCaseNextProcess(QString caseId) {
    // Built before the await: a braced list inside a co_await expression trips the compiler.
    QueryParams query{{QStringLiteral("caseId"), caseId}};
    const HttpResponse reply =
        co_await apiClient().get(QStringLiteral("/order-service/caseInfoI/getUserTaskList"), std::move(query));
    co_return serviceframe::strictList<CaseDealProcess>(reply);
}

QCoro::Task<std::optional<QString>> LitigationService::getJudgmentAmount(QString caseId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/litigation/getJudgmentAmount/"), caseId, "caseId");
    const HttpResponse reply = co_await apiClient().get(path);
    const double amount = JsonTransformUtil::parseDouble(reply.data);
    // No amount on record reads as 0; "NaN" or "Infinity" is no amount either.
    if (amount == 0 || !std::isfinite(amount))
        co_return std::nullopt;
    co_return jsonutil::decimalQString(amount);
}

QCoro::Task<void> LitigationService::preMediate(Text caseId, Text casePreNo, Text taskId, Text preMediateDate) {
    json::object body = caseAndTask(caseId, taskId);
    body["preMediateDate"] = text(preMediateDate);
    body["casePreNo"] = text(casePreNo);
    body["preMediateStatus"] = "1";
    return report(QStringLiteral("/order-service/litigation/preMediate"), std::move(body));
}

QCoro::Task<void> LitigationService::caseRegister(Annexes annexes, Text caseId, Text caseLitigationNo,
                                                  Text courtFilingFee, Text taskId, Text caseReceivingDate) {
    json::object body = caseAndTask(caseId, taskId);
    body["caseLitigationNo"] = text(caseLitigationNo);
    body["caseReceivingDate"] = text(caseReceivingDate);
    body["courtFilingFee"] = text(courtFilingFee);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/caseReceived"), std::move(body));
}

QCoro::Task<void> LitigationService::registrationAnnouncementFee(Annexes annexes, Text caseId, Text noticeTime,
                                                                 bool afterJudgment, Text announcementFee,
                                                                 Text remark) {
    json::object body;
    body["caseId"] = text(caseId);
    body["noticeTime"] = text(noticeTime);
    body["announcementFee"] = text(announcementFee);
    body["remark"] = text(remark);
    body["fileACase"] = afterJudgment ? "1" : "0";
    body["annexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/registrationAnnouncementFee"), std::move(body));
}

QCoro::Task<void> LitigationService::noticeOfCourtOpening(Annexes annexes, Text caseId, Text taskId,
                                                          Text trialSessionsDate) {
    json::object body = caseAndTask(caseId, taskId);
    body["trialSessionsDate"] = text(trialSessionsDate);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/trialSessionsNotice"), std::move(body));
}

QCoro::Task<void> LitigationService::inCourt(bool defendantPresent, Annexes annexes, Text caseId, Text taskId,
                                             Text judgeName, Text trialSessionsResult) {
    json::object body = caseAndTask(caseId, taskId);
    body["defendantPresent"] = defendantPresent;
    body["trialSessionsResult"] = text(trialSessionsResult);
    body["judgeName"] = text(judgeName);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/trialSessions"), std::move(body));
}

QCoro::Task<void> LitigationService::judgment(Annexes annexes, Text caseId, Text taskId, bool won, Text judgeName,
                                              std::optional<std::int64_t> judgeNumber, Text judgmentAmount,
                                              Text judgmentDate, Text loseTheLawsuitReason) {
    json::object body = caseAndTask(caseId, taskId);
    body["judgmentResult"] = won ? "1" : "2";
    body["judgmentAmount"] = text(judgmentAmount);
    body["judgmentDate"] = text(judgmentDate);
    body["judgeNumber"] = judgeNumber ? json::value(*judgeNumber) : json::value(nullptr);
    body["loseTheLawsuitReason"] = text(loseTheLawsuitReason);
    body["judgeName"] = text(judgeName);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/judgment"), std::move(body));
}

QCoro::Task<void> LitigationService::judgmentTakesEffect(Annexes annexes, Text caseId, Text taskId,
                                                         Text judgmentEffectiveDate) {
    json::object body = caseAndTask(caseId, taskId);
    body["judgmentEffectiveDate"] = text(judgmentEffectiveDate);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/validCertificate"), std::move(body));
}

QCoro::Task<void> LitigationService::disagreeToRegisterCase(Annexes annexes, Text caseId, Text taskId,
                                                            Text dismissSuitReason) {
    json::object body = caseAndTask(caseId, taskId);
    body["dismissSuitReason"] = text(dismissSuitReason);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/dismissSuit"), std::move(body));
}

QCoro::Task<void> LitigationService::lawsuitRejected(Annexes annexes, Text caseId, Text taskId,
                                                     Text lawsuitRejectedReason) {
    json::object body = caseAndTask(caseId, taskId);
    body["lawsuitRejectedReason"] = text(lawsuitRejectedReason);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/lawsuitRejected"), std::move(body));
}

QCoro::Task<void> LitigationService::withdrawCase(Annexes annexes, Text caseId, Text taskId, bool isRepayment,
                                                  Text nolleProsequiDate, Text nolleProsequiReason,
                                                  RepaymentInfo repaymentInfo) {
    json::object body = caseAndTask(caseId, taskId);
    body["isRepayment"] = isRepayment;
    body["nolleProsequiReason"] = text(nolleProsequiReason);
    body["nolleProsequiDate"] = text(nolleProsequiDate);
    body["repaymentInfo"] = repaymentInfo.toJson();
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/nolleProsequi"), std::move(body));
}

QCoro::Task<void> LitigationService::reconciliation(Annexes annexes, Text caseId, Text taskId, Text judgeName,
                                                    Text mediationAmount, Text mediationDate,
                                                    RepaymentInfo repaymentInfo) {
    json::object body = caseAndTask(caseId, taskId);
    body["mediationAmount"] = text(mediationAmount);
    body["mediationDate"] = text(mediationDate);
    body["judgeName"] = text(judgeName);
    body["repaymentInfo"] = repaymentInfo.toJson();
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/reconciliation"), std::move(body));
}

QCoro::Task<void> LitigationService::executionOfJudgment(Annexes annexes, Text caseId, Text taskId,
                                                         Text judgmentAmount, RepaymentInfo repaymentInfo) {
    json::object body = caseAndTask(caseId, taskId);
    body["judgmentAmount"] = text(judgmentAmount);
    body["repaymentInfo"] = repaymentInfo.toJson();
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/litigation/judgeExecution"), std::move(body));
}

QCoro::Task<void> LitigationService::executeCase(Annexes annexes, Text caseExecutionNo, Text caseId, Text taskId,
                                                 Text executionFilingFee, Text settlementDate) {
    json::object body = caseAndTask(caseId, taskId);
    body["caseExecutionNo"] = text(caseExecutionNo);
    body["settlementDate"] = text(settlementDate);
    body["executionFilingFee"] = text(executionFilingFee);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/assetExecution/executionCase"), std::move(body));
}

QCoro::Task<void> LitigationService::resumeExecution(Annexes annexes, Text caseExecutionNo, Text caseId,
                                                     Text executionFilingFee, Text settlementDate) {
    json::object body;
    body["caseId"] = text(caseId);
    body["caseExecutionNo"] = text(caseExecutionNo);
    body["settlementDate"] = text(settlementDate);
    body["executionFilingFee"] = text(executionFilingFee);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/assetExecution/resumeExecution"), std::move(body));
}

QCoro::Task<void> LitigationService::notExecuteCase(Annexes annexes, Text caseId, Text taskId,
                                                    Text refuseExecuteReason) {
    json::object body = caseAndTask(caseId, taskId);
    body["refuseExecuteReason"] = text(refuseExecuteReason);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/assetExecution/refuseExecute"), std::move(body));
}

QCoro::Task<void> LitigationService::executionRepayment(Annexes annexes, Text caseId, Text taskId,
                                                        Text executionRepaymentDate, Text judgeName,
                                                        RepaymentInfo repaymentInfo) {
    json::object body = caseAndTask(caseId, taskId);
    body["repaymentInfo"] = repaymentInfo.toJson();
    body["executionRepaymentDate"] = text(executionRepaymentDate);
    body["judgeName"] = text(judgeName);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/assetExecution/executionRepayment"), std::move(body));
}

QCoro::Task<void> LitigationService::executionEnd(Annexes annexes, Text caseId, Text taskId, Text executionEndDate,
                                                  bool isRepayment, Text judgeName,
                                                  std::optional<RepaymentInfo> repaymentInfo) {
    json::object body = caseAndTask(caseId, taskId);
    body["executionEndDate"] = text(executionEndDate);
    body["isRepayment"] = isRepayment;
    body["repaymentInfo"] = repaymentInfo ? json::value(repaymentInfo->toJson()) : json::value(nullptr);
    body["judgeName"] = text(judgeName);
    body["litigationAnnexList"] = annexList(annexes);
    return report(QStringLiteral("/order-service/assetExecution/executionEnd"), std::move(body));
}

QCoro::Task<QList<CaseReviewInfo>> LitigationService::getCaseReviewList(Text debtorName, bool enforcementList,
                                                                        Text lawyerCoId, std::int64_t pageNumber,
                                                                        Text reviewStatus) {
    json::object search;
    search["lawyerCoId"] = text(lawyerCoId);
    search["reviewStatus"] = text(reviewStatus);
    search["disposalMode"] = enforcementList ? "1" : "0";
    search["debtorName"] = text(debtorName);
    const HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/order-service/caseReviewRecord/search/findPage"),
                                  json::value(serviceframe::pagedBody(pageNumber, std::move(search), 40)));
    co_return serviceframe::record<CaseReviewInfoResponse>(reply).content;
}

QCoro::Task<CaseReviewInfo> LitigationService::getCaseReviewDetail(QString reviewId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/caseReviewRecord/findById/"), reviewId, "reviewId");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<CaseReviewInfo>(reply);
}

QCoro::Task<void> LitigationService::cancelReview(Text caseId, Text caseStage) {
    json::object body;
    body["caseId"] = text(caseId);
    body["caseStage"] = text(caseStage);
    return report(QStringLiteral("/order-service/litigation/cancelReview"), std::move(body));
}
