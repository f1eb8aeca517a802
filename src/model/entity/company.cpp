#include "model/entity/company.h"

#include "util/json_transform_util.h"

namespace {
struct CompanyTypeRow {
    CompanyType type;
    const char *code;
};
constexpr CompanyTypeRow kCompanyTypes[] = {
    {CompanyType::mediation, "1"},
    {CompanyType::lawFirm, "2"},
    {CompanyType::externalMediation, "4.1"},
};

struct JobRoleRow {
    JobRoleType role;
    const char *code;
};
constexpr JobRoleRow kJobRoles[] = {
    {JobRoleType::superAdmin, "-1"},
    {JobRoleType::admin, "0"},
};

std::optional<QString> text(const json::object &o, const char *key) { return jsonutil::optString(jsonutil::member(o, key), key); }
} // namespace

namespace company_codes {

std::optional<CompanyType> companyTypeFromCode(const std::optional<QString> &code) {
    if (!code)
        return std::nullopt;
    for (const auto &row : kCompanyTypes)
        if (*code == QLatin1String(row.code))
            return row.type;
    return std::nullopt;
}

QString companyTypeCode(CompanyType type) {
    for (const auto &row : kCompanyTypes)
        if (row.type == type)
            return QLatin1String(row.code);
    return {};
}

JobRoleType jobRoleFromCode(const std::optional<QString> &code) {
    if (code)
        for (const auto &row : kJobRoles)
            if (*code == QLatin1String(row.code))
                return row.role;
    return JobRoleType::staff;
}

} // namespace company_codes

Company Company::fromJson(const json::value &v) {
    const auto *o = v.if_object();
    if (!o)
        throw JsonTypeError("Company: expected an object");
    return fromJson(*o);
}

Company Company::fromJson(const json::object &o) {
    Company c;
    const auto id = text(o, "id");
    if (!id)
        throw JsonTypeError("Company: id is required");
    c.id = *id;
    c.companyName = text(o, "companyName");
    c.nickName = text(o, "nickName");
    (void)text(o, "address");
    c.serviceAreasName = text(o, "serviceAreasName");
    c.serviceAreas = text(o, "serviceAreas");
    c.socialCreditCode = text(o, "socialCreditCode");
    c.companyDescription = text(o, "companyDescription");
    c.isHideMobile = text(o, "isHideMobile");
    c.businessType = text(o, "businessType");
    c.totalPeople = JsonTransformUtil::parseInt(jsonutil::member(o, "totalPeople"));
    (void)JsonTransformUtil::parseInt(jsonutil::member(o, "applyCount"));
    (void)text(o, "enterTime");
    c.role = text(o, "role");
    c.corporateName = text(o, "corporateName");
    c.corporatePhone = text(o, "corporatePhone");
    c.corporateIdCard = text(o, "corporateIdCard");
    c.corporateIdCardExpireDate = text(o, "corporateIdCardExpireDate");
    c.adminName = text(o, "adminName");
    (void)text(o, "chargeDuty");
    c.adminIdCard = text(o, "adminIdCard");
    c.adminIdCardExpireDate = text(o, "adminIdCardExpireDate");
    (void)text(o, "adminPhone");
    return c;
}

json::object Company::toJson() const {
    json::object o;
    o["id"] = jsonutil::fromQString(id);
    o["companyName"] = jsonutil::toJson(companyName);
    o["nickName"] = jsonutil::toJson(nickName);
    o["businessType"] = jsonutil::toJson(businessType);
    o["role"] = jsonutil::toJson(role);
    return o;
}
