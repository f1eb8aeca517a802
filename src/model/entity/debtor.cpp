/*
 * Builds a debtor record from a JSON object by reading nine text keys into the fields of the same
 * names; a key without a value leaves its field null.
 */
#include "model/entity/debtor.h"
#include "model/entity/record_reading.h"

using namespace recordjson;

Debtor Debtor::fromJson(const json::object &o) {
    Debtor d;
    d.debtorName = optText(o, "debtorName");
    d.debtorSex = optText(o, "debtorSex");
    d.debtorNation = optText(o, "debtorNation");
    d.debtorBirthday = optText(o, "debtorBirthday");
    d.debtorIdCard = optText(o, "debtorIdCard");
    d.debtorDomicile = optText(o, "debtorDomicile");
    d.debtorPhone = optText(o, "debtorPhone");
    d.debtorAddress = optText(o, "debtorAddress");
    d.debtorAddressIdCard = optText(o, "debtorAddressIdCard");
    return d;
}
