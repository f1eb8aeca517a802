/*
 * Works out the server addresses from one base address: the test override when one is set, else
 * the compiled-in address of the current flavour. baseUrl() makes that choice on each call, and
 * the agreement and socket addresses run its result through the static helpers, so a new flavour
 * or override shows in the next call.
 */
#include "config/build_config.h"

#include "config/build_settings.h"

namespace {
// Handed out by reference, so that the setter and baseUrl() work on the same text.
QString &baseUrlOverride() {
    static QString override;
    return override;
}
} // namespace

QString flavorText(Flavor flavor) {
    switch (flavor) {
    case Flavor::production:
        return QStringLiteral("Flavor.production");
    case Flavor::staging:
        return QStringLiteral("Flavor.staging");
    case Flavor::develop:
        break;
    }
    return QStringLiteral("Flavor.develop");
}

BuildConfig::BuildConfig()
    : appTitle(QStringLiteral("Orvalin律师")),
      appName(QStringLiteral("ridaviVev")),
      versionCode(QStringLiteral(APP_VERSION_CODE)),
      flavor(Flavor::develop),
      downloadUrl(QStringLiteral(PLATFORM_DOWNLOAD_URL)) {}

QString BuildConfig::flavorBaseUrl(Flavor flavor) {
    switch (flavor) {
    case Flavor::production:
        return QStringLiteral(PLATFORM_PRODUCTION_URL);
    case Flavor::staging:
        return QStringLiteral(PLATFORM_STAGING_URL);
    case Flavor::develop:
        break;
    }
    return QStringLiteral(PLATFORM_DEVELOP_URL);
}

QString BuildConfig::baseUrl() const {
    const QString &override = baseUrlOverride();
    return override.isEmpty() ? flavorBaseUrl(flavor) : override;
}

// Plain text replacement: "host:19443/api" with "userAgreement.html" becomes
// "host:8000/staticResource/userAgreement.html". A base without port 19443 keeps the port it has.
QString BuildConfig::agreementUrlFrom(const QString &base, const QString &page) {
    QString url = base;
    url.replace(QStringLiteral(":19443"), QStringLiteral(":8000"));
    url.remove(QStringLiteral("/api"));
    return url + QStringLiteral("/staticResource/") + page;
}

QString BuildConfig::socketUrlFrom(const QString &base) {
    const qsizetype sep = base.indexOf(QStringLiteral("://"));
    const QString rest = sep < 0 ? QStringLiteral("://") + base : base.mid(sep);
    const bool secure = sep >= 0 && base.left(sep).compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    return (secure ? QStringLiteral("wss") : QStringLiteral("ws")) + rest + QStringLiteral("/web-socket/ws");
}

QString BuildConfig::userAgreementUrl() const {
    return agreementUrlFrom(baseUrl(), QStringLiteral("userAgreement.html"));
}

QString BuildConfig::privacyAgreementUrl() const {
    return agreementUrlFrom(baseUrl(), QStringLiteral("privacyAgreement.html"));
}

QString BuildConfig::secrecyAgreementUrl() const {
    return agreementUrlFrom(baseUrl(), QStringLiteral("secrecyAgreement.html"));
}

QString BuildConfig::socketUrl() const { return socketUrlFrom(baseUrl()); }

void BuildConfig::setBaseUrlOverrideForTesting(const QString &base) { baseUrlOverride() = base; }

BuildConfig &buildConfig() {
    static BuildConfig config;
    return config;
}
