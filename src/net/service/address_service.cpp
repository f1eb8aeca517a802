#include "net/service/address_service.h"

#include "config/build_config.h"
#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"
#include "util/helper/sp_helper.h"

namespace {
QString path(const char *tail) { return QStringLiteral("/user-service/") + QLatin1String(tail); }

json::object appNameBody() {
    json::object body;
    body["appName"] = jsonutil::fromQString(buildConfig().appName);
    return body;
}
} // namespace

namespace addressservice {
QList<OrganizationItem> readOrganizationPage(HttpResponse &&reply) {
    if (reply.data.is_null())
        return {};
    return serviceframe::lenientListUnderContent<OrganizationItem>(std::move(reply));
}

json::object organizationSearchBody(const std::optional<QString> &companyCondition, int pageNumber) {
    json::object search = appNameBody();
    search["companyCondition"] = jsonutil::toJson(companyCondition);
    return serviceframe::pagedBody(pageNumber, std::move(search));
}
} // namespace addressservice

QCoro::Task<QList<Company>> AddressService::getMyCompanyData() const {
    auto pending1 = apiClient().get(path("companyI/getLoginUserFirmAndMediationOrg"));
    HttpResponse reply = co_await std::move(pending1);
    co_return serviceframe::lenientList<Company>(std::move(reply));
}

QCoro::Task<Company> AddressService::getCompanyInfo(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    auto pending2 = apiClient().post(path("todoCompany/searchCreateCompanyInfoById"), {}, query);
    HttpResponse reply =
        co_await std::move(pending2);
    co_return serviceframe::record<Company>(reply);
}

QCoro::Task<Company> AddressService::editOrganization(EditOrganizationParams p) const {
    json::object body;
    body["id"] = jsonutil::toJson(p.id);
    if (p.nickName)
        body["nickName"] = jsonutil::fromQString(*p.nickName);
    if (p.serviceAreas) {
        body["serviceAreas"] = jsonutil::fromQString(*p.serviceAreas);
        body["serviceAreasName"] = jsonutil::toJson(p.serviceAreasName);
    }
    if (p.companyDescription)
        body["companyDescription"] = jsonutil::fromQString(*p.companyDescription);
    auto pending3 = apiClient().post(path("companyI/companyEditApp"), json::value(std::move(body)));
    HttpResponse reply = co_await std::move(pending3);
    co_return serviceframe::record<Company>(reply);
}

QCoro::Task<json::value> AddressService::hidePhoneChange(std::optional<QString> companyId, bool hide) const {
    const QueryParams query{{"isHideMobile", hide ? "1" : "0"}, {"companyId", companyId}};
    auto pending4 = apiClient().post(
        path("companyI/updateIsHideMobile"), {},
        query);
    co_return serviceframe::data(co_await std::move(pending4));
}

QCoro::Task<QList<OrganizationItem>> AddressService::getOrganizationData(std::optional<QString> companyCondition,
                                                                         int pageNumber) const {
    auto pending5 = apiClient().post(path("companyI/searchInfoPageByCondition"),
                                  json::value(addressservice::organizationSearchBody(companyCondition, pageNumber)));
    HttpResponse reply =
        co_await std::move(pending5);
    co_return addressservice::readOrganizationPage(std::move(reply));
}

QCoro::Task<QList<AddressInfo>> AddressService::getAddressData() const {
    auto pending6 = apiClient().get(path("area/getAreaTree"));
    HttpResponse reply = co_await std::move(pending6);
    co_return serviceframe::strictList<AddressInfo>(reply);
}

QCoro::Task<QList<AddressInfo>> AddressService::getSimpleAddressData() const {
    auto pending7 = apiClient().get(path("area/getSimpleAreaTree"));
    HttpResponse reply = co_await std::move(pending7);
    co_return serviceframe::strictList<AddressInfo>(reply);
}

QCoro::Task<QList<AddressInfo>> AddressService::getOwnArea() const {
    const QString userId = SpHelper::getUserId();
    const QString target = path("area/findAreaByEmployeeId/") +
                           servicepath::segment(userId.isEmpty() ? std::nullopt : std::optional<QString>(userId),
                                                "signed-in user's id");
    auto pending8 = apiClient().get(target);
    HttpResponse reply = co_await std::move(pending8);
    co_return serviceframe::lenientList<AddressInfo>(std::move(reply));
}

QCoro::Task<QList<AddressListItem>> AddressService::getAddressListSearchData(std::optional<QString> keyword) const {
    json::object body = appNameBody();
    body["searchName"] = jsonutil::toJson(keyword);
    auto pending9 = apiClient().post(path("employeeAppI/getAppEmployeeCompanyList"), json::value(std::move(body)));
    HttpResponse reply =
        co_await std::move(pending9);
    co_return serviceframe::lenientList<AddressListItem>(std::move(reply));
}

QCoro::Task<QList<CompanyMember>> AddressService::getEmployeeList(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    auto pending10 = apiClient().get(path("employeeCompanyI/getAllEmployeeByCompanyId"), query);
    HttpResponse reply =
        co_await std::move(pending10);
    co_return serviceframe::lenientList<CompanyMember>(std::move(reply));
}

