#pragma once
// Asks the platform whether a newer version of the client exists.
#include "model/entity/account_info.h"

#include <QCoroTask>
#include <QString>

class AppVersionService {
public:
    // optSystem: "1" Android, "2" iOS, "4" macOS, "3" every other system.
    QCoro::Task<AppRemoteVersionInfo> checkAppVersion(QString optSystem, QString projectCode, QString versionCode) const;
};

AppVersionService &appVersionService();
