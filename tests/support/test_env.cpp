#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace testenv {

void isolateSettings() {
    QStandardPaths::setTestModeEnabled(true);
    // The test-mode configuration folder is shared by every test program; each program keeps its
    // preferences in its own application folder (named after the program), and only that folder
    // is wiped, so programs running in parallel never delete each other's store.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir(dir).removeRecursively(); // a fresh store for every run
    QDir().mkpath(dir);
    // And a fresh cache (the pictures an earlier run downloaded are not served), again the
    // program's own folder only.
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
}

QString uniqueKeychainService() {
    return QStringLiteral("orvalin-test-%1-%2")
        .arg(QCoreApplication::applicationName(), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace testenv
