/*
 * Runs the SMS code requests behind a change of phone number and the input checks that come before
 * them. sendSmsCode stores the id of the code it requested, and invalidSmsCode and updatePhone
 * send that id along with what the user typed, so neither makes a request before a send has
 * succeeded. Errors from the service end in failed, provided the model still exists.
 */
#include "view_model/mine/update_phone_model.h"

#include "net/service/user_service.h"
#include "view_model/base/my_toast.h"

#include <QPointer>

namespace {
const QString kWrongCode = QStringLiteral("验证码错误");
} // namespace

UpdatePhoneModel::UpdatePhoneModel(QObject *parent) : BaseModel(parent) {}

// Records the error first, then shows the message read back from viewStateError.
bool UpdatePhoneModel::failed(std::exception_ptr error) {
    setError(error);
    if (const auto &e = viewStateError())
        MyToast::show(e->message);
    return false;
}

QCoro::Task<bool> UpdatePhoneModel::sendSmsCode(QString mobile) {
    // Dropped before the request, so while a new code is on its way, or after its sending failed,
    // the id of the previous code cannot be used.
    _msgId.reset();
    const std::uint64_t run = ++_sendRun;
    QPointer<UpdatePhoneModel> self(this);
    try {
        const QString id = co_await userService().sendVerificationCode(mobile, QStringLiteral("1"));
        // With two quick requests, the first answer finds _sendRun at 2 and returns false without
        // storing its id. A late failure is kept quiet by the same test.
        if (!self || self->_sendRun != run)
            co_return false; // a newer request owns the code id now
        self->_msgId = id;
        self->notifyListeners();
        co_return true;
    } catch (...) {
        const auto error = std::current_exception();
        if (self && self->_sendRun == run)
            self->failed(error);
        co_return false;
    }
}

// Despite the name, true means that the code was accepted.
QCoro::Task<bool> UpdatePhoneModel::invalidSmsCode(QString code) {
    if (!_msgId) {
        MyToast::show(kWrongCode);
        co_return false;
    }
    QPointer<UpdatePhoneModel> self(this);
    try {
        co_await userService().checkSmsCode(code, *_msgId);
        // An accepted code still gives false when the model is gone, as no page is left to go on
        // to the next step.
        co_return bool(self);
    } catch (...) {
        const auto error = std::current_exception();
        if (self)
            self->failed(error);
        co_return false;
    }
}

QCoro::Task<bool> UpdatePhoneModel::updatePhone(QString mobile, QString code) {
    if (!_msgId) {
        MyToast::show(kWrongCode);
        co_return false;
    }
    QPointer<UpdatePhoneModel> self(this);
    try {
        co_await userService().updatePhoneCode(mobile, code, *_msgId);
        MyToast::showSuccess(QStringLiteral("手机号修改成功"));
        co_return true; // the number changed on the platform, whether or not the page is still there
    } catch (...) {
        const auto error = std::current_exception();
        if (self)
            self->failed(error);
        co_return false;
    }
}

// An absent code skips the code check, while a present but empty one fails it. The number is
// checked first, so an empty number with an empty code asks for the number.
std::optional<QString> UpdatePhoneModel::checkCurrentNumber(const QString &number, const QString &userMobile,
                                                            const std::optional<QString> &code) {
    if (number.isEmpty())
        return QStringLiteral("请输入手机号");
    if (number != userMobile)
        return QStringLiteral("手机号与原手机号不一致");
    if (code && code->isEmpty())
        return QStringLiteral("请输入验证码");
    return std::nullopt;
}

std::optional<QString> UpdatePhoneModel::checkNewNumber(const QString &number, const std::optional<QString> &code) {
    if (number.isEmpty())
        return QStringLiteral("请输入手机号");
    if (code && code->isEmpty())
        return QStringLiteral("请输入验证码");
    return std::nullopt;
}
