#include "model/entity/company_review_info.h"

#include "model/entity/field_reader.h"

#include <array>

using namespace fieldread;

namespace {
struct ReviewEntry {
    CompanyReviewStatus value;
    const char *code;
    const char *label; // on the review list
};
constexpr std::array<ReviewEntry, 5> kReviewStates{{
    {CompanyReviewStatus::underReview, "0", "审核中"},
    {CompanyReviewStatus::passed, "1", "审核通过"},
    {CompanyReviewStatus::rejected, "2", "审核不通过"},
    {CompanyReviewStatus::cancelled, "3", "已取消"},
    {CompanyReviewStatus::revoked, "8", "已取消"},
}};

const ReviewEntry *reviewEntry(std::optional<CompanyReviewStatus> status) {
    if (status)
        for (const auto &e : kReviewStates)
            if (e.value == *status)
                return &e;
    return nullptr;
}
} // namespace

std::optional<CompanyReviewStatus> getCompanyReviewStatus(const std::optional<QString> &code) {
    if (code)
        for (const auto &e : kReviewStates)
            if (*code == QLatin1String(e.code))
                return e.value;
    return std::nullopt;
}

std::optional<QString> getCompanyReviewStatusCode(std::optional<CompanyReviewStatus> status) {
    if (const auto *e = reviewEntry(status))
        return QString::fromLatin1(e->code);
    return std::nullopt;
}

QString getCompanyReviewStatusLabel(std::optional<CompanyReviewStatus> status) {
    const auto *e = reviewEntry(status);
    return QString::fromUtf8(e ? e->label : kReviewStates[0].label);
}

CompanyReviewInfo CompanyReviewInfo::fromJson(const json::object &o) {
    CompanyReviewInfo c;
    c.createId = optText(o, "createId");
    c.joinId = optText(o, "joinId");
    c.companyName = optText(o, "companyName");
    (void)optText(o, "nickName");
    c.status = optText(o, "status");
    c.approveStatus = optText(o, "approveStatus");
    return c;
}

std::optional<CompanyReviewStatus> CompanyReviewInfo::reviewStatus() const {
    return getCompanyReviewStatus(createId ? status : approveStatus);
}

CompanyReviewInfoDetail CompanyReviewInfoDetail::fromJson(const json::object &o) {
    CompanyReviewInfoDetail d;
    d.id = optText(o, "id");
    d.socialCreditCode = optText(o, "socialCreditCode");
    d.companyName = optText(o, "companyName");
    d.nickName = optText(o, "nickName");
    d.address = optText(o, "address");
    d.contact = optText(o, "contact");
    d.telephone = optText(o, "telephone");
    d.applyPerson = optText(o, "applyPerson");
    d.applyTime = optText(o, "applyTime");
    d.reviewTime = optText(o, "reviewTime");
    d.cancelTime = optText(o, "cancelTime");
    d.status = optText(o, "status");
    d.areaServiceCode = optText(o, "areaServiceCode");
    d.businessType = optText(o, "businessType");
    d.personLimit = lenientInt(o, "personLimit");
    d.isHideMobile = optText(o, "isHideMobile");
    d.areaIds = optText(o, "areaIds");
    d.serviceAreas = optText(o, "serviceAreas");
    d.serviceAreasName = optText(o, "serviceAreasName");
    d.companyDescription = optText(o, "companyDescription");
    d.refuseReason = optText(o, "refuseReason");
    d.chargeDuty = optText(o, "chargeDuty");
    d.companyNature = optText(o, "companyNature");
    d.createUserId = optText(o, "createUserId");
    d.createUserName = optText(o, "createUserName");
    d.createTime = optText(o, "createTime");
    d.modifyTime = optText(o, "modifyTime");
    d.adminType = optText(o, "adminType");
    d.corporateName = optText(o, "corporateName");
    d.corporatePhone = optText(o, "corporatePhone");
    d.corporateIdCard = optText(o, "corporateIdCard");
    d.corporateIdCardExpireDate = optText(o, "corporateIdCardExpireDate");
    d.adminName = optText(o, "adminName");
    d.adminPhone = optText(o, "adminPhone");
    d.adminIdCard = optText(o, "adminIdCard");
    d.adminIdCardExpireDate = optText(o, "adminIdCardExpireDate");
    d.recordFlag = optText(o, "recordFlag");
    d.applyPersonMobile = optText(o, "applyPersonMobile");
    d.applyPersonName = optText(o, "applyPersonName");
    d.reSubmit = optText(o, "reSubmit");
    d.todoEdit = optText(o, "todoEdit");
    d.todoCompanyAnnexList = recordList<CommonAnnex>(o, "todoCompanyAnnexList");
    // Kept as sent: its copy is taken from the reply's budget first.
    const json::value &areas = jsonutil::member(o, "areaEntityList");
    if (areas.is_array())
        RecordBudget::takeValueFromCurrent(areas);
    d.areaEntityList = JsonTransformUtil::transformList(areas);
    return d;
}

