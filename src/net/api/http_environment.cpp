#include "net/api/http_environment.h"

#include "config/build_settings.h"

#include <QDebug>

namespace {
QString compiledPlatformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#else
    return QStringLiteral("linux");
#endif
}

QCoro::Task<QString> compiledVersion() { co_return QStringLiteral(APP_VERSION_NAME); }
} // namespace

HttpEnvironment HttpEnvironment::defaults() {
    HttpEnvironment env;
    env.baseUrl = [] { return QStringLiteral(PLATFORM_PRODUCTION_URL); };
    env.userToken = [] { return QString(); };
    env.appVersion = [] { return compiledVersion(); };
    env.platformName = [] { return compiledPlatformName(); };
    env.logout = [](const std::optional<QString> &) { qDebug() << "Logout: no listener"; };
    return env;
}

HttpEnvironment &HttpEnvironment::current() {
    static HttpEnvironment env = defaults();
    return env;
}
