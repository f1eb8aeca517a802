#include "net/service/open_service.h"

#include "net/api/api.h"
#include "net/service/address_service.h"

QCoro::Task<QList<OrganizationItem>> OpenService::getOrganizationDataWithOutLogin(
    std::optional<QString> companyCondition, int pageNumber) const {
    HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/open-api/companyInfo/searchInfoPageByConditionWithOutLogin"),
                                  json::value(addressservice::organizationSearchBody(companyCondition, pageNumber)));
    co_return addressservice::readOrganizationPage(std::move(reply));
}

OpenService &openService() {
    static OpenService *instance = new OpenService;
    return *instance;
}
