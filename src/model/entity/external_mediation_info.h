#pragma once
// One external-mediation case (a list row or the detail) and its mediation record.
#include "model/entity/debtor.h"
#include "model/entity/external_mediation_status.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"
#include "util/json.h"

#include <QString>
#include <optional>
#include <QList>

struct MediateRecord {
    std::optional<QString> id; // sent back when the record is edited
    std::optional<QString> content;

    static MediateRecord fromJson(const json::object &o);
};

struct ExternalMediationInfo {
    std::optional<QString> caseId;
    std::optional<QString> caseNo;
    std::optional<QString> debtorName;
    ExternalMediationStatus mediationStatus = ExternalMediationStatus::defaultStatus;
    double delegationAmount = 0.0; // the amount to be mediated, in yuan
    double remainingAmount = 0.0;  // still open; may be negative
    bool preTermSettlement = false;
    std::optional<QString> delegationEndTime;
    std::optional<QString> debtorIdCard;
    std::optional<QString> creditorName;
    std::optional<QString> creditorAddress;
    std::optional<QString> creditorLegalPerson;
    std::optional<QString> creditorLegalPersonTel;
    QList<Debtor> debtorDtoList;
    std::optional<MediateRecord> mediateRecord;
    std::optional<QString> projectEvidenceId;
    std::optional<QString> assetPackageId;
    std::optional<RepaymentInfo> repaymentInfo; // the agreement of a case in `repaymentAgreement`
    QList<FileUploadInfo> annexes;

    // The debtor's name as the case shows it: a list row names it, a detail's reply only lists the debtors
    // (the first is the case's).
    QString debtorShown() const;

    static ExternalMediationInfo fromJson(const json::object &o);
};

enum class ContactConnectType { yes, no, unknown };

struct MediationContactInfo {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> relationship; // free text
    std::optional<QString> sex;          // "男" for a man
    std::optional<QString> isConnect = QStringLiteral("0"); // "1" reachable, "2" not, "0" not verified
    std::optional<QString> createCoId;
    std::optional<QString> createCoName;
    std::optional<QString> relatedIdCard; // the debtor's identity-card number
    std::optional<QString> idCard;        // the contact's own
    bool isSelf = false;

    static MediationContactInfo fromJson(const json::object &o);
    json::object toJson() const;

    bool isMan() const { return sex && *sex == QStringLiteral("男"); }
    ContactConnectType connectType() const;
};
