#include "net/service/app_version_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"

QCoro::Task<AppRemoteVersionInfo> AppVersionService::checkAppVersion(QString optSystem, QString projectCode,
                                                                     QString versionCode) const {
    const QueryParams query{{"versionCode", versionCode}, {"projectType", "1"}, {"projectCode", projectCode}, {"optSystem", optSystem}};
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/version-service/version/checkVersion"), query);
    co_return serviceframe::record<AppRemoteVersionInfo>(reply);
}

AppVersionService &appVersionService() {
    static AppVersionService *instance = new AppVersionService;
    return *instance;
}
