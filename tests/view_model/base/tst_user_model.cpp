#include <QtTest>
#include <qt6keychain/keychain.h>

#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "net/api/api.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "../model_test_support.h"
#include "manager/sp_helper.h"
#include "view_model/base/user_model.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace modeltest;

#define REQUIRE_KEYRING()                                                                                    \
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))                                             \
    QSKIP("needs a session bus with an unlocked keyring (scripts/test.sh provides one)")

namespace {
const QString kProfilePath = QStringLiteral("/user-service/employeeI/getEmployeeInfo");
const QString kFastLoginPath = QStringLiteral("/user-service/employeeAppI/fastLogin");
const QString kOtherPath = QStringLiteral("/user-service/other");

std::optional<QString> credentialStoreEntry() {
    auto *job = new QKeychain::ReadPasswordJob(StorageManager::keychainService());
    job->setKey("accessToken");
    QSignalSpy done(job, &QKeychain::Job::finished);
    job->start();
    if (!done.wait(20000))
        return QStringLiteral("<no answer>");
    if (job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    return job->error() == QKeychain::NoError ? job->textData() : QStringLiteral("<error>");
}

UserInfo user(const QString &id, const QString &mobile, const QString &token, bool push = true) {
    UserInfo u;
    u.id = id;
    u.mobile = mobile;
    u.employeeName = QStringLiteral("张三");
    u.role = QStringLiteral("-1");
    u.accessToken = token;
    u.pushFlag = push;
    return u;
}

json::object storedUser() { return StorageManager::getObject(SpHelper::kUser).value_or(json::object()); }

} // namespace

class TestUserModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

    // Signs a user in the way the sign-in page does, into the store and the credential store.
    void storeUser(const UserInfo &u) {
        QVERIFY(QCoro::waitFor(SpHelper::saveUser(u)));
        QVERIFY(QCoro::waitFor(StorageManager::putString(SpHelper::kDeviceId, QStringLiteral("linux-device-1"))));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }

    void init() {
        StorageManager::resetForTesting();
        QFile::remove(StorageManager::storePath());
        QVERIFY(testsupport::startSessionStore());
        _server.clearRoutes();
        _server.clearRequests();
        _server.installAsPlatform();
    }

