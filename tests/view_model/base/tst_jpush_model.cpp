// The unread counter over the loopback platform: the count, the read mark and the refresh half a
// second after it, a failed read, overlapping refreshes and the clear at logout.
#include "../message/message_fixture.h"
#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/base/jpush_model.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace modeltest;

namespace {
const QString kCountPath = QStringLiteral("/msg-service/msgRecord/getUnReadCount");
QCoro::Task<int> countOf(JPushModel &m) {
    co_await m.getUnReadMessageCount();
    co_return 0;
}
} // namespace

class TestJPushModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    messagetest::Inbox _inbox;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _inbox.install(_server);
    }
    void init() {
        _server.clearRequests();
        _inbox.readFails = false;
        _inbox.unreadDelayMs = 0;
    }

    void countSetsFlag_data() {
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("flag");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("hundred") << 100 << true;
    }
    void countSetsFlag() {
        QFETCH(int, unread);
        QFETCH(bool, flag);
        _inbox.unread = unread;
        JPushModel model;
        QSignalSpy spy(&model, &JPushModel::changed);
        QVERIFY(testsupport::runTask(countOf(model)).finished);
        QCOMPARE(model.msgNum(), unread);
        QCOMPARE(model.hasNewMessage(), flag);
        QCOMPARE(spy.count(), 1);
    }

    // The read mark is sent, then the count is asked again 500 ms later, not before.
    void readRefreshesAfterHalfASecond() {
        _inbox.unread = 3;
        JPushModel model;
        QVERIFY(testsupport::runTask(countOf(model)).finished);
        QCOMPARE(model.msgNum(), 3);
        _server.clearRequests();
        QElapsedTimer clock;
        clock.start();
        const auto read = testsupport::runTask(model.readMsg(QStringLiteral("m 1")));
        QVERIFY(read.value && *read.value);
        QCOMPARE(_server.lastRequest().path, QStringLiteral("/msg-service/msgRecord/updateReadFlag/m 1"));
        QCOMPARE(_server.lastRequest().rawPath, QByteArray("/api/msg-service/msgRecord/updateReadFlag/m%201"));
        QCOMPARE(model.msgNum(), 3); // not yet
        QTRY_COMPARE_WITH_TIMEOUT(model.msgNum(), 2, 3000);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(_server.requestsTo(kCountPath).size(), 1);
    }

    void failedReadGivesFalseAndNoRefresh() {
        _inbox.unread = 2;
        _inbox.readFails = true;
        JPushModel model;
        const auto read = testsupport::runTask(model.readMsg(QStringLiteral("m1")));
        QVERIFY(read.value && !*read.value);
        settle(700); // no refresh may be asked within this time
        QCOMPARE(_server.requestsTo(kCountPath).size(), 0);
        QCOMPARE(model.msgNum(), 0);
    }

    // The older, slower answer arrives last and is dropped.
    void newestRefreshWins() {
        JPushModel model;
        _inbox.unread = 7;
        _inbox.unreadDelayMs = 300;
        auto older = model.getUnReadMessageCount();
        QVERIFY(_server.waitForRequests(1));
        _inbox.unread = 4;
        _inbox.unreadDelayMs = 0;
        QVERIFY(testsupport::runTask(countOf(model)).finished);
        QCOMPARE(model.msgNum(), 4);
        QVERIFY(testsupport::runTask(std::move(older)).finished); // the older count has come
        QCOMPARE(model.msgNum(), 4);
    }

    void clearAtLogout() {
        _inbox.unread = 5;
        JPushModel model;
        QVERIFY(testsupport::runTask(countOf(model)).finished);
        QSignalSpy spy(&model, &JPushModel::changed);
        QVERIFY(testsupport::runTask([&]() -> QCoro::Task<int> {
                    co_await model.clearMsgNum();
                    co_return 0;
                }()).finished);
        QCOMPARE(model.msgNum(), 0);
        QVERIFY(!model.hasNewMessage());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestJPushModel)
#include "tst_jpush_model.moc"
