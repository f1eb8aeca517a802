#pragma once
// What the client knows about the machine it runs on and about its own build: version name,
// build number, package identifier, operating system, device name and model, and the device id
// under which the platform knows this installation.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class PlatformUtils {
public:
    // The version name the platform knows (the "version" header of every request).
    static QString appVersion();
    static QCoro::Task<QString> getAppVersion();
    // The build number.
    static QCoro::Task<QString> getAppBuildVersion();
    // The application's package identifier (the build's APP_BUNDLE_ID; sent with the version check).
    static QCoro::Task<QString> getAppBundleId();
    // "windows", "linux", "macos", "android" or "ios".
    static QString getDevicePlatform();

    // An identifier of this machine, or null. On Linux it is derived from the machine id but is
    // not the machine id itself: the raw id must not leave the machine, so the client sends an
    // application-specific hash of it, stable per machine.
    static QCoro::Task<std::optional<QString>> getUniqueId();
    static QCoro::Task<QString> getDeviceName();
    static QCoro::Task<QString> getDeviceMode();

    // The installation's device id: the one stored under "kDeviceId", else the operating system's
    // name, "-" and getUniqueId() (a random text when that is missing or shorter than 8
    // characters), which is then stored.
    static QCoro::Task<QString> getDeviceId();

    // The application-specific identifier derived from a machine id text (trimmed); null when
    // the text is shorter than 8 characters.
    static std::optional<QString> appSpecificMachineId(const QByteArray &machineId);
    // The value of `key` in an os-release style text (KEY=value lines, value optionally quoted).
    static std::optional<QString> osReleaseValue(const QByteArray &content, const QByteArray &key);

    // Test-only: read the machine id and the distribution files under another root folder
    // ("" restores the real system files).
    static void setSystemRootForTesting(const QString &root);
};
