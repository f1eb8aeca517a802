// The service notices over the loopback platform: pages of 40, the rules of loading more, a failed
// page and its retry; and the message tab's newest message.
#include "../model_test_support.h"
#include "message_fixture.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/message/message_model.h"
#include "view_model/message/notice_list_model.h"

#include <QtTest>

using namespace modeltest;

namespace {
const QString kPagePath = QStringLiteral("/msg-service/msgRecord/findPage");

QCoro::Task<int> initOf(NoticeListModel &m) {
    co_await m.initData();
    co_return 0;
}
QCoro::Task<int> latestOf(MessageModel &m) {
    co_await m.getLatestMessage();
    co_return 0;
}
} // namespace

class TestNoticeListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    messagetest::Inbox _inbox;

    QList<QByteArray> bodies() const {
        QList<QByteArray> out;
        for (const auto &r : _server.requestsTo(kPagePath))
            out.append(r.body);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _inbox.install(_server);
    }
    void init() {
        _inbox.pages.clear();
        _server.clearRequests();
    }

    // Page 1, then load-more until the list ends: the pages asked, the list and the footer.
    void paging_data() {
        QTest::addColumn<QList<int>>("pages"); // items per page, page 1 first
        QTest::addColumn<int>("loadMores");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QString>("state");
        QTest::newRow("40 then 5: appended, list ends") << QList<int>{40, 5} << 1 << 45
                                                         << "refreshCompleted loadComplete noMoreData" << "idle";
        QTest::newRow("25: one more load, empty, ends") << QList<int>{25, 0} << 1 << 25
                                                         << "refreshCompleted loadComplete noMoreData" << "idle";
        QTest::newRow("19: ends at once") << QList<int>{19} << 0 << 19 << "refreshCompleted noMoreData" << "idle";
        QTest::newRow("empty inbox") << QList<int>{0} << 0 << 0 << "refreshCompleted+reset" << "empty";
        QTest::newRow("40, 40, 3") << QList<int>{40, 40, 3} << 2 << 83
                                   << "refreshCompleted loadComplete loadComplete noMoreData" << "idle";
    }
    void paging() {
        QFETCH(QList<int>, pages);
        QFETCH(int, loadMores);
        QFETCH(int, listSize);
        QFETCH(QString, outcomes);
        QFETCH(QString, state);
        for (int i = 0; i < pages.size(); ++i)
            _inbox.pages[i + 1] = {pages[i]};
        NoticeListModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        for (int i = 0; i < loadMores; ++i)
            QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.list().size(), listSize);
        QCOMPARE(controller.joined(), outcomes);
        QCOMPARE(toString(model.viewState()), QStringLiteral("ViewState.") + state);
        const auto sent = bodies();
        QCOMPARE(sent.size(), loadMores + 1);
        for (int i = 0; i < sent.size(); ++i)
            QCOMPARE(sent[i], QByteArray(R"({"pageNumber":)") + QByteArray::number(i + 1) +
                                  R"(,"pageSize":40,"searchExample":{"appName":"ridaviVev"}})");
        if (listSize > 0)
            QCOMPARE(model.list().first().id.value_or(QString()), QStringLiteral("p1-0"));
    }

    // A failed page 2 keeps the list and asks for page 2 again on the next load-more.
    void failedPageAndRetry() {
        _inbox.pages[1] = {40};
        _inbox.pages[2] = {-1};
        NoticeListModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        const auto failed = testsupport::runTask(model.loadMore());
        QVERIFY(failed.finished);
        QVERIFY(!failed.value->has_value());
        QCOMPARE(model.list().size(), 40);
        QCOMPARE(model.currentPage(), 1);
        QCOMPARE(controller.outcomes.last(), QStringLiteral("loadFailed"));
        QVERIFY(model.isIdle());

        _inbox.pages[2] = {7};
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.list().size(), 47);
        QCOMPARE(model.list().last().id.value_or(QString()), QStringLiteral("p2-6"));
        const auto sent = bodies();
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent[1].contains(R"("pageNumber":2)"));
        QVERIFY(sent[2].contains(R"("pageNumber":2)"));
    }

    // A failed first load shows the error (with the platform's text); "重试" loads page 1 again.
    void failedFirstLoadAndRetry() {
        RecordingToastSink sink;
        _inbox.pages[1] = {-1};
        NoticeListModel model;
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("消息服务繁忙"));
        _inbox.pages[1] = {3};
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        QVERIFY(model.isIdle());
        QCOMPARE(model.list().size(), 3);
    }

    // A failed pull-down puts the model in error and toasts its message once the reload ended.
    void failedPullDownToasts() {
        RecordingToastSink sink;
        _inbox.pages[1] = {5};
        NoticeListModel model;
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        _inbox.pages[1] = {-1};
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QVERIFY(model.isError());
        model.showErrorMessage();
        settle();
        QCOMPARE(sink.toasts, QStringList{QStringLiteral("消息服务繁忙")});
    }

    // The newest message: its title, none for an empty inbox, and the previous one kept on failure.
    void latestMessage() {
        MessageModel model;
        Listener listener(&model);
        _inbox.pages[1] = {1};
        QVERIFY(testsupport::runTask(latestOf(model)).finished);
        QCOMPARE(model.latestTitle(), QStringLiteral("通知 1-0"));
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        QCOMPARE(_server.lastRequest().body, QByteArray(R"({"pageNumber":1,"pageSize":1,"searchExample":{"appName":"ridaviVev"}})"));

        _inbox.pages[1] = {-1};
        QVERIFY(testsupport::runTask(latestOf(model)).finished);
        QCOMPARE(model.latestTitle(), QStringLiteral("通知 1-0"));
        QVERIFY(model.isIdle());

        _inbox.pages[1] = {0};
        QVERIFY(testsupport::runTask(latestOf(model)).finished);
        QVERIFY(!model.latestMessage());
        QCOMPARE(model.latestTitle(), QString());
    }

    // Two loads in flight: the older, slower reply is dropped.
    void latestMessageNewestWins() {
        MessageModel model;
        _inbox.pages[1] = {1, 300};
        auto slow = model.getLatestMessage();
        QVERIFY(_server.waitForRequests(1));
        _inbox.pages[1] = {0};
        QVERIFY(testsupport::runTask(latestOf(model)).finished);
        QVERIFY(!model.latestMessage());
        QVERIFY(testsupport::runTask(std::move(slow)).finished); // the slow answer has come
        QVERIFY(!model.latestMessage());
    }
};

QTEST_GUILESS_MAIN(TestNoticeListModel)
#include "tst_notice_list_model.moc"
