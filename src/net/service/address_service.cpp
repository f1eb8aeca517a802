#include "net/service/address_service.h"

#include "config/build_config.h"
#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"
#include "manager/sp_helper.h"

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
    HttpResponse reply = co_await apiClient().get(path("companyI/getLoginUserFirmAndMediationOrg"));
    co_return serviceframe::lenientList<Company>(std::move(reply));
}

QCoro::Task<Company> AddressService::getCompanyInfo(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    HttpResponse reply = co_await apiClient().post(path("todoCompany/searchCreateCompanyInfoById"), {}, query);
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
    HttpResponse reply = co_await apiClient().post(path("companyI/companyEditApp"), json::value(std::move(body)));
    co_return serviceframe::record<Company>(reply);
}

QCoro::Task<json::value> AddressService::hidePhoneChange(std::optional<QString> companyId, bool hide) const {
    const QueryParams query{{"isHideMobile", hide ? "1" : "0"}, {"companyId", companyId}};
    co_return serviceframe::data(co_await apiClient().post(path("companyI/updateIsHideMobile"), {}, query));
}

QCoro::Task<QList<OrganizationItem>> AddressService::getOrganizationData(std::optional<QString> companyCondition,
                                                                         int pageNumber) const {
    HttpResponse reply =
        co_await apiClient().post(path("companyI/searchInfoPageByCondition"),
                                  json::value(addressservice::organizationSearchBody(companyCondition, pageNumber)));
    co_return addressservice::readOrganizationPage(std::move(reply));
}

QCoro::Task<QList<AddressInfo>> AddressService::getAddressData() const {
    HttpResponse reply = co_await apiClient().get(path("area/getAreaTree"));
    co_return serviceframe::strictList<AddressInfo>(reply);
}

QCoro::Task<QList<AddressInfo>> AddressService::getSimpleAddressData() const {
    HttpResponse reply = co_await apiClient().get(path("area/getSimpleAreaTree"));
    co_return serviceframe::strictList<AddressInfo>(reply);
}

QCoro::Task<QList<AddressInfo>> AddressService::getOwnArea() const {
    const QString userId = SpHelper::getUserId();
    const QString target = path("area/findAreaByEmployeeId/") +
                           servicepath::segment(userId.isEmpty() ? std::nullopt : std::optional<QString>(userId),
                                                "signed-in user's id");
    HttpResponse reply = co_await apiClient().get(target);
    co_return serviceframe::lenientList<AddressInfo>(std::move(reply));
}

QCoro::Task<QList<AddressListItem>> AddressService::getAddressListSearchData(std::optional<QString> keyword) const {
    json::object body = appNameBody();
    body["searchName"] = jsonutil::toJson(keyword);
    HttpResponse reply =
        co_await apiClient().post(path("employeeAppI/getAppEmployeeCompanyList"), json::value(std::move(body)));
    co_return serviceframe::lenientList<AddressListItem>(std::move(reply));
}

QCoro::Task<QList<CompanyMember>> AddressService::getEmployeeList(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    HttpResponse reply = co_await apiClient().get(path("employeeCompanyI/getAllEmployeeByCompanyId"), query);
    co_return serviceframe::lenientList<CompanyMember>(std::move(reply));
}

QCoro::Task<json::value> AddressService::getApplyNum(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    co_return serviceframe::data(co_await apiClient().post(path("employeeAppI/countNewEmployee"), {}, query));
}

QCoro::Task<QList<EmpApplyItem>> AddressService::getNewApplyData(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    HttpResponse reply = co_await apiClient().post(path("employeeAppI/getTodoEmpByComId"), {}, query);
    co_return serviceframe::strictList<EmpApplyItem>(reply);
}

QCoro::Task<void> AddressService::handleApply(std::optional<QString> id, std::optional<QString> approveStatus,
                                              std::optional<QString> approveRemark) const {
    const QueryParams query{{"id", id}, {"approveStatus", approveStatus}, {"approveRemark", approveRemark}};
    co_await apiClient().post(path("todoEmployeeAppI/todoApproveEmployee"), {}, query);
}

