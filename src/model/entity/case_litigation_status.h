#pragma once
// The stages of a litigation case with their wire codes and texts, one step of a case's history,
// and the next steps the platform's workflow permits.
#include "model/entity/case_review_execution_info.h"
#include "model/entity/case_review_status.h"
#include "model/entity/case_review_litigation_info.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"

#include <QList>
#include <QString>
#include <optional>

enum class LitigationStatus {
    pending,
    application,
    mediateFirst,
    register_,
    filingAnnouncement,
    judgmentAnnouncement,
    noticeOfCourtOpening,
    inCourt,
    judgment,
    win,
    judgmentTakesEffect,
    disagreeToRegister,
    lawsuitRejected,
    withdrawalOfNonRepayment,
    withdrawalOfRepayment,
    failed,
    executionOfJudgment,
    executePending,
    executeCase,
    notExecuteCase,
    executionEnd,
    executionRepayment,
    compromise,
    compromiseBeforeCase,
    compromiseBecauseCase,
    compromiseBecauseExecute,
    mediated,
    terminated,
    prepayment,
};

// The stage of a code, compared exactly; anything outside the table (null, "", "0", " 412")
// gives pending.
LitigationStatus getLitigationStatus(const std::optional<QString> &code);
// The code; the empty text for null.
QString getLitigationStatusCode(std::optional<LitigationStatus> status);
// The stage reached ("已立案"); the empty text for null.
QString getLitigationStatusDescription(std::optional<LitigationStatus> status);
// The action that reaches the stage ("立案"); the empty text for null and for the four stages
// that have none.
QString getLitigationStatusOperationDescription(std::optional<LitigationStatus> status);
inline QString disPlayDesc(LitigationStatus status) { return getLitigationStatusDescription(status); }

// One step of a litigation case's history.
struct CaseLitigationDealTimeLine {
    LitigationStatus operateCode = LitigationStatus::pending;
    std::optional<QString> operator_; // the JSON key "operator": the lawyer who reported the step
    std::optional<QString> createTime;
    QList<FileUploadInfo> fileIds;
    std::optional<CaseReviewStatus> caseReviewStatus; // none for codes outside "0".."3"
    std::optional<QString> caseReviewDate;
    std::optional<CaseReviewLitigationInfo> litigationEntity;
    std::optional<CaseReviewExecutionInfo> caseExecutionEntity;
    std::optional<RepaymentInfo> repaymentInfoEntity;
    bool expanded = false; // view flag of the status-tracking page

    static CaseLitigationDealTimeLine fromJson(const json::object &o);
    // A judgment step with litigation data tells a won from a lost judgment; otherwise the
    // stage's text.
    QString getStatusDesc() const;
    QString getStatusOperationDesc() const;
};

// One next step that the platform permits for a case.
struct CaseDealProcess {
    std::optional<QString> taskId;
    QList<LitigationStatus> taskDefinitionKey;
    std::optional<QString> title; // set only by pages that build a step of their own

    static CaseDealProcess fromJson(const json::object &o);
    // Splits at every "," (empty pieces kept, no trimming) and maps each piece; null gives none.
    // Reads at most kMaxStages pieces.
    static QList<LitigationStatus> parse(const std::optional<QString> &key);
    static constexpr qsizetype kMaxStages = 64;
};