QCoro::Task<json::value> AddressService::getApplyNum(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    auto pending11 = apiClient().post(path("employeeAppI/countNewEmployee"), {}, query);
    co_return serviceframe::data(
        co_await std::move(pending11));
}

QCoro::Task<QList<EmpApplyItem>> AddressService::getNewApplyData(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    auto pending12 = apiClient().post(path("employeeAppI/getTodoEmpByComId"), {}, query);
    HttpResponse reply =
        co_await std::move(pending12);
    co_return serviceframe::strictList<EmpApplyItem>(reply);
}

QCoro::Task<void> AddressService::handleApply(std::optional<QString> id, std::optional<QString> approveStatus,
                                              std::optional<QString> approveRemark) const {
    const QueryParams query{{"id", id}, {"approveStatus", approveStatus}, {"approveRemark", approveRemark}};
    auto pending13 = apiClient().post(path("todoEmployeeAppI/todoApproveEmployee"), {},
                              query);
    co_await std::move(pending13);
}

QCoro::Task<json::value> AddressService::applyJoinCompany(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    auto pending14 = apiClient().post(path("todoEmployeeAppI/saveApplyInfo"), {}, query);
    co_return serviceframe::data(
        co_await std::move(pending14));
}

QCoro::Task<json::value> AddressService::cancelApplyJoinCompany(std::optional<QString> id) const {
    const QueryParams query{{"id", id}, {"status", "8"}};
    auto pending15 = apiClient().post(path("todoemployeeI/updateStatus"), {}, query);
    co_return serviceframe::data(
        co_await std::move(pending15));
}

QCoro::Task<QList<CompanyReviewInfo>> AddressService::getApplyJoinRecord() const {
    auto pending16 = apiClient().post(path("employeeAppI/searchSelfAllApplyEmployeeCompanyList"),
                                                   json::value(appNameBody()));
    HttpResponse reply = co_await std::move(pending16);
    co_return serviceframe::lenientList<CompanyReviewInfo>(std::move(reply));
}

QCoro::Task<CompanyJoinReviewInfoDetail> AddressService::getCompanyJoinReviewDetail(std::optional<QString> id) const {
    const QString target = path("employeeAppI/getById/") + servicepath::segment(id, "join application id");
    auto pending17 = apiClient().get(target);
    HttpResponse reply = co_await std::move(pending17);
    co_return serviceframe::record<CompanyJoinReviewInfoDetail>(reply);
}

QCoro::Task<HttpResponse> AddressService::applyResign(std::optional<QString> ecId) const {
    const QueryParams query{{"ecId", ecId}};
    auto pending18 = apiClient().post(path("employeeAppI/leaveAndDelete"), {}, query);
    co_return co_await std::move(pending18);
}

QCoro::Task<HttpResponse> AddressService::setAdmin(std::optional<QString> ecId, bool flag) const {
    const QueryParams query{{"ecId", ecId}, {"isAdmin", flag ? "0" : "1"}};
    auto pending19 = apiClient().post(path("employeeAppI/setAdmin"), {},
                                        query);
    co_return co_await std::move(pending19);
}

QCoro::Task<json::value> AddressService::createOrganization(CompanyCreateInfo info) const {
    auto pending20 = apiClient().post(path("todoCompany/saveInfo"), json::value(info.toJson()));
    co_return serviceframe::data(co_await std::move(pending20));
}

QCoro::Task<json::value> AddressService::checkCompanyIsCreated(std::optional<QString> creditCode) const {
    const QString target = path("todoCompany/checkDuplicate/") + servicepath::segment(creditCode, "credit code");
    auto pending21 = apiClient().get(target);
    co_return serviceframe::data(co_await std::move(pending21));
}

QCoro::Task<QList<CompanyReviewInfo>> AddressService::getCreateRecord() const {
    auto pending22 = apiClient().post(path("todoCompany/searchSelfAllCreateCompanyList"), json::value(appNameBody()));
    HttpResponse reply =
        co_await std::move(pending22);
    co_return serviceframe::lenientList<CompanyReviewInfo>(std::move(reply));
}

QCoro::Task<CompanyReviewInfoDetail> AddressService::getCompanyReviewDetail(std::optional<QString> id) const {
    const QString target = path("todoCompany/findById/") + servicepath::segment(id, "creation application id");
    auto pending23 = apiClient().get(target);
    HttpResponse reply = co_await std::move(pending23);
    co_return serviceframe::record<CompanyReviewInfoDetail>(reply);
}

QCoro::Task<std::optional<CompanyReviewInfoDetail>> AddressService::getCompanyCreateRecordUnderReview() const {
    auto pending24 = apiClient().get(path("todoCompany/getTodoCompanyByPhone"));
    HttpResponse reply = co_await std::move(pending24);
    if (!reply.data.is_object())
        co_return std::nullopt;
    co_return serviceframe::record<CompanyReviewInfoDetail>(reply);
}

QCoro::Task<json::value> AddressService::cancelCreateCompany(std::optional<QString> id) const {
    const QueryParams query{{"id", id}, {"status", "3"}};
    auto pending25 = apiClient().post(path("todoCompany/updateStatus"), {}, query);
    co_return serviceframe::data(
        co_await std::move(pending25));
}

AddressService &addressService() {
    static AddressService *instance = new AddressService;
    return *instance;
}
