// The repayment lists: which platform calls each organisation type gets, paging, the chip counters,
// the state filter, and the search keyword that every page of one search carries.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/repayment/repayment_list_model.h"
#include "view_model/case/repayment/repayment_todo_list_model.h"

using namespace modeltest;

namespace {
// Each list path has a counter path beside it, and the type of the organisation decides which pair
// is used. The to-do list has a single path and no counters.
const QString kOwner = QStringLiteral("/order-service/repaymentInfo/getOwner");
const QString kOwnerCount = QStringLiteral("/order-service/repaymentInfo/getConditionByOwner");
const QString kMediation = QStringLiteral("/order-service/repaymentInfo/getMediationRepaymentInfo");
const QString kMediationCount = QStringLiteral("/order-service/repaymentInfo/getMediationRepaymentInfoCondition");
const QString kTodo = QStringLiteral("/msg-service/calendar/findDetailBySubscriber");

// The id co-9 comes back in the request bodies as lawyerCoId, so a body shows whose list was asked
// for.
Company org(const QString &businessType) {
    Company c;
    c.id = QStringLiteral("co-9");
    c.businessType = businessType;
    return c;
}


// Turns the event loop in steps of at most 10 ms until the condition holds. It returns silently on
// a timeout, so callers have to check the condition again afterwards.
void waitFor(const std::function<bool()> &done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Turns a JSON null into the word "null", so that a test can tell a value sent as null from one
// sent as an empty string.
QString text(const json::value &v) { return v.is_null() ? QStringLiteral("null") : jsonutil::toQString(v.as_string()); }
} // namespace

// The platform's answers are worked out from the requests: rows carry the page and keyword, and
// the counters depend on the keyword's length, so a test can tell which search an answer belongs
// to. The members below steer the handlers and go back to their defaults in init().
class TestRepaymentListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Rows per answered page. 20 equals the page size the model asks for and so makes a full page;
    // a smaller number makes a short, last page.
    int _rows = 20;
    QHash<QString, int> _delayFor; // keyword -> delay of the counters' answer
    bool _listFails = false;

    // Picks the search of the i-th list request, counted from 0 in the order of arrival since the
    // last clearRequests(). The request must have arrived already.
    json::object search(const QString &path, int i) const {
        return _server.requestsTo(path).at(i).json().as_object().at("searchExample").as_object();
    }

