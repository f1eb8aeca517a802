#pragma once
// The start every test program that talks to the platform shares: its own preferences and cache, the
// loopback platform server listening and made the platform of the process, and, for the tests that
// keep a session, a fresh store with a keychain service of the program's own.
#include "manager/storage_manager.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "util/file_util.h"

#include <QCoro/QCoroTask>
#include <QDir>

namespace testsupport {

// Call first thing in initTestCase(); false when the server does not listen.
[[nodiscard]] inline bool startPlatform(PlatformServer &server) {
    testenv::isolateSettings();
    if (!server.listen())
        return false;
    server.installAsPlatform();
    return true;
}

// The same, from an empty cache: no picture that an earlier run of the program stored.
[[nodiscard]] inline bool startPlatformWithEmptyCache(PlatformServer &server) {
    if (!startPlatform(server))
        return false;
    QDir(FileUtil::cacheDir()).removeRecursively();
    return true;
}

// An empty store for the signed-in session, its secrets in a keychain service no other program sees.
[[nodiscard]] inline bool startSessionStore() {
    StorageManager::setKeychainService(testenv::uniqueKeychainService());
    return QCoro::waitFor(StorageManager::init());
}

} // namespace testsupport
