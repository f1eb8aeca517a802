// The settings model: the version check (its request, every kind of answer, failures and a late
// answer), the push switch on success and failure, the first load from the stored flag, and the
// cache's measuring and clearing.
#include <QtTest>

#include "../model_test_support.h"
#include "config/build_settings.h"
#include "manager/storage_manager.h"
#include "settings_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "util/file_util.h"
#include "manager/sp_helper.h"
#include "view_model/mine/system_settings_model.h"
#include "view_model/base/user_model.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace modeltest;
using namespace settingsfixture;

namespace {
bool writeBytes(const QString &path, int size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
}
} // namespace

class TestSystemSettingsModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    std::unique_ptr<UserModel> _users;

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
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404, QStringLiteral("无")); });
        _users = std::make_unique<UserModel>();
        testsupport::await(_users->saveUser(signedInUser()));
        QDir(FileUtil::cacheDir()).removeRecursively();
    }

    void cleanup() {
        _users.reset();
        StorageManager::resetForTesting();
    }

    // The request carries this build's number and package identity and the system code, in this order.
    void versionCheckRequest() {
        _server.replyEnvelope("GET", kVersionPath, version(nullptr, false, false));
        SystemSettingsModel model(_users.get());
        testsupport::await(model.checkUpdate());
        const auto requests = _server.requestsTo(kVersionPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(QString::fromUtf8(requests.first().query),
                 QStringLiteral("versionCode=%1&projectType=1&projectCode=%2&optSystem=3")
                     .arg(QStringLiteral(APP_VERSION_CODE), QStringLiteral(APP_BUNDLE_ID)));
        QCOMPARE(requests.first().body, QByteArray());
    }

    // Every kind of answer: what is kept, and whether it offers a newer build.
    void versionAnswers_data() {
        QTest::addColumn<QByteArray>("reply"); // the whole envelope, or "" for a dropped connection
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("forced");
        const auto env = [](const json::object &data) {
            return QByteArray(jsonutil::serialize(json::object{{"code", 200}, {"msg", "ok"}, {"data", data}}));
        };
        QTest::newRow("no update") << env(version(nullptr, false, false)) << true << false << false;
        QTest::newRow("update") << env(version("https://dl.example.cn/c.apk", true, false, "修复")) << true << true
                                << false;
        QTest::newRow("forced update") << env(version("https://dl.example.cn/c.apk", true, true)) << true << true
                                       << true;
        QTest::newRow("update without a path") << env(json::object{{"hasUpdate", true}}) << true << false << false;
        QTest::newRow("update with an empty path") << env(version("", true, true)) << true << false << true;
        QTest::newRow("update with a null path") << env(version(nullptr, true, false)) << true << false << false;
        QTest::newRow("nothing in the answer") << env(json::object{}) << true << false << false;
        QTest::newRow("hasUpdate of another type")
            << env(json::object{{"hasUpdate", "true"}, {"path", "https://dl.example.cn/c.apk"}}) << false << false
            << false;
        QTest::newRow("isForce of another type")
            << env(json::object{{"hasUpdate", true}, {"isForce", 1}, {"path", "https://x.cn/c"}}) << false << false
            << false;
        QTest::newRow("refused") << QByteArray(R"({"code":500,"msg":"服务异常","data":null})") << false << false
                                 << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << false << false;
        QTest::newRow("dropped connection") << QByteArray() << false << false << false;
    }
    void versionAnswers() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, kept);
        QFETCH(bool, newer);
        QFETCH(bool, forced);
        if (reply.isEmpty())
            _server.setReply("GET", kVersionPath, PlatformReply::dropped());
        else
            _server.replyRaw("GET", kVersionPath, 200, "application/json;charset=UTF-8", reply);
        RecordingToastSink toasts;
        ConsoleRecorder console;
        SystemSettingsModel model(_users.get());
        Listener listener(&model);
        testsupport::await(model.checkUpdate());
        QCOMPARE(model.remoteVersionInfo().has_value(), kept);
        QCOMPARE(model.isHaveNewVersion(), newer);
        if (kept)
            QCOMPARE(model.remoteVersionInfo()->isForce, forced);
        QCOMPARE(listener.count(), kept ? 1 : 0);
        // A failed check is said on the debug console only.
        settle(50); // no toast may follow within 50 ms
        QVERIFY(toasts.toasts.isEmpty() && toasts.errorToasts.isEmpty());
        QCOMPARE(console.contains(QStringLiteral("the version check failed")), !kept);
        QVERIFY(!model.isError());
    }

    // A failed check keeps the earlier answer; a slow answer never overwrites a newer one.
    void failedAndLateChecks() {
        _server.replyEnvelope("GET", kVersionPath, version("https://dl.example.cn/c.apk", true, false, "新版本"));
        SystemSettingsModel model(_users.get());
        testsupport::await(model.checkUpdate());
        QVERIFY(model.isHaveNewVersion());
        _server.replyEnvelope("GET", kVersionPath, nullptr, 500, QStringLiteral("坏了"));
        testsupport::await(model.checkUpdate());
        QVERIFY(model.isHaveNewVersion());
        QCOMPARE(model.remoteVersionInfo()->content, QStringLiteral("新版本"));

        int n = 0;
        _server.setHandler("GET", kVersionPath, [&n](const RecordedRequest &) {
            return ++n == 1 ? PlatformReply::envelope(version("https://dl.example.cn/old.apk", true, true)).delayed(400)
                            : PlatformReply::envelope(version(nullptr, false, false));
        });
        auto slow = model.checkUpdate();
        QVERIFY(_server.waitForRequests(3));
        testsupport::await(model.checkUpdate());
        testsupport::await(std::move(slow));
        QVERIFY(!model.isHaveNewVersion());
        QVERIFY(!model.remoteVersionInfo()->hasUpdate);
    }

    // The first load: the switch from the stored flag (on when none is stored), the version name and
    // the cache size, then a check that notifies again.
    void firstLoad_data() {
        QTest::addColumn<int>("stored"); // -1 nothing stored
        QTest::addColumn<bool>("on");
        QTest::newRow("nothing stored") << -1 << true;
        QTest::newRow("stored on") << 1 << true;
        QTest::newRow("stored off") << 0 << false;
    }
    void firstLoad() {
        QFETCH(int, stored);
        QFETCH(bool, on);
        if (stored < 0)
            QVERIFY(QCoro::waitFor(StorageManager::remove(SpHelper::kNewsStatus)));
        else
            QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(stored == 1)));
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/images/a.bin"), 2048));
        _server.replyEnvelope("GET", kVersionPath, version("https://dl.example.cn/c.apk", true, false));
        SystemSettingsModel model(_users.get());
        QCOMPARE(model.cacheSize(), QStringLiteral("0K"));
        QCOMPARE(model.appVersionName(), QStringLiteral("1.0.0"));
        Listener listener(&model);
        testsupport::await(model.initData());
        QCOMPARE(model.newsNotify(), on);
        QCOMPARE(model.cacheSize(), QStringLiteral("2.00K"));
        QCOMPARE(model.appVersionName(), QStringLiteral(APP_VERSION_NAME).section(QLatin1Char('+'), 0, 0));
        QTRY_VERIFY(model.isHaveNewVersion());
        QCOMPARE(listener.count(), 2);
        // The switch comes from the store, not from a request.
        QVERIFY(_server.requestsTo(kPushPath).isEmpty());
        QVERIFY(_server.requestsTo(kProfilePath).isEmpty());
    }

    // Push off sends "1", on sends "0". On success the switch and the stored flag follow and the user
    // is refreshed; on failure nothing changes and the platform's text is a plain toast.
    void pushSwitch_data() {
        QTest::addColumn<bool>("from");
        QTest::addColumn<bool>("to");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("path");
        QTest::newRow("off, accepted") << true << false << true << "/user-service/employeeI/updatePushFlag/1";
        QTest::newRow("on, accepted") << false << true << true << "/user-service/employeeI/updatePushFlag/0";
        QTest::newRow("off, refused") << true << false << false << "/user-service/employeeI/updatePushFlag/1";
        QTest::newRow("on, refused") << false << true << false << "/user-service/employeeI/updatePushFlag/0";
    }
    void pushSwitch() {
        QFETCH(bool, from);
        QFETCH(bool, to);
        QFETCH(bool, accepted);
        QFETCH(QString, path);
        QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(from)));
        if (accepted)
            _server.replyEnvelope("GET", path, nullptr);
        else
            _server.replyEnvelope("GET", path, nullptr, 500, QStringLiteral("操作太频繁"));
        // The refreshed profile is slow: the stored flag must not wait for it.
        _server.setReply("GET", kProfilePath, PlatformReply::envelope(profile(to)).delayed(300));
        SystemSettingsModel model(_users.get());
        testsupport::await(model.initData());
        QCOMPARE(model.newsNotify(), from);
        QSignalSpy switched(&model, &SystemSettingsModel::newsNotifyChanged);
        RecordingToastSink toasts;
        _server.clearRequests();
        QCOMPARE(testsupport::await(model.setNewsNotify(to)), accepted);
        const auto sent = _server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray());
        QCOMPARE(model.newsNotify(), accepted ? to : from);
        QVERIFY(!switched.isEmpty());
        QCOMPARE(switched.last().first().toBool(), accepted ? to : from);
        QCOMPARE(SpHelper::getNewsStatus(), accepted ? to : from);
        if (accepted)
            settle(50); // no toast may follow within 50 ms
        else
            QTRY_COMPARE(toasts.toasts.size(), 1);
        QCOMPARE(toasts.toasts, accepted ? QStringList() : QStringList{QStringLiteral("操作太频繁")});
        if (accepted) {
            QTRY_COMPARE(_server.requestsTo(kProfilePath).size(), 1);
            QTRY_COMPARE(_users->user()->pushFlag, to);
        } else {
            QTest::qWait(100); // nothing may be sent within 100 ms of a refused switch
            QVERIFY(_server.requestsTo(kProfilePath).isEmpty());
            QCOMPARE(_users->user()->pushFlag, true);
        }
    }

    // Clearing deletes the cache folder's content and measures again.
    void clearCache() {
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/images/a.bin"), 3000));
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/b.bin"), 72));
        _server.replyEnvelope("GET", kVersionPath, version(nullptr, false, false));
        SystemSettingsModel model(_users.get());
        testsupport::await(model.initData());
        QCOMPARE(model.cacheSize(), QStringLiteral("3.00K"));
        QTRY_VERIFY(model.remoteVersionInfo()); // the check started by the first load has answered
        Listener listener(&model);
        QVERIFY(testsupport::await(model.clearCacheFile()));
        QCOMPARE(model.cacheSize(), QStringLiteral("0.00B"));
        QCOMPARE(listener.count(), 1);
        QVERIFY(QDir(FileUtil::cacheDir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A file that cannot be deleted: the rest goes, the size left is shown and the failure is said.
    void clearingThatFailsIsReported() {
        if (::geteuid() == 0)
            QSKIP("the superuser deletes from a read-only folder");
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/locked/in-use.bin"), 2048));
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/loose.bin"), 500));
        QFile::setPermissions(FileUtil::cacheDir() + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        SystemSettingsModel model(_users.get());
        QVERIFY(!testsupport::await(model.clearCacheFile()));
        QCOMPARE(model.cacheSize(), QStringLiteral("2.00K"));
        QFile::setPermissions(FileUtil::cacheDir() + QStringLiteral("/locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestSystemSettingsModel)
#include "tst_system_settings_model.moc"
