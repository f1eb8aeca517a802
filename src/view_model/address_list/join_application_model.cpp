/*
 * Sends one join application and puts a failure into the model's error state. An empty id is
 * thrown as an exception inside the try, so it takes the same path as a failed request.
 */
#include "view_model/address_list/join_application_model.h"

#include "net/service/address_service.h"

#include <QPointer>
#include <stdexcept>

QCoro::Task<bool> JoinApplicationModel::joinCompany(const QString &companyId) {
    QPointer<JoinApplicationModel> self(this);
    std::exception_ptr failure;
    try {
        if (companyId.isEmpty())
            throw std::invalid_argument("机构ID为空");
        co_await addressService().applyJoinCompany(companyId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed())
        co_return !failure;
    if (failure) {
        setError(failure);
        co_return false;
    }
    co_return true;
}
