/*
 * Runs the reminder model against a loopback platform server and checks when it asks for a pending
 * month, what it keeps of the answer and how often it tells its listeners. A test first sets the
 * selected organisations and the reply, then creates the model, awaits the load and reads the
 * outcome from the model and from a Listener. The server lives as long as the test object, so
 * routes and recorded requests carry over from one test or row to the next. Where requests are
 * counted, clearRequests therefore runs first.
 */
#include <QtTest>

#include "../../home/home_fixture.h"
#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"

using namespace modeltest;
using namespace homefixture;

class TestCaseIndexRegisterNotifyModel : public QObject {
    Q_OBJECT
    PlatformServer _server;


private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without its
    // server or session store.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }

    void byOrganisation_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("reply"); // "" for a failure
        QTest::addColumn<int>("requests");
        // Counts listener calls, not months: a load that ends without a month still notifies once,
        // so 1 can stand beside a month of 0.
        QTest::addColumn<int>("notified");
        QTest::addColumn<int>("month"); // 0 for none
        QTest::newRow("law firm with a month") << "2" << QByteArray("{'reportYear':2026,'reportMonth':3}") << 1 << 1 << 3;
        QTest::newRow("law firm, failure") << "2" << QByteArray() << 1 << 1 << 0;
        // The text null is not an empty byte array, so this row takes the success branch and
        // answers with null data, unlike the failure row above.
        QTest::newRow("law firm, nothing due") << "2" << QByteArray("null") << 1 << 1 << 0;
        // Here and in the two rows below the server has month 3 ready, so zero requests shows that
        // the model itself holds back.
        QTest::newRow("mediation organisation") << "1" << QByteArray("{'reportYear':2026,'reportMonth':3}") << 0 << 0 << 0;
        QTest::newRow("external mediation") << "4.1" << QByteArray("{'reportYear':2026,'reportMonth':3}") << 0 << 0 << 0;
        QTest::newRow("no organisation") << "" << QByteArray("{'reportYear':2026,'reportMonth':3}") << 0 << 0 << 0;
    }
    void byOrganisation() {
        QFETCH(QString, type);
        QFETCH(QByteArray, reply);
        QFETCH(int, requests);
        QFETCH(int, notified);
        QFETCH(int, month);
        _server.clearRequests();
        if (reply.isEmpty())
            _server.replyEnvelope("GET", kCaseIndexPush, nullptr, 500, QStringLiteral("坏了"));
        else
            _server.replyEnvelope("GET", kCaseIndexPush, testsupport::parseQuotedJson(reply.constData()));
        // An empty type stands for a user with no organisation at all, not for an organisation
        // with an empty type.
        select(type.isEmpty() ? QList<Company>{} : QList<Company>{company("c1", type)});
        CaseIndexRegisterNotifyModel model;
        Listener listener(&model);
        testsupport::await(model.loadNotifyAddCaseIndex());
        settle(50); // nothing more may be sent or said within 50 ms
        QCOMPARE(int(_server.requests().size()), requests);
        QCOMPARE(listener.count(), notified);
        // An absent month is folded to 0, so one int column covers both outcomes.
        QCOMPARE(model.caseIndexNotify() ? int(model.caseIndexNotify()->reportMonth) : 0, month);
        // Loading a month does not count as showing it: the flag stays false until setAlertShown,
        // and it can be set even when no month is held.
        QVERIFY(!model.alertShown());
        model.setAlertShown();
        QVERIFY(model.alertShown());
    }
    // A fresh start (as a test that starts the application again sees it): the month goes (listeners
    // are told), the alert may show again, and a load still on its way is dropped.
    void freshStartClearsTheReminder() {
        select({company("c1", "2")});
        _server.replyEnvelope("GET", kCaseIndexPush, testsupport::parseQuotedJson("{'reportYear':2026,'reportMonth':5}"));
        CaseIndexRegisterNotifyModel model;
        Listener listener(&model);
        testsupport::await(model.loadNotifyAddCaseIndex());
        QCOMPARE(model.caseIndexNotify() ? int(model.caseIndexNotify()->reportMonth) : 0, 5);
        model.setAlertShown();
        model.resetForTesting();
        QVERIFY(!model.caseIndexNotify());
        QVERIFY(!model.alertShown());
        // One notification comes from the load and one from the reset that removed the month.
        QCOMPARE(listener.count(), 2);
        model.resetForTesting(); // nothing left to clear: no notification
        QCOMPARE(listener.count(), 2);

        // The 300 ms delay leaves room to reset the model after its request has arrived but before
        // the answer goes out.
        _server.setReply("GET", kCaseIndexPush,
                         PlatformReply::envelope(testsupport::parseQuotedJson("{'reportYear':2026,'reportMonth':6}")).delayed(300));
        _server.clearRequests();
        auto late = model.loadNotifyAddCaseIndex();
        // Without this wait the reset could run before the request was on its way, and the late
        // answer would not be tested.
        QVERIFY(_server.waitForRequests(1));
        model.resetForTesting();
        testsupport::await(std::move(late));
        settle(); // what the late answer queued runs
        QVERIFY(!model.caseIndexNotify());
        QCOMPARE(listener.count(), 2);
    }

    // A month pending, then the platform answers none (the month was registered): the month goes
    // and listeners are told, so the mine tab's dot follows.
    void monthRegisteredClearsIt() {
        select({company("c1", "2")});
        _server.replyEnvelope("GET", kCaseIndexPush, testsupport::parseQuotedJson("{'reportYear':2026,'reportMonth':5}"));
        CaseIndexRegisterNotifyModel model;
        testsupport::await(model.loadNotifyAddCaseIndex());
        QVERIFY(model.caseIndexNotify());
        // Attached after the first load, so the count of 1 below belongs to the second load alone.
        Listener listener(&model);
        _server.replyEnvelope("GET", kCaseIndexPush, nullptr);
        testsupport::await(model.loadNotifyAddCaseIndex());
        QVERIFY(!model.caseIndexNotify());
        QCOMPARE(listener.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCaseIndexRegisterNotifyModel)
#include "tst_case_index_register_notify_model.moc"
