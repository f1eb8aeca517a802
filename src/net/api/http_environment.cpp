/*
 * Binds the HTTP clients' hooks to captureless lambdas that query their source when called, so
 * nothing is looked up while the environment is built.
 */
#include "net/api/http_environment.h"

#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "util/broadcast/event_bus.h"
#include "manager/device_utils.h"
#include "manager/sp_helper.h"

HttpEnvironment HttpEnvironment::defaults() {
    HttpEnvironment env;
    env.baseUrl = [] { return buildConfig().baseUrl(); };
    env.userToken = [] { return SpHelper::getUserToken(); };
    env.userTokenReady = [] { return StorageManager::accessTokenReady(); };
    env.appVersion = [] { return PlatformUtils::getAppVersion(); };
    env.platformName = [] { return PlatformUtils::getDevicePlatform(); };
    env.logout = [](const std::optional<QString> &message) {
        // Without a message the event is still committed, carrying a default json::value.
        EventBus::instance().commit(QStringLiteral("Logout"), message ? jsonutil::fromQString(*message) : json::value());
    };
    return env;
}

HttpEnvironment &HttpEnvironment::current() {
    // Built on the first call and then shared, so a replaced member stays replaced for later
    // callers.
    static HttpEnvironment env = defaults();
    return env;
}
