/*
 * Fills the settings values one after another in initData; each loader catches its own failure, so
 * the next still runs. The user's two actions are setNewsNotify, which changes the flag on the
 * platform first and locally after, and clearCacheFile, which ends in the same measuring step that
 * initData uses. Each coroutine holds a QPointer to the model and tests it after waiting, because
 * the model may be destroyed while the coroutine is suspended.
 */
#include "view_model/mine/system_settings_model.h"

#include "net/service/app_version_service.h"
#include "net/service/user_service.h"
#include "manager/device_utils.h"
#include "util/file_util.h"
#include "manager/sp_helper.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/user_model.h"

#include <QDebug>

namespace {
QString describe(std::exception_ptr error) { return BaseModel::describeError(error).printed; }
} // namespace

SystemSettingsModel::SystemSettingsModel(UserModel *userModel, QObject *parent)
    : BaseModel(parent), _userModel(userModel) {}

bool SystemSettingsModel::isHaveNewVersion() const {
    return _remoteVersionInfo && _remoteVersionInfo->hasUpdate && _remoteVersionInfo->path &&
           !_remoteVersionInfo->path->isEmpty();
}

QString SystemSettingsModel::optSystem() {
#if defined(Q_OS_ANDROID)
    return QStringLiteral("1");
#elif defined(Q_OS_IOS)
    return QStringLiteral("2");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("4");
#else
    return QStringLiteral("3");
#endif
}

bool SystemSettingsModel::offersVersionRow() {
#if defined(Q_OS_MACOS)
    return false;
#else
    return true;
#endif
}

// Emits even when the value is unchanged. setNewsNotify needs that after a failure: it passes the
// current value again so that the switch leaves the position the user tried. Once disposed, the
// field is still written but nothing is emitted.
void SystemSettingsModel::setNewsNotifyValue(bool on) {
    _newsNotify = on;
    if (!isDisposed())
        emit newsNotifyChanged(on);
}

QCoro::Task<void> SystemSettingsModel::initData() {
    QPointer<SystemSettingsModel> self(this);
    setNewsNotifyValue(SpHelper::getNewsStatus());
    co_await loadAppVersionName();
    if (!self)
        co_return;
    co_await self->loadCacheFileSize();
    if (!self)
        co_return;
    // Listeners hear of the loaded values before the version check starts, so those rows do not
    // wait for it. Dropping the task does not stop the coroutine; checkUpdate catches its own
    // errors and notifies when its answer arrives.
    self->notifyListeners();
    (void)self->checkUpdate();
}

QCoro::Task<void> SystemSettingsModel::loadAppVersionName() {
    QPointer<SystemSettingsModel> self(this);
    try {
        const QString name = co_await PlatformUtils::getAppVersion();
        if (self)
            self->_appVersionName = name;
    } catch (...) {
        // Ends here so that initData goes on to the cache size. The earlier text stays, "1.0.0" if
        // no name was ever read.
        qDebug().noquote() << "SystemSettingsModel: the version name could not be read:"
                           << describe(std::current_exception());
    }
}

QCoro::Task<void> SystemSettingsModel::loadCacheFileSize() {
    // If initData measures as run 1 and a clearing then starts run 2, a late result of run 1 finds
    // _cacheRun at 2 and is dropped, so the size from before the clearing does not come back.
    const std::uint64_t run = ++_cacheRun;
    QPointer<SystemSettingsModel> self(this);
    try {
        const QString size = co_await FileUtil::loadCacheFormatSize();
        if (self && self->_cacheRun == run)
            self->_cacheSize = size;
    } catch (...) {
        qDebug().noquote() << "SystemSettingsModel: the cache could not be measured:"
                           << describe(std::current_exception());
    }
}

QCoro::Task<bool> SystemSettingsModel::setNewsNotify(bool value) {
    const std::uint64_t run = ++_pushRun;
    QPointer<SystemSettingsModel> self(this);
    try {
        co_await userService().pushFlag(value ? QStringLiteral("0") : QStringLiteral("1"));
    } catch (...) {
        const auto error = std::current_exception();
        if (self) {
            self->setError(error);
            if (const auto &e = self->viewStateError())
                MyToast::show(e->message);
            // The switch shows again what the platform still has.
            if (self->_pushRun == run)
                self->setNewsNotifyValue(self->_newsNotify);
        }
        co_return false;
    }
    // The request went through, so the result is true even with the model gone.
    if (!self)
        co_return true;
    // Switching on (run 1) and quickly off (run 2) leaves _pushRun at 2: the answer to run 1 then
    // touches neither the switch nor the stored flag, but it still refreshes the user.
    if (self->_pushRun == run) {
        self->setNewsNotifyValue(value);
        // Stored now, not only when the refreshed user arrives: a failed refresh must not bring the
        // old state back on the next start.
        (void)SpHelper::setNewsStatus(value);
    }
    // _userModel is a QPointer, so the application's user model also steps in when the given one
    // has been destroyed meanwhile.
    UserModel *users = self->_userModel ? self->_userModel.data() : &UserModel::instance();
    (void)users->refreshUser();
    co_return true;
}

QCoro::Task<bool> SystemSettingsModel::clearCacheFile() {
    QPointer<SystemSettingsModel> self(this);
    bool cleared = false;
    try {
        cleared = co_await FileUtil::clearCache();
    } catch (...) {
        qDebug().noquote() << "SystemSettingsModel: clearing the cache failed:" << describe(std::current_exception());
    }
    // Reached with false both when clearCache reports it and when it throws.
    if (!cleared)
        qDebug().noquote() << "SystemSettingsModel: some of the cache could not be deleted";
    if (!self)
        co_return cleared;
    // Measured again after a failure too, since part of the cache may be gone.
    co_await self->loadCacheFileSize();
    if (self)
        self->notifyListeners();
    co_return cleared;
}

QCoro::Task<void> SystemSettingsModel::checkUpdate() {
    const std::uint64_t run = ++_checkRun;
    QPointer<SystemSettingsModel> self(this);
    try {
        const QString projectCode = co_await PlatformUtils::getAppBundleId();
        const QString versionCode = co_await PlatformUtils::getAppBuildVersion();
        const AppRemoteVersionInfo info =
            co_await appVersionService().checkAppVersion(optSystem(), projectCode, versionCode);
        // One test after all three waits is enough: until here the coroutine uses only its own
        // locals and no member.
        if (!self || self->_checkRun != run)
            co_return;
        self->_remoteVersionInfo = info;
        self->notifyListeners();
    } catch (...) {
        qDebug().noquote() << "SystemSettingsModel: the version check failed:" << describe(std::current_exception());
    }
}
