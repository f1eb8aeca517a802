/*
 * Tests the list of people applying to join an organisation, and the decision on a single
 * application. Before each test and data row init() registers two applications and an accepting
 * reply for decisions; a test replaces either route when it needs a longer list, an empty one or a
 * failure. Where paging matters, a recording controller is attached before the refresh and notes
 * the outcomes the model reports to it.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "../address_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/address_list/review/apply_list_model.h"

using namespace modeltest;
using namespace addressfixture;

namespace {
// Builds n applications with distinct ids, ap-0 onwards. The last digit of the mobile number is i
// % 10, which keeps it at 11 digits: application 21 gets 13800000001, the same as application 1.
json::array applications(int n) {
    json::array a;
    for (int i = 0; i < n; ++i)
        a.push_back(json::object{{"id", "ap-" + std::to_string(i)},
                                 {"employeeName", "申请人"},
                                 {"mobile", "1380000000" + std::to_string(i % 10)},
                                 {"headImg", nullptr}});
    return a;
}
} // namespace

class TestApplyListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _server.replyEnvelope("POST", kApplies, applications(2));
        _server.replyEnvelope("POST", kDecide, nullptr);
    }

    // The organisation's id is the query; the reply is the whole list, so a further page asks nothing.
    void loadsTheWholeList() {
        ApplyListModel model;
        RecordingController controller;
        // Attached before refresh(), or the outcome of that refresh would not be recorded.
        model.refreshController().attachUnguarded(&controller);
        testsupport::await(model.refresh(false, QStringLiteral("co firm")));
        QCOMPARE(model.list().size(), 2);
        // The id goes into the query form-encoded, so its space arrives as "+".
        QCOMPARE(_server.requestsTo(kApplies).at(0).query, QByteArray("companyId=co+firm"));
        testsupport::await(model.loadMore(QStringLiteral("co firm")));
        QCOMPARE(model.list().size(), 2);
        QCOMPARE(_server.requestsTo(kApplies).size(), 1);
        QCOMPARE(controller.outcomes.first(), QStringLiteral("refreshCompleted"));
    }

    // Twenty or more pending applications: still one request, no further page offered.
    void twentyApplicationsNoSecondPage() {
        _server.replyEnvelope("POST", kApplies, applications(22));
        ApplyListModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        testsupport::await(model.refresh(false, QStringLiteral("co-firm")));
        QCOMPARE(model.list().size(), 22);
        // The exact sequence is compared: the refresh completes, then the list is closed for
        // further pages.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted noMoreData"));
    }

    void emptyAndMissingId() {
        _server.replyEnvelope("POST", kApplies, json::array{});
        ApplyListModel model;
        testsupport::await(model.refresh(false, QStringLiteral("co-firm")));
        QVERIFY(model.isEmpty());
        _server.clearRequests();
        // An id that is null leads to the empty state, not to an error.
        testsupport::await(model.refresh(false, QString()));
        QVERIFY(model.isEmpty());
        QVERIFY(_server.requests().isEmpty()); // no organisation, no request
    }

    void loadFailure() {
        _server.replyEnvelope("POST", kApplies, nullptr, 500, QStringLiteral("服务繁忙"));
        ApplyListModel model;
        testsupport::await(model.refresh(false, QStringLiteral("co-firm")));
        QVERIFY(model.isError());
    }

    // Approval "1" with an empty remark; refusal "2" with the reason as typed.
    void decisions_data() {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QByteArray>("query");
        // The remark "ignored" is passed in but must not show up: approving sends approveRemark
        // with no value. In the refusal spaces become "+", the "&" becomes %26 so that it does not
        // end the parameter, and the Chinese text is percent-encoded UTF-8.
        QTest::newRow("approve") << true << "ignored" << QByteArray("id=ap-1&approveStatus=1&approveRemark=");
        QTest::newRow("refuse") << false << "人员已满 & 请改日"
                                << QByteArray("id=ap-1&approveStatus=2&approveRemark=%E4%BA%BA%E5%91%98%E5%B7%B2%E6%BB%A1+%26+%E8%AF%B7%E6%94%B9%E6%97%A5");
    }
    void decisions() {
        QFETCH(bool, approve);
        QFETCH(QString, remark);
        QFETCH(QByteArray, query);
        ApplyListModel model;
        QVERIFY(testsupport::await(model.handleApply(QStringLiteral("ap-1"), approve, remark)));
        QCOMPARE(_server.requestsTo(kDecide).size(), 1);
        QCOMPARE(_server.requestsTo(kDecide).at(0).query, query);
        // The decision travels entirely in the query.
        QVERIFY(_server.requestsTo(kDecide).at(0).body.isEmpty());
    }

    void decisionFailureAndMissingId() {
        RecordingToastSink sink;
        ApplyListModel model;
        // A missing id and an empty one are treated alike: the result is false and nothing is
        // sent.
        QVERIFY(!testsupport::await(model.handleApply(std::nullopt, true, QString())));
        QVERIFY(!testsupport::await(model.handleApply(QString(), false, QStringLiteral("x"))));
        QVERIFY(_server.requests().isEmpty());
        _server.replyEnvelope("POST", kDecide, nullptr, 500, QStringLiteral("该申请已处理"));
        QVERIFY(!testsupport::await(model.handleApply(QStringLiteral("ap-1"), true, QString())));
        settle();
        // The sink has been listening since before the two calls without an id, so a single toast
        // also shows that those calls raised none.
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("该申请已处理")});
    }
};

QTEST_GUILESS_MAIN(TestApplyListModel)
#include "tst_apply_list_model.moc"
