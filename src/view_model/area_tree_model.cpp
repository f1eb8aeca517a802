#include "view_model/area_tree_model.h"

#include "net/service/address_service.h"

#include <QPointer>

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
        const QList<AddressInfo> answer =
            co_await (_isSimple ? addressService().getSimpleAddressData() : addressService().getAddressData());
        if (!self || self->_generation != generation)
            co_return;
        if (answer.isEmpty()) {
            self->_provinces.clear();
            self->setEmpty();
            co_return;
        }
        // The answer's first element is the country; its children are the provinces.
        self->_provinces = answer.first().nodes;
        self->setIdle();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->_generation != generation)
        co_return;
    self->setError(failure);
}
