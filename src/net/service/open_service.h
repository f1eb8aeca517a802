#pragma once
// The one platform call answered without a signed-in user: the organisation search of registration.
#include "model/entity/address_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class OpenService {
public:
    // As AddressService::getOrganizationData.
    QCoro::Task<QList<OrganizationItem>> getOrganizationDataWithOutLogin(std::optional<QString> companyCondition,
                                                                         int pageNumber) const;
};

OpenService &openService();
