#pragma once
// The client of the litigation and enforcement area: every step of a case reported for the
// platform's review, the steps permitted next, the judgment amount on record, and the reports under
// review. Stateless; one shared instance, litigationService().
#include "model/entity/case_annex.h"
#include "model/entity/case_litigation_status.h"
#include "model/entity/case_review_info.h"
#include "model/entity/repayment_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class LitigationService {
public:
    using Text = std::optional<QString>;
    using Annexes = QList<CaseAnnex>;

    // The platform's workflow tasks open for the case, in the server's order.
    QCoro::Task<QList<CaseDealProcess>> getCaseNextProcess(QString caseId);
    // The amount as a decimal text with a fractional part ("1000.0"), or null when there is none.
    QCoro::Task<std::optional<QString>> getJudgmentAmount(QString caseId);

    // Step reports: each completes once the platform has accepted the report.
    QCoro::Task<void> preMediate(Text caseId, Text casePreNo, Text taskId, Text preMediateDate);
    QCoro::Task<void> caseRegister(Annexes annexes, Text caseId, Text caseLitigationNo, Text courtFilingFee,
                                   Text taskId, Text caseReceivingDate);
    // afterJudgment: the announcement after the judgment ("fileACase" "1"), else after filing ("0").
    QCoro::Task<void> registrationAnnouncementFee(Annexes annexes, Text caseId, Text noticeTime, bool afterJudgment,
                                                  Text announcementFee, Text remark);
    QCoro::Task<void> noticeOfCourtOpening(Annexes annexes, Text caseId, Text taskId, Text trialSessionsDate);
    QCoro::Task<void> inCourt(bool defendantPresent, Annexes annexes, Text caseId, Text taskId, Text judgeName,
                              Text trialSessionsResult);
    QCoro::Task<void> judgment(Annexes annexes, Text caseId, Text taskId, bool won, Text judgeName,
                               std::optional<std::int64_t> judgeNumber, Text judgmentAmount = std::nullopt,
                               Text judgmentDate = std::nullopt, Text loseTheLawsuitReason = std::nullopt);
    QCoro::Task<void> judgmentTakesEffect(Annexes annexes, Text caseId, Text taskId, Text judgmentEffectiveDate);
    QCoro::Task<void> disagreeToRegisterCase(Annexes annexes, Text caseId, Text taskId, Text dismissSuitReason);
    QCoro::Task<void> lawsuitRejected(Annexes annexes, Text caseId, Text taskId, Text lawsuitRejectedReason);
    QCoro::Task<void> withdrawCase(Annexes annexes, Text caseId, Text taskId, bool isRepayment,
                                   Text nolleProsequiDate, Text nolleProsequiReason, RepaymentInfo repaymentInfo);
    QCoro::Task<void> reconciliation(Annexes annexes, Text caseId, Text taskId, Text judgeName, Text mediationAmount,
                                     Text mediationDate, RepaymentInfo repaymentInfo);
    QCoro::Task<void> executionOfJudgment(Annexes annexes, Text caseId, Text taskId, Text judgmentAmount,
                                          RepaymentInfo repaymentInfo);
    QCoro::Task<void> executeCase(Annexes annexes, Text caseExecutionNo, Text caseId, Text taskId,
                                  Text executionFilingFee, Text settlementDate);
    QCoro::Task<void> resumeExecution(Annexes annexes, Text caseExecutionNo, Text caseId, Text executionFilingFee,
                                      Text settlementDate);
    QCoro::Task<void> notExecuteCase(Annexes annexes, Text caseId, Text taskId, Text refuseExecuteReason);
    QCoro::Task<void> executionRepayment(Annexes annexes, Text caseId, Text taskId, Text executionRepaymentDate,
                                         Text judgeName, RepaymentInfo repaymentInfo);
    QCoro::Task<void> executionEnd(Annexes annexes, Text caseId, Text taskId, Text executionEndDate, bool isRepayment,
                                   Text judgeName, std::optional<RepaymentInfo> repaymentInfo);

    // Reports under review, 40 a page; enforcementList picks the enforcement reports ("1") over
    // the litigation ones ("0"); reviewStatus null lists every state.
    QCoro::Task<QList<CaseReviewInfo>> getCaseReviewList(Text debtorName, bool enforcementList, Text lawyerCoId,
                                                         std::int64_t pageNumber, Text reviewStatus);
    QCoro::Task<CaseReviewInfo> getCaseReviewDetail(QString reviewId);
    // Withdraws the report on the stage (a litigation stage code) from review.
    QCoro::Task<void> cancelReview(Text caseId, Text caseStage);

private:
    QCoro::Task<void> report(QString path, json::object body);
};

// The one application-wide instance.
LitigationService &litigationService();
