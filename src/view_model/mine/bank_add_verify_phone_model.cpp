#include "view_model/mine/bank_add_verify_phone_model.h"

#include "net/service/user_service.h"
#include "view_model/base/my_toast.h"

#include <QDebug>
#include <QPointer>

BankAddVerifyPhoneModel::BankAddVerifyPhoneModel(QString mobile, QObject *parent)
    : BaseModel(parent), _mobile(std::move(mobile)) {
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
}

QString BankAddVerifyPhoneModel::buttonText() const {
    return isCounting() ? QStringLiteral("确认提交(") + QString::number(_currTime) + QStringLiteral("s)")
                        : QStringLiteral("重新获取验证码");
}

QCoro::Task<bool> BankAddVerifyPhoneModel::requestCode() {
    if (_requesting || isDisposed())
        co_return false;
    QPointer<BankAddVerifyPhoneModel> self(this);
    _requesting = true;
    notifyListeners();
    QString id;
    std::exception_ptr failure;
    try {
        id = co_await userService().sendVerificationCode(_mobile);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed())
        co_return false;
    _requesting = false;
    if (failure || id.isEmpty()) {
        const QString text = failure ? describeError(failure).error.message : QString();
        qDebug().noquote() << "bank card SMS failed:" << text;
        MyToast::show(text.isEmpty() ? QStringLiteral("验证码发送失败，请重试") : text);
        notifyListeners();
        co_return false;
    }
    _smsId = id;
    _currTime = kCountdownSeconds;
    _timer.start();
    notifyListeners();
    co_return true;
}

std::optional<QVariantMap> BankAddVerifyPhoneModel::confirm(const QString &code) const {
    if (!isCounting() || _smsId.isEmpty() || code.size() < kCodeLength)
        return std::nullopt;
    return QVariantMap{{QStringLiteral("smsCodeId"), _smsId}, {QStringLiteral("smsCode"), code}};
}

void BankAddVerifyPhoneModel::tick() {
    if (_currTime > 0)
        --_currTime;
    if (_currTime == 0)
        _timer.stop();
    notifyListeners();
}

void BankAddVerifyPhoneModel::dispose() {
    _timer.stop();
    BaseModel::dispose();
}
