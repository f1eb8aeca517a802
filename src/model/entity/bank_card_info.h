#pragma once
// Banks of the bank picker and the settlement bank accounts of the user or his organisation.
#include "util/json.h"

#include <QString>
#include <array>
#include <optional>

struct BankOrgan {
    QString bankCodeId;
    QString bankName;

    static BankOrgan fromJson(const json::object &o);
};

enum class BankCardType { person, company };

struct BankCardTypeRow {
    BankCardType value;
    const char *code; // as the card-adding form sends it
    const char *label;
    const char *icon;
};

// A card's "type" is "1" for a personal account; every other value is an organisation's account.
inline constexpr std::array<BankCardTypeRow, 2> kBankCardTypeTable{{
    {BankCardType::person, "1", "个人账户", "assets/images/icon_bank_person.svg"},
    {BankCardType::company, "2", "机构账户", "assets/images/icon_bank_company.svg"},
}};

BankCardType convertBankCardType(const std::optional<QString> &type);
QString convertBankCardTypeLabel(const std::optional<QString> &type);
QString convertBankCardTypeIcon(const std::optional<QString> &type);
// "1" for `person`, "2" for `company`.
QString bankCardTypeCode(BankCardType type);

struct BankCardInfo {
    QString id;
    QString type; // "1" personal, anything else an organisation's account
    QString employeeId;
    QString bankAccountName; // the account holder
    QString bankName;
    QString bankCardNo;
    std::optional<QString> mobile;
    std::optional<QString> companyId;
    std::optional<QString> companyName;
    bool isDefault = false;

    static BankCardInfo fromJson(const json::object &o);
    json::object toJson() const;
};
