#pragma once
// Submitted progress reports with their review: one report, one page of reports, and the number of
// reports in one review state.
#include "model/entity/case_litigation_status.h"
#include "model/entity/case_review_execution_info.h"
#include "model/entity/case_review_litigation_info.h"
#include "model/entity/case_review_status.h"
#include "model/entity/external_mediation_status.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/mediate_info.h"
#include "model/entity/repayment_info.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct CaseReviewInfo {
    std::optional<QString> id; // "id", else "reviewerId": the report the detail and cancel calls take
    std::optional<QString> caseId;
    // The same "caseStage" code read in both tables: litigation and enforcement reports use the
    // first, external-mediation reports the second.
    LitigationStatus caseStage = LitigationStatus::pending;
    // The code as received, so a stage outside both tables is shown and sent as what it is.
    std::optional<QString> caseStageCode;
    ExternalMediationStatus externalMediationStatus = ExternalMediationStatus::defaultStatus;
    std::optional<CaseReviewStatus> reviewStatus;
    std::optional<QString> reviewExplain;
    std::optional<QString> reviewTime;
    std::optional<QString> cancelTime;
    std::optional<QString> createTime; // when the report was submitted
    std::optional<QString> debtorName;
    std::optional<QString> lawyerName; // "lawyerName", else "applierName"
    bool judgmentResult = false;       // a won judgment ("1")
    std::optional<CaseReviewLitigationInfo> litigationEntity;
    std::optional<CaseReviewExecutionInfo> caseExecutionEntity;
    std::optional<RepaymentInfo> repaymentInfo;   // the agreed repayment of the report
    std::optional<RepaymentInfo> repaymentRecord; // the payment an external-mediation report records
    // Set only for a court-mediation report built from its detail; shared, as the detail is.
    std::shared_ptr<const MediateInfoDetail> mediateDetail;
    QList<FileUploadInfo> annexEntityList;
    bool expanded = false; // the update history shows the report's details

    static CaseReviewInfo fromJson(const json::object &o);
    static CaseReviewInfo fromMediateDetail(const MediateInfoDetail &detail);
    // "胜诉判决"/"败诉判决" for a judgment by its result, else the stage's text.
    QString getStatusDesc() const;
};

struct CaseReviewInfoResponse {
    QList<CaseReviewInfo> content;

    static CaseReviewInfoResponse fromJson(const json::object &o);
};

struct CaseReviewCountInfo {
    std::optional<CaseReviewStatus> reviewStatus;
    qint64 number = 0;

    CaseReviewCountInfo() = default;
    CaseReviewCountInfo(std::optional<CaseReviewStatus> status, qint64 count) : reviewStatus(status), number(count) {}

    static CaseReviewCountInfo fromJson(const json::object &o);
};
