#include "net/service/open_service.h"

#include "net/api/api.h"
#include "net/service/address_service.h"

QCoro::Task<QList<OrganizationItem>> OpenService::getOrganizationDataWithOutLogin(
    std::optional<QString> companyCondition, int pageNumber) const {
    auto pending1 = apiClient().post(QStringLiteral("/open-api/companyInfo/searchInfoPageByConditionWithOutLogin"),
                                  json::value(addressservice::organizationSearchBody(companyCondition, pageNumber)));
    HttpResponse reply =
        co_await std::move(pending1);
    co_return addressservice::readOrganizationPage(std::move(reply));
}

OpenService &openService() {
    static OpenService *instance = new OpenService;
    return *instance;
}
