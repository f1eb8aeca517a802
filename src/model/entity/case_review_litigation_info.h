#pragma once
// The litigation data that a lawyer reported for a case step, as the platform returns it inside
// history steps and review records.
#include "model/entity/file_upload_info.h"

#include <QList>
#include <QString>
#include <optional>

struct CaseReviewLitigationInfo {
    std::optional<QString> id;
    std::optional<QString> caseId;
    std::optional<QString> caseNo;
    std::optional<QString> lawyerCoId;
    std::optional<QString> lawyerCoName;
    std::optional<QString> lawyerId;
    std::optional<QString> lawyerName;
    std::optional<QString> lawyerIdCard;
    std::optional<QString> lawyerPhone;
    std::optional<QString> courtName;
    std::optional<QString> courtAddress;
    std::optional<QString> caseApplyDate;
    std::optional<QString> dismissSuitReason;
    std::optional<QString> dismissSuitDate;
    std::optional<QString> casePreNo;
    std::optional<QString> preMediateDate;
    std::optional<QString> caseLitigationNo;
    std::optional<QString> caseReceivingDate;
    std::optional<QString> nolleProsequiReason;
    std::optional<QString> nolleProsequiDate;
    std::optional<QString> lawsuitRejectedReason;
    std::optional<QString> lawsuitRejectedDate;
    std::optional<QString> trialSessionsDate;
    std::optional<QString> trialSessionsResult;
    bool defendantPresent = false;
    bool judgmentResult = false; // true: the judgment was won (the platform's "1")
    bool isAnnounced = false;
    bool isAppeal = false;
    double judgmentAmount = 0.0;
    std::optional<QString> judgmentDate;
    std::optional<QString> judgmentEffectiveDate;
    std::optional<QString> createTime;
    std::optional<QString> modifyUserId;
    std::optional<QString> modifyUserName;
    std::optional<QString> modifyTime;
    std::optional<QString> loseTheLawsuitReason;
    std::optional<QString> litigationAnnexList; // a text on this record, not a list
    std::optional<QString> mediationDate;
    double mediationAmount = 0.0;
    double courtFilingFee = 0.0;
    double announceFee = 0.0;
    std::optional<QString> announceTime;
    std::optional<QString> announceRemark;
    double judgmentAnnounceFee = 0.0;
    std::optional<QString> judgmentAnnounceTime;
    std::optional<QString> judgmentAnnounceRemark;
    std::optional<QString> judgeName;
    QList<FileUploadInfo> fileIds;

    static CaseReviewLitigationInfo fromJson(const json::object &o);
    // Writes "judgmentResult" as "1"/"2" and amounts as fractional numbers; mediationDate,
    // mediationAmount, courtFilingFee, judgeName and fileIds are not written.
    json::object toJson() const;
};
