/*
 * Answers questions about the build from compiled-in values and about the machine from system
 * files or Qt, chosen by operating system at compile time. On Linux the names and the machine
 * identifier come from small files under /etc, read through readSystemFile() and picked apart by
 * the static parsers. getDeviceId() ties these together: it prefers the stored id and otherwise
 * builds one from the platform name and getUniqueId(), then stores it. The preferences should
 * therefore be open before it is called.
 */
#include "manager/device_utils.h"

#include "config/build_config.h"
#include "config/build_settings.h"
#include "manager/storage_manager.h"
#include "manager/sp_helper.h"
#include "util/random_util.h"

#include <QFile>
#include <QHostInfo>
#include <QMessageAuthenticationCode>
#include <QSysInfo>

namespace {
// Put before each absolute path in readSystemFile(); while it is empty the real files are read.
QString &systemRoot() {
    static QString root;
    return root;
}

// Null means that the file could not be opened; an empty file gives an empty array instead.
std::optional<QByteArray> readSystemFile(const QString &path) {
    QFile file(systemRoot() + path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(64 * 1024); // these files are tiny; never read an unbounded amount
}

// Fixed per application, so the identifier differs from the one any other program derives.
constexpr char kMachineIdPurpose[] = "orvalin-client/device-id/v1";
} // namespace

// Cuts the build suffix: "1.4.2+37" gives "1.4.2", and a name without "+" is returned whole.
QString PlatformUtils::appVersion() { return QStringLiteral(APP_VERSION_NAME).section(QLatin1Char('+'), 0, 0); }

QCoro::Task<QString> PlatformUtils::getAppVersion() { co_return appVersion(); }

QCoro::Task<QString> PlatformUtils::getAppBuildVersion() {
    // A copy: co_return of a member would move the configuration's own text out.
    co_return QString(buildConfig().versionCode);
}

QCoro::Task<QString> PlatformUtils::getAppBundleId() { co_return QStringLiteral(APP_BUNDLE_ID); }

QString PlatformUtils::getDevicePlatform() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

std::optional<QString> PlatformUtils::appSpecificMachineId(const QByteArray &machineId) {
    // Trimmed first, so a line break at the end of the file changes neither the length check nor
    // the hash.
    const QByteArray id = machineId.trimmed();
    if (id.size() < 8)
        return std::nullopt;
    // Keyed with the machine id over an application-specific text: the result is stable per
    // machine and reveals nothing of the machine id.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(QByteArray(kMachineIdPurpose), id, QCryptographicHash::Sha256).toHex());
}

// Returns the first line whose key matches exactly; later lines with the same key are not looked
// at. Null means no such key, while "KEY=" gives an empty text.
std::optional<QString> PlatformUtils::osReleaseValue(const QByteArray &content, const QByteArray &key) {
    for (const QByteArray &rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // Skips lines without "=" (-1) and lines that start with it (0), which have no key.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        QByteArray value = line.mid(eq + 1).trimmed();
        // The length check keeps a lone quote character from counting as both the opening and the
        // closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            const char quote = value.front();
            value = value.mid(1, value.size() - 2);
            // Backslash escapes are resolved only inside double quotes; single-quoted and bare
            // values are taken literally.
            if (quote == '"') {
                QByteArray unescaped;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    // Drops the backslash and keeps the character after it, so a\"b becomes a"b. A
                    // backslash at the very end has nothing to escape and stays.
                    if (value[i] == '\\' && i + 1 < value.size())
                        ++i;
                    unescaped.append(value[i]);
                }
                value = unescaped;
            }
        }
        return QString::fromUtf8(value);
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> PlatformUtils::getUniqueId() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    const auto machineId = readSystemFile(QStringLiteral("/etc/machine-id"));
    if (!machineId)
        co_return std::nullopt;
    co_return appSpecificMachineId(*machineId);
#elif defined(Q_OS_WIN)
    const QString domain = QHostInfo::localDomainName();
    const QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        co_return std::nullopt;
    // A machine "pc1" in the domain "corp" gives "pc1.corp".
    co_return domain.isEmpty() ? host : host + QLatin1Char('.') + domain;
#elif defined(Q_OS_MACOS)
    co_return QSysInfo::currentCpuArchitecture();
#else
    co_return std::nullopt;
#endif
}

QCoro::Task<QString> PlatformUtils::getDeviceMode() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // A missing file and a missing NAME line both end in the plain "Linux" below.
    if (const auto osRelease = readSystemFile(QStringLiteral("/etc/os-release")))
        if (auto name = osReleaseValue(*osRelease, "NAME"))
            co_return *name;
    co_return QStringLiteral("Linux");
#elif defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    co_return QSysInfo::machineHostName();
#else
    co_return getDevicePlatform();
#endif
}

QCoro::Task<QString> PlatformUtils::getDeviceName() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    if (const auto osRelease = readSystemFile(QStringLiteral("/etc/os-release")))
        if (auto name = osReleaseValue(*osRelease, "PRETTY_NAME"))
            co_return *name;
    // Second choice, for systems where os-release is absent or has no PRETTY_NAME.
    if (const auto lsbRelease = readSystemFile(QStringLiteral("/etc/lsb-release")))
        if (auto name = osReleaseValue(*lsbRelease, "DISTRIB_DESCRIPTION"))
            co_return *name;
    co_return QStringLiteral("Linux");
#elif defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    co_return QSysInfo::machineHostName();
#else
    co_return co_await getDeviceMode();
#endif
}

QCoro::Task<QString> PlatformUtils::getDeviceId() {
    const QString stored = StorageManager::getString(SpHelper::kDeviceId);
    if (!stored.isEmpty())
        co_return stored;
    QString identifier = (co_await getUniqueId()).value_or(QString());
    // Also catches the null case, which became an empty text above.
    if (identifier.size() < 8)
        identifier = RandomUtil::randomBit();
    // With the Linux hash this is "linux-" and 64 hex digits, 70 characters in all. The id is
    // returned whether or not storing it succeeds.
    const QString deviceId = getDevicePlatform() + QLatin1Char('-') + identifier;
    (void)StorageManager::putString(SpHelper::kDeviceId, deviceId);
    co_return deviceId;
}

void PlatformUtils::setSystemRootForTesting(const QString &root) { systemRoot() = root; }
