#include "view_model/base/area_tree_model.h"

#include "net/service/address_service.h"

#include <QPointer>

QCoro::Task<std::optional<QList<AddressInfo>>> loadAreaProvinces(bool isSimple) {
    const QList<AddressInfo> answer =
        co_await (isSimple ? addressService().getSimpleAddressData() : addressService().getAddressData());
    if (answer.isEmpty())
        co_return std::nullopt;
    // The answer's first element is the country; its children are the provinces.
    co_return answer.first().nodes;
}

AreaTreeModel::AreaTreeModel(bool isSimple, QObject *parent) : BaseModel(parent), _isSimple(isSimple) {
    // Nothing is known before the first load: no view may take the empty list for the platform's.
    setBusy();
}

void AreaTreeModel::dispose() {
    ++_generation; // answers still in flight are dropped
    BaseModel::dispose();
}

QCoro::Task<void> AreaTreeModel::load() {
    QPointer<AreaTreeModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    std::exception_ptr failure;
    try {
        std::optional<QList<AddressInfo>> provinces = co_await loadAreaProvinces(_isSimple);
        if (!self || self->_generation != generation)
            co_return;
        if (!provinces) {
            self->_provinces.clear();
            self->setEmpty();
            co_return;
        }
        self->_provinces = std::move(*provinces);
        self->setIdle();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->_generation != generation)
        co_return;
    self->setError(failure);
}
