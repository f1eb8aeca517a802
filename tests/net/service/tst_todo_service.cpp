// The to-do calendar service: the month's calendar with its reading rules, the two day lists and
// the court-fee confirmation.
#include "net/service/todo_service.h"
#include "service_case.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// A calendar as "day:kind,kind;day:..." with the kinds by their codes.
QString calendarText(const CalendarEvents &days) {
    QStringList out;
    for (const auto &day : days) {
        QStringList kinds;
        for (const TodoInfo &e : day.second)
            kinds << getTodoTypeCode(e.todoType);
        out << day.first + ":" + kinds.join(',');
    }
    return out.join(';');
}

const std::vector<Case> &table() {
    static const std::vector<Case> cases = [] {
        auto calendar = [] { return show(todoService().getCalendarEvents(3, 2026), calendarText); };
        const char *calPath = "/msg-service/calendar/findBySubscriber";
        const char *calQuery = "year=2026&month=3";
        const char *detailPath = "/msg-service/calendar/findDetailBySubscriber";
        auto detail = [](std::optional<QString> stage, const char *code) {
            return [stage, code] {
                return show(todoService().getCalendarEventDetailList(stage, QString::fromLatin1(code), QDate(2026, 3, 5), 2),
                            [](const QList<CaseTodoInfo> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].id.value_or("-")); });
            };
        };
        auto repayment = [] {
            return show(todoService().getTodoRepaymentList(QStringLiteral("CL0401"), QDate(2026, 11, 25), 1),
                        [](const QList<CaseTodoRepaymentInfo> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].debtorName.value_or("-")); });
        };
        auto status = [](const HttpResponse &r) { return QString::number(r.statusCode); };
        return std::vector<Case>{
            {"calendar keeps one entry per kind and drops unknown codes", calendar,
             env("{'05':[{'msgTypeCode':'CL0101','title':'a'},{'msgTypeCode':'CL0301','title':null},"
                 "{'msgTypeCode':'CL0101'},{'msgTypeCode':'XX'},{'msgTypeCode':null}],'01':[{'msgTypeCode':'CL0501'}]}"),
             "GET", calPath, calQuery, "", "ok 05:CL0101,CL0301;01:CL0501"},
            {"calendar day that is null or a map stays empty", calendar, env("{'01':null,'02':{'a':1},'03':[]}"), "GET",
             calPath, calQuery, "", "ok 01:;02:;03:"},
            {"calendar given as JSON text", calendar, env("'{\\'07\\':[{\\'msgTypeCode\\':\\'CL0201\\'}]}'"), "GET",
             calPath, calQuery, "", "ok 07:CL0201"},
            {"calendar list data is an empty month", calendar, env("[{'msgTypeCode':'CL0101'}]"), "GET", calPath,
             calQuery, "", "ok "},
            {"calendar null data is an empty month", calendar, env("null"), "GET", calPath, calQuery, "", "ok "},
            {"calendar title that is a number fails the month", calendar,
             env("{'01':[{'msgTypeCode':'CL0101','title':3}]}"), "GET", calPath, calQuery, "", "error type"},
            {"calendar code that is a number fails the month", calendar, env("{'01':[{'msgTypeCode':101}]}"), "GET",
             calPath, calQuery, "", "error type"},
            {"calendar entry that is a text fails the month", calendar, env("{'01':['CL0101']}"), "GET", calPath,
             calQuery, "", "error type"},
            {"calendar envelope error", calendar, envError("无权限"), "GET", calPath, calQuery, "", "error envelope 无权限"},
            {"litigation day list sends a null stage", detail(std::nullopt, "CL0101"),
             env("{'content':[{'id':'t1'},{'id':'t2'}]}"), "POST", detailPath, "-",
             "{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0101','date':'2026-03-05','caseStage':null}}", "ok 2 t1"},
            {"overdue-update list sends its stage", detail(QStringLiteral("L03"), "CL0501"), env("{'content':[]}"), "POST",
             detailPath, "-",
             "{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0501','date':'2026-03-05','caseStage':'L03'}}", "ok 0"},
            {"litigation day list null data", detail(std::nullopt, "CL0101"), env("null"), "POST", detailPath, "-",
             "{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0101','date':'2026-03-05','caseStage':null}}", "ok 0"},
            {"litigation day list text element", detail(std::nullopt, "CL0101"), env("{'content':['x']}"), "POST",
             detailPath, "-",
             "{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0101','date':'2026-03-05','caseStage':null}}", "error type"},
            {"repayment day list", repayment, env("{'content':[{'debtorName':'张三'}]}"), "POST", detailPath, "-",
             "{'pageNumber':1,'pageSize':20,'searchExample':{'code':'CL0401','date':'2026-11-25'}}", "ok 1 张三"},
            {"repayment day list without content", repayment, env("{}"), "POST", detailPath, "-",
             "{'pageNumber':1,'pageSize':20,'searchExample':{'code':'CL0401','date':'2026-11-25'}}", "ok 0"},
            {"court fee confirmation", [=] { return show(todoService().payTheCourt(QStringLiteral("r9")), status); },
             env("true"), "PUT", "/order-service/court/confirm/r9", "-", "", "ok 200"},
            {"court fee confirmation refused", [=] { return show(todoService().payTheCourt(QStringLiteral("r9")), status); },
             envError("已缴费"), "PUT", "/order-service/court/confirm/r9", "-", "", "error envelope 已缴费"},
            {"court fee confirmation id stays one segment",
             [=] { return show(todoService().payTheCourt(QStringLiteral("a/b")), status); }, env("null"), "PUT",
             "/order-service/court/confirm/a/b", "-", "", "ok 200", "/order-service/court/confirm/a%2Fb"},
            {"court fee confirmation without id sends nothing",
             [=] { return show(todoService().payTheCourt(std::nullopt), status); }, {}, {}, {}, "-", "", "error invalid"},
        };
    }();
    return cases;
}
} // namespace

class TestTodoService : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() { QVERIFY(startPlatform(_server)); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        run(_server, table()[size_t(row)]);
    }

    void overlappingCalendarsKeepTheirReplies() {
        _server.clearRoutes();
        _server.setHandler("GET", "/msg-service/calendar/findBySubscriber", [](const RecordedRequest &r) {
            const bool march = r.query.endsWith("month=3");
            return PlatformReply::envelope(js(march ? "{'03':[{'msgTypeCode':'CL0101'}]}" : "{'04':[]}"))
                .delayed(march ? 150 : 0);
        });
        std::optional<CalendarEvents> march, april;
        auto first = [&]() -> QCoro::Task<void> { march = co_await todoService().getCalendarEvents(3, 2026); };
        auto second = [&]() -> QCoro::Task<void> { april = co_await todoService().getCalendarEvents(4, 2026); };
        auto a = first();
        auto b = second();
        QTRY_VERIFY(march && april);
        QCOMPARE(calendarText(*march), QStringLiteral("03:CL0101"));
        QCOMPARE(calendarText(*april), QStringLiteral("04:"));
    }
};

QTEST_GUILESS_MAIN(TestTodoService)
#include "tst_todo_service.moc"
