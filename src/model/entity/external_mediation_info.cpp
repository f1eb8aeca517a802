/*
 * Reads external-mediation cases, their mediation records and contacts from JSON, and writes
 * contacts back. ExternalMediationInfo::fromJson drives the case side: it takes the plain fields,
 * turns the status code into an enum value and hands nested objects and lists to the readers of
 * their own types. A contact goes both ways under the same keys, and its reachability stays a raw
 * code until connectType interprets it.
 */
#include "model/entity/external_mediation_info.h"
#include "model/entity/case_review_item_data.h"
#include "model/entity/record_reading.h"

using namespace recordjson;

MediateRecord MediateRecord::fromJson(const json::object &o) {
    MediateRecord r;
    r.id = optText(o, "id");
    r.content = optText(o, "content");
    return r;
}

// An empty name counts as missing, just like null. Only the first debtor is then tried, so a
// nameless first entry gives a null QString even if later ones have names.
QString ExternalMediationInfo::debtorShown() const {
    if (debtorName && !debtorName->isEmpty())
        return *debtorName;
    return debtorDtoList.isEmpty() ? QString() : debtorDtoList.first().debtorName.value_or(QString());
}

ExternalMediationInfo ExternalMediationInfo::fromJson(const json::object &o) {
    ExternalMediationInfo r;
    r.caseId = optText(o, "caseId");
    r.caseNo = optText(o, "caseNo");
    r.debtorName = optText(o, "debtorName");
    r.debtorIdCard = optText(o, "debtorIdCard");
    r.delegationEndTime = optText(o, "delegationEndTime");
    r.delegationAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "delegationAmount"));
    r.remainingAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "remainingAmount"));
    // The result is dropped on purpose: ExternalMediationInfo has no field for it, and the call
    // only puts the key through the same reading as the others. The same goes for "isReviewing"
    // and "creditorLegalPersonPosition" below.
    optText(o, "mediatorName");
    // A code outside the table, say "999", becomes defaultStatus, so the original code cannot be
    // recovered from the record.
    r.mediationStatus = getExternalMediationStatus(optText(o, "mediationStatus"));
    flag(o, "isReviewing");
    r.creditorName = optText(o, "creditorName");
    r.preTermSettlement = flag(o, "preTermSettlement");
    r.creditorAddress = optText(o, "creditorAddress");
    r.creditorLegalPerson = optText(o, "creditorLegalPerson");
    optText(o, "creditorLegalPersonPosition");
    r.creditorLegalPersonTel = optText(o, "creditorLegalPersonTel");
    r.debtorDtoList = listOf<Debtor>(o, "debtorDtoList");
    // The pending review is checked like a review row but not kept.
    if (const auto *review = jsonutil::member(o, "caseReviewRecord").if_object())
        CaseReviewItemData::fromJson(*review);
    // The nested records are optional by kind: only an object is read, and then strictly.
    if (const auto *record = jsonutil::member(o, "mediateRecord").if_object())
        r.mediateRecord = MediateRecord::fromJson(*record);
    if (const auto *repayment = jsonutil::member(o, "repaymentInfo").if_object())
        r.repaymentInfo = RepaymentInfo::fromJson(*repayment);
    r.annexes = listOf<FileUploadInfo>(o, "annexes");
    r.assetPackageId = optText(o, "assetPackageId");
    r.projectEvidenceId = optText(o, "projectEvidenceId");
    return r;
}

MediationContactInfo MediationContactInfo::fromJson(const json::object &o) {
    MediationContactInfo r;
    r.id = optText(o, "id");
    r.name = optText(o, "name");
    r.phone = optText(o, "phone");
    r.relationship = optText(o, "relationship");
    r.sex = optText(o, "sex");
    // The fallback equals the field's initial value, so a contact read without this key and one
    // built in code both start as not verified.
    r.isConnect = textOr(o, "isConnect", "0");
    r.createCoId = optText(o, "createCoId");
    r.createCoName = optText(o, "createCoName");
    r.relatedIdCard = optText(o, "relatedIdCard");
    r.idCard = optText(o, "idCard");
    r.isSelf = flag(o, "isSelf");
    return r;
}

// Every key is written, including those whose field is null, and under the names fromJson reads; a
// key renamed here must be renamed there too.
json::object MediationContactInfo::toJson() const {
    json::object o;
    o["id"] = jsonutil::toJson(id);
    o["name"] = jsonutil::toJson(name);
    o["phone"] = jsonutil::toJson(phone);
    o["relationship"] = jsonutil::toJson(relationship);
    o["sex"] = jsonutil::toJson(sex);
    o["isConnect"] = jsonutil::toJson(isConnect);
    o["createCoId"] = jsonutil::toJson(createCoId);
    o["createCoName"] = jsonutil::toJson(createCoName);
    o["relatedIdCard"] = jsonutil::toJson(relatedIdCard);
    o["idCard"] = jsonutil::toJson(idCard);
    o["isSelf"] = isSelf;
    return o;
}

// Only "1" and "2" are decisive. "0", null and any other code end as unknown, so an unexpected
// value is not taken for unreachable.
ContactConnectType MediationContactInfo::connectType() const {
    if (codeIs(isConnect, "1"))
        return ContactConnectType::yes;
    if (codeIs(isConnect, "2"))
        return ContactConnectType::no;
    return ContactConnectType::unknown;
}
