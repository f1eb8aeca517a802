// The to-do calendar service: the month's calendar with its reading rules, the two day lists and
// the court-fee confirmation.
#include "net/service/todo_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// A calendar as "day:kind,kind;day:..." with the kinds by their codes.
QString calendarText(const CalendarEvents &days) {
    // Days are written in the order the container gives them, with no sorting here. The first row
    // relies on this: day 05 comes before day 01 in the reply and must do so in
    // "05:CL0101,CL0301;01:CL0501".
    QStringList out;
    for (const auto &day : days) {
        QStringList kinds;
        // Nothing is merged here, so a kind the service kept twice would show up twice. The first
        // row sends CL0101 two times for day 05 and expects it once, which proves the merging
        // happened in the service.
        for (const TodoInfo &e : day.second)
            kinds << getTodoTypeCode(e.todoType);
        // A day without kinds still leaves its number and colon. That keeps "01:;02:;03:", three
        // known but empty days, apart from the empty text of a month with no days at all.
        out << day.first + ":" + kinds.join(',');
    }
    return out.join(';');
}

// A row holds its name, the call to make, the reply to serve, the expected result as text and the
// request expected on the wire. Failures share the text column with results, as in "TypeError" or
// "NotSuccess: " plus the refusal's message.
const std::vector<Row> &table() {
    static const std::vector<Row> cases = [] {
        // The call takes the month first and the year second, while the query below carries the
        // year first. Swapping the two numbers would still compile; the wire check would show it.
        auto calendar = [] { return show(todoService().getCalendarEvents(3, 2026), calendarText); };
        const char *calPath = "/msg-service/calendar/findBySubscriber";
        // The month goes out without a leading zero, unlike the dates of the day lists, where the
        // same month reads 2026-03-05.
        const char *calQuery = "year=2026&month=3";
        const char *detailPath = "/msg-service/calendar/findDetailBySubscriber";
        // The code is kept as a bare pointer until the row runs, so pass a string literal or
        // something that lives as long as the table. The inner lambda captures by value because
        // these parameters are gone by then.
        auto detail = [](std::optional<QString> stage, const char *code) {
            return [stage, code] {
                // The text is the list's size plus the id of its first entry: t1 and t2 give "2
                // t1", an empty list gives "0", and a first entry without id would give "-". The
                // final argument 2 is the page and must appear as pageNumber 2.
                return show(todoService().getCalendarEventDetailList(stage, QString::fromLatin1(code), QDate(2026, 3, 5), 2),
                            [](const QList<CaseTodoInfo> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].id.value_or("-")); });
            };
        };
        // This call has no stage, and its expected body has no caseStage key at all. The
        // litigation list differs: it sends the key with a null value.
        auto repayment = [] {
            return show(todoService().getTodoRepaymentList(QStringLiteral("CL0401"), QDate(2026, 11, 25), 1),
                        [](const QList<CaseTodoRepaymentInfo> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].debtorName.value_or("-")); });
        };
        // The confirmation hands back the response itself, so only its status code is compared.
        // Data of true and of null both count as "200".
        auto status = [](const HttpResponse &r) { return QString::number(r.statusCode); };
        // The rows that use the status lambda capture it by copy, since the local variables end
        // with this initializer while the rows run later.
        return std::vector<Row>{
            {"calendar keeps one entry per kind and drops unknown codes", calendar,
             data("{'05':[{'msgTypeCode':'CL0101','title':'a'},{'msgTypeCode':'CL0301','title':null},"
                  "{'msgTypeCode':'CL0101'},{'msgTypeCode':'XX'},{'msgTypeCode':null}],'01':[{'msgTypeCode':'CL0501'}]"
                  "}"),
             "05:CL0101,CL0301;01:CL0501", Wire{"GET", calPath, calQuery, {}}},
            {"calendar day that is null or a map stays empty", calendar, data("{'01':null,'02':{'a':1},'03':[]}"),
             "01:;02:;03:", Wire{"GET", calPath, calQuery, {}}},
            {"calendar given as JSON text", calendar, data("'{\\'07\\':[{\\'msgTypeCode\\':\\'CL0201\\'}]}'"),
             "07:CL0201", Wire{"GET", calPath, calQuery, {}}},
            {"calendar list data is an empty month", calendar, data("[{'msgTypeCode':'CL0101'}]"), "",
             Wire{"GET", calPath, calQuery, {}}},
            {"calendar null data is an empty month", calendar, data("null"), "", Wire{"GET", calPath, calQuery, {}}},
            {"calendar title that is a number fails the month", calendar,
             data("{'01':[{'msgTypeCode':'CL0101','title':3}]}"), "TypeError", Wire{"GET", calPath, calQuery, {}}},
            {"calendar code that is a number fails the month", calendar, data("{'01':[{'msgTypeCode':101}]}"),
             "TypeError", Wire{"GET", calPath, calQuery, {}}},
            {"calendar entry that is a text fails the month", calendar, data("{'01':['CL0101']}"), "TypeError",
             Wire{"GET", calPath, calQuery, {}}},
            {"calendar envelope error", calendar, refused("无权限"), "NotSuccess: 无权限",
             Wire{"GET", calPath, calQuery, {}}},
            {"litigation day list sends a null stage", detail(std::nullopt, "CL0101"),
             data("{'content':[{'id':'t1'},{'id':'t2'}]}"), "2 t1",
             Wire{"POST", detailPath, std::nullopt,
                  j("{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0101','date':'2026-03-05','caseStage':"
                    "null}}")}},
            {"overdue-update list sends its stage", detail(QStringLiteral("L03"), "CL0501"), data("{'content':[]}"),
             "0",
             Wire{"POST", detailPath, std::nullopt,
                  j("{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0501','date':'2026-03-05','caseStage':'"
                    "L03'}}")}},
            {"litigation day list null data", detail(std::nullopt, "CL0101"), data("null"), "0",
             Wire{"POST", detailPath, std::nullopt,
                  j("{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0101','date':'2026-03-05','caseStage':"
                    "null}}")}},
            {"litigation day list text element", detail(std::nullopt, "CL0101"), data("{'content':['x']}"), "TypeError",
             Wire{"POST", detailPath, std::nullopt,
                  j("{'pageNumber':2,'pageSize':20,'searchExample':{'code':'CL0101','date':'2026-03-05','caseStage':"
                    "null}}")}},
            {"repayment day list", repayment, data("{'content':[{'debtorName':'张三'}]}"), "1 张三",
             Wire{"POST", detailPath, std::nullopt,
                  j("{'pageNumber':1,'pageSize':20,'searchExample':{'code':'CL0401','date':'2026-11-25'}}")}},
            {"repayment day list without content", repayment, data("{}"), "0",
             Wire{"POST", detailPath, std::nullopt,
                  j("{'pageNumber':1,'pageSize':20,'searchExample':{'code':'CL0401','date':'2026-11-25'}}")}},
            {"court fee confirmation", [=] { return show(todoService().payTheCourt(QStringLiteral("r9")), status); },
             data("true"), "200", Wire{"PUT", "/order-service/court/confirm/r9", std::nullopt, {}}},
            {"court fee confirmation refused",
             [=] { return show(todoService().payTheCourt(QStringLiteral("r9")), status); }, refused("已缴费"),
             "NotSuccess: 已缴费", Wire{"PUT", "/order-service/court/confirm/r9", std::nullopt, {}}},
            {"court fee confirmation id stays one segment",
             [=] { return show(todoService().payTheCourt(QStringLiteral("a/b")), status); }, data("null"), "200",
             Wire{"PUT", "/order-service/court/confirm/a%2Fb", std::nullopt, {}}},
            {"court fee confirmation without id sends nothing",
             [=] { return show(todoService().payTheCourt(std::nullopt), status); },
             {},
             "InvalidId",
             nothingSent()},
        };
    }();
    return cases;
}
} // namespace

