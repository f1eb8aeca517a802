/*
 * Reads asset packages and the detail of an application for one, and maps application states to
 * and from their codes. A package is described by a rule table: each row pairs a key with the code
 * that stores or merely checks its value, and fromJson hands the table to readFields. The detail
 * is read key by key instead and pulls in its timeline entries and the package. State codes in
 * these records pass through getCaseApplyStatus, which gives an empty result for a code it does
 * not know.
 */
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
// Used in both directions, so values and codes must each stay unique; with a duplicate, the first
// row would win.
constexpr std::array<ApplyStatusEntry, 6> kApplyStatuses{{
    {CaseApplyStatus::submit, "1"},
    {CaseApplyStatus::cancel, "2"},
    {CaseApplyStatus::reject, "3"},
    {CaseApplyStatus::waitingToSign, "4"},
    {CaseApplyStatus::waitingToConfirm, "5"},
    {CaseApplyStatus::confirmed, "6"},
}};
} // namespace

// Matches the exact text: "4" gives waitingToSign, "04" or "9" gives nothing. An unknown code is
// therefore no error and can't be told from a missing one afterwards.
std::optional<CaseApplyStatus> getCaseApplyStatus(const std::optional<QString> &code) {
    if (code)
        for (const auto &e : kApplyStatuses)
            if (*code == QLatin1String(e.code))
                return e.value;
    return std::nullopt;
}

// Inverse of getCaseApplyStatus for the six listed states; an empty status gives an empty code
// rather than a default.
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

namespace {
using Package = CaseAssetPackageInfo;
using Rule = FieldRule<Package>;

// A text or null the package does not keep: any other kind still fails the package.
#define PACKAGE_CHECKED_TEXT(key) Rule{key, [](Package &, const json::value &v) { (void)jsonutil::optString(v, key); }, true}
// The key is used twice, as the rule's name and in the call to optString, so both refer to the
// same field. PACKAGE_TEXT("id", id) stores into p.id; the second argument must be a field of
// CaseAssetPackageInfo that can take optString's result.
#define PACKAGE_TEXT(key, member) Rule{key, [](Package &p, const json::value &v) { p.member = jsonutil::optString(v, key); }, true}

// In the order the rules are applied: the first refusing row names the error.
const Rule kPackageRules[] = {
    PACKAGE_TEXT("id", id),
    PACKAGE_CHECKED_TEXT("projectId"),
    PACKAGE_CHECKED_TEXT("batchId"),
    PACKAGE_CHECKED_TEXT("batchNo"),
    PACKAGE_CHECKED_TEXT("batchName"),
    PACKAGE_TEXT("pkgName", pkgName),
    Rule{"pkgMaxSize", [](Package &p, const json::value &v) { p.pkgMaxSize = lenientInt(v, "pkgMaxSize"); }},
    Rule{"pkgSize", [](Package &p, const json::value &v) { p.pkgSize = lenientInt(v, "pkgSize"); }},
    PACKAGE_TEXT("creditorName", creditorName),
    PACKAGE_CHECKED_TEXT("businessType"),
    PACKAGE_CHECKED_TEXT("lawyerCoId"),
    PACKAGE_CHECKED_TEXT("lawyerCoName"),
    PACKAGE_CHECKED_TEXT("lawyerId"),
    PACKAGE_CHECKED_TEXT("lawyerName"),
    PACKAGE_CHECKED_TEXT("areaId"),
    PACKAGE_CHECKED_TEXT("areaName"),
    PACKAGE_TEXT("jurisdictions", jurisdictions),
    PACKAGE_TEXT("contractFileId", contractFileId),
    PACKAGE_CHECKED_TEXT("receiveTime"),
    PACKAGE_CHECKED_TEXT("status"),
    PACKAGE_CHECKED_TEXT("createTime"),
    Rule{"averageDisposalAmount", [](Package &p, const json::value &v) { p.averageDisposalAmount = lenientDouble(v); }},
    Rule{"amountOfAppointment", [](Package &p, const json::value &v) { p.amountOfAppointment = lenientDouble(v); }},
    PACKAGE_TEXT("projectEvidenceId", projectEvidenceId),
    PACKAGE_CHECKED_TEXT("debtorDomicileArea"),
    PACKAGE_TEXT("caseCommission", caseCommission),
    PACKAGE_TEXT("incentiveAmountStr", incentiveAmountStr),
    Rule{"claimableFlag", [](Package &p, const json::value &v) { p.claimableFlag = flag(v, "claimableFlag"); }},
    Rule{"caseInfoList", [](Package &p, const json::value &v) { p.caseInfoList = recordList<CaseInfo>(v, "caseInfoList"); }},
    // External-mediation entries of the package: not kept, but each must read as such an entry.
    Rule{"mediateIndexList",
         [](Package &, const json::value &v) { (void)recordList<ExternalMediationInfo>(v, "mediateIndexList"); }},
    Rule{"projectEvidenceSampleFile",
         [](Package &p, const json::value &v) {
             // Clearing in the else branch makes the rule independent of what the package held
             // before: applied to a package that already has a sample, a null value removes it.
             if (const auto *sample = optObject(v, "projectEvidenceSampleFile"))
                 p.projectEvidenceSampleFile = CaseDocSample::fromJson(*sample);
             else
                 p.projectEvidenceSampleFile.reset();
         }},
    Rule{"applyStatus",
         [](Package &p, const json::value &v) { p.applyStatus = getCaseApplyStatus(jsonutil::optString(v, "applyStatus")); }},
    PACKAGE_TEXT("delegationEndTime", delegationEndTime),
};

#undef PACKAGE_CHECKED_TEXT
#undef PACKAGE_TEXT
} // namespace

// The span points at the static table, so it outlives the call and carries the row order with it.
std::span<const FieldRule<CaseAssetPackageInfo>> CaseAssetPackageInfo::fieldRules() { return kPackageRules; }

// To read another key, add a row to kPackageRules; nothing changes here.
CaseAssetPackageInfo CaseAssetPackageInfo::fromJson(const json::object &o) { return readFields(o, fieldRules()); }

CaseApplyTimeLine CaseApplyTimeLine::fromJson(const json::object &o) {
    CaseApplyTimeLine t;
    t.operationName = optText(o, "operationName");
    t.operationTime = optText(o, "operationTime");
    // An entry with an unlisted code keeps its name and time and just has no operationCode.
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
    // Without a package object, assetPackageInfo keeps its default. An exception thrown while
    // reading one isn't caught here, so it ends the whole detail.
    if (const auto *package = optObject(o, "assetPackageInfo"))
        d.assetPackageInfo = CaseAssetPackageInfo::fromJson(*package);
    return d;
}
