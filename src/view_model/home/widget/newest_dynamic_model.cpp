/*
 * Replaces the ticker lines with the service's answer. A model destroyed or disposed during the
 * wait, an overtaken load or a failed request gives false and leaves the lines untouched.
 */
#include "view_model/home/widget/newest_dynamic_model.h"

#include "net/service/message_service.h"

#include <QPointer>

QCoro::Task<bool> NewestDynamicModel::load() {
    QPointer<NewestDynamicModel> self(this);
    const auto generation = ++_generation;
    try {
        QList<NewestDynamic> list = co_await messageService().getNewestDynamic();
        if (!self || self->isDisposed() || self->_generation != generation)
            co_return false;
        self->_list = std::move(list);
        self->notifyListeners();
        co_return true;
    } catch (...) {
        // Quiet: the lines stay as they were.
    }
    co_return false;
}
