#pragma once
// The banks to choose from and the user's settlement bank cards.
#include "model/entity/bank_card_info.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

struct AddBankCardParams {
    std::optional<QString> bankAccountName;
    std::optional<QString> bankCardNo;
    std::optional<QString> bankId; // the chosen bank's bankCodeId
    std::optional<QString> bankName;
    std::optional<QString> city;
    std::optional<QString> cityId;
    std::optional<QString> companyId;
    std::optional<QString> idCard;
    std::optional<QString> mobile;
    std::optional<QString> openBank;
    std::optional<QString> province;
    std::optional<QString> provinceId;
    std::optional<QString> type; // "1" personal, "2" company
};

class BankCardService {
public:
    QCoro::Task<QList<BankOrgan>> bankOrganList() const;
    QCoro::Task<QList<BankCardInfo>> bankCardList() const;
    QCoro::Task<json::value> addBankCard(AddBankCardParams params) const;
    QCoro::Task<json::value> deleteBank(std::optional<QString> id) const;
};

BankCardService &bankCardService();
