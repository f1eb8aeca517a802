#pragma once
// One organisation of the signed-in user, with his role in it.
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <optional>

// The organisation's business, from Company::businessType.
enum class CompanyType { mediation, lawFirm, externalMediation };

// The user's role in an organisation, from Company::role.
enum class JobRoleType { superAdmin, admin, staff };

namespace company_codes {
// Wire codes; codes are compared as exact texts ("4.1" is not "4" or "4.10").
std::optional<CompanyType> companyTypeFromCode(const std::optional<QString> &code);
QString companyTypeCode(CompanyType type);
// "-1" super administrator, "0" administrator, anything else (none included) staff.
JobRoleType jobRoleFromCode(const std::optional<QString> &code);
} // namespace company_codes

struct Company {
    QString id;
    std::optional<QString> companyName;
    std::optional<QString> nickName;
    std::optional<QString> serviceAreasName;
    std::optional<QString> serviceAreas;
    std::optional<QString> socialCreditCode;
    std::optional<QString> companyDescription;
    std::optional<QString> isHideMobile;
    std::optional<QString> businessType;
    std::int64_t totalPeople = 0;
    std::optional<QString> role;
    std::optional<QString> corporateName;
    std::optional<QString> corporatePhone;
    std::optional<QString> corporateIdCard;
    std::optional<QString> corporateIdCardExpireDate;
    std::optional<QString> adminName;
    std::optional<QString> adminIdCard;
    std::optional<QString> adminIdCardExpireDate;

    // Throws JsonTypeError when "id" is not a text, a listed text key holds another kind, or
    // "totalPeople"/"applyCount" hold a boolean, list or object.
    static Company fromJson(const json::object &o);
    static Company fromJson(const json::value &v); // also throws when v is no object

    // The five keys kept in the cached organisation list and compared between lists:
    // "id", "companyName", "nickName", "businessType", "role" (nulls included).
    json::object toJson() const;

    std::optional<CompanyType> companyType() const { return company_codes::companyTypeFromCode(businessType); }
    JobRoleType myJobRole() const { return company_codes::jobRoleFromCode(role); }
    bool isStaff() const { return myJobRole() == JobRoleType::staff; }

    bool operator==(const Company &) const = default;
};
