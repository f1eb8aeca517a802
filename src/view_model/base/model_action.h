#pragma once
// One call of a model that changes something on the platform (join, leave, approve, cancel...).
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QPointer>
#include <exception>

// True when the platform took the call. A refusal or failure shows the error toast, unless the
// model went while the call ran, and gives false.
template <class T>
QCoro::Task<bool> runModelAction(BaseModel *model, QCoro::Task<T> call) {
    QPointer<BaseModel> self(model);
    std::exception_ptr failure;
    try {
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        model->showErrorToast(failure);
        co_return false;
    }
    co_return true;
}