QCoro::Task<json::value> AddressService::applyJoinCompany(std::optional<QString> companyId) const {
    const QueryParams query{{"companyId", companyId}};
    co_return serviceframe::data(co_await apiClient().post(path("todoEmployeeAppI/saveApplyInfo"), {}, query));
}

QCoro::Task<json::value> AddressService::cancelApplyJoinCompany(std::optional<QString> id) const {
    const QueryParams query{{"id", id}, {"status", "8"}};
    co_return serviceframe::data(co_await apiClient().post(path("todoemployeeI/updateStatus"), {}, query));
}

QCoro::Task<QList<CompanyReviewInfo>> AddressService::getApplyJoinRecord() const {
    HttpResponse reply = co_await apiClient().post(path("employeeAppI/searchSelfAllApplyEmployeeCompanyList"),
                                                   json::value(appNameBody()));
    co_return serviceframe::lenientList<CompanyReviewInfo>(std::move(reply));
}

QCoro::Task<CompanyJoinReviewInfoDetail> AddressService::getCompanyJoinReviewDetail(std::optional<QString> id) const {
    const QString target = path("employeeAppI/getById/") + servicepath::segment(id, "join application id");
    HttpResponse reply = co_await apiClient().get(target);
    co_return serviceframe::record<CompanyJoinReviewInfoDetail>(reply);
}

QCoro::Task<HttpResponse> AddressService::applyResign(std::optional<QString> ecId) const {
    const QueryParams query{{"ecId", ecId}};
    co_return co_await apiClient().post(path("employeeAppI/leaveAndDelete"), {}, query);
}

QCoro::Task<HttpResponse> AddressService::setAdmin(std::optional<QString> ecId, bool flag) const {
    const QueryParams query{{"ecId", ecId}, {"isAdmin", flag ? "0" : "1"}};
    co_return co_await apiClient().post(path("employeeAppI/setAdmin"), {}, query);
}

QCoro::Task<json::value> AddressService::createOrganization(CompanyCreateInfo info) const {
    co_return serviceframe::data(co_await apiClient().post(path("todoCompany/saveInfo"), json::value(info.toJson())));
}

QCoro::Task<json::value> AddressService::checkCompanyIsCreated(std::optional<QString> creditCode) const {
    const QString target = path("todoCompany/checkDuplicate/") + servicepath::segment(creditCode, "credit code");
    co_return serviceframe::data(co_await apiClient().get(target));
}

QCoro::Task<QList<CompanyReviewInfo>> AddressService::getCreateRecord() const {
    HttpResponse reply =
        co_await apiClient().post(path("todoCompany/searchSelfAllCreateCompanyList"), json::value(appNameBody()));
    co_return serviceframe::lenientList<CompanyReviewInfo>(std::move(reply));
}

QCoro::Task<CompanyReviewInfoDetail> AddressService::getCompanyReviewDetail(std::optional<QString> id) const {
    const QString target = path("todoCompany/findById/") + servicepath::segment(id, "creation application id");
    HttpResponse reply = co_await apiClient().get(target);
    co_return serviceframe::record<CompanyReviewInfoDetail>(reply);
}

QCoro::Task<std::optional<CompanyReviewInfoDetail>> AddressService::getCompanyCreateRecordUnderReview() const {
    HttpResponse reply = co_await apiClient().get(path("todoCompany/getTodoCompanyByPhone"));
    if (!reply.data.is_object())
        co_return std::nullopt;
    co_return serviceframe::record<CompanyReviewInfoDetail>(reply);
}

QCoro::Task<json::value> AddressService::cancelCreateCompany(std::optional<QString> id) const {
    const QueryParams query{{"id", id}, {"status", "3"}};
    co_return serviceframe::data(co_await apiClient().post(path("todoCompany/updateStatus"), {}, query));
}

AddressService &addressService() {
    static AddressService *instance = new AddressService;
    return *instance;
}
