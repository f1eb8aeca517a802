/*
 * Checks the organisation search against a local platform server, by the requests the model sends
 * and the state it ends in. Qt Test calls init() before each test and each data row; it empties
 * the routes and the request log and registers a reply of three organisations, so request counts
 * start from zero. The tests then drive the model through initData(), refresh() or loadMore() and
 * wait in await() before they compare.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "../address_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/address_list/detail/address_list_search_model.h"

using namespace modeltest;
using namespace addressfixture;

namespace {
// Turns initData() into a task with a bool result for await(). The model is held by reference, so
// it has to outlive the task.
QCoro::Task<bool> init(AddressListSearchModel &m) {
    co_await m.initData();
    co_return true;
}
} // namespace

class TestAddressListSearchModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _server.replyEnvelope("POST", kBook, book());
    }

    // The keyword as typed; opening the page sends an empty text, not null.
    void bodies_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("opening") << "" << QByteArray(R"({"appName":"ridaviVev","searchName":""})");
        QTest::newRow("name") << "陈" << QByteArray(R"({"appName":"ridaviVev","searchName":"陈"})");
        QTest::newRow("blanks kept") << " 王 " << QByteArray(R"({"appName":"ridaviVev","searchName":" 王 "})");
    }
    void bodies() {
        QFETCH(QString, keyword);
        QFETCH(QByteArray, body);
        AddressListSearchModel model;
        // The leading :: is needed: inside the class a plain init finds the slot, not the
        // coroutine above.
        if (keyword.isEmpty())
            testsupport::await(::init(model));
        else
            testsupport::await(model.refresh(false, keyword));
        QCOMPARE(_server.requestsTo(kBook).size(), 1);
        QCOMPARE(_server.requestsTo(kBook).at(0).body, body);
        QCOMPARE(model.list().size(), 3);
    }

    // One request holds every hit; a further page asks nothing.
    void noSecondPage() {
        AddressListSearchModel model;
        testsupport::await(model.refresh(false, QStringLiteral("陈")));
        testsupport::await(model.loadMore(QStringLiteral("陈")));
        QCOMPARE(model.list().size(), 3);
        QCOMPARE(_server.requestsTo(kBook).size(), 1);
    }

    // No organisations: the empty state ("无查询结果" on the page); a failure: the error state.
    void emptyAndFailure() {
        _server.replyEnvelope("POST", kBook, json::array{});
        AddressListSearchModel model;
        testsupport::await(model.refresh(false, QStringLiteral("无此人")));
        QVERIFY(model.isEmpty());
        // Replaces the empty reply on the same path; the same model has to go from empty to error.
        _server.replyEnvelope("POST", kBook, nullptr, 500, QStringLiteral("服务繁忙"));
        testsupport::await(model.refresh(false, QStringLiteral("陈")));
        QVERIFY(model.isError());
    }
};

QTEST_GUILESS_MAIN(TestAddressListSearchModel)
#include "tst_address_list_search_model.moc"
