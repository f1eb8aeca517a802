#include "view_model/base/user_model.h"

#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/service/user_service.h"
#include "manager/device_utils.h"
#include "manager/storage_manager.h"
#include "manager/sp_helper.h"

#include <QDebug>
#include <QPointer>

UserModel::UserModel(QObject *parent) : BaseModel(parent), _user(SpHelper::getUserInfo()) {
    // A stored user that cannot be read is no user at all: its token must not go on being sent.
    if (!_user && StorageManager::contains(SpHelper::kUser)) {
        qDebug().noquote() << "UserModel: the stored user is unreadable; signing out";
        (void)SpHelper::clearUser();
    }
    if (_user && !_user->accessToken && !StorageManager::isAccessTokenLoaded() && StorageManager::isOpen())
        (void)takeTokenWhenLoaded();
}

QCoro::Task<void> UserModel::takeTokenWhenLoaded() {
    QPointer<UserModel> self(this);
    const auto version = _userVersion;
    co_await StorageManager::accessTokenReady();
    if (!self || !self->_user || self->_userVersion != version || self->_user->accessToken)
        co_return;
    const QString token = StorageManager::accessToken();
    if (!token.isEmpty())
        self->_user->accessToken = token;
}

UserModel &UserModel::instance() {
    // Never deleted: it lives as long as the application, and nothing may outlive it.
    static UserModel *model = new UserModel();
    return *model;
}

QCoro::Task<void> UserModel::saveUser(UserInfo info) {
    QPointer<UserModel> self(this);
    _user = info;
    ++_userVersion;
    bool userStored = false;
    try {
        const SpHelper::SavedUser saved = co_await SpHelper::storeUser(info);
        userStored = saved.user;
        if (!saved.user)
            qDebug().noquote() << "UserModel: the signed-in user could not be stored";
        if (!saved.token)
            qDebug().noquote() << "UserModel: the access token could not be stored in the keychain";
    } catch (...) {
        qDebug().noquote() << "UserModel: storing the signed-in user failed:" << errorText(std::current_exception());
    }
    // The push flag belongs with the stored user; a keychain that refuses the token does not make it
    // any less stored.
    if (userStored) {
        try {
            const bool flagStored = co_await SpHelper::setNewsStatus(info.pushFlag);
            if (!flagStored)
                qDebug().noquote() << "UserModel: the push flag could not be stored";
        } catch (...) {
            qDebug().noquote() << "UserModel: storing the push flag failed:" << errorText(std::current_exception());
        }
    }
    if (self)
        self->notifyListeners();
}

QCoro::Task<bool> UserModel::refreshUser() {
    if (!_user)
        co_return false;
    QPointer<UserModel> self(this);
    const auto version = _userVersion;
    const auto refresh = ++_lastRefresh;
    try {
        const UserInfo fresh = co_await userService().getUserInfo();
        // A reply for a user who has since signed out or been replaced, or one overtaken by a newer
        // refresh, must not be copied onto the user held now.
        if (!self || !self->_user || self->_userVersion != version || self->_lastRefresh != refresh)
            co_return false;
        UserInfo &user = *self->_user;
        user.employeeName = fresh.employeeName;
        user.mobile = fresh.mobile;
        user.headImgUrl = fresh.headImgUrl;
        user.description = fresh.description;
        user.orderReceivingStatus = fresh.orderReceivingStatus;
        user.id = fresh.id;
        user.isRealNameAuthentication = fresh.isRealNameAuthentication;
        user.pushFlag = fresh.pushFlag;
        user.practiceYear = fresh.practiceYear;
        user.serviceAreasName = fresh.serviceAreasName;
        user.serviceAreas = fresh.serviceAreas;
        (void)self->saveUser(user);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> UserModel::autoLogin() {
    if (!_user)
        co_return false;
    QPointer<UserModel> self(this);
    const auto version = _userVersion;
    const std::optional<QString> mobile = _user->mobile;
    try {
        // Also a device id that cannot be had ends in false: the splash page then opens the
        // sign-in page instead of waiting for an answer that never comes.
        const QString deviceId = co_await PlatformUtils::getDeviceId();
        if (!mobile || mobile->isEmpty())
            co_return false;
        if (!self || self->_userVersion != version)
            co_return false;
        UserInfo user = co_await userService().autoLogin(deviceId, mobile);
        if (!self || self->_userVersion != version)
            co_return false;
        co_await self->saveUser(std::move(user));
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<void> UserModel::clearUser() {
    QPointer<UserModel> self(this);
    BaseHttp::endSession(); // no upload of the signed-out user goes on, nor answers a page
    _user.reset();
    ++_userVersion;
    try {
        const bool removed = co_await SpHelper::clearUser();
        if (!removed)
            qDebug().noquote() << "UserModel: the stored user could not be removed completely";
    } catch (...) {
        qDebug().noquote() << "UserModel: removing the stored user failed:" << errorText(std::current_exception());
    }
    if (self)
        self->notifyListeners();
}
