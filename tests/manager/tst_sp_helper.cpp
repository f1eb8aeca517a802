/*
 * Checks how SpHelper keeps the signed-in user, the access token and the organisation lists across
 * sign-in, restart and sign-out. saveUser splits a user in two: the record goes into
 * StorageManager's settings file under "kUser" with a null token, the token into the system
 * credential store, and getUserInfo joins them again. The tests also inspect or alter both places
 * directly, and reopening the store stands for a restart. Tests that need the credential store are
 * skipped without a session bus.
 */
#include <QtTest>
#include <QCoroTask>
#include <qt6keychain/keychain.h>
#include "manager/storage_manager.h"
#include "manager/sp_helper.h"
#include "net/api/api.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"

// This has to be a macro: QSKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on.
#define REQUIRE_KEYRING()                                                                                    \
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))                                             \
    QSKIP("needs a session bus with an unlocked keyring (scripts/test.sh provides one)")

namespace {
// Asks the credential store directly instead of StorageManager, so a copy held in memory cannot
// hide a missing entry. Absence gives nullopt, while a timeout or another error gives a marker
// text, so neither can pass for a removed token.
std::optional<QString> credentialStoreEntry(const QString &service) {
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey("accessToken");
    // The spy is connected before start() so that the signal cannot be missed. QtKeychain jobs
    // delete themselves after finishing by default, so the result must be read before the event
    // loop runs again.
    QSignalSpy done(job, &QKeychain::Job::finished);
    job->start();
    if (!done.wait(20000))
        return QStringLiteral("<no answer>");
    if (job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    return job->error() == QKeychain::NoError ? job->textData() : QStringLiteral("<error>");
}

UserInfo user(const QString &id, const QString &mobile, const QString &token) {
    UserInfo u;
    u.id = id;
    u.mobile = mobile;
    u.employeeName = "张三";
    u.accessToken = token;
    u.pushFlag = false;
    return u;
}

Company company(const QString &id, const QString &type, const QString &role) {
    Company c;
    c.id = id;
    c.companyName = "机构" + id;
    c.businessType = type;
    c.role = role;
    c.totalPeople = 30;
    c.adminName = "李四";
    return c;
}

void reopen() {
    StorageManager::resetForTesting();
    QVERIFY(QCoro::waitFor(StorageManager::init()));
}
} // namespace

class TestSpHelper : public QObject {
    Q_OBJECT
    QString _service;

private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void init() {
        StorageManager::resetForTesting();
        QFile::remove(StorageManager::storePath());
        _service = testenv::uniqueKeychainService();
        // The service name is set before init() opens the store, so that the token is looked up
        // under this test's own name.
        StorageManager::setKeychainService(_service);
        QVERIFY(QCoro::waitFor(StorageManager::init()));
    }

    // QtTest calls this after failed and skipped tests as well. Service names are unique per test,
    // so no later test would clear a token left behind here.
    void cleanup() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QCoro::waitFor(StorageManager::removeAccessToken());
        StorageManager::resetForTesting();
    }