json::object CompanyReviewInfoDetail::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["socialCreditCode"] = text(socialCreditCode);
    o["companyName"] = text(companyName);
    o["nickName"] = text(nickName);
    o["address"] = text(address);
    o["contact"] = text(contact);
    o["telephone"] = text(telephone);
    o["applyPerson"] = text(applyPerson);
    o["applyTime"] = text(applyTime);
    o["reviewTime"] = text(reviewTime);
    o["status"] = text(status);
    o["areaServiceCode"] = text(areaServiceCode);
    o["businessType"] = text(businessType);
    o["personLimit"] = personLimit;
    o["isHideMobile"] = text(isHideMobile);
    o["areaIds"] = text(areaIds);
    o["serviceAreas"] = text(serviceAreas);
    o["serviceAreasName"] = text(serviceAreasName);
    o["companyDescription"] = text(companyDescription);
    o["refuseReason"] = text(refuseReason);
    o["chargeDuty"] = text(chargeDuty);
    o["companyNature"] = text(companyNature);
    o["createUserId"] = text(createUserId);
    o["createUserName"] = text(createUserName);
    o["createTime"] = text(createTime);
    o["modifyTime"] = text(modifyTime);
    o["adminType"] = text(adminType);
    o["corporateName"] = text(corporateName);
    o["corporatePhone"] = text(corporatePhone);
    o["corporateIdCard"] = text(corporateIdCard);
    o["corporateIdCardExpireDate"] = text(corporateIdCardExpireDate);
    o["adminName"] = text(adminName);
    o["adminPhone"] = text(adminPhone);
    o["adminIdCard"] = text(adminIdCard);
    o["adminIdCardExpireDate"] = text(adminIdCardExpireDate);
    o["recordFlag"] = text(recordFlag);
    o["applyPersonMobile"] = text(applyPersonMobile);
    o["applyPersonName"] = text(applyPersonName);
    o["reSubmit"] = text(reSubmit);
    o["todoEdit"] = text(todoEdit);
    json::array annexes;
    for (const CommonAnnex &a : todoCompanyAnnexList)
        annexes.push_back(a.toJson());
    o["todoCompanyAnnexList"] = std::move(annexes);
    o["areaEntityList"] = areaEntityList;
    return o;
}

CompanyJoinReviewInfoDetail CompanyJoinReviewInfoDetail::fromJson(const json::object &o) {
    CompanyJoinReviewInfoDetail d;
    (void)optText(o, "id");
    d.companyId = optText(o, "companyId");
    (void)optText(o, "employeeName");
    (void)optText(o, "employeeId");
    (void)optText(o, "mobile");
    d.createTime = optText(o, "createTime");
    (void)optText(o, "role");
    d.approveStatus = optText(o, "approveStatus");
    d.approvalTime = optText(o, "approvalTime");
    d.cancelTime = optText(o, "cancelTime");
    d.approveRemark = optText(o, "approveRemark");
    (void)optText(o, "applyPersonName");
    (void)optText(o, "applyPersonMobile");
    return d;
}

CompanyCreateInfo CompanyCreateInfo::fromCompanyReviewInfo(const CompanyReviewInfoDetail &detail) {
    CompanyCreateInfo c;
    c.socialCreditCode = detail.socialCreditCode;
    c.companyName = detail.companyName;
    c.nickName = detail.nickName;
    c.corporateName = detail.corporateName;
    c.corporatePhone = detail.corporatePhone;
    c.corporateIdCard = detail.corporateIdCard;
    c.corporateIdCardExpireDate = detail.corporateIdCardExpireDate;
    c.address = detail.address;
    c.serviceAreas = detail.serviceAreas;
    c.serviceAreasName = detail.serviceAreasName;
    c.todoCompanyAnnexList = detail.todoCompanyAnnexList;
    c.companyType = company_codes::companyTypeFromCode(detail.businessType);
    c.reSubmit = true;
    return c;
}

QString CompanyCreateInfo::businessType() const {
    const QString code = companyType ? company_codes::companyTypeCode(*companyType) : QString();
    return code.isNull() ? QString("") : code;
}

json::object CompanyCreateInfo::toJson() const {
    json::object o;
    o["socialCreditCode"] = text(socialCreditCode);
    o["companyName"] = text(companyName);
    o["nickName"] = text(nickName);
    o["corporateName"] = text(corporateName);
    o["corporatePhone"] = text(corporatePhone);
    o["corporateIdCard"] = text(corporateIdCard);
    o["corporateSex"] = text(corporateSex);
    o["corporateAddress"] = text(corporateAddress);
    o["corporateBirthday"] = text(corporateBirthday);
    o["corporateIdCardExpireDate"] = text(corporateIdCardExpireDate);
    o["businessType"] = text(businessType());
    o["address"] = text(address);
    o["serviceAreas"] = text(serviceAreas);
    o["serviceAreasName"] = text(serviceAreasName);
    o["reSubmit"] = reSubmit;
    o["personLimit"] = -1;
    json::array annexes;
    for (const CommonAnnex &a : todoCompanyAnnexList)
        annexes.push_back(a.toJson());
    o["todoCompanyAnnexList"] = std::move(annexes);
    return o;
}
