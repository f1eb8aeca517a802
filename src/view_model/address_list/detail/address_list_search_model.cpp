/*
 * Searches the address book by keyword in a single request. The keyword is wrapped as a present
 * optional, so even an empty one counts as given.
 */
#include "view_model/address_list/detail/address_list_search_model.h"

#include "net/service/address_service.h"

AddressListSearchModel::AddressListSearchModel(QObject *parent) : BaseRefreshListSearchModel<AddressListItem>(parent) {}

QCoro::Task<QList<AddressListItem>> AddressListSearchModel::loadData(int pageNum, QString keyword) {
    if (pageNum > 1)
        co_return QList<AddressListItem>();
    co_return co_await addressService().getAddressListSearchData(std::optional<QString>(keyword));
}
