// The login devices: this client's device marked and moved to the top, the load's view states, and
// the removal (its request, the reload, failures, and the ids that send nothing).
#include <QtTest>

#include "../model_test_support.h"
#include "manager/storage_manager.h"
#include "settings_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "manager/sp_helper.h"
#include "view_model/mine/login_device_model.h"

using namespace modeltest;
using namespace settingsfixture;

namespace {
// Stored as the device id in initTestCase(), so the models recognise a listed device with this id
// as their own client.
const QString kThisDevice = QStringLiteral("linux-this-client");

// Keeps the given order, because the tests compare positions. An empty id list gives an empty
// array and not null.
json::array devices(const QStringList &ids) {
    json::array a;
    for (const QString &id : ids)
        a.push_back(device(id, QStringLiteral("品牌") + id));
    return a;
}

// Writes the list as one line of ids with "*" behind the marked device, so position and mark are
// compared together: a marked "x" followed by "y" reads "x* y".
QString order(const QList<RecentLoginDevice> &list) {
    QStringList out;
    for (const RecentLoginDevice &d : list)
        out << d.deviceId + (d.isCurrentDevice ? QStringLiteral("*") : QString());
    return out.join(QLatin1Char(' '));
}
} // namespace

// Drives LoginDeviceModel through loading and removal. The server and the stored device id are
// shared by all tests, while routes and recorded requests start empty for each one, and every test
// builds its own model.
class TestLoginDeviceModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        // Must be done before a model loads its list, since the mark on the current device depends
        // on the stored id. waitFor() runs an event loop until the write has ended.
        QVERIFY(QCoro::waitFor(StorageManager::putString(SpHelper::kDeviceId, kThisDevice)));
    }

    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        // Answers requests that have no route with a 404 envelope, so a call to an unexpected path
        // fails instead of receiving data.
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404, QStringLiteral("无")); });
    }

    // The platform's order, except that this client's device is marked and swapped with the first.
    void ordering_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("shown");
        const QString me = kThisDevice;
        // This client is at index 2 and trades places with index 0: "a" lands third while "b" and
        // "d" stay. Moving it to the front and shifting the others would give "a b d" behind it.
        QTest::newRow("this client third") << QStringList{"a", "b", me, "d"} << "linux-this-client* b a d";
        QTest::newRow("this client first") << QStringList{me, "a", "b"} << "linux-this-client* a b";
        QTest::newRow("this client last") << QStringList{"a", me} << "linux-this-client* a";
        QTest::newRow("not in the list") << QStringList{"a", "b", "c"} << "a b c";
        // The first match, at index 1, is swapped with "a" and marked. The second match stays at
        // index 3 without a mark.
        QTest::newRow("listed twice: only the first is marked") << QStringList{"a", me, "b", me}
                                                                << "linux-this-client* a b linux-this-client";
        QTest::newRow("empty list") << QStringList{} << "";
    }
    void ordering() {
        QFETCH(QStringList, ids);
        QFETCH(QString, shown);
        _server.replyEnvelope("GET", kDevicesPath, devices(ids));
        LoginDeviceModel model;
        Listener listener(&model);
        testsupport::await(model.initData());
        // The listener is attached before the load, so the log holds the complete sequence, with
        // busy told twice before idle.
        QCOMPARE(listener.joined(), QStringLiteral("busy busy idle"));
        QVERIFY(model.isIdle());
        QCOMPARE(order(model.deviceList()), shown);
        const RecordedRequest r = _server.lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, kDevicesPath);
        QVERIFY(!r.hasQuery);
    }

    // A failed load is the error state; loading again recovers.
    void failedLoadThenRetry() {
        _server.replyEnvelope("GET", kDevicesPath, nullptr, 500, QStringLiteral("服务异常"));
        LoginDeviceModel model;
        testsupport::await(model.initData());
        QVERIFY(model.isError());
        // The error state carries the platform's own text, so a page can show it.
        QCOMPARE(model.viewStateError()->message, QStringLiteral("服务异常"));
        QVERIFY(model.deviceList().isEmpty());
        // Replaces the failing route; the same model is then loaded again, which shows that the
        // error state does not stick.
        _server.replyEnvelope("GET", kDevicesPath, devices({"a"}));
        testsupport::await(model.initData());
        QVERIFY(model.isIdle());
        QCOMPARE(order(model.deviceList()), QStringLiteral("a"));
    }

    // Removal sends the device id (percent-encoded in the path), then loads the list again.
    void removal_data() {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::newRow("plain id") << "android-8c41" << QByteArray("/api/user-service/employeeAppI/delete/android-8c41");
        // The slash becomes %2F and the blank %20. Left as it is, the slash would split the id
        // into two path segments and address something else.
        QTest::newRow("id with a slash and a blank")
            << "win/PC 1" << QByteArray("/api/user-service/employeeAppI/delete/win%2FPC%201");
    }
    void removal() {
        QFETCH(QString, deviceId);
        QFETCH(QByteArray, rawPath);
        _server.replyEnvelope("GET", kDevicesPath, devices({kThisDevice, deviceId, "b"}));
        LoginDeviceModel model;
        testsupport::await(model.initData());
        // Drops the first load's request, so that index 0 below is the removal and index 1 the
        // reload.
        _server.clearRequests();
        // The shorter list is served only once the removal has arrived. A reload sent too early
        // would still get the removed device and fail the order check. The "*" stands for the id
        // at the end of the path.
        _server.setHandler("GET", kDeletePath + QStringLiteral("*"), [this](const RecordedRequest &) {
            _server.replyEnvelope("GET", kDevicesPath, devices({kThisDevice, "b"}));
            return PlatformReply::envelope(nullptr);
        });
        // Attached after the first load, so it logs only what the removal causes.
        Listener listener(&model);
        QVERIFY(testsupport::await(model.removeDevice(deviceId)));
        // Polls, because the removal's task may end before the reload has been answered.
        QTRY_COMPARE(order(model.deviceList()), QStringLiteral("linux-this-client* b"));
        const auto &sent = _server.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        // rawPath is the path as sent, still percent-encoded; path, checked next, is the decoded
        // form with the plain id.
        QCOMPARE(sent[0].rawPath, rawPath);
        QCOMPARE(sent[0].path, kDeletePath + deviceId);
        QCOMPARE(sent[1].path, kDevicesPath);
        QVERIFY(model.isIdle()); // the reload shows no busy state
        QCOMPARE(listener.joined(), QStringLiteral("idle"));
    }

    // A refused removal: the platform's text, the error state, false.
    void refusedRemoval() {
        _server.replyEnvelope("GET", kDevicesPath, devices({"a", "b"}));
        _server.replyEnvelope("GET", kDeletePath + QStringLiteral("a"), nullptr, 500, QStringLiteral("删除失败"));
        LoginDeviceModel model;
        testsupport::await(model.initData());
        RecordingToastSink toasts;
        QVERIFY(!testsupport::await(model.removeDevice(QStringLiteral("a"))));
        // The toast may come after the task has ended, so this polls for it. The comparison of the
        // whole list also rules out a second toast.
        QTRY_COMPARE(toasts.toasts, QStringList{QStringLiteral("删除失败")});
        QCOMPARE(toasts.toasts, QStringList{QStringLiteral("删除失败")});
        QVERIFY(model.isError());
        // The single request counted here is the first load from initData().
        QCOMPARE(_server.requestsTo(kDevicesPath).size(), 1); // no reload
    }

    // A failed reload after a removal keeps the list on screen and says nothing.
    void failedReloadKeepsTheList() {
        _server.replyEnvelope("GET", kDevicesPath, devices({"a", "b"}));
        LoginDeviceModel model;
        testsupport::await(model.initData());
        // From here the removal succeeds while the list request fails. Both routes are set after
        // the first load, which had to succeed to give the model a list to keep.
        _server.replyEnvelope("GET", kDeletePath + QStringLiteral("a"), nullptr);
        _server.replyEnvelope("GET", kDevicesPath, nullptr, 500, QStringLiteral("服务异常"));
        RecordingToastSink toasts;
        // The result speaks for the removal alone, so it is true although the reload behind it
        // fails.
        QVERIFY(testsupport::await(model.removeDevice(QStringLiteral("a"))));
        QTRY_COMPARE(_server.requestsTo(kDevicesPath).size(), 2);
        settle(100); // the failed reload may change nothing within 100 ms
        // "a" is still shown although the platform accepted its removal: without a fresh list the
        // old one stays as it was.
        QCOMPARE(order(model.deviceList()), QStringLiteral("a b"));
        QVERIFY(model.isIdle());
        QVERIFY(toasts.toasts.isEmpty());
    }

    // This client's own device and an empty id send nothing.
    void idsThatSendNothing_data() {
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("this client") << kThisDevice;
        QTest::newRow("empty") << "";
    }
    void idsThatSendNothing() {
        QFETCH(QString, deviceId);
        // This client is part of the loaded list, so its refusal comes from the id and not from
        // the device being unknown.
        _server.replyEnvelope("GET", kDevicesPath, devices({"a", kThisDevice}));
        LoginDeviceModel model;
        testsupport::await(model.initData());
        _server.clearRequests();
        QVERIFY(!testsupport::await(model.removeDevice(deviceId)));
        // An absent request cannot be awaited, so the test waits for a fixed time before looking.
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(_server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoginDeviceModel)
#include "tst_login_device_model.moc"
