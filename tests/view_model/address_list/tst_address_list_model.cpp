/*
 * Checks the address book's view model against a server on the loopback, by the requests it sends
 * and by the state and list it ends in. Before each test the server gets its default routes back:
 * the fixture's book for loading, null data for joining, leaving and the administrator change. A
 * test replaces a route when it wants another answer, then drives the model through a coroutine
 * that the task runner waits for. All tests share one server and its request log, so the request
 * counts hold only because the log is cleared before each test.
 */
#include <QtTest>

#include "../model_test_support.h"
#include "address_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/address_list/address_list_model.h"

using namespace modeltest;
using namespace addressfixture;

namespace {
// Gives refresh() a result that the runner can hand back. True means that the refresh came to its
// end, not that the load succeeded, so callers still check the model's state. The model is held by
// reference and must outlive the task.
QCoro::Task<bool> refreshed(AddressListModel &m, bool init) {
    co_await m.refresh(init);
    co_return true;
}
QCoro::Task<bool> more(AddressListModel &m) {
    co_await m.loadMore();
    co_return true;
}
} // namespace

// Each test builds its own model, so no list or view state passes from one test to the next; only
// the server is shared.
class TestAddressListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    // Runs once before the tests; when the check fails, Qt Test runs none of them.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Runs before each test function and before each data row, so a row that replaced a route with
    // a refusal does not affect the next one.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _server.replyEnvelope("POST", kBook, book());
        _server.replyEnvelope("POST", kJoin, nullptr);
        _server.replyEnvelope("POST", kResign, nullptr);
        _server.replyEnvelope("POST", kSetAdmin, nullptr);
    }

    // One request for the whole book; the organisations keep the server's order, types and the user's
    // role in each; every member carries that role as the viewer's.
    void loadsTheWholeBookOnce() {
        AddressListModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        // The model comes in as a parameter, not as a capture: a coroutine keeps its parameters in
        // its own frame, while captures live in the lambda object and die with it.
        testsupport::await([](AddressListModel &m) -> QCoro::Task<bool> {
            co_await m.initData();
            co_return true;
        }(model));
        QVERIFY(model.isIdle());
        QCOMPARE(model.list().size(), 3);
        const auto requests = _server.requestsTo(kBook);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        // Compared byte for byte, so the order of the keys counts, and so does the unused search
        // name going out as an explicit null.
        QCOMPARE(requests.at(0).body, QByteArray(R"({"appName":"ridaviVev","searchName":null})"));
        QVERIFY(!requests.at(0).hasQuery);
        QCOMPARE(model.list().at(0).company.companyType(), std::optional(CompanyType::lawFirm));
        QCOMPARE(model.list().at(1).company.companyType(), std::optional(CompanyType::mediation));
        QCOMPARE(model.list().at(2).company.companyType(), std::optional(CompanyType::externalMediation));
        QCOMPARE(model.list().at(0).company.myJobRole(), JobRoleType::superAdmin);
        QCOMPARE(model.list().at(1).company.myJobRole(), JobRoleType::staff);
        QCOMPARE(model.list().at(2).company.myJobRole(), JobRoleType::admin);
        QCOMPARE(model.list().at(2).empList.at(2).myRole, std::optional(QStringLiteral("0")));
        // The book never offers a further page.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted noMoreData"));
    }

    // A further page asks nothing and doubles nothing, also with twenty and more organisations.
    void loadMoreNeverDoubles() {
        json::array many;
        for (int i = 0; i < 25; ++i)
            many.push_back(organisation(company(("co-" + std::to_string(i)).c_str(), "机构", "2", "1", 1), json::array{}));
        _server.replyEnvelope("POST", kBook, many);
        AddressListModel model;
        testsupport::await(refreshed(model, true));
        QCOMPARE(model.list().size(), 25);
        testsupport::await(more(model));
        QCOMPARE(model.list().size(), 25);
        // Still the one request of the first load: loadMore() went through without asking the
        // server.
        QCOMPARE(_server.requestsTo(kBook).size(), 1);
    }

    // A failed first load empties the book; a failed reload keeps what is shown; both set the error.
    void failures_data() {
        QTest::addColumn<bool>("init");
        QTest::addColumn<int>("kept");
        QTest::newRow("first load") << true << 0;
        QTest::newRow("reload") << false << 3;
    }
    void failures() {
        QFETCH(bool, init);
        QFETCH(int, kept);
        AddressListModel model;
        // A good load comes first, so that three organisations are there to be lost or kept. The
        // second load then meets the refusal: with init true 0 remain, with init false all 3.
        testsupport::await(refreshed(model, false));
        _server.replyEnvelope("POST", kBook, nullptr, 500, QStringLiteral("服务繁忙"));
        testsupport::await(refreshed(model, init));
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("服务繁忙"));
        QCOMPARE(model.list().size(), kept);
    }

    void emptyBook() {
        // An empty list is a successful answer, so the model must end in the empty state and not
        // in the error state.
        _server.replyEnvelope("POST", kBook, json::array{});
        AddressListModel model;
        testsupport::await(refreshed(model, true));
        QVERIFY(model.isEmpty());
        QVERIFY(model.list().isEmpty());
    }

    // Every action's exact request: the ids travel percent-encoded in the query.
    void actionRequests_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        // The blank turns into a plus and the ampersand into %26; left bare, the ampersand would
        // end the value and start a second parameter. The slash of the next row becomes %2F.
        QTest::newRow("join") << "join" << kJoin << QByteArray("companyId=co+1%26x");
        QTest::newRow("leave") << "resign" << kResign << QByteArray("ecId=ec%2F1");
        // The flag sent is the opposite of the one passed in: setAdmin() takes whether the member
        // is administrator now, so false asks for isAdmin=1 and true, in the next row, for
        // isAdmin=0.
        QTest::newRow("appoint") << "appoint" << kSetAdmin << QByteArray("ecId=ec-3&isAdmin=1");
        QTest::newRow("revoke") << "revoke" << kSetAdmin << QByteArray("ecId=ec-2&isAdmin=0");
    }
    void actionRequests() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        RecordingToastSink sink;
        AddressListModel model;
        bool ok = false;
        if (action == QLatin1String("join"))
            ok = testsupport::await(model.joinCompany(QStringLiteral("co 1&x")));
        else if (action == QLatin1String("resign"))
            ok = testsupport::await(model.applyResign(QStringLiteral("ec/1")));
        else if (action == QLatin1String("appoint"))
            ok = testsupport::await(model.setAdmin(QStringLiteral("ec-3"), false));
        else
            ok = testsupport::await(model.setAdmin(QStringLiteral("ec-2"), true));
        QVERIFY(ok);
        const auto requests = _server.requestsTo(path);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        QCOMPARE(requests.at(0).query, query);
        QVERIFY(requests.at(0).body.isEmpty());
        QVERIFY(model.isIdle());
        settle();
        QVERIFY(sink.toasts.isEmpty() && sink.errorToasts.isEmpty()); // the caller shows the success
    }

    // An empty id sends nothing and fails quietly.
    void emptyIdsSendNothing() {
        RecordingToastSink sink;
        AddressListModel model;
        QVERIFY(!testsupport::await(model.joinCompany(QString())));
        QVERIFY(!testsupport::await(model.applyResign(QString())));
        QVERIFY(!testsupport::await(model.setAdmin(QString(), true)));
        // Looks at the log of all routes, so a request sent to an unexpected path would be noticed
        // too.
        QVERIFY(_server.requests().isEmpty());
        QVERIFY(model.isIdle());
        settle();
        QVERIFY(sink.errorToasts.isEmpty());
    }

    // A failed join is reported through the model's error (its caller shows it); a failed leave or
    // administrator change shows the server's message as the error toast and leaves the book alone.
    void actionFailures() {
        _server.replyEnvelope("POST", kJoin, nullptr, 500, QStringLiteral("您已申请加入该机构"));
        _server.replyEnvelope("POST", kResign, nullptr, 500, QStringLiteral("超级管理员不能退出"));
        _server.replyEnvelope("POST", kSetAdmin, nullptr, 500, QStringLiteral("无权操作"));
        RecordingToastSink sink;
        AddressListModel model;
        testsupport::await(refreshed(model, false));
        QVERIFY(!testsupport::await(model.joinCompany(QStringLiteral("co-9"))));
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("您已申请加入该机构"));
        settle();
        QVERIFY(sink.errorToasts.isEmpty());

        // Clears the error left by the failed join. Without this the idle check further down could
        // not show that a failed leave or administrator change leaves the view state alone.
        model.setIdle();
        QVERIFY(!testsupport::await(model.applyResign(QStringLiteral("ec-1"))));
        QVERIFY(!testsupport::await(model.setAdmin(QStringLiteral("ec-3"), false)));
        settle();
        // The toasts come in the order of the two calls, and the text of the failed join is not
        // among them.
        QCOMPARE(sink.errorToasts, (QStringList{QStringLiteral("超级管理员不能退出"), QStringLiteral("无权操作")}));
        QVERIFY(model.isIdle());
        QCOMPARE(model.list().size(), 3);
        QCOMPARE(model.list().at(0).empList.at(2).role, QStringLiteral("1"));
        QCOMPARE(_server.requestsTo(kBook).size(), 1); // nothing reloaded
    }

    // A slow reload that lands after a newer one is dropped.
    void slowReloadDropped() {
        AddressListModel model;
        // The slow answer holds one organisation and the later one three, so the size of the list
        // tells which of them was applied.
        _server.setReply("POST", kBook, PlatformReply::envelope(json::array{book().at(0)}).delayed(200));
        auto slow = refreshed(model, false);
        // The slow request must have reached the server before the route is replaced; otherwise it
        // could be given the quick answer and nothing would be overtaken.
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 1);
        _server.replyEnvelope("POST", kBook, book());
        testsupport::await(refreshed(model, false));
        QCOMPARE(model.list().size(), 3);
        // The overtaken refresh still runs to its end and gives true. Waiting for it matters:
        // checking the size earlier would miss a late overwrite.
        QVERIFY(testsupport::await(std::move(slow))); // the slow answer has come
        QCOMPARE(model.list().size(), 3);
    }
};

// Runs without a GUI application. The include below it is needed because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAddressListModel)
#include "tst_address_list_model.moc"
