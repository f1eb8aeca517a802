#include "model/entity/case_asset_package_info.h"
#include "model/entity/external_mediation_info.h"

#include "model/entity/field_reader.h"

#include <array>

using namespace fieldread;

namespace {
struct ApplyStatusEntry {
    CaseApplyStatus value;
    const char *code;
};
constexpr std::array<ApplyStatusEntry, 6> kApplyStatuses{{
    {CaseApplyStatus::submit, "1"},
    {CaseApplyStatus::cancel, "2"},
    {CaseApplyStatus::reject, "3"},
    {CaseApplyStatus::waitingToSign, "4"},
    {CaseApplyStatus::waitingToConfirm, "5"},
    {CaseApplyStatus::confirmed, "6"},
}};
} // namespace

std::optional<CaseApplyStatus> getCaseApplyStatus(const std::optional<QString> &code) {
    if (code)
        for (const auto &e : kApplyStatuses)
            if (*code == QLatin1String(e.code))
                return e.value;
    return std::nullopt;
}

std::optional<QString> getCaseApplyStatusCode(std::optional<CaseApplyStatus> status) {
    if (status)
        for (const auto &e : kApplyStatuses)
            if (e.value == *status)
                return QString::fromLatin1(e.code);
    return std::nullopt;
}

CaseDocSample CaseDocSample::fromJson(const json::object &o) {
    CaseDocSample s;
    (void)optText(o, "id");
    s.sampleFileId = optText(o, "sampleFileId");
    s.sampleFileName = optText(o, "sampleFileName");
    s.sampleFileSuffix = optText(o, "sampleFileSuffix");
    (void)optText(o, "sampleFileUrl");
    return s;
}

CaseAssetPackageInfo CaseAssetPackageInfo::fromJson(const json::object &o) {
    CaseAssetPackageInfo p;
    p.id = optText(o, "id");
    for (const char *key : {"projectId", "batchId", "batchNo", "batchName"})
        (void)optText(o, key);
    p.pkgName = optText(o, "pkgName");
    p.pkgMaxSize = lenientInt(o, "pkgMaxSize");
    p.pkgSize = lenientInt(o, "pkgSize");
    p.creditorName = optText(o, "creditorName");
    for (const char *key : {"businessType", "lawyerCoId", "lawyerCoName", "lawyerId", "lawyerName", "areaId", "areaName"})
        (void)optText(o, key);
    p.jurisdictions = optText(o, "jurisdictions");
    p.contractFileId = optText(o, "contractFileId");
    for (const char *key : {"receiveTime", "status", "createTime"})
        (void)optText(o, key);
    p.averageDisposalAmount = lenientDouble(o, "averageDisposalAmount");
    p.amountOfAppointment = lenientDouble(o, "amountOfAppointment");
    p.projectEvidenceId = optText(o, "projectEvidenceId");
    (void)optText(o, "debtorDomicileArea");
    p.caseCommission = optText(o, "caseCommission");
    p.incentiveAmountStr = optText(o, "incentiveAmountStr");
    p.claimableFlag = flag(o, "claimableFlag");
    p.caseInfoList = recordList<CaseInfo>(o, "caseInfoList");
    // External-mediation entries of the package: not kept, but each must read as such an entry.
    (void)recordList<ExternalMediationInfo>(o, "mediateIndexList");
    if (const auto *sample = optObject(o, "projectEvidenceSampleFile"))
        p.projectEvidenceSampleFile = CaseDocSample::fromJson(*sample);
    p.applyStatus = getCaseApplyStatus(optText(o, "applyStatus"));
    p.delegationEndTime = optText(o, "delegationEndTime");
    return p;
}

CaseApplyTimeLine CaseApplyTimeLine::fromJson(const json::object &o) {
    CaseApplyTimeLine t;
    t.operationName = optText(o, "operationName");
    t.operationTime = optText(o, "operationTime");
    t.operationCode = getCaseApplyStatus(optText(o, "operationCode"));
    return t;
}

CaseApplyReceiveDetail CaseApplyReceiveDetail::fromJson(const json::object &o) {
    CaseApplyReceiveDetail d;
    d.applyRecordId = optText(o, "applyRecordId");
    d.applyTimeLine = recordList<CaseApplyTimeLine>(o, "applyTimeLine");
    d.applyStatus = getCaseApplyStatus(optText(o, "applyStatus"));
    d.contractTemplateFileId = optText(o, "contractTemplateFileId");
    d.contractTemplateFileName = optText(o, "contractTemplateFileName");
    (void)optText(o, "contractTemplateFileUrl");
    d.contractTemplateFileSuffix = optText(o, "contractTemplateFileSuffix");
    d.rejectionReason = optText(o, "rejectionReason");
    if (const auto *package = optObject(o, "assetPackageInfo"))
        d.assetPackageInfo = CaseAssetPackageInfo::fromJson(*package);
    return d;
}
