// The litigation to-do table of one kind on one day: the request of each page, the stage chips of
// the overdue updates, a failed load shown as an error (not as an empty day), the court-fee
// confirmation and the judgment reminder's delay.
#include <QtTest>

#include "../case_fixture.h"
#include "../../model_test_support.h"
#include "net/api/api.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "view_model/case/litigation/litigation_todo_list_model.h"

using namespace casefixture;

namespace {
const QString kList = QStringLiteral("/msg-service/calendar/findDetailBySubscriber");

json::object row(int i) {
    return json::object{{"id", QStringLiteral("t%1").arg(i).toStdString()},
                        {"caseId", QStringLiteral("c%1").arg(i).toStdString()},
                        {"debtorName", "王五"},
                        {"waitTime", "3天"},
                        {"processNumber", json::object{{"412", 4}, {"420", nullptr}, {"440", 2}}}};
}
PlatformReply pages(const RecordedRequest &r, int total) {
    const auto page = r.json().as_object().at("pageNumber").to_number<int>();
    json::array content;
    for (int i = (page - 1) * 20; i < std::min(total, page * 20); ++i)
        content.push_back(row(i));
    return PlatformReply::envelope(json::object{{"content", content}});
}
} // namespace

class TestLitigationTodoListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        freshStore();
        _server.clearRoutes();
        _server.clearRequests();
        _server.setHandler("POST", kList, [](const RecordedRequest &r) { return pages(r, 23); });
        LitigationTodoListModel::setReminderDelayCall({});
    }
    void cleanup() { StorageManager::resetForTesting(); }

    // The body of each kind: its code, the day, and the stage ("" when none is chosen).
    void request_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("update") << int(TodoType::update)
                                << QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"code":"CL0501","date":"2026-03-09","caseStage":""}})");
        QTest::newRow("pay") << int(TodoType::pay)
                             << QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"code":"CL0101","date":"2026-03-09","caseStage":""}})");
        QTest::newRow("openCourt") << int(TodoType::openCourt)
                                   << QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"code":"CL0201","date":"2026-03-09","caseStage":""}})");
        QTest::newRow("judgment") << int(TodoType::judgment)
                                  << QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"code":"CL0301","date":"2026-03-09","caseStage":""}})");
    }
    void request() {
        QFETCH(int, type);
        QFETCH(QByteArray, body);
        LitigationTodoListModel m(TodoType(type), QDate(2026, 3, 9));
        testsupport::await(m.initData());
        QCOMPARE(_server.lastRequest().body, body);
        QCOMPARE(m.list().size(), 20);
    }

    // Paging: page 2 brings the rest and ends the list; the chips come from page 1's first row.
    void pagingAndChips() {
        LitigationTodoListModel m(TodoType::update, QDate(2026, 3, 9));
        modeltest::RecordingController controller;
        m.refreshController().attachUnguarded(&controller);
        testsupport::await(m.initData());
        QVERIFY(m.filterOptions());
        QCOMPARE(m.filterOptions()->caseCount, 6);
        QCOMPARE(m.filterOptions()->litigationStatusList.size(), 3);
        (void)testsupport::await(m.loadMore());
        QCOMPARE(m.list().size(), 23);
        QCOMPARE(_server.requests().last().json().as_object().at("pageNumber").as_int64(), 2);
        QCOMPARE(controller.outcomes.last(), QStringLiteral("noMoreData"));

        // A chip sends its stage and reloads page 1; "全部" sends "" again.
        CaseSearchCondition chip;
        chip.litigationStatusList = {LitigationStatusAndNumber{LitigationStatus::judgmentTakesEffect, 2, true}};
        testsupport::await(m.onSingleFilter(chip));
        auto example = _server.lastRequest().json().as_object().at("searchExample").as_object();
        QCOMPARE(example.at("caseStage").as_string(), "440");
        QCOMPARE(_server.lastRequest().json().as_object().at("pageNumber").as_int64(), 1);
        testsupport::await(m.onSingleFilter(CaseSearchCondition()));
        example = _server.lastRequest().json().as_object().at("searchExample").as_object();
        QCOMPARE(example.at("caseStage").as_string(), "");

        // A day without rows keeps the chips of the last answer that had some.
        _server.replyEnvelope("POST", kList, json::object{{"content", json::array{}}});
        (void)testsupport::await(m.refresh());
        QVERIFY(m.isEmpty());
        QCOMPARE(m.filterOptions()->caseCount, 6);
    }

    void zipSearchCondition() {
        QCOMPARE(LitigationTodoListModel::zipSearchCondition({}).litigationStatusList.size(), 0);
        const auto c = LitigationTodoListModel::zipSearchCondition(
            {{LitigationStatus::register_, 3, false}, {LitigationStatus::inCourt, std::nullopt, false}});
        QCOMPARE(c.caseCount, 3);
        QCOMPARE(c.litigationStatusList.size(), 2);
    }

    // A failed first page is the error state with the server's text, never the empty day; a failed
    // further page keeps the rows and lets the footer ask again.
    void failedLoadIsAnError() {
        _server.replyEnvelope("POST", kList, nullptr, 500, QStringLiteral("服务繁忙"));
        LitigationTodoListModel m(TodoType::pay, QDate(2026, 3, 9));
        testsupport::await(m.initData());
        QVERIFY(m.isError());
        QCOMPARE(m.viewStateError()->message, QStringLiteral("服务繁忙"));

        _server.setHandler("POST", kList, [](const RecordedRequest &r) { return pages(r, 23); });
        testsupport::await(m.initData());
        QCOMPARE(m.list().size(), 20);
        modeltest::RecordingController controller;
        m.refreshController().attachUnguarded(&controller);
        _server.replyEnvelope("POST", kList, nullptr, 500, QStringLiteral("服务繁忙"));
        (void)testsupport::await(m.loadMore());
        QCOMPARE(m.list().size(), 20);
        QCOMPARE(controller.outcomes.last(), QStringLiteral("loadFailed"));
        QCOMPARE(m.currentPage(), 1);
    }

    // The fee confirmation: PUT to the confirm path; no id sends nothing; a failure says why.
    void payTheCourt() {
        modeltest::RecordingToastSink toasts;
        _server.replyEnvelope("PUT", "/order-service/court/confirm/t1", nullptr);
        LitigationTodoListModel m(TodoType::pay, QDate(2026, 3, 9));
        QVERIFY(testsupport::await(m.payTheCourt(QStringLiteral("t1"))));
        QCOMPARE(_server.lastRequest().method, QByteArray("PUT"));
        QCOMPARE(_server.lastRequest().path, QStringLiteral("/order-service/court/confirm/t1"));
        QVERIFY(_server.lastRequest().body.isEmpty());
        const auto sent = _server.requests().size();
        QVERIFY(!testsupport::await(m.payTheCourt(std::nullopt)));
        QCOMPARE(_server.requests().size(), sent);
        _server.replyEnvelope("PUT", "/order-service/court/confirm/t1", nullptr, 500, QStringLiteral("已确认"));
        QVERIFY(!testsupport::await(m.payTheCourt(QStringLiteral("t1"))));
        modeltest::settle();
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("已确认")});
        QVERIFY(toasts.toasts.isEmpty());
    }

    // The delay: no days asks for a choice; success only after the platform took it; a failure
    // shows the server's text; without a platform call nothing claims success.
    void delayReminder() {
        modeltest::RecordingToastSink toasts;
        LitigationTodoListModel m(TodoType::judgment, QDate(2026, 3, 9));
        const CaseTodoInfo r = CaseTodoInfo::fromJson(row(1));
        QVERIFY(!testsupport::await(m.delayReminder(r, 0)));
        QVERIFY(!testsupport::await(m.delayReminder(r, 5)));
        QCOMPARE(toasts.shown, (QStringList{QStringLiteral("info: 请选择天数"), QStringLiteral("plain: 暂不支持延长提醒")}));

        QList<int> sentDays;
        LitigationTodoListModel::setReminderDelayCall([&sentDays](CaseTodoInfo todo, int days) -> QCoro::Task<void> {
            sentDays << days;
            co_await apiClient().put(QStringLiteral("/test/reminder/") + todo.id.value_or(QString()));
        });
        _server.replyEnvelope("PUT", "/test/reminder/t1", nullptr);
        QVERIFY(testsupport::await(m.delayReminder(r, 5)));
        _server.replyEnvelope("PUT", "/test/reminder/t1", nullptr, 500, QStringLiteral("提醒已过期"));
        QVERIFY(!testsupport::await(m.delayReminder(r, 2)));
        QCOMPARE(sentDays, (QList<int>{5, 2}));
        modeltest::settle();
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("提醒已过期")});
        LitigationTodoListModel::setReminderDelayCall({});
    }
};

QTEST_MAIN(TestLitigationTodoListModel)
#include "tst_litigation_todo_list_model.moc"
