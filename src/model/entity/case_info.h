#pragma once
// A case as a list row and as its full detail.
#include "model/entity/case_litigation_status.h"
#include "model/entity/debtor.h"
#include "model/entity/record_fields.h"
#include "model/entity/repayment_info.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// A case as a row of a package's case list or of a case's sub-case list.
struct CaseInfo {
    std::optional<QString> partyACoName; // the creditor company
    std::optional<QString> debtorName;
    std::optional<QString> caseId;
    LitigationStatus litigationStatus = LitigationStatus::pending;
    std::optional<QString> debtorDomicileArea;
    bool isRepayment = false;
    bool reviewStatus = false;
    double sueAmount = 0.0;
    std::optional<QString> lawyerId;
    std::optional<QString> disposalLawyerId;

    static CaseInfo fromJson(const json::object &o);
    // The rules fromJson applies, key by key; a streaming list reader applies them too.
    static std::span<const FieldRule<CaseInfo>> fieldRules();
};

// The full detail of one case. Default-constructed, every text and the amount are null, the stage
// pending, flags false and lists empty; the mediation detail starts from that.
struct CaseInfoDetail {
    std::optional<QString> caseId;
    std::optional<QString> caseNo;
    std::optional<QString> assetPkgId;
    std::optional<double> sueAmount;
    std::optional<QString> creditorName;
    std::optional<QString> debtorName;
    LitigationStatus caseStage = LitigationStatus::pending;
    std::optional<json::object> detailEleInfos;
    QList<Debtor> debtorDtoList;
    std::optional<QString> guarantorName;
    std::optional<QString> guarantorAddress;
    std::optional<QString> guarantorPhone;
    std::optional<QString> guaranteeCompanyName;
    std::optional<QString> guaranteeCreditCode;
    std::optional<QString> guaranteeContractNo;
    std::optional<QString> guaranteeAddress;
    std::optional<QString> guaranteeTelephone;
    std::optional<QString> guaranteeLegalPersonName;
    std::optional<QString> guaranteeLegalPersonMobile;
    std::optional<QString> guarantorSex;
    std::optional<QString> guarantorBirthday;
    std::optional<QString> guarantorNation;
    std::optional<QString> guarantorIdCard;
    std::optional<QString> creditorAddress;
    std::optional<QString> creditorLegalPerson;
    std::optional<QString> creditorLegalPersonPosition;
    std::optional<QString> creditorLegalPersonTel;
    std::optional<QString> projectEvidenceId; // the evidence catalogue of the case's project
    std::optional<QString> contractFileId;
    bool isReviewing = false; // an update waits for the platform's review
    bool closeCaseStatus = false;
    bool isOver = false;
    bool startExecution = false;
    bool isComplete = false;
    std::optional<RepaymentInfo> repaymentInfo; // the case's agreed repayment plan
    QList<CaseInfo> subCases;
    std::optional<std::int64_t> judgeNumber;

    static CaseInfoDetail fromJson(const json::object &o);
};
