// Without a reachable credential store the token must stay in memory for the run only.
#include <QtTest>
#include <QCoroTask>
#include "manager/storage_manager.h"
#include "manager/sp_helper.h"
#include "view_model/base/user_model.h"
#include "support/test_env.h"

class TestStorageManagerNoKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Before any credential-store job: point the session bus at nothing.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvalin-test-bus");
        qunsetenv("DISPLAY");
        testenv::isolateSettings();
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
    }

    void tokenKeptInMemoryOnly() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store is unavailable.*memory for this run only"));
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QCOMPARE(SpHelper::getUserToken(), QString());

        UserInfo user;
        user.id = "u1";
        user.mobile = "13800000001";
        user.accessToken = "memory-only-token-77";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store is unavailable.*memory for this run only"));
        QCOMPARE(QCoro::waitFor(SpHelper::saveUser(user)), false); // not persisted, and said so
        QCOMPARE(SpHelper::getUserToken(), QStringLiteral("memory-only-token-77"));
        QCOMPARE(SpHelper::getUserInfo()->accessToken, std::optional<QString>("memory-only-token-77"));

        QFile file(StorageManager::storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("13800000001"));
        QVERIFY(!bytes.contains("memory-only-token-77"));

        // The next run has no token.
        StorageManager::resetForTesting();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store is unavailable"));
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QCOMPARE(SpHelper::getUserToken(), QString());
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u1"));
    }

    // A token found in "kUser" leaves the file even when the credential store cannot take it.
    void strayTokenNeverStaysInTheClear() {
        StorageManager::resetForTesting();
        {
            QSettings raw(StorageManager::storePath(), QSettings::IniFormat);
            raw.setValue("kUser", "{\"id\":\"u2\",\"accessToken\":\"stray-token-31\"}");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store is unavailable"));
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QCOMPARE(SpHelper::getUserToken(), QStringLiteral("stray-token-31"));
        QFile file(StorageManager::storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("stray-token-31"));
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u2"));
    }

    // A credential store that refuses the token does not skip the push flag: the user himself was
    // stored, and his flag belongs with him.
    void pushFlagStoredWithoutKeyring() {
        StorageManager::resetForTesting();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store is unavailable"));
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(true)));
        UserInfo user;
        user.id = "u3";
        user.mobile = "13800000003";
        user.accessToken = "memory-only-token-78";
        user.pushFlag = false;
        UserModel model;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("credential store is unavailable"));
        QCoro::waitFor(model.saveUser(user));
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u3"));
        QCOMPARE(SpHelper::getNewsStatus(), false);
    }
};

QTEST_GUILESS_MAIN(TestStorageManagerNoKeyring)
#include "tst_storage_manager_no_keyring.moc"
