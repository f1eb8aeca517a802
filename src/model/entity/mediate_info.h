#pragma once
// Court-attached mediation: list rows, a page of rows, one case in full and one step of its history.
#include "model/entity/case_info.h"
#include "model/entity/case_mediate_status.h"
#include "model/entity/case_review_status.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"
#include "util/json.h"

#include <QString>
#include <optional>
#include <QList>

// One row of a mediation list or of the mediation review list.
struct MediateInfo {
    QString caseId;
    std::optional<QString> creditorName;
    std::optional<QString> debtorName;
    std::optional<QString> jurisdictions;
    double disposalAmount = 0.0;
    std::optional<double> incentiveAmount;
    QString mediateId; // the id the case page, the update form and batch receiving use
    std::optional<CaseReviewStatus> reviewStatus;
    MediateStatus mediationStatus = MediateStatus::pending;
    bool selected = false; // the row's tick box in the list

    // "caseId" and "mediateId" must be texts.
    static MediateInfo fromJson(const json::object &o);
};

struct MediateInfoResponse {
    QList<MediateInfo> content;

    static MediateInfoResponse fromJson(const json::object &o);
};

// One mediation case in full.
struct MediateInfoDetail {
    std::optional<QString> mediateId;
    CaseInfoDetail caseInfo; // the case data (parties, debtors, amounts, stage), read from the same object
    std::optional<QString> caseId;
    std::optional<QString> caseNo;
    std::optional<QString> creditorName;
    std::optional<QString> note;        // the mediation result entered with the report
    std::optional<QString> mediateDate;
    std::optional<QString> debtorName;
    MediateStatus mediateStage = MediateStatus::pending;
    double sueAmount = 0.0;
    std::optional<QString> contractFileId;
    std::optional<QString> disposalMode; // "1": disposed of by enforcement
    bool isLitigation = false;
    bool isComplete = false;
    std::optional<CaseReviewStatus> reviewStatus;
    std::optional<QString> reviewTime;
    std::optional<QString> createTime;
    std::optional<QString> reviewExplain;
    QList<FileUploadInfo> fileIds;
    std::optional<RepaymentInfo> repaymentInfoEntity;

    static MediateInfoDetail fromJson(const json::object &o);
    bool isExecution() const { return disposalMode && *disposalMode == u"1"; }
};

// One step of a mediation case's history.
struct CaseMediateDealTimeLine {
    MediateStatus mediationStatus = MediateStatus::pending;
    std::optional<QString> mediatorName; // who reported the step
    std::optional<QString> mediationDate;
    std::optional<QString> note;
    std::optional<QString> createTime;
    QList<FileUploadInfo> fileIds;
    std::optional<CaseReviewStatus> approved;
    std::optional<QString> reviewDate;
    std::optional<RepaymentInfo> repaymentInfoEntity;
    bool expanded = false; // the status-tracking page shows the step's details

    static CaseMediateDealTimeLine fromJson(const json::object &o);
};
