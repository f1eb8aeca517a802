#include "model/entity/case_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

namespace {
using Rule = FieldRule<CaseInfo>;

// A text or null the row does not keep: any other kind still fails the row.
#define CASE_CHECKED_TEXT(key) Rule{key, [](CaseInfo &, const json::value &v) { (void)jsonutil::optString(v, key); }, true}
#define CASE_TEXT(key, member) Rule{key, [](CaseInfo &c, const json::value &v) { c.member = jsonutil::optString(v, key); }, true}
#define CASE_FLAG(key, member) Rule{key, [](CaseInfo &c, const json::value &v) { c.member = flag(v, key); }}

// In the order the rules are applied: the first refusing row names the error. "closeCaseStatus" is
// compared with "1" and dropped by the platform's own client; it never fails, so it has no row.
const Rule kCaseRules[] = {
    CASE_CHECKED_TEXT("id"),
    CASE_TEXT("partyACoName", partyACoName),
    CASE_TEXT("caseId", caseId),
    CASE_CHECKED_TEXT("status"),
    Rule{"litigationStatus",
         [](CaseInfo &c, const json::value &v) {
             c.litigationStatus = getLitigationStatus(jsonutil::optString(v, "litigationStatus"));
         }},
    CASE_TEXT("debtorName", debtorName),
    CASE_TEXT("debtorDomicileArea", debtorDomicileArea),
    CASE_FLAG("isRepayment", isRepayment),
    CASE_FLAG("reviewStatus", reviewStatus),
    Rule{"sueAmount", [](CaseInfo &c, const json::value &v) { c.sueAmount = lenientDouble(v); }},
    CASE_TEXT("lawyerId", lawyerId),
    CASE_TEXT("disposalLawyerId", disposalLawyerId),
};

#undef CASE_CHECKED_TEXT
#undef CASE_TEXT
#undef CASE_FLAG
} // namespace

std::span<const FieldRule<CaseInfo>> CaseInfo::fieldRules() { return kCaseRules; }

CaseInfo CaseInfo::fromJson(const json::object &o) { return readFields(o, fieldRules()); }

CaseInfoDetail CaseInfoDetail::fromJson(const json::object &o) {
    CaseInfoDetail d;
    d.caseId = optText(o, "caseId");
    d.caseNo = optText(o, "caseNo");
    d.assetPkgId = optText(o, "assetPkgId");
    d.sueAmount = lenientDoubleOrNull(o, "sueAmount");
    d.creditorName = optText(o, "creditorName");
    d.debtorName = optText(o, "debtorName");
    if (const auto *elements = optObject(o, "detailEleInfos")) {
        RecordBudget::takeValueFromCurrent(*elements); // kept as sent, like a record
        d.detailEleInfos = *elements;
    }
    d.debtorDtoList = recordList<Debtor>(o, "debtorDtoList");
    (void)optText(o, "guaranteeName");
    d.guarantorName = optText(o, "guarantorName");
    d.guarantorAddress = optText(o, "guarantorAddress");
    d.guarantorPhone = optText(o, "guarantorPhone");
    d.guaranteeCompanyName = optText(o, "guaranteeCompanyName");
    d.guaranteeCreditCode = optText(o, "guaranteeCreditCode");
    d.guaranteeContractNo = optText(o, "guaranteeContractNo");
    d.guaranteeAddress = optText(o, "guaranteeAddress");
    d.guaranteeTelephone = optText(o, "guaranteeTelephone");
    d.guaranteeLegalPersonName = optText(o, "guaranteeLegalPersonName");
    d.guaranteeLegalPersonMobile = optText(o, "guaranteeLegalPersonMobile");
    d.guarantorSex = optText(o, "guarantorSex");
    d.guarantorBirthday = optText(o, "guarantorBirthday");
    d.guarantorNation = optText(o, "guarantorNation");
    d.guarantorIdCard = optText(o, "guarantorIdCard");
    d.creditorAddress = optText(o, "creditorAddress");
    d.creditorLegalPerson = optText(o, "creditorLegalPerson");
    d.creditorLegalPersonPosition = optText(o, "creditorLegalPersonPosition");
    d.creditorLegalPersonTel = optText(o, "creditorLegalPersonTel");
    (void)optText(o, "forumCompetent");
    d.projectEvidenceId = optText(o, "projectEvidenceId");
    d.contractFileId = optText(o, "contractFileId");
    d.caseStage = getLitigationStatus(optText(o, "caseStage"));
    d.isReviewing = flag(o, "isReviewing");
    d.closeCaseStatus = equalsOne(o, "closeCaseStatus");
    d.isComplete = flag(o, "isComplete");
    d.startExecution = flag(o, "startExecution");
    d.isOver = flag(o, "isOver");
    if (const auto *repayment = optObject(o, "repaymentInfo"))
        d.repaymentInfo = RepaymentInfo::fromJson(*repayment);
    d.subCases = recordList<CaseInfo>(o, "subCases");
    d.judgeNumber = lenientIntOrNull(o, "judgeNumber");
    return d;
}