// All tests of the class share one Platform, so whatever a test sets up on it is still there when
// the next one starts.
class TestTodoService : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other test functions, which use the pointer without checking
    // it.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        // The fetched number is a position in the table. It stays valid because table() returns
        // the same static vector here as it did in calls_data().
        _platform->run(table()[size_t(row)]);
    }

    // Two months in flight at once each complete with their own calendar.
    void overlappingCalendarsKeepTheirReplies() {
        const auto month = [](int number) {
            return [number] { return show(todoService().getCalendarEvents(number, 2026), calendarText); };
        };
        // Both requests go to the same path, so the query decides which one gets the first reply:
        // "year=2026&month=3" matches, month 4 does not. If the replies were mixed up, month 3
        // would yield "04:" instead of "03:CL0101".
        _platform->checkOverlapping({"GET", "/msg-service/calendar/findBySubscriber",
                                     [](const RecordedRequest &r) { return r.query.endsWith("month=3"); },
                                     data("{'03':[{'msgTypeCode':'CL0101'}]}"), data("{'04':[]}")},
                                    month(3), month(4), "03:CL0101", "04:");
    }

private:
    std::unique_ptr<Platform> _platform;
};

QTEST_GUILESS_MAIN(TestTodoService)
#include "tst_todo_service.moc"
