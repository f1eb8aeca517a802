#pragma once
// Attachments of a reported case step: the stored file plus the step it documents and the kind of
// document within that step. Built by the update forms and only ever written.
#include "model/entity/file_upload_info.h"

#include <QString>
#include <cstdint>
#include <optional>

// The step a file documents. The litigation family runs "0".."16"; the mediation family numbers
// again from "1", so "1", "2" and "3" each stand for two values.
enum class CaseAnnexType {
    other,
    disagreeToRegisterCase,
    registerCase,
    lawsuitRejected,
    noticeOfCourtOpening,
    inCourt,
    judgmentWin,
    judgmentFailed,
    judgmentTakesEffect,
    compromise,
    executionOfJudgment,
    notExecuteCase,
    executeCase,
    executionRepayment,
    executionEnd,
    withdrawalOfRepayment,
    withdrawalOfNonRepayment,
    mediated,
    mediationFailed,
    externalMediation,
};

// The kind of document within a step: its type's code times 100 plus a running number.
enum class CaseAnnexSubtype {
    other,
    disagreeToRegisterCase,
    acceptanceNotice,
    paymentNotice,
    receipt,
    lawsuitRejected,
    noticeOfCourtOpening,
    announcementFee,
    inCourt,
    judgmentWin,
    judgmentAnnouncementFee,
    judgmentFailed,
    judgmentTakesEffect,
    compromiseMediationDoc,
    compromiseJudgementDoc,
    compromiseRepaymentAgreement,
    executionOfJudgment,
    notExecuteCase,
    executeCaseNoticeDoc,
    executeCasePaymentNoticeDoc,
    executionRepaymentDoc,
    executionRepaymentRepaymentCertificate,
    executionEnd,
    withdrawalOfRepaymentDoc,
    withdrawalOfRepaymentRepaymentCertificate,
    withdrawalOfNonRepayment,
    mediatedDoc,
    mediatedRepaymentCertificate,
    mediationFailed,
    externalMediationNotarization,
    externalMediationRepayment,
};

// Wire codes; null for none. There is deliberately no way back from a code to a value.
std::optional<QString> getCaseAnnexTypeCode(std::optional<CaseAnnexType> type);
std::optional<QString> getCaseAnnexSubtypeCode(std::optional<CaseAnnexSubtype> subtype);
// The type a subtype belongs to (null for a value outside the table).
std::optional<CaseAnnexType> caseAnnexSubtypeType(CaseAnnexSubtype subtype);

struct CaseAnnex {
    std::optional<QString> caseId;     // never set
    std::optional<QString> createTime; // never set
    std::optional<QString> fileId;
    std::optional<QString> fileName;
    std::int64_t fileSize = 0;
    std::optional<QString> fileSuffix;
    std::optional<QString> fileUrl;
    std::optional<QString> id;             // never set
    std::optional<QString> modifyTime;     // the stored file's createTime
    std::optional<QString> modifyUserId;   // never set
    std::optional<QString> modifyUserName; // never set
    std::optional<CaseAnnexType> type;
    std::optional<CaseAnnexSubtype> subtype;

    CaseAnnex() = default;
    CaseAnnex(const FileUploadInfo &file, std::optional<CaseAnnexType> type, std::optional<CaseAnnexSubtype> subtype);

    // Every key is written, the never-set ones as null; "subtype" stands before "type".
    json::object toJson() const;
};
