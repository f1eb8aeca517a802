#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace testenv {

void isolateSettings() {
    QStandardPaths::setTestModeEnabled(true);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir(dir).removeRecursively(); // a fresh store for every run
    QDir().mkpath(dir);
}

QString uniqueKeychainService() {
    return QStringLiteral("orvalin-test-%1-%2")
        .arg(QCoreApplication::applicationName(), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace testenv
