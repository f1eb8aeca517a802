#include <QtTest>

#include "home_fixture.h"
#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/home/case_status_model.h"

using namespace modeltest;
using namespace homefixture;

class TestCaseStatusModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }
    void init() { _server.clearRequests(); }

    void noOrganisationSendsNothing() {
        select({});
        CaseStatusModel model;
        model.initData();
        settle(100); // nothing may be sent within 100 ms
        QVERIFY(_server.requests().isEmpty());
        QCOMPARE(model.pageCaseStatusInfo().process.children.size(), 9);
        QCOMPARE(model.pageCaseStatusInfo().process.count, 0);
    }

    void loadsAndKeepsCountersOnFailure() {
        select({company("c1", "2")});
        _server.replyEnvelope("GET", countersPath("c1"), counters(3));
        CaseStatusModel model;
        Listener listener(&model);
        model.initData();
        QVERIFY(QTest::qWaitFor([&] { return model.pageCaseStatusInfo().process.count == 3; }));
        QCOMPARE(listener.count(), 1);
        QVERIFY(model.isIdle());
        _server.replyEnvelope("GET", countersPath("c1"), nullptr, 500, QStringLiteral("坏了"));
        model.initData();
        QVERIFY(QTest::qWaitFor([&] { return model.isError(); }));
        QCOMPARE(model.pageCaseStatusInfo().process.count, 3);
    }
};

QTEST_GUILESS_MAIN(TestCaseStatusModel)
#include "tst_case_status_model.moc"
