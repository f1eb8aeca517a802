// The to-do calendar's model over the loopback platform: the three months around the selected day,
// each fetched once, the month switch across a year, and a failed month that is shown as failed and
// asked for again (never kept as a month without to-dos).
#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/message/todo_calendar_model.h"

#include <QUrlQuery>
#include <QtTest>

using namespace modeltest;

namespace {
const QString kCalendarPath = QStringLiteral("/msg-service/calendar/findBySubscriber");
QCoro::Task<int> loadOf(TodoCalendarModel &m, bool first) {
    co_await m.loadCalendarEvents(first);
    co_return 0;
}
QString kinds(const std::optional<QList<TodoInfo>> &l) {
    if (!l)
        return QStringLiteral("none");
    QStringList out;
    for (const TodoInfo &t : *l)
        out << getTodoTypeDesc(t.todoType);
    return out.join(QLatin1Char(','));
}
} // namespace

class TestTodoCalendarModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    QSet<QString> _failing; // "2024-5" style keys the platform refuses

    QStringList monthsAsked() const {
        QStringList out;
        for (const auto &r : _server.requestsTo(kCalendarPath)) {
            const QUrlQuery q(QString::fromLatin1(r.query));
            out << q.queryItemValue(QStringLiteral("year")) + QLatin1Char('-') + q.queryItemValue(QStringLiteral("month"));
        }
        out.sort();
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _server.setHandler("GET", kCalendarPath, [this](const RecordedRequest &r) {
            const QUrlQuery q(QString::fromLatin1(r.query));
            const int year = q.queryItemValue(QStringLiteral("year")).toInt();
            const int month = q.queryItemValue(QStringLiteral("month")).toInt();
            if (_failing.contains(TodoCalendarModel::monthKey(year, month)))
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("日程服务繁忙"));
            json::object days;
            const QString d6 = QDate(year, month, 6).toString(QStringLiteral("yyyy-MM-dd"));
            const QString d20 = QDate(year, month, 20).toString(QStringLiteral("yyyy-MM-dd"));
            days[jsonutil::toJsonString(d6)] = testsupport::parseQuotedJson(
                "[{'msgTypeCode':'CL0101','title':'a'},{'msgTypeCode':'CL0201','title':'b'},"
                "{'msgTypeCode':'CL0301','title':'c'},{'msgTypeCode':'CL0401','title':'d'},"
                "{'msgTypeCode':'CL0501','title':'e'},{'msgTypeCode':'CL0101','title':'again'},"
                "{'msgTypeCode':'XX','title':'no kind'}]");
            days[jsonutil::toJsonString(d20)] = testsupport::parseQuotedJson("[{'msgTypeCode':'CL0401','title':null}]");
            return PlatformReply::envelope(days);
        });
    }
    void init() {
        _failing.clear();
        _server.clearRequests();
    }

    void firstLoadAsksThreeMonths() {
        TodoCalendarModel model(QDate(2024, 5, 15));
        Listener listener(&model);
        QVERIFY(testsupport::runTask(loadOf(model, true)).finished);
        QCOMPARE(monthsAsked(), (QStringList{"2024-4", "2024-5", "2024-6"}));
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        QCOMPARE(kinds(model.getDayTodoInfoList(QDate(2024, 5, 6))), QStringLiteral("法院缴费,案件开庭,判决生效,被告还款,更新超时"));
        QCOMPARE(kinds(model.getDayTodoInfoList(QDate(2024, 6, 20))), QStringLiteral("被告还款"));
        QCOMPARE(kinds(model.getDayTodoInfoList(QDate(2024, 5, 7))), QStringLiteral("none"));
    }

    // ">" in December: only February of the next year is new; going back fetches nothing.
    void monthSwitchFetchesOnlyNewMonths() {
        TodoCalendarModel model(QDate(2024, 12, 10));
        QVERIFY(testsupport::runTask(loadOf(model, true)).finished);
        _server.clearRequests();
        model.goNextMonth();
        QCOMPARE(model.selectedDay(), QDate(2025, 1, 1));
        QTRY_COMPARE(monthsAsked(), QStringList{"2025-2"});
        QTRY_VERIFY(model.isMonthLoaded(2025, 2));
        _server.clearRequests();
        model.goPreviousMonth();
        QCOMPARE(model.selectedDay(), QDate(2024, 12, 1));
        settle(100); // nothing may be asked within 100 ms
        QCOMPARE(monthsAsked(), QStringList());
    }

    // A failed month: no marks, its error for the page while it is shown, and fetched again at the
    // next load (the retry), after which the error is gone and the marks are there.
    void failedMonthIsAskedAgain() {
        _failing.insert(QStringLiteral("2024-5"));
        TodoCalendarModel model(QDate(2024, 5, 15));
        QVERIFY(testsupport::runTask(loadOf(model, true)).finished);
        QVERIFY(model.isIdle()); // the model itself never enters the error state
        QVERIFY(!model.isMonthLoaded(2024, 5));
        QCOMPARE(model.shownMonthError().value_or(QString()), QStringLiteral("日程服务繁忙"));
        QCOMPARE(kinds(model.getDayTodoInfoList(QDate(2024, 5, 6))), QStringLiteral("none"));
        QCOMPARE(kinds(model.getDayTodoInfoList(QDate(2024, 4, 6))).count(QLatin1Char(',')), 4);

        _server.clearRequests();
        QVERIFY(testsupport::runTask([&]() -> QCoro::Task<int> {
                    co_await model.retry();
                    co_return 0;
                }()).finished);
        QCOMPARE(monthsAsked(), QStringList{"2024-5"}); // still failing: asked again
        QVERIFY(model.shownMonthError());

        _failing.clear();
        _server.clearRequests();
        QVERIFY(testsupport::runTask([&]() -> QCoro::Task<int> {
                    co_await model.retry();
                    co_return 0;
                }()).finished);
        QCOMPARE(monthsAsked(), QStringList{"2024-5"});
        QVERIFY(!model.shownMonthError());
        QCOMPARE(kinds(model.getDayTodoInfoList(QDate(2024, 5, 20))), QStringLiteral("被告还款"));
    }

    // A failed neighbour is not the shown month's error, but the next move asks for it again.
    void failedNeighbourRefetchedOnMove() {
        _failing.insert(QStringLiteral("2024-6"));
        TodoCalendarModel model(QDate(2024, 5, 15));
        QVERIFY(testsupport::runTask(loadOf(model, true)).finished);
        QVERIFY(!model.shownMonthError());
        _failing.clear();
        _server.clearRequests();
        model.goNextMonth();
        QTRY_VERIFY(model.isMonthLoaded(2024, 7));
        QCOMPARE(monthsAsked(), (QStringList{"2024-6", "2024-7"}));
    }

    // The model goes while its three months are asked for: the load still ends, and the replies that
    // arrive for a model that is gone touch nothing (the sanitizers would see a use after free).
    void disposedModelIgnoresLateReplies() {
        _server.clearRequests();
        auto *model = new TodoCalendarModel(QDate(2024, 5, 15));
        auto load = model->loadCalendarEvents(true);
        delete model;
        QVERIFY(testsupport::runTask(std::move(load)).finished);
        QCOMPARE(monthsAsked(), (QStringList{"2024-4", "2024-5", "2024-6"}));
    }
};

QTEST_GUILESS_MAIN(TestTodoCalendarModel)
#include "tst_todo_calendar_model.moc"
