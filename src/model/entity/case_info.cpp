#include "model/entity/case_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

CaseInfo CaseInfo::fromJson(const json::object &o) {
    CaseInfo c;
    (void)optText(o, "id");
    c.partyACoName = optText(o, "partyACoName");
    c.caseId = optText(o, "caseId");
    (void)optText(o, "status");
    c.litigationStatus = getLitigationStatus(optText(o, "litigationStatus"));
    c.debtorName = optText(o, "debtorName");
    c.debtorDomicileArea = optText(o, "debtorDomicileArea");
    c.isRepayment = flag(o, "isRepayment");
    // "closeCaseStatus" is compared with "1" and dropped; it never fails.
    c.reviewStatus = flag(o, "reviewStatus");
    c.sueAmount = lenientDouble(o, "sueAmount");
    c.lawyerId = optText(o, "lawyerId");
    c.disposalLawyerId = optText(o, "disposalLawyerId");
    return c;
}

CaseInfoDetail CaseInfoDetail::fromJson(const json::object &o) {
    CaseInfoDetail d;
    d.caseId = optText(o, "caseId");
    d.caseNo = optText(o, "caseNo");
    d.assetPkgId = optText(o, "assetPkgId");
    d.sueAmount = lenientDoubleOrNull(o, "sueAmount");
    d.creditorName = optText(o, "creditorName");
    d.debtorName = optText(o, "debtorName");
    if (const auto *elements = optObject(o, "detailEleInfos"))
        d.detailEleInfos = *elements;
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
