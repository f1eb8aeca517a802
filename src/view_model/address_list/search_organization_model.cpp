#include "view_model/address_list/search_organization_model.h"

#include "net/service/address_service.h"
#include "net/service/open_service.h"

SearchOrganizationModel::SearchOrganizationModel(bool signedIn, QObject *parent)
    : BaseRefreshListSearchModel<OrganizationItem>(parent), _signedIn(signedIn) {}

QCoro::Task<QList<OrganizationItem>> SearchOrganizationModel::loadData(int pageNum, QString keyword) {
    // Only a keyword with no characters at all sends nothing; blanks are a keyword like any other.
    if (keyword.isEmpty()) {
        _list.clear();
        co_return QList<OrganizationItem>();
    }
    if (_signedIn)
        co_return co_await addressService().getOrganizationData(keyword, pageNum);
    co_return co_await openService().getOrganizationDataWithOutLogin(keyword, pageNum);
}
