/*
 * Reads and writes bank entries and settlement card records as JSON, and turns a card's type code
 * into an enum, a label or an icon path. Label and icon lookups go through convertBankCardType and
 * then one table row, so the two can't disagree. Card records keep the code as plain text; the
 * enum is derived on demand.
 */
#include "model/entity/bank_card_info.h"
#include "model/entity/record_reading.h"

using namespace recordjson;

namespace {
// Picks rows by position, which is why the assertion below pins person to row 0 and company to row
// 1: reordering the table stops the build instead of swapping labels.
const BankCardTypeRow &rowOf(BankCardType type) {
    return type == BankCardType::person ? kBankCardTypeTable[0] : kBankCardTypeTable[1];
}
static_assert(kBankCardTypeTable[0].value == BankCardType::person && kBankCardTypeTable[1].value == BankCardType::company);
} // namespace

BankCardType convertBankCardType(const std::optional<QString> &type) {
    return codeIs(type, rowOf(BankCardType::person).code) ? BankCardType::person : BankCardType::company;
}

QString convertBankCardTypeLabel(const std::optional<QString> &type) {
    return QString::fromUtf8(rowOf(convertBankCardType(type)).label);
}

QString convertBankCardTypeIcon(const std::optional<QString> &type) {
    return QString::fromUtf8(rowOf(convertBankCardType(type)).icon);
}

QString bankCardTypeCode(BankCardType type) { return QString::fromLatin1(rowOf(type).code); }

BankOrgan BankOrgan::fromJson(const json::object &o) {
    BankOrgan r;
    r.bankCodeId = text(o, "bankCodeId");
    r.bankName = text(o, "bankName");
    return r;
}

BankCardInfo BankCardInfo::fromJson(const json::object &o) {
    BankCardInfo r;
    r.id = text(o, "id");
    r.type = text(o, "type");
    r.employeeId = text(o, "employeeId");
    r.bankAccountName = text(o, "bankAccountName");
    r.bankName = text(o, "bankName");
    r.bankCardNo = text(o, "bankCardNo");
    r.mobile = optText(o, "mobile");
    r.companyId = optText(o, "companyId");
    r.companyName = optText(o, "companyName");
    r.isDefault = flag(o, "isDefault");
    return r;
}

json::object BankCardInfo::toJson() const {
    json::object o;
    o["id"] = jsonutil::fromQString(id);
    // The stored text goes out, not bankCardTypeCode: a card read with type "7" counts as company
    // yet is written back as "7", not "2".
    o["type"] = jsonutil::fromQString(type);
    o["employeeId"] = jsonutil::fromQString(employeeId);
    o["bankAccountName"] = jsonutil::fromQString(bankAccountName);
    o["bankName"] = jsonutil::fromQString(bankName);
    o["bankCardNo"] = jsonutil::fromQString(bankCardNo);
    o["mobile"] = jsonutil::toJson(mobile);
    o["companyId"] = jsonutil::toJson(companyId);
    o["companyName"] = jsonutil::toJson(companyName);
    o["isDefault"] = isDefault;
    return o;
}
