#pragma once
// Asset packages: packages of cases the platform offers for claiming, their evidence sample, and
// the applications to claim them with their steps and states.
#include "model/entity/case_info.h"
#include "model/entity/record_fields.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The state of an application to claim a package.
enum class CaseApplyStatus { submit, cancel, reject, waitingToSign, waitingToConfirm, confirmed };

// "1".."6" give the states; every other code, null included, gives none.
std::optional<CaseApplyStatus> getCaseApplyStatus(const std::optional<QString> &code);
// The code of a state; null for none.
std::optional<QString> getCaseApplyStatusCode(std::optional<CaseApplyStatus> status);

// The evidence sample file of a package.
struct CaseDocSample {
    std::optional<QString> sampleFileId;
    std::optional<QString> sampleFileName;
    std::optional<QString> sampleFileSuffix;

    static CaseDocSample fromJson(const json::object &o);
};

struct CaseAssetPackageInfo {
    std::optional<QString> id;
    std::optional<QString> pkgName;
    std::int64_t pkgMaxSize = 0;
    std::int64_t pkgSize = 0; // number of cases in the package
    std::optional<QString> creditorName;
    std::optional<QString> jurisdictions; // place names joined by "-"
    std::optional<QString> contractFileId;
    double averageDisposalAmount = 0.0; // average claim per case, in yuan
    double amountOfAppointment = 0.0;
    std::optional<QString> caseCommission; // agency fee or estimated income, as text
    std::optional<QString> incentiveAmountStr;
    std::optional<QString> projectEvidenceId;
    std::optional<QString> delegationEndTime;
    bool claimableFlag = false;
    std::optional<QString> applyRecordId; // set by the claim-history call, never read here
    std::optional<CaseApplyStatus> applyStatus;
    QList<CaseInfo> caseInfoList;
    std::optional<CaseDocSample> projectEvidenceSampleFile;

    static CaseAssetPackageInfo fromJson(const json::object &o);
    // The rules fromJson applies, key by key; the streaming reader of the package list applies them too.
    static std::span<const FieldRule<CaseAssetPackageInfo>> fieldRules();
};

// One step of an application to claim a package.
struct CaseApplyTimeLine {
    std::optional<QString> operationName; // the step's title as the server words it
    std::optional<QString> operationTime;
    std::optional<CaseApplyStatus> operationCode;

    static CaseApplyTimeLine fromJson(const json::object &o);
};

// One application to claim a package.
struct CaseApplyReceiveDetail {
    std::optional<QString> applyRecordId;
    QList<CaseApplyTimeLine> applyTimeLine;
    std::optional<CaseApplyStatus> applyStatus;
    std::optional<QString> contractTemplateFileId;
    std::optional<QString> contractTemplateFileName;
    std::optional<QString> contractTemplateFileSuffix;
    std::optional<CaseAssetPackageInfo> assetPackageInfo;
    std::optional<QString> rejectionReason;
    std::optional<std::int64_t> realOrderNum; // queue position, filled in after the detail arrived

    static CaseApplyReceiveDetail fromJson(const json::object &o);
};