    void withoutUser() {
        QVERIFY(!SpHelper::getUserInfo());
        QCOMPARE(SpHelper::getUserToken(), QString());
        QCOMPARE(SpHelper::getUserId(), QString());
        QCOMPARE(SpHelper::getUserMobile(), QString());
        QCOMPARE(SpHelper::selectCompanyIdKey(), QStringLiteral("kSelectCompanyId_"));
        QCOMPARE(SpHelper::companyListKey(), QStringLiteral("kCompanyList_"));
        QVERIFY(SpHelper::getCompanyList().isEmpty());
        QCOMPARE(SpHelper::getSelectCompanyId(), QString());
        QCOMPARE(SpHelper::getNewsStatus(), true);
        QCOMPARE(SpHelper::getUserAgree(), false);
        // Both values are the opposite of the defaults just checked, so a lost write cannot look
        // like a success after reopen().
        QVERIFY(QCoro::waitFor(SpHelper::setUserAgree()));
        QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(false)));
        reopen();
        QCOMPARE(SpHelper::getUserAgree(), true);
        QCOMPARE(SpHelper::getNewsStatus(), false);
    }

    // Sign-in stores the user without the token, the token only in the credential store; sign-out
    // removes both and leaves the per-mobile keys, which serve again for the same number.
    void signInAndOut() {
        REQUIRE_KEYRING();
        const QString token = QStringLiteral("tok-9f2c-secret");
        QVERIFY(QCoro::waitFor(SpHelper::saveUser(user("u1", "13800000000", token))));
        QCOMPARE(SpHelper::getUserToken(), token);
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u1"));
        QCOMPARE(SpHelper::getUserMobile(), QStringLiteral("13800000000"));
        QCOMPARE(SpHelper::getUserInfo()->accessToken, std::optional<QString>(token));
        QCOMPARE(jsonutil::member(*StorageManager::getObject("kUser"), "accessToken"), json::value(nullptr));
        QCOMPARE(credentialStoreEntry(_service), std::optional<QString>(token));
        // The token is plain ASCII, which an INI file holds unescaped, so a search of the raw
        // bytes finds it under whichever key it was written.
        QFile file(StorageManager::storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(token.toUtf8()));

        QCOMPARE(SpHelper::selectCompanyIdKey(), QStringLiteral("kSelectCompanyId_13800000000"));
        QCOMPARE(SpHelper::companyListKey(), QStringLiteral("kCompanyList_13800000000"));
        QVERIFY(QCoro::waitFor(SpHelper::setCompanyList({company("c1", "2", "-1"), company("c2", "4.1", "0")})));
        QVERIFY(QCoro::waitFor(SpHelper::setSelectCompanyId("c2")));

        reopen(); // next run: the token comes back from the credential store
        QCOMPARE(SpHelper::getUserToken(), token);
        const QList<Company> cached = SpHelper::getCompanyList();
        QCOMPARE(cached.size(), 2);
        // The JSON forms agree although company() sets 30 people and an administrator: toJson()
        // leaves both out, so neither survives storage.
        QCOMPARE(cached[1].toJson(), company("c2", "4.1", "0").toJson());
        QCOMPARE(cached[1].totalPeople, 0); // only the five written keys come back
        QCOMPARE(cached[1].adminName, std::nullopt);
        QCOMPARE(SpHelper::getSelectCompanyId(), QStringLiteral("c2"));

        QVERIFY(QCoro::waitFor(SpHelper::clearUser()));
        QVERIFY(!StorageManager::contains("kUser"));
        QCOMPARE(SpHelper::getUserToken(), QString());
        QCOMPARE(credentialStoreEntry(_service), std::nullopt);
        // Read by its literal key, because with the user gone selectCompanyIdKey() would give
        // "kSelectCompanyId_" and miss the value.
        QCOMPARE(StorageManager::getString("kSelectCompanyId_13800000000"), QStringLiteral("c2"));
        QCOMPARE(SpHelper::getNewsStatus(), true);

        // Another number has its own (empty) list; the first number finds its own again.
        QVERIFY(QCoro::waitFor(SpHelper::saveUser(user("u2", "13900000000", "t2"))));
        QVERIFY(SpHelper::getCompanyList().isEmpty());
        QCOMPARE(SpHelper::getSelectCompanyId(), QString());
        QVERIFY(QCoro::waitFor(SpHelper::saveUser(user("u1", "13800000000", token))));
        QCOMPARE(SpHelper::getCompanyList().size(), 2);
        QCOMPARE(SpHelper::getSelectCompanyId(), QStringLiteral("c2"));
    }

    // A user written with his token into "kUser" is read with it; the token then leaves the file.
    void tokenWrittenIntoStoredUserMoves() {
        REQUIRE_KEYRING();
        UserInfo u = user("u3", "13700000000", "tok-in-file");
        QVERIFY(QCoro::waitFor(StorageManager::putObject("kUser", u.toJson())));
        QCOMPARE(SpHelper::getUserInfo()->accessToken, std::optional<QString>("tok-in-file"));
        QCOMPARE(SpHelper::getUserToken(), QStringLiteral("tok-in-file"));
        // The getters return the token at once while the move to the credential store finishes
        // later, so this check polls. The stored record is examined for the null only after the
        // token has arrived.
        QTRY_COMPARE(credentialStoreEntry(_service), std::optional<QString>("tok-in-file"));
        QCOMPARE(jsonutil::member(*StorageManager::getObject("kUser"), "accessToken"), json::value(nullptr));
        QCOMPARE(SpHelper::getUserInfo()->accessToken, std::optional<QString>("tok-in-file"));
    }

    // A stored user that cannot be read is no user from the very first request on, before anything
    // else looks at him: his token goes out with no request and is removed.
    void unreadableStoredUserSendsNoToken_data() {
        QTest::addColumn<QString>("storedUser");
        QTest::newRow("not JSON") << "{\"id\":";
        QTest::newRow("no id") << "{\"mobile\":\"138\"}";
        QTest::newRow("wrong kinds") << "{\"id\":5,\"mobile\":\"138\"}";
    }
    void unreadableStoredUserSendsNoToken() {
        REQUIRE_KEYRING();
        QFETCH(QString, storedUser);
        // A proper sign-in first puts a token into the credential store. Only the record is
        // damaged afterwards, which leaves a token without a usable user.
        QVERIFY(QCoro::waitFor(SpHelper::saveUser(user("u1", "13800000000", "tok-left-behind"))));
        {
            // The enclosing block matters: the QSettings destructor writes pending changes to the
            // file, and that must happen before reopen() reads it.
            QSettings raw(StorageManager::storePath(), QSettings::IniFormat);
            raw.setValue("kUser", storedUser);
        }
        reopen();
        PlatformServer server;
        QVERIFY(server.listen());
        server.installAsPlatform();
        server.replyEnvelope("GET", "/user-service/ping", 1);
        ApiClient client;
        // No SpHelper getter is called between reopen() and this request, so the token must be
        // withheld by opening the store or by the request itself.
        const auto out = testsupport::runTask(client.get(QStringLiteral("/user-service/ping")));
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        const RecordedRequest r = server.lastRequest();
        QVERIFY(r.hasHeader("Authorization"));
        QCOMPARE(r.header("Authorization"), QByteArray());
        QCOMPARE(StorageManager::accessToken(), QString());
        QTRY_COMPARE(credentialStoreEntry(_service), std::nullopt);
    }

    // Stored data that cannot be read counts as none instead of stopping the client.
    void unreadableStoredData_data() {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QStringList>("storedList");
        QTest::newRow("not JSON") << "{\"id\":" << QStringList{"{\"id\":"};
        // The first entry is valid, yet an empty list is expected: one bad entry discards the
        // whole list.
        QTest::newRow("not objects") << "[1]" << QStringList{"{\"id\":\"c1\"}", "7"};
        QTest::newRow("wrong kinds") << "{\"id\":5,\"mobile\":\"138\"}" << QStringList{"{\"id\":\"c1\",\"role\":-1}"};
        QTest::newRow("no id") << "{\"mobile\":\"138\"}" << QStringList{"{\"companyName\":\"x\"}"};
    }
    void unreadableStoredData() {
        QFETCH(QString, storedUser);
        QFETCH(QStringList, storedList);
        {
            QSettings raw(StorageManager::storePath(), QSettings::IniFormat);
            raw.setValue("kUser", storedUser);
            // The key has no number at its end, because an unreadable user yields no mobile, not
            // even in the rows whose JSON contains "138".
            raw.setValue("kCompanyList_", storedList);
        }
        // ignoreMessage must come before the code that logs. The test fails if the message does
        // not arrive, so this also asserts the debug output.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("stored user is unreadable"));
        reopen();
        QVERIFY(!SpHelper::getUserInfo());
        QCOMPARE(SpHelper::getUserId(), QString());
        QCOMPARE(SpHelper::getUserMobile(), QString());
        QCOMPARE(SpHelper::companyListKey(), QStringLiteral("kCompanyList_"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("organisation list is unreadable"));
        QVERIFY(SpHelper::getCompanyList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSpHelper)
#include "tst_sp_helper.moc"
