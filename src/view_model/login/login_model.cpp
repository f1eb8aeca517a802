/*
 * Fetches the picture code, requests SMS codes, signs users in and registers them. getImgCode and
 * sendSms leave behind the ids that loginByCode and registerUser later send along with the codes
 * passed to them, so those requests have to come first. Sign-in and registration both add device
 * data, and their failures go through failed, which counts them and from the third on fetches a
 * new picture. Errors of the code requests are recorded and shown at once but not counted.
 */
#include "view_model/login/login_model.h"

#include "net/service/user_service.h"
#include "manager/device_utils.h"
#include "manager/sp_helper.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/user_model.h"

#include <QDebug>
#include <QPointer>

LoginModel::LoginModel(UserModel *userModel, QObject *parent) : BaseModel(parent), _userModel(userModel) {}

QCoro::Task<bool> LoginModel::getImgCode() {
    QPointer<LoginModel> self(this);
    try {
        const ImageCodeInfo info = co_await userService().getImageVerificationCode();
        if (!self)
            co_return true;
        // With AbortOnBase64DecodingErrors an invalid character makes the decoding fail instead of
        // being skipped. The throw then comes before any assignment, so the previous picture, code
        // and id stay together as one set.
        const auto decoded = QByteArray::fromBase64Encoding(info.codeImage.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw std::runtime_error("图形验证码无法读取");
        self->_imgBytes = *decoded;
        self->_imgCode = info.imgCode;
        self->_imgCodeId = info.id;
        self->notifyListeners();
        co_return true;
    } catch (...) {
        const auto e = std::current_exception();
        if (self) {
            self->setError(e);
            if (const auto &err = self->viewStateError(); err && !err->message.isEmpty())
                MyToast::show(err->message);
        }
        co_return false;
    }
}

// The mobile number is taken by value, so the coroutine keeps its own copy across the wait. On
// failure the earlier _codeId stays.
QCoro::Task<bool> LoginModel::sendSms(QString mobile, bool forRegister) {
    QPointer<LoginModel> self(this);
    try {
        QString id;
        if (forRegister) {
            id = co_await userService().sendRegisterSmsCode(mobile);
        } else {
            id = co_await userService().sendLoginSmsCode(mobile);
        }
        if (self)
            self->_codeId = id;
        co_return true;
    } catch (...) {
        const auto e = std::current_exception();
        if (self) {
            self->setError(e);
            if (const auto &err = self->viewStateError(); err && !err->message.isEmpty())
                MyToast::show(err->message);
        }
        co_return false;
    }
}

QCoro::Task<bool> LoginModel::sendLoginSmsCode(QString mobile) { co_return co_await sendSms(mobile, false); }

QCoro::Task<bool> LoginModel::sendRegisterSmsCode(QString mobile) { co_return co_await sendSms(mobile, true); }

void LoginModel::failed(std::exception_ptr e) {
    setError(e);
    ++_errorTimes;
    (void)checkErrorTimes();
}

QCoro::Task<void> LoginModel::checkErrorTimes() {
    // The first two failures do nothing more; the third fetches a picture and, if that works, the
    // count returns to 0. Otherwise it stays at 3 and the next failure tries again.
    if (_errorTimes < 3)
        co_return;
    QPointer<LoginModel> self(this);
    const bool ok = co_await getImgCode();
    if (self && ok)
        self->_errorTimes = 0;
}

namespace {
// Sign-in and registration both tell the platform which device they come from.
template <class Params>
QCoro::Task<Params> withDevice(Params p) {
    // The three device queries below run one after another; an exception from one of them reaches
    // the caller's try block and counts as a failed sign-in or registration.
    p.devicePlatform = PlatformUtils::getDevicePlatform();
    { p.deviceId = co_await PlatformUtils::getDeviceId(); }
    { p.brand = co_await PlatformUtils::getDeviceName(); }
    { p.model = co_await PlatformUtils::getDeviceMode(); }
    co_return p;
}
} // namespace

QCoro::Task<bool> LoginModel::loginByCode(QString mobile, QString code, QString imgCode) {
    QPointer<LoginModel> self(this);
    setBusy();
    try {
        LoginParams p;
        { p = co_await withDevice(std::move(p)); }
        if (!self)
            co_return false;
        p.mobile = mobile;
        // The ids are read after the device queries, so one replaced during that wait is sent in
        // its newer form.
        p.codeId = _codeId;
        p.code = code;
        p.imgCodeId = _imgCodeId;
        p.imgCode = imgCode;
        const UserInfo user = co_await userService().login(std::move(p));
        if (!self)
            co_return false;
        { co_await _userModel->saveUser(user); }
        {
            const bool stored = co_await SpHelper::setLoginName(mobile);
            // A false answer is turned into an exception, so it ends in the catch block like a
            // failed request.
            if (!stored)
                throw std::runtime_error("登录信息保存失败");
        }
        if (self)
            self->setIdle();
        co_return true;
    } catch (...) {
        if (self)
            self->failed(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> LoginModel::registerUser(QString employeeName, QString mobile, QString imgCode, QString code,
                                           QString companyId) {
    QPointer<LoginModel> self(this);
    setBusy();
    UserInfo user;
    try {
        RegisterParams p;
        { p = co_await withDevice(std::move(p)); }
        if (!self)
            co_return false;
        p.employeeName = employeeName;
        p.mobile = mobile;
        p.codeId = _codeId;
        p.code = code;
        p.imgCodeId = _imgCodeId;
        p.imgCode = imgCode;
        p.companyId = companyId; // an empty text when none was typed
        user = co_await userService().registerUser(std::move(p));
    } catch (...) {
        if (self)
            self->failed(std::current_exception());
        co_return false;
    }
    if (!self)
        co_return false;
    (void)_userModel->saveUser(user);
    // The registration has succeeded by now, so an exception while storing the name is only logged
    // and the result stays true.
    try {
        co_await SpHelper::setLoginName(mobile);
    } catch (...) {
        qDebug().noquote() << "LoginModel: the login name could not be stored";
    }
    if (self)
        self->setIdle();
    co_return true;
}
