/*
 * Exercises the static StorageManager against a real settings file and, when a session bus is
 * configured, a real credential store. A test typically seeds the file or the token, resets the
 * manager to imitate a restart, reopens it with init() or openPreferences(), and compares what
 * comes back. The manager's state, the file at storePath() and the keychain service name are
 * shared by the whole process, so init() and cleanup() renew them around each test. Coroutine
 * results are driven by QCoro::waitFor, which spins the event loop until the task ends.
 */
#include <QtTest>
#include <QCoroTask>
#include <qt6keychain/keychain.h>
#include <QCoroSignal>
#include "manager/storage_manager.h"
#include "support/test_env.h"

namespace {
// What the credential store itself holds for the service (null: no entry).
std::optional<QString> credentialStoreEntry(const QString &service) {
    // The job deletes itself through the event loop after it finishes, so nothing deletes it here
    // and its results must be read before events are processed again.
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey("accessToken");
    // With the fallback on, a plain-text copy could answer in place of the credential store and
    // hide a failure.
    job->setInsecureFallback(false);
    // The spy is attached before start() so that the finished signal cannot be missed.
    QSignalSpy done(job, &QKeychain::Job::finished);
    job->start();
    // A timeout or an error comes back as a marker text, not as null, so it cannot pass for "no
    // entry" and shows up in the failed comparison.
    if (!done.wait(20000))
        return QStringLiteral("<no answer>");
    if (job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (job->error() != QKeychain::NoError)
        return QStringLiteral("<error: %1>").arg(job->errorString());
    return job->textData();
}

// Goes around the manager with its own QSettings. sync() puts the value on disk at once, so a
// manager opened afterwards finds it.
void writeRaw(const QString &key, const QVariant &value) {
    QSettings raw(StorageManager::storePath(), QSettings::IniFormat);
    raw.setValue(key, value);
    raw.sync();
}

// Reads the raw bytes rather than parsed keys, so a token is found wherever in the file it sits. A
// file that cannot be opened gives an empty array.
QByteArray storeFileBytes() {
    QFile f(StorageManager::storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QSKIP returns from the function it is expanded in, so this belongs directly in a test body,
// before any work that needs the credential store.
#define REQUIRE_KEYRING()                                                                                    \
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))                                             \
    QSKIP("needs a session bus with an unlocked keyring (scripts/test.sh provides one)")

// Qt Test runs the private slots in order of declaration; a slot with a matching _data slot runs
// once per row, with init() and cleanup() around each row.
class TestStorageManager : public QObject {
    Q_OBJECT
    QString _service;

private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void init() {
        StorageManager::resetForTesting();
        const QString path = StorageManager::storePath();
        // Both removals are needed: storeThatCannotBeOpened leaves a folder at this path, which
        // QFile::remove does not delete.
        QFile::remove(path);
        QDir(path).removeRecursively();
        // A new name for each run keeps a leftover token of one test out of the next. The name
        // survives resetForTesting(), which is why tests that reset midway still find their token.
        _service = testenv::uniqueKeychainService();
        StorageManager::setKeychainService(_service);
    }

    // The token is removed while this test's service name is still set. Without a bus address the
    // call is skipped, as are the tests that need the keyring.
    void cleanup() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QCoro::waitFor(StorageManager::removeAccessToken());
        StorageManager::resetForTesting();
    }

    void beforeOpeningReadsDefaultsAndWritesNothing() {
        writeRaw("kUserAgree", true); // on disk, but the store is not open yet
        QVERIFY(!StorageManager::isOpen());
        // The file says true, so false shows that the getter answers with its default and does not
        // read the file.
        QCOMPARE(StorageManager::getBool("kUserAgree"), false);
        QCOMPARE(StorageManager::getBool("kNewsStatus", true), true);
        QCOMPARE(StorageManager::getString("kDeviceId"), QString());
        QVERIFY(!StorageManager::getObject("kUser"));
        QVERIFY(!StorageManager::getObjectList("kCompanyList_"));
        // Writers report false instead of queuing the change; the two checks below read the file
        // afresh to show that neither the put nor the remove reached it.
        QCOMPARE(QCoro::waitFor(StorageManager::putString("kLoginName", "138")), false);
        QCOMPARE(QCoro::waitFor(StorageManager::putBool("kUserAgree", false)), false);
        QCOMPARE(QCoro::waitFor(StorageManager::remove("kUserAgree")), false);
        QCOMPARE(QSettings(StorageManager::storePath(), QSettings::IniFormat).value("kUserAgree").toBool(), true);
        QVERIFY(!QSettings(StorageManager::storePath(), QSettings::IniFormat).contains("kLoginName"));
    }

    // Lists of JSON texts survive the store's file format (commas, quotes, backslashes, "@", Chinese).
    void objectListsRoundTrip_data() {
        QTest::addColumn<QByteArrayList>("objects");
        // Must come back as a present list of size 0, since an absent list means that the key does
        // not exist.
        QTest::newRow("empty list") << QByteArrayList{};
        QTest::newRow("one with commas and quotes") << QByteArrayList{"{\"id\":\"1\",\"companyName\":\"a,\\\"b\\\",c\",\"role\":null}"};
        // Characters with a meaning in the INI format itself: QSettings writes an invalid variant
        // as @Invalid(), and ; = [x] mark comments, assignments and sections.
        QTest::newRow("awkward texts") << QByteArrayList{"{\"id\":\"@Invalid()\"}", "{\"p\":\"C:\\\\dir\\\\\",\"q\":\"\\n;=#[x]\"}",
                                                         "{\"name\":\"华律 律师事务所\",\"n\":12.5,\"e\":{}}"};
    }
    void objectListsRoundTrip() {
        QFETCH(QByteArrayList, objects);
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        std::vector<json::object> list;
        for (const QByteArray &text : objects)
            list.push_back(jsonutil::parse(text).as_object());
        QVERIFY(QCoro::waitFor(StorageManager::putObjectList("kCompanyList_138", list)));
        QVERIFY(QCoro::waitFor(StorageManager::putObject("kUser", list.empty() ? json::object{} : list.front())));
        QVERIFY(QCoro::waitFor(StorageManager::putBool("kNewsStatus", false)));
        QVERIFY(QCoro::waitFor(StorageManager::putString("kSelectCompanyId_138", "华,\"x\"")));

        StorageManager::resetForTesting(); // read everything back from the file
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        const auto back = StorageManager::getObjectList("kCompanyList_138");
        QVERIFY(back);
        QCOMPARE(back->size(), list.size());
        // Comparing serialized text also catches a changed key order or number form.
        for (std::size_t i = 0; i < list.size(); ++i)
            QCOMPARE(jsonutil::serialize((*back)[i]), jsonutil::serialize(list[i]));
        const auto user = StorageManager::getObject("kUser");
        if (list.empty())
            QCOMPARE(user, std::optional<json::object>(json::object{}));
        else
            QCOMPARE(jsonutil::serialize(*user), jsonutil::serialize(list.front()));
        // The default passed is true, so false can only come from the file.
        QCOMPARE(StorageManager::getBool("kNewsStatus", true), false);
        QCOMPARE(StorageManager::getString("kSelectCompanyId_138"), QStringLiteral("华,\"x\""));

        QVERIFY(QCoro::waitFor(StorageManager::remove("kCompanyList_138")));
        QVERIFY(!StorageManager::getObjectList("kCompanyList_138"));
    }

    // The accessors themselves pass a stored text that is no JSON object on to the caller.
    void getObjectRejectsNonObjects() {
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putString("a", "")));
        QVERIFY(!StorageManager::getObject("a"));
        QVERIFY(QCoro::waitFor(StorageManager::putString("a", "not json")));
        // Text that does not parse is a format error, while [1,2] parses but is no object and
        // gives a type error.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, StorageManager::getObject("a"));
        QVERIFY(QCoro::waitFor(StorageManager::putString("a", "[1,2]")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, StorageManager::getObject("a"));
        // One bad element fails the whole list: {} is an object, 7 is a number. The reset makes
        // the manager reopen the file after this write around it.
        writeRaw("list", QStringList{"{}", "7"});
        StorageManager::resetForTesting();
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, StorageManager::getObjectList("list"));
    }

    void concurrentInitOpensOnce() {
        // Compared as a difference, so the test does not depend on how many opens came before it.
        const int before = StorageManager::openCountForTesting();
        auto first = StorageManager::init();
        auto second = StorageManager::init();
        QVERIFY(!first.isReady()); // the first opener is still busy: the second waits on the lock
        StorageManager *a = QCoro::waitFor(first);
        StorageManager *b = QCoro::waitFor(second);
        QVERIFY(a);
        QCOMPARE(a, b);
        // A third call on the open store returns the same pointer, so three calls add one to the
        // count.
        QCOMPARE(QCoro::waitFor(StorageManager::init()), a);
        QCOMPARE(StorageManager::openCountForTesting(), before + 1);
    }

    void storeThatCannotBeOpened() {
        QVERIFY(QDir().mkpath(StorageManager::storePath())); // a folder where the file should be
        // Has to be registered before init(); the test also fails if the message never appears.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("cannot be opened"));
        // init() still returns a non-null manager when opening fails, so callers must ask isOpen()
        // to know whether writes can succeed.
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(!StorageManager::isOpen());
        QCOMPARE(StorageManager::getBool("kNewsStatus", true), true);
        QVERIFY(!StorageManager::getObject("kUser"));
        QCOMPARE(QCoro::waitFor(StorageManager::putString("kDeviceId", "linux-x")), false);
    }

    // A token found in "kUser" moves to the credential store and leaves the file.
    void tokenInStoredUserMovesToCredentialStore() {
        REQUIRE_KEYRING();
        const QString token = QStringLiteral("secret-token-4b1d");
        writeRaw("kUser", QStringLiteral("{\"id\":\"u1\",\"accessToken\":\"%1\",\"mobile\":\"138\"}").arg(token));
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QCOMPARE(StorageManager::accessToken(), token);
        QCOMPARE(credentialStoreEntry(_service), std::optional<QString>(token));
        // The token's key stays in place with a null value; the other fields and their order are
        // unchanged.
        QCOMPARE(jsonutil::serialize(*StorageManager::getObject("kUser")),
                 QByteArray("{\"id\":\"u1\",\"accessToken\":null,\"mobile\":\"138\"}"));
        QVERIFY(!storeFileBytes().contains(token.toUtf8()));

        // Next run: loaded from the credential store.
        StorageManager::resetForTesting();
        // The reset drops the in-memory copy, so the token seen after the next init() was read
        // from the credential store.
        QCOMPARE(StorageManager::accessToken(), QString());
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QCOMPARE(StorageManager::accessToken(), token);

        QVERIFY(QCoro::waitFor(StorageManager::removeAccessToken()));
        QCOMPARE(StorageManager::accessToken(), QString());
        QCOMPARE(credentialStoreEntry(_service), std::nullopt);
    }

    // The client's start: the store at once, the token after the first frame. Until then the token
    // is empty; every waiter gets the same load; with nothing to load (no store) no one waits.
    void tokenLoadsAfterTheStoreOpened() {
        REQUIRE_KEYRING();
        QVERIFY(StorageManager::accessTokenReady().isReady()); // no store open: nothing to wait for
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putAccessToken("tok-stored")));
        StorageManager::resetForTesting();

        const int before = StorageManager::openCountForTesting();
        // Opens the store synchronously and returns while the token is still being loaded.
        StorageManager::openPreferences();
        QVERIFY(StorageManager::isOpen());
        QVERIFY(!StorageManager::isAccessTokenLoaded());
        QCOMPARE(StorageManager::accessToken(), QString());
        auto first = StorageManager::accessTokenReady();
        auto second = StorageManager::accessTokenReady();
        QVERIFY(!first.isReady());
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QVERIFY(StorageManager::isAccessTokenLoaded());
        QCOMPARE(StorageManager::accessToken(), QStringLiteral("tok-stored"));
        QVERIFY(StorageManager::accessTokenReady().isReady());
        // init() after openPreferences() reuses the open store, hence a single additional open.
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QCOMPARE(StorageManager::openCountForTesting(), before + 1);
    }

    // Held until the first frame: a waiter (a page's request) waits without starting the read.
    void heldTokenLoadStartsWhenReleased() {
        REQUIRE_KEYRING();
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putAccessToken("tok-held")));
        StorageManager::resetForTesting();
        // Passing true holds the token load back until startAccessTokenLoad() is called.
        StorageManager::openPreferences(true);
        auto ready = StorageManager::accessTokenReady();
        QTest::qWait(300); // the point is that the read does not start on its own within this time
        QVERIFY(!ready.isReady());
        QVERIFY(!StorageManager::isAccessTokenLoaded());
        StorageManager::startAccessTokenLoad();
        QCoro::waitFor(ready);
        QCOMPARE(StorageManager::accessToken(), QStringLiteral("tok-held"));
    }

    // A sign-in or a sign-out while the credential store is still being read: what it set counts,
    // never the older token the read brings back.
    void tokenSetWhileLoadingWins_data() {
        QTest::addColumn<QString>("set"); // empty: signed out
        QTest::newRow("signed in meanwhile") << "tok-new";
        QTest::newRow("signed out meanwhile") << "";
    }
    void tokenSetWhileLoadingWins() {
        REQUIRE_KEYRING();
        QFETCH(QString, set);
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putAccessToken("tok-old")));
        StorageManager::resetForTesting();
        StorageManager::openPreferences();
        auto loading = StorageManager::accessTokenReady();
        // Makes sure the read is still under way; otherwise the change below would not overlap it.
        QVERIFY(!loading.isReady());
        auto change = set.isEmpty() ? StorageManager::removeAccessToken() : StorageManager::putAccessToken(set);
        // The change shows in memory at once, before its write to the credential store has been
        // awaited.
        QCOMPARE(StorageManager::accessToken(), set);
        QCoro::waitFor(loading);
        QVERIFY(QCoro::waitFor(change));
        QCOMPARE(StorageManager::accessToken(), set);
        // Memory and credential store must agree: after "tok-new" is set over "tok-old", the store
        // holds "tok-new".
        QCOMPARE(credentialStoreEntry(_service), set.isEmpty() ? std::nullopt : std::optional<QString>(set));
    }

    void unreadableStoredUserDoesNotStopOpening_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{\"id\":";
        // This row and the next are valid JSON that mentions accessToken without being an object,
        // so there is no such key to move.
        QTest::newRow("a list") << "[\"accessToken\"]";
        QTest::newRow("a text") << "\"accessToken\"";
    }
    // Unlike getObject(), which throws on such text, init() only logs a debug message and opens
    // the store.
    void unreadableStoredUserDoesNotStopOpening() {
        QFETCH(QString, stored);
        writeRaw("kUser", stored);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("stored user is unreadable"));
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(StorageManager::isOpen());
        QCOMPARE(StorageManager::getString("kUser"), stored); // left as it was
    }
};

// Provides a QCoreApplication, so the event loop that the waits rely on runs without a display.
QTEST_GUILESS_MAIN(TestStorageManager)
#include "tst_storage_manager.moc"
