#pragma once
// The organisations of the user backend: the user's own, profiles and their editing, members and
// roles, joining and leaving, join and creation applications, the organisation search and the
// region trees.
#include "model/entity/address_info.h"
#include "model/entity/company.h"
#include "model/entity/company_review_info.h"
#include "net/api/http_response.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// Absent values are left out of the body (the one body of the platform that does so).
struct EditOrganizationParams {
    std::optional<QString> companyDescription;
    std::optional<QString> id;
    std::optional<QString> nickName;
    std::optional<QString> serviceAreas;
    std::optional<QString> serviceAreasName;
};

class AddressService {
public:
    QCoro::Task<QList<Company>> getMyCompanyData() const;
    QCoro::Task<Company> getCompanyInfo(std::optional<QString> companyId) const;
    QCoro::Task<Company> editOrganization(EditOrganizationParams params) const;
    QCoro::Task<json::value> hidePhoneChange(std::optional<QString> companyId, bool hide) const;
    // A null data gives an empty list; a data that is no object fails.
    QCoro::Task<QList<OrganizationItem>> getOrganizationData(std::optional<QString> companyCondition,
                                                             int pageNumber) const;
    QCoro::Task<QList<AddressInfo>> getAddressData() const;
    QCoro::Task<QList<AddressInfo>> getSimpleAddressData() const;
    // The stored user's regions; fails before any request when no user is stored.
    QCoro::Task<QList<AddressInfo>> getOwnArea() const;
    QCoro::Task<QList<AddressListItem>> getAddressListSearchData(std::optional<QString> keyword = std::nullopt) const;
    QCoro::Task<QList<CompanyMember>> getEmployeeList(std::optional<QString> companyId) const;
    QCoro::Task<json::value> getApplyNum(std::optional<QString> companyId) const;
    QCoro::Task<QList<EmpApplyItem>> getNewApplyData(std::optional<QString> companyId) const;
    // approveStatus "1" approves, "2" rejects; approveRemark is the reason of a rejection.
    QCoro::Task<void> handleApply(std::optional<QString> id, std::optional<QString> approveStatus,
                                  std::optional<QString> approveRemark) const;
    QCoro::Task<json::value> applyJoinCompany(std::optional<QString> companyId) const;
    QCoro::Task<json::value> cancelApplyJoinCompany(std::optional<QString> id) const;
    QCoro::Task<QList<CompanyReviewInfo>> getApplyJoinRecord() const;
    QCoro::Task<CompanyJoinReviewInfoDetail> getCompanyJoinReviewDetail(std::optional<QString> id) const;
    QCoro::Task<HttpResponse> applyResign(std::optional<QString> ecId) const;
    // Sends "isAdmin" "0" for true (revoke) and "1" for false (appoint).
    QCoro::Task<HttpResponse> setAdmin(std::optional<QString> ecId, bool flag) const;
    QCoro::Task<json::value> createOrganization(CompanyCreateInfo info) const;
    QCoro::Task<json::value> checkCompanyIsCreated(std::optional<QString> creditCode) const;
    QCoro::Task<QList<CompanyReviewInfo>> getCreateRecord() const;
    QCoro::Task<CompanyReviewInfoDetail> getCompanyReviewDetail(std::optional<QString> id) const;
    // Null when data is no JSON object.
    QCoro::Task<std::optional<CompanyReviewInfoDetail>> getCompanyCreateRecordUnderReview() const;
    QCoro::Task<json::value> cancelCreateCompany(std::optional<QString> id) const;
};

AddressService &addressService();

namespace addressservice {
// The organisation search's answer: null gives an empty list, otherwise data's "content" leniently.
QList<OrganizationItem> readOrganizationPage(HttpResponse &&reply);
// The search body shared with the search that needs no sign-in.
json::object organizationSearchBody(const std::optional<QString> &companyCondition, int pageNumber);
} // namespace addressservice
