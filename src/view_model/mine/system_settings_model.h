#pragma once
// The settings page's data: the push switch, the size of the client's own cache, the installed
// version and the platform's answer to the version check. The home page also makes one of these,
// belonging to no page, only to run the version check once at start.
//
// Every load is numbered: an answer is kept only while no newer load of its kind has started, so a
// slow answer never overwrites a newer one.
#include "model/entity/account_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

class UserModel;

class SystemSettingsModel : public BaseModel {
    Q_OBJECT
public:
    // userModel: whose user is refreshed after a push change (the application's when null).
    explicit SystemSettingsModel(UserModel *userModel = nullptr, QObject *parent = nullptr);

    const QString &cacheSize() const { return _cacheSize; }
    const QString &appVersionName() const { return _appVersionName; }
    const std::optional<AppRemoteVersionInfo> &remoteVersionInfo() const { return _remoteVersionInfo; }
    bool newsNotify() const { return _newsNotify; }
    // A newer build is offered: an answer whose "hasUpdate" is true and whose address is not empty.
    bool isHaveNewVersion() const;

    // The first load: the stored push flag, the version name, the cache size; then notifies and
    // starts the version check without waiting for it. Never fails.
    QCoro::Task<void> initData();

    // Asks the platform to switch push on ("0") or off ("1"). On success the switch and the stored
    // flag follow and the user is refreshed; on failure the error's text is a plain toast and
    // nothing changes. True when the platform accepted.
    QCoro::Task<bool> setNewsNotify(bool value);

    // Clears the client's cache folder and measures it again. False when something could not be
    // deleted (what could be deleted is gone all the same).
    QCoro::Task<bool> clearCacheFile();

    // Sends this build's number and identity and keeps the answer. Failures go to the debug console
    // only and keep the earlier answer. Never fails.
    QCoro::Task<void> checkUpdate();

    // "1" Android, "2" iOS, "4" macOS, "3" every other system.
    static QString optSystem();
    // The version row and "软件下载" are not offered on macOS.
    static bool offersVersionRow();

signals:
    // Only the switch follows this; the other rows follow `changed`.
    void newsNotifyChanged(bool on);

private:
    QCoro::Task<void> loadCacheFileSize();
    QCoro::Task<void> loadAppVersionName();
    void setNewsNotifyValue(bool on);

    QPointer<UserModel> _userModel;
    QString _cacheSize = QStringLiteral("0K");
    QString _appVersionName = QStringLiteral("1.0.0");
    std::optional<AppRemoteVersionInfo> _remoteVersionInfo;
    bool _newsNotify = true;

    std::uint64_t _checkRun = 0;
    std::uint64_t _cacheRun = 0;
    std::uint64_t _pushRun = 0;
};