    // The handlers capture this and read the members when a request comes in, so a test can change
    // _rows or _listFails between two loads without installing anything again.
    void installHandlers() {
        const auto rows = [this](const RecordedRequest &r) {
            if (_listFails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙"));
            const auto body = r.json().as_object();
            const auto s = body.at("searchExample").as_object();
            const QString keyword = text(s.at("likeStr"));
            const auto page = body.at("pageNumber").as_int64();
            // Two rows are special: row 0 has status 1, and row 1 has status 0 but is marked
            // invalid. rowsReadAbolishedFromIsInvalid relies on both.
            json::array content;
            for (int i = 0; i < _rows; ++i)
                content.push_back(json::object{{"caseId", jsonutil::fromQString(QStringLiteral("c%1-%2").arg(page).arg(i))},
                                               {"debtorName", jsonutil::fromQString(keyword + QString::number(i))},
                                               {"repaymentStatus", i == 0 ? "1" : "0"},
                                               {"isInvalid", i == 1 ? "1" : "0"},
                                               {"agreedRepaymentAmount", 5000}});
            return PlatformReply::envelope(json::object{{"content", content}});
        };
        _server.setHandler("POST", kOwner, rows);
        _server.setHandler("POST", kMediation, rows);
        // Here the keyword sits at the top level of the body, not under searchExample. Its length
        // makes the answer recognisable: an empty keyword gives a total of 10 and 3 for state 2, a
        // keyword of two characters gives 12 and 5.
        _server.setHandler("POST", kOwnerCount, [this](const RecordedRequest &r) {
            const QString keyword = text(r.json().as_object().at("likeStr"));
            return PlatformReply::envelope(
                       json::object{{"totalElements", keyword.size() + 10},
                                    {"processNumber", json::object{{"0", 7}, {"2", keyword.size() + 3}, {"9", 100}}}})
                .delayed(_delayFor.value(keyword));
        });
        // This variant answers a flat map of state codes without a total, so the model has to add
        // it up itself.
        _server.setHandler("POST", kMediationCount, [](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"1", 4}, {"7", 50}, {"5", 120}});
        });
        // The rows are all alike, as the to-do test looks only at their number and at the first
        // one.
        _server.setHandler("POST", kTodo, [this](const RecordedRequest &) {
            json::array content;
            for (int i = 0; i < _rows; ++i)
                content.push_back(json::object{{"debtorName", "王五"}, {"nowCount", 2}, {"instalmentCount", 12},
                                               {"agreedRepaymentAmount", 1200.5}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Runs before each data row as well, so the request positions used in the tests start from 0
    // again.
    void init() {
        installHandlers();
        _server.clearRequests();
        _rows = 20;
        _delayFor.clear();
        _listFails = false;
    }

    void variantByOrganisation_data() {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QString>("countPath");
        // Only type 4.1 goes to the mediation pair; types 1 and 2 share the owner pair.
        QTest::newRow("external mediation") << "4.1" << kMediation << kMediationCount;
        QTest::newRow("mediation organisation") << "1" << kOwner << kOwnerCount;
        QTest::newRow("law firm") << "2" << kOwner << kOwnerCount;
    }
    void variantByOrganisation() {
        QFETCH(QString, businessType);
        QFETCH(QString, listPath);
        QFETCH(QString, countPath);
        // The model gets a function to ask for the organisation, not the organisation itself. The
        // type is captured by value, so the function does not depend on the local variable.
        RepaymentListModel model([businessType] { return std::optional(org(businessType)); });
        QVERIFY(testsupport::runTask(model.refresh(true, QStringLiteral("张"))).finished);
        QCOMPARE(model.list().size(), 20);
        QCOMPARE(_server.requestsTo(listPath).size(), 1);
        // The exact body: page, size, then the search in its order.
        QCOMPARE(_server.requestsTo(listPath).at(0).body,
                 QByteArray("{\"pageNumber\":1,\"pageSize\":20,\"searchExample\":{\"process\":null,\"lawyerCoId\":\"co-9\",") +
                     "\"businessType\":\"" + businessType.toUtf8() + "\",\"likeStr\":\"张\"}}");
        // The list and its counters are separate requests, and refresh() may finish before the
        // counters' one arrives. Waiting for two requests keeps the at(0) below from reading an
        // empty list.
        QVERIFY(_server.waitForRequests(2));
        QCOMPARE(_server.requestsTo(countPath).at(0).body,
                 QByteArray("{\"lawyerCoId\":\"co-9\",\"businessType\":\"") + businessType.toUtf8() + "\",\"likeStr\":\"张\"}");
    }

    void countersByVariant_data() {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("chips");
        // The ordinary variant answers its own total; unknown state codes get no chip.
        QTest::newRow("ordinary") << "2" << qint64(10) << "0:7 2:3";
        // The mediation variant's total is the sum of the known states only.
        QTest::newRow("mediation") << "4.1" << qint64(124) << "1:4 5:120";
    }
    void countersByVariant() {
        QFETCH(QString, businessType);
        QFETCH(qint64, total);
        QFETCH(QString, chips);
        RepaymentListModel model([businessType] { return std::optional(org(businessType)); });
        // No counters before the first load. This gives the wait below its meaning: once a value
        // is there, an answer has come in.
        QVERIFY(!model.searchCondition());
        (void)testsupport::runTask(model.refresh(true));
        // refresh() does not promise that the counters are in, so they are awaited on their own.
        waitFor([&] { return model.searchCondition().has_value(); });
        QVERIFY(model.searchCondition());
        QCOMPARE(model.searchCondition()->totalElements, total);
        QStringList shown;
        // Written as code:count in the order the model holds them. The ordinary answer has states
        // 0, 2 and 9, and only "0:7 2:3" remains; the mediation answer loses state 7, which leaves
        // 4 + 120 = 124.
        for (const auto &[status, count] : model.searchCondition()->processNumber)
            shown << *getCaseRepaymentStatusCode(status) + QLatin1Char(':') + QString::number(count);
        QCOMPARE(shown.join(QLatin1Char(' ')), chips);
    }

    void pagingKeepsTheSearchOfPageOne() {
        RepaymentListModel model([] { return std::optional(org(QStringLiteral("2"))); });
        RecordingController controller;
        // Attached before the first load, so the record begins with refreshCompleted.
        model.refreshController().attachUnguarded(&controller);
        (void)testsupport::runTask(model.refresh(true, QStringLiteral("李")));
        // The search field changed meanwhile: the next page still belongs to the search for "李".
        QVERIFY(testsupport::runTask(model.loadMore(QStringLiteral("王"))).finished);
        // The second page is added to the first: 20 + 20 rows.
        QCOMPARE(model.list().size(), 40);
        QCOMPARE(text(search(kOwner, 1).at("likeStr")), QStringLiteral("李"));
        QCOMPARE(_server.requestsTo(kOwner).at(1).json().as_object().at("pageNumber").as_int64(), 2);
        // From now on pages are short. 5 rows against a page size of 20 tell the model that the
        // end is reached.
        _rows = 5;
        (void)testsupport::runTask(model.loadMore());
        QCOMPARE(text(search(kOwner, 2).at("likeStr")), QStringLiteral("李"));
        QCOMPARE(model.list().size(), 45);
        // One entry for the first page, one for the second, and two for the short third page,
        // which reports both its completion and the end of the list.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete loadComplete noMoreData"));
        // A new search starts its own pages.
        (void)testsupport::runTask(model.refresh(false, QStringLiteral("王")));
        (void)testsupport::runTask(model.loadMore());
        // Position 4 is the second page of the new search: 0 to 2 were the pages for "李" and 3 was
        // the refresh for "王".
        QCOMPARE(text(search(kOwner, 4).at("likeStr")), QStringLiteral("王"));
    }

    void staleCountersAreDropped() {
        RepaymentListModel model([] { return std::optional(org(QStringLiteral("2"))); });
        // Only the counters for this keyword are held back by 400 ms. Its list comes at once, so
        // the second search starts while they are still on their way.
        _delayFor.insert(QStringLiteral("慢"), 400);
        (void)testsupport::runTask(model.refresh(true, QStringLiteral("慢")));
        (void)testsupport::runTask(model.refresh(false, QStringLiteral("快快")));
        waitFor([&] { return model.searchCondition().has_value(); });
        // 12 is 10 plus the two characters of "快快". The older search would show 11, so the number
        // tells whose counters are displayed.
        QCOMPARE(model.searchCondition()->totalElements, qint64(12));
        QVERIFY(_server.waitUntilAnswered()); // the older search's counters arrive last and change nothing
        QTest::qWait(50); // ... within the 50 ms the client has to take them in
        QCOMPARE(model.searchCondition()->totalElements, qint64(12));
    }

    void filterSendsTheStateAndAnEmptyKeyword_data() {
        QTest::addColumn<int>("status"); // -1: all
        QTest::addColumn<QString>("process");
        // Without a chosen state the process goes out as a JSON null, which text() turns into this
        // word.
        QTest::newRow("全部") << -1 << "null";
        QTest::newRow("已作废") << int(CaseRepaymentStatus::abolished) << "5";
        QTest::newRow("已超时") << int(CaseRepaymentStatus::timedOut) << "3";
    }
    void filterSendsTheStateAndAnEmptyKeyword() {
        QFETCH(int, status);
        QFETCH(QString, process);
        RepaymentListModel model([] { return std::optional(org(QStringLiteral("1"))); });
        (void)testsupport::runTask(model.refresh(true, QStringLiteral("张")));
        // Turns the -1 of the table into "no state"; other numbers are cast back to the enum.
        const std::optional<CaseRepaymentStatus> chosen =
            status < 0 ? std::nullopt : std::optional(CaseRepaymentStatus(status));
        QVERIFY(testsupport::runTask(model.filter(chosen)).finished);
        QCOMPARE(text(search(kOwner, 1).at("process")), process);
        // Proves that the keyword "张" of the refresh before is dropped. It must be an empty
        // string, because a null would read as "null" here.
        QCOMPARE(text(search(kOwner, 1).at("likeStr")), QString());
        QCOMPARE(model.filterValue(), chosen);
    }

    void rowsReadAbolishedFromIsInvalid() {
        RepaymentListModel model([] { return std::optional(org(QStringLiteral("2"))); });
        (void)testsupport::runTask(model.refresh(true));
        QCOMPARE(model.list().at(0).repaymentStatus, std::optional(CaseRepaymentStatus::inRepayment));
        // The status sent for this row is 0, so the invalid mark takes precedence over the status
        // code.
        QCOMPARE(model.list().at(1).repaymentStatus, std::optional(CaseRepaymentStatus::abolished));
    }

    void noOrganisationRequestsNothing() {
        RepaymentListModel model([] { return std::optional<Company>(); });
        (void)testsupport::runTask(model.refresh(true));
        // A missing organisation ends in the empty state, not in the error state.
        QVERIFY(model.isEmpty());
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(_server.requestsTo(kOwner).isEmpty() && _server.requestsTo(kOwnerCount).isEmpty());
    }

    void failedLoadIsTheErrorState() {
        RepaymentListModel model([] { return std::optional(org(QStringLiteral("2"))); });
        // The list handler now refuses with code 500. The counters still answer, so the error
        // state comes from the list alone.
        _listFails = true;
        (void)testsupport::runTask(model.refresh(true));
        QVERIFY(model.isError());
        // The platform's own message is passed on unchanged for the view to show.
        QCOMPARE(model.viewStateError()->message, QStringLiteral("服务繁忙"));
    }

    void todoListAsksForOneDay() {
        RepaymentTodoListModel model(QDate(2026, 12, 15));
        (void)testsupport::runTask(model.initData());
        QCOMPARE(model.list().size(), 20);
        // Made from nowCount 2 and instalmentCount 12 of the answered row.
        QCOMPARE(model.list().at(0).repaymentDateStr(), QStringLiteral("2/12期"));
        QCOMPARE(_server.requestsTo(kTodo).at(0).body,
                 QByteArray("{\"pageNumber\":1,\"pageSize\":20,\"searchExample\":{\"code\":\"CL0401\",\"date\":\"2026-12-15\"}}"));
        // An answer without rows must replace the 20 shown so far and lead to the empty state.
        _rows = 0;
        (void)testsupport::runTask(model.refresh());
        QVERIFY(model.isEmpty());
    }
};

// A QCoreApplication is enough: it gives the event loop that the requests and waitFor() need,
// without a display.
QTEST_GUILESS_MAIN(TestRepaymentListModel)
#include "tst_repayment_list_model.moc"
