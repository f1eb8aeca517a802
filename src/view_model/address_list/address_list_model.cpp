/*
 * Loads the address book and sends its membership changes to the address service, refusing an
 * empty id before a request is made. Resigning and administrator changes share runModelAction,
 * while joining handles its own failure because that one goes to the error state instead of a
 * toast.
 */
#include "view_model/address_list/address_list_model.h"

#include "net/service/address_service.h"
#include "view_model/base/model_action.h"

#include <QPointer>

AddressListModel::AddressListModel(QObject *parent) : BaseRefreshListModel<AddressListItem>(parent) {}

QCoro::Task<QList<AddressListItem>> AddressListModel::loadData(int pageNum) {
    // The first page is the whole address book.
    if (pageNum > 1)
        co_return QList<AddressListItem>();
    co_return co_await addressService().getAddressListSearchData();
}

QCoro::Task<bool> AddressListModel::joinCompany(QString companyId) {
    if (companyId.isEmpty())
        co_return false;
    QPointer<AddressListModel> self(this);
    std::exception_ptr failure;
    try {
        co_await addressService().applyJoinCompany(companyId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may be destroyed during the wait, so the guard is tested before a member is used.
    // The caller then gets false even if the application was accepted.
    if (!self)
        co_return false;
    if (failure) {
        setError(failure);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> AddressListModel::applyResign(QString ecId) {
    if (ecId.isEmpty())
        co_return false;
    co_return co_await runModelAction(this, addressService().applyResign(ecId));
}

QCoro::Task<bool> AddressListModel::setAdmin(QString ecId, bool flag) {
    if (ecId.isEmpty())
        co_return false;
    co_return co_await runModelAction(this, addressService().setAdmin(ecId, flag));
}