    void cleanup() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QCoro::waitFor(StorageManager::removeAccessToken());
        StorageManager::resetForTesting();
    }

    // Made from the store: the stored user with the token of the credential store, or none.
    void madeFromStore() {
        REQUIRE_KEYRING();
        QVERIFY(!UserModel().isLogin());
        storeUser(user("u1", "13800000001", "tok-A"));
        StorageManager::resetForTesting(); // a new start: the token comes back from the credential store
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        UserModel model;
        QVERIFY(model.isLogin());
        QCOMPARE(model.user()->mobile, QStringLiteral("13800000001"));
        QCOMPARE(model.user()->accessToken, QStringLiteral("tok-A"));
    }

    // Saving holds the user, keeps his token only in the credential store, rewrites the push flag
    // and notifies once.
    void saveUser_data() {
        QTest::addColumn<bool>("push");
        QTest::newRow("push on") << true;
        QTest::newRow("push off") << false;
    }
    void saveUser() {
        REQUIRE_KEYRING();
        QFETCH(bool, push);
        QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(!push)));
        UserModel model;
        Listener listener(&model);
        testsupport::await(model.saveUser(user("u1", "13800000001", "tok-A", push)));
        QVERIFY(model.isLogin());
        QCOMPARE(listener.count(), 1);
        const json::object stored = storedUser();
        QCOMPARE(jsonutil::toQString(stored.at("mobile").as_string()), QStringLiteral("13800000001"));
        QVERIFY(stored.at("accessToken").is_null());
        QVERIFY(!StorageManager::getString(SpHelper::kUser).contains(QLatin1String("tok-A")));
        QCOMPARE(credentialStoreEntry(), QStringLiteral("tok-A"));
        QCOMPARE(SpHelper::getNewsStatus(), push);
    }

    // The profile reloaded onto the signed-in user: the listed fields are copied, token and role
    // stay, and later requests still carry the token of the last sign-in.
    void refreshUser() {
        REQUIRE_KEYRING();
        storeUser(user("u1", "13800000001", "tok-A"));
        UserModel model;
        _server.replyEnvelope("GET", kProfilePath,
                              json::object{{"id", "u1"},
                                           {"accessToken", "tok-OTHER"},
                                           {"employeeName", "李四"},
                                           {"headImgUrl", "/head.png"},
                                           {"mobile", "13900000002"},
                                           {"orderReceivingStatus", "2"},
                                           {"role", "0"},
                                           {"description", "律师"},
                                           {"isRealNameAuthentication", "1"},
                                           {"pushFlag", "1"},
                                           {"practiceYear", "5"},
                                           {"serviceAreas", "110000"},
                                           {"serviceAreasName", "北京"}});
        _server.replyEnvelope("GET", kOtherPath, nullptr);
        QVERIFY(testsupport::await(model.refreshUser()));
        const UserInfo &u = *model.user();
        QCOMPARE(u.employeeName, QStringLiteral("李四"));
        QCOMPARE(u.mobile, QStringLiteral("13900000002"));
        QCOMPARE(u.headImgUrl, QStringLiteral("/head.png"));
        QCOMPARE(u.description, QStringLiteral("律师"));
        QCOMPARE(u.orderReceivingStatus, QStringLiteral("2"));
        QCOMPARE(u.isRealNameAuthentication, QStringLiteral("1"));
        QCOMPARE(u.pushFlag, false);
        QCOMPARE(u.practiceYear, QStringLiteral("5"));
        QCOMPARE(u.serviceAreas, QStringLiteral("110000"));
        QCOMPARE(u.serviceAreasName, QStringLiteral("北京"));
        QCOMPARE(u.accessToken, QStringLiteral("tok-A"));
        QCOMPARE(u.role, QStringLiteral("-1"));
        QTRY_VERIFY(storedUser().contains("employeeName") && jsonutil::toQString(storedUser().at("employeeName").as_string()) == QStringLiteral("李四") && !SpHelper::getNewsStatus()); // the save is not awaited
        QCOMPARE(jsonutil::toQString(storedUser().at("employeeName").as_string()), QStringLiteral("李四"));
        QCOMPARE(SpHelper::getNewsStatus(), false);
        QVERIFY(testsupport::runTask(apiClient().get(kOtherPath)).finished);
        QCOMPARE(_server.lastRequest().header("Authorization"), QByteArray("tok-A"));
        QCOMPARE(_server.requestsTo(kProfilePath).first().header("Authorization"), QByteArray("tok-A"));
    }

    // The client opens the store before its first frame and reads the token from the credential
    // store after it. A model made in between holds the user without the token: the first request
    // waits for the token and carries it, and storing the refreshed user keeps it (a user stored
    // without it would lose it from the credential store).
    void madeBeforeTheTokenCame() {
        REQUIRE_KEYRING();
        storeUser(user("u1", "13800000001", "tok-A"));
        StorageManager::resetForTesting(); // a new start
        StorageManager::openPreferences();
        QVERIFY(!StorageManager::isAccessTokenLoaded());
        UserModel model;
        QVERIFY(model.isLogin());
        QCOMPARE(model.user()->accessToken, std::nullopt);
        _server.replyEnvelope("GET", kProfilePath, json::object{{"id", "u1"}, {"employeeName", "李四"}});
        QVERIFY(testsupport::await(model.refreshUser()));
        QCOMPARE(_server.requestsTo(kProfilePath).first().header("Authorization"), QByteArray("tok-A"));
        QCOMPARE(model.user()->accessToken, QStringLiteral("tok-A"));
        QTRY_VERIFY(storedUser().contains("employeeName") && jsonutil::toQString(storedUser().at("employeeName").as_string()) == QStringLiteral("李四")); // the save is not awaited
        QCOMPARE(jsonutil::toQString(storedUser().at("employeeName").as_string()), QStringLiteral("李四"));
        QCOMPARE(credentialStoreEntry(), QStringLiteral("tok-A"));
        QCOMPARE(StorageManager::accessToken(), QStringLiteral("tok-A"));
    }

    // refreshUser completes with false, and leaves the user alone, whenever it cannot apply a reply.
    void refreshUserFails_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("requestSent");
        QTest::newRow("signed out") << "signed out" << false;
        QTest::newRow("server refusal") << "refusal" << true;
        QTest::newRow("signed out while the request ran") << "cleared meanwhile" << true;
        QTest::newRow("another user signed in while it ran") << "replaced meanwhile" << true;
        QTest::newRow("model destroyed while it ran") << "destroyed" << true;
    }
    void refreshUserFails() {
        REQUIRE_KEYRING();
        QFETCH(QString, situation);
        QFETCH(bool, requestSent);
        if (situation != "signed out")
            storeUser(user("u1", "13800000001", "tok-A"));
        auto *model = new UserModel;
        if (situation == "refusal")
            _server.setReply("GET", kProfilePath, PlatformReply::envelope(nullptr, 500, QStringLiteral("失败")));
        else
            _server.setReply("GET", kProfilePath,
                             PlatformReply::envelope(json::object{{"id", "u1"}, {"employeeName", "旧资料"}}).delayed(200));
        auto refresh = model->refreshUser();
        if (situation == "cleared meanwhile")
            testsupport::await(model->clearUser());
        if (situation == "replaced meanwhile")
            testsupport::await(model->saveUser(user("u2", "13700000003", "tok-B")));
        if (situation == "destroyed") {
            delete model;
            model = nullptr;
        }
        QCOMPARE(testsupport::await(std::move(refresh)), false);
        QCOMPARE(_server.requestsTo(kProfilePath).size(), requestSent ? 1 : 0);
        if (situation == "replaced meanwhile") {
            QCOMPARE(model->user()->id, QStringLiteral("u2"));
            QCOMPARE(model->user()->employeeName, QStringLiteral("张三"));
            settle(100); // the late refresh may store nothing within 100 ms
            QCOMPARE(jsonutil::toQString(storedUser().at("id").as_string()), QStringLiteral("u2"));
        }
        if (situation == "cleared meanwhile")
            QVERIFY(!model->isLogin());
        delete model;
    }

    // The quiet re-login: sent with the stored mobile number and the device id, 5 s to answer; any
    // failure leaves the stored user as it was.
    void autoLogin_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("requestSent");
        QTest::newRow("new token") << "ok" << true << true;
        QTest::newRow("server refusal") << "refusal" << false << true;
        QTest::newRow("no network") << "unreachable" << false << false;
        QTest::newRow("answer later than 5 s") << "slow" << false << true;
        QTest::newRow("no mobile number") << "no mobile" << false << false;
        QTest::newRow("signed out") << "signed out" << false << false;
        QTest::newRow("signed out while it ran") << "cleared meanwhile" << false << true;
    }
    void autoLogin() {
        REQUIRE_KEYRING();
        QFETCH(QString, situation);
        QFETCH(bool, result);
        QFETCH(bool, requestSent);
        UserInfo stored = user("u1", "13800000001", "tok-A");
        if (situation == "no mobile")
            stored.mobile.reset();
        if (situation != "signed out")
            storeUser(stored);
        const QByteArray storedText = StorageManager::getString(SpHelper::kUser).toUtf8();
        UserModel model;
        const json::value fresh = json::object{{"id", "u1"}, {"accessToken", "tok-NEW"}, {"mobile", "13800000001"},
                                               {"employeeName", "张三"}, {"pushFlag", "0"}};
        if (situation == "refusal")
            _server.setReply("GET", kFastLoginPath, PlatformReply::envelope(nullptr, 500, QStringLiteral("设备已变更")));
        else if (situation == "slow")
            _server.setReply("GET", kFastLoginPath, PlatformReply::envelope(fresh).delayed(6000));
        else if (situation == "cleared meanwhile")
            _server.setReply("GET", kFastLoginPath, PlatformReply::envelope(fresh).delayed(200));
        else
            _server.replyEnvelope("GET", kFastLoginPath, fresh);
        if (situation == "unreachable") {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            const quint16 port = probe.serverPort();
            probe.close();
            BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        }
        auto login = model.autoLogin();
        if (situation == "cleared meanwhile")
            testsupport::await(model.clearUser());
        QCOMPARE(testsupport::await(std::move(login)), result);
        _server.installAsPlatform();
        settle(100); // no request may come within 100 ms
        const auto requests = _server.requestsTo(kFastLoginPath);
        QCOMPARE(requests.size(), requestSent ? 1 : 0);
        if (requestSent)
            QCOMPARE(requests.first().query, QByteArray("mobile=13800000001&deviceId=linux-device-1"));
        if (situation == "ok") {
            QCOMPARE(model.user()->accessToken, QStringLiteral("tok-NEW"));
            QCOMPARE(credentialStoreEntry(), QStringLiteral("tok-NEW"));
            QCOMPARE(SpHelper::getNewsStatus(), true);
        } else if (situation == "cleared meanwhile") {
            // A late answer never signs the user in again.
            QVERIFY(!model.isLogin());
            QVERIFY(!StorageManager::contains(SpHelper::kUser));
            QCOMPARE(credentialStoreEntry(), std::nullopt);
        } else {
            QCOMPARE(StorageManager::getString(SpHelper::kUser).toUtf8(), storedText);
            if (situation != "signed out")
                QCOMPARE(model.user()->accessToken, QStringLiteral("tok-A"));
        }
    }

    // Signing out forgets the user and his token; the flags and per-mobile keys stay.
    void clearUser() {
        REQUIRE_KEYRING();
        storeUser(user("u1", "13800000001", "tok-A", false));
        QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(false)));
        QVERIFY(QCoro::waitFor(SpHelper::setSelectCompanyId(QStringLiteral("c1"))));
        UserModel model;
        Listener listener(&model);
        testsupport::await(model.clearUser());
        QVERIFY(!model.isLogin());
        QCOMPARE(listener.count(), 1);
        QVERIFY(!StorageManager::contains(SpHelper::kUser));
        QCOMPARE(credentialStoreEntry(), std::nullopt);
        QCOMPARE(StorageManager::accessToken(), QString());
        QCOMPARE(SpHelper::getNewsStatus(), false);
        QCOMPARE(StorageManager::getString(SpHelper::kDeviceId), QStringLiteral("linux-device-1"));
        QCOMPARE(StorageManager::getString(QStringLiteral("kSelectCompanyId_13800000001")), QStringLiteral("c1"));
    }

    // Signing out stops the signed-out user's upload under way: no more of its body goes with his
    // token, and its caller ends with the cancellation, not the platform's answer.
    void signingOutStopsAnUpload() {
        REQUIRE_KEYRING();
        storeUser(user("u1", "13800000001", "tok-A"));
        const QString path = QStringLiteral("/file-service/file/upload");
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("scan.pdf"));
        {
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(16 * 1024 * 1024, 'p'));
        }
        _server.replyEnvelope("POST", path, json::object{{"fileId", "f1"}});
        _server.setReadRate(16 * 1024, 20); // about 800 KB/s: some 20 s for the whole body
        const auto fullSpeed = qScopeGuard([this] { _server.setReadRate(0, 0); });
        bool sent = false;
        std::optional<RequestErrorKind> ended;
        bool done = false;
        const auto upload = [&]() -> QCoro::Task<void> {
            try {
                co_await fileClient().postMultipart(path, MultipartForm().addFile(QStringLiteral("file"), local),
                                                    [&](qint64, qint64) { sent = true; });
            } catch (const RequestError &e) {
                ended = e.kind();
            }
            done = true;
        };
        QCoro::Task<void> running = upload();
        QTRY_VERIFY_WITH_TIMEOUT(sent, 10000);
        UserModel model;
        testsupport::await(model.clearUser());
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(ended, std::optional(RequestErrorKind::cancelled));
        _server.setReadRate(0, 0); // a connection still open would now bring the rest at once
        QVERIFY(!_server.waitForRequests(1, 500));
    }

    // A stored user that cannot be read is no user all the way: his token is removed too, so no
    // request carries it any more.
    void unreadableStoredUserLeavesNoToken() {
        REQUIRE_KEYRING();
        storeUser(user("u1", "13800000001", "tok-A"));
        QVERIFY(QCoro::waitFor(StorageManager::putString(SpHelper::kUser, QStringLiteral("{\"id\":"))));
        QCOMPARE(SpHelper::getUserToken(), QString()); // gone from the first read on, before any model
        UserModel model;
        QVERIFY(!model.isLogin());
        QTRY_COMPARE(SpHelper::getUserToken(), QString());
        QTRY_COMPARE(credentialStoreEntry(), std::nullopt);
        QVERIFY(!StorageManager::contains(SpHelper::kUser));
    }

    // The application's model is made once, on first use.
    void applicationWide() {
        UserModel &a = UserModel::instance();
        QCOMPARE(&UserModel::instance(), &a);
    }
};

QTEST_GUILESS_MAIN(TestUserModel)
#include "tst_user_model.moc"
