#pragma once
// One debtor of a case, as case details and external-mediation cases list them under "debtorDtoList".
#include "util/json.h"

#include <QString>
#include <optional>

struct Debtor {
    std::optional<QString> debtorName;
    std::optional<QString> debtorSex;
    std::optional<QString> debtorNation;
    std::optional<QString> debtorBirthday;
    std::optional<QString> debtorIdCard;
    std::optional<QString> debtorDomicile;      // the registered domicile
    std::optional<QString> debtorPhone;
    std::optional<QString> debtorAddress;
    std::optional<QString> debtorAddressIdCard; // the address on the identity card

    // Each key a text or null; any other kind fails the reading.
    static Debtor fromJson(const json::object &o);
};
