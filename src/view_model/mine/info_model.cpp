/*
 * Keeps an editable copy of the signed-in user and loads his qualification. The up... methods
 * change one part of a duplicate and hand it to updateUserInfo, which sends the profile and
 * replaces the copy on success. Reloads are numbered so that the newest wins, and _userVersion
 * also lets a saved change beat a reload that started before it. Failures of saves and uploads go
 * through fail, which sets the error state and shows the text.
 */
#include "view_model/mine/info_model.h"

#include <QPointer>

#include "manager/sp_helper.h"
#include "net/api/request_error.h"
#include "net/service/file_service.h"
#include "net/service/user_service.h"
#include "util/k_file_picker.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/picture_check.h"
#include "view_model/base/user_model.h"

namespace {
// Prefers the user held in memory, then the stored one, then an empty record, so the constructor
// always has something to copy.
UserInfo currentUser() {
    if (const auto &u = UserModel::instance().user())
        return *u;
    return SpHelper::getUserInfo().value_or(UserInfo{});
}
} // namespace

InfoModel::InfoModel(QObject *parent) : BaseModel(parent), _userInfo(currentUser()) {}

void InfoModel::initData() {
    (void)loadUserInfo();
    (void)loadAuthStatus();
}

QCoro::Task<void> InfoModel::loadUserInfo() {
    QPointer<InfoModel> self(this);
    const auto generation = ++_userLoad;
    // Remembers the copy's state before waiting. If this reads 3 and a save finishes meanwhile,
    // the version is 4 on return and the reload is dropped, so the older answer cannot undo the
    // save.
    const auto version = _userVersion;
    (void)co_await UserModel::instance().refreshUser();
    // A newer reload, or a change saved meanwhile, wins over this one.
    if (!self || self->_userLoad != generation || self->_userVersion != version)
        co_return;
    self->_userInfo = currentUser();
    // Saves and reloads both raise the version, because either one makes a reload begun earlier
    // out of date.
    ++self->_userVersion;
    self->notifyListeners();
}

QCoro::Task<void> InfoModel::loadAuthStatus() {
    QPointer<InfoModel> self(this);
    const auto generation = ++_authLoad;
    CertificationInfo info;
    try {
        info = co_await userService().getCertification();
    } catch (...) {
        // After a failure the optional still holds a value, so a finished load without a
        // qualification differs from one that has not answered yet.
        info = CertificationInfo::fromJson(json::object{});
    }
    if (!self || self->_authLoad != generation)
        co_return;
    self->_certificationInfo = info;
    self->notifyListeners();
}

// The error state is set in either case; only the toast is left out when the session ended.
void InfoModel::fail(std::exception_ptr error) {
    setError(error);
    // An avatar upload stopped by a sign-out tells nothing more: the sign-in page says why.
    if (viewStateError() && !endedWithSession(error))
        MyToast::show(viewStateError()->message);
}

// The fields are copied, not moved, into the request because `changed` itself becomes the new copy
// once the platform accepts it. The area list goes only into the request and stays unset for
// changes that do not concern areas.
QCoro::Task<bool> InfoModel::updateUserInfo(UserInfo changed, std::optional<QList<AddressIds>> serviceAreaList) {
    QPointer<InfoModel> self(this);
    UpdateUserInfoParams p;
    p.employeeName = changed.employeeName;
    p.headImgUrl = changed.headImgUrl;
    p.description = changed.description;
    p.orderReceivingStatus = changed.orderReceivingStatus;
    p.practiceYear = changed.practiceYear;
    p.serviceAreas = changed.serviceAreas;
    p.serviceAreasName = changed.serviceAreasName;
    p.serviceAreaList = std::move(serviceAreaList);
    try {
        (void)co_await userService().updateUserInfo(std::move(p));
    } catch (...) {
        if (self)
            self->fail(std::current_exception());
        co_return false;
    }
    // The change is already saved on the platform, so a model that has gone still reports success.
    if (!self)
        co_return true;
    self->_userInfo = std::move(changed);
    ++self->_userVersion;
    self->notifyListeners();
    co_return true;
}

QCoro::Task<bool> InfoModel::upNickName(QString name) {
    // Edits a duplicate, so _userInfo keeps the last accepted values while the request runs and
    // after a refusal. The other field updates work the same way.
    UserInfo u = _userInfo;
    u.employeeName = name;
    co_return co_await updateUserInfo(std::move(u));
}

QCoro::Task<bool> InfoModel::upUserDesc(QString text) {
    UserInfo u = _userInfo;
    u.description = text;
    co_return co_await updateUserInfo(std::move(u));
}

QCoro::Task<bool> InfoModel::upPracticeYear(QString code) {
    UserInfo u = _userInfo;
    u.practiceYear = code;
    co_return co_await updateUserInfo(std::move(u));
}

QCoro::Task<bool> InfoModel::upReceiveStatus(ReceiveOrderStatus status) {
    UserInfo u = _userInfo;
    u.orderReceivingStatus = receiveorder::value(status);
    co_return co_await updateUserInfo(std::move(u));
}

// The two strings become part of the copy on success, while the list of ids is passed on for the
// request alone.
QCoro::Task<bool> InfoModel::upServiceArea(QList<AddressIds> areas, QString serviceAreas, QString serviceAreasName) {
    UserInfo u = _userInfo;
    u.serviceAreas = serviceAreas;
    u.serviceAreasName = serviceAreasName;
    co_return co_await updateUserInfo(std::move(u), std::move(areas));
}

QCoro::Task<bool> InfoModel::upAvatar(QString path, ProgressCallback onSendProgress) {
    QPointer<InfoModel> self(this);
    // Only a picture the client shows becomes the avatar; a refusal says why and sends nothing.
    const picturecheck::Verdict verdict = co_await picturecheck::checkFile(path, kImageExtensions);
    if (!self)
        co_return false;
    if (!verdict.accepted()) {
        MyToast::showInfo(verdict.message);
        co_return false;
    }
    std::optional<QString> fileId;
    try {
        const FileUploadInfo stored = co_await fileService().upload(path, std::move(onSendProgress));
        fileId = stored.id;
    } catch (...) {
        if (self)
            self->fail(std::current_exception());
        co_return false;
    }
    if (!self)
        co_return false;
    // Read after the upload rather than before it, so a profile change saved during a long upload
    // is included and not overwritten with old values.
    UserInfo u = self->_userInfo;
    u.headImgUrl = fileId;
    co_return co_await self->updateUserInfo(std::move(u));
}
