#include "view_model/mine/account_cancellation_model.h"

#include "net/service/user_service.h"
#include "view_model/base/my_toast.h"

#include <QPointer>

AccountCancellationModel::AccountCancellationModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<bool> AccountCancellationModel::cancelAccount() {
    QPointer<AccountCancellationModel> self(this);
    try {
        co_await userService().cancelAccount();
        co_return true; // closed on the platform, whether or not the page is still there
    } catch (...) {
        const auto error = std::current_exception();
        // The text for the user even when the page has gone: the refusal must not pass unseen.
        const ViewStateError described = BaseModel::describeError(error).error;
        if (self)
            self->setError(error);
        MyToast::show(described.message);
        co_return false;
    }
}
