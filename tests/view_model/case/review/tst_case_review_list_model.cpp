/*
 * Drives the review list and the review detail against a local server object whose handlers read
 * the fixture's fields at each request, so that a test steers the answers by setting fields. The
 * list tests check both ends: the rows, states and chip texts the model offers, and the search
 * bodies the server recorded. Counts travel in a request of their own and may arrive after the
 * page, so tests that need them wait separately. The detail tests load a record before withdrawing
 * it, because the withdrawal is built from the loaded record.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/review/case_review_list_model.h"
#include "view_model/case/review/case_review_model.h"

using namespace modeltest;

namespace {
const QString kList = QStringLiteral("/order-service/caseReviewRecord/search/findPage");
// Same kind of search as the page, but answered with one number per review status. It is asked on
// a refresh and not when more rows are loaded.
const QString kCount = QStringLiteral("/order-service/caseReviewRecord/search/findPageCount");
const QString kDetail = QStringLiteral("/order-service/caseReviewRecord/findById/*");
const QString kCancel = QStringLiteral("/order-service/litigation/cancelReview");

// The id is what the search sends as lawyerCoId. Tests without an organisation pass an empty
// optional instead of this one.
Company firm() {
    Company c;
    c.id = QStringLiteral("co-1");
    c.role = QStringLiteral("1");
    return c;
}


// Keeps the event loop turning while it waits, since the answers could not arrive if the thread
// just slept. It returns without a word when the time runs out, so the checks after a call must be
// ones that fail if the condition was never met.
void waitFor(const std::function<bool()> &done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

class TestCaseReviewListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Number of rows in each page answer, whatever page number is asked for. Zero gives an empty
    // list.
    int _rowsPerPage = 0;
    QHash<QString, int> _delayFor; // keyword -> delay of its answer
    bool _listFails = false;
    bool _countFails = false;
    // The status the detail handler reports. The cancel handler sets it to "3", so a later load
    // shows what the withdrawal did.
    QString _detailState = QStringLiteral("0");
    QString _stage = QStringLiteral("412");

    // The search part of the request numbered i to that path, counted from zero since the requests
    // were last cleared.
    json::object searchOf(const QString &path, int i) const {
        return _server.requestsTo(path).at(i).json().as_object().at("searchExample").as_object();
    }

    // Called from init() and not once for the class, because some tests put a fixed reply on the
    // cancel or detail path. Installing the handlers anew brings back the steerable answers for
    // the next test.
    void installHandlers() {
        _server.setHandler("POST", kList, [this](const RecordedRequest &r) {
            const auto body = r.json().as_object();
            const auto search = body.at("searchExample").as_object();
            // A search without a keyword sends null here, and as_string() throws on null, so that
            // case is taken first.
            const QString keyword = search.at("debtorName").is_null()
                                        ? QString()
                                        : jsonutil::toQString(search.at("debtorName").as_string());
            if (_listFails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙"));
            json::array content;
            // Names are the keyword plus the row's index, so "new0" tells which search a row came
            // from. Row 1 has a stage the client doesn't know, and the others have "412".
            for (int i = 0; i < _rowsPerPage; ++i)
                content.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("r%1").arg(i))},
                                               {"debtorName", jsonutil::fromQString(keyword + QString::number(i))},
                                               {"caseStage", i == 1 ? "999" : "412"},
                                               {"reviewStatus", "0"}});
            // A keyword with no entry gets the default of the hash, 0, and is answered at once.
            return PlatformReply::envelope(json::object{{"content", content}}).delayed(_delayFor.value(keyword));
        });
        _server.setHandler("POST", kCount, [this](const RecordedRequest &) {
            if (_countFails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("x"));
            // Status "9" is unknown to the client. Its 50 must not enter the total, which is 3 + 4
            // = 7, and status "1" is left out so that its chip has to show 0.
            return PlatformReply::envelope(json::array{json::object{{"reviewStatus", "0"}, {"number", 3}},
                                                       json::object{{"reviewStatus", "2"}, {"number", 4}},
                                                       json::object{{"reviewStatus", "9"}, {"number", 50}}});
        });
        _server.setHandler("GET", kDetail, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"id", "r0"},
                                                        {"caseId", "case-1"},
                                                        {"caseStage", jsonutil::fromQString(_stage)},
                                                        {"reviewStatus", jsonutil::fromQString(_detailState)},
                                                        {"createTime", "2024-01-01 00:00:00"}});
        });
        // Changes the state only on the server and returns no data, so the model has to load the
        // record again to show the withdrawal.
        _server.setHandler("POST", kCancel, [this](const RecordedRequest &) {
            _detailState = QStringLiteral("3");
            return PlatformReply::envelope(nullptr);
        });
    }
private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Runs before each test and each data row. Clearing the requests matters to the tests that
    // read request 0 or compare the number of requests.
    void init() {
        installHandlers();
        _server.clearRequests();
        _rowsPerPage = 0;
        _delayFor.clear();
        _listFails = _countFails = false;
        _detailState = QStringLiteral("0");
        _stage = QStringLiteral("412");
    }

    void pagesAndCounts_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("outcome");
        // The two rows sit on either side of the limit: 20 rows mean there may be more, 19 mean
        // the end. The limit is lower than the page size of 40 the request asks for, so the two
        // numbers must not be taken for one another.
        QTest::newRow("20 rows leave load-more open") << 20 << "loadComplete";
        QTest::newRow("19 rows close it") << 19 << "noMoreData";
    }
    void pagesAndCounts() {
        QFETCH(int, rows);
        QFETCH(QString, outcome);
        _rowsPerPage = rows;
        CaseReviewListModel model(CaseHandleType::execution, [] { return std::optional(firm()); });
        RecordingController controller;
        // Attached before the refresh, since the controller can record only outcomes reported
        // while it is there.
        model.refreshController().attachUnguarded(&controller);
        // Set before the refresh so that the first search already carries it: rejected goes out as
        // "2".
        model.setFilterValue(CaseReviewStatus::rejected);
        QVERIFY(testsupport::runTask(model.refresh(true, QStringLiteral("张"))).finished);
        // A finished refresh doesn't promise that the counts are in, because they have their own
        // request.
        waitFor([&] { return !model.counts().isEmpty(); });
        QCOMPARE(model.list().size(), rows);
        QVERIFY(controller.outcomes.contains(outcome));
        const auto search = searchOf(kList, 0);
        QCOMPARE(search.at("reviewStatus").as_string(), "2");
        // The handle type is sent as a code: execution is "1". The count request carries the same
        // one, so that the chips and the rows speak of the same cases.
        QCOMPARE(search.at("disposalMode").as_string(), "1");
        QCOMPARE(search.at("lawyerCoId").as_string(), "co-1");
        QCOMPARE(search.at("debtorName").as_string(), "张");
        QCOMPARE(_server.requestsTo(kList).at(0).json().as_object().at("pageSize").as_int64(), 40);
        QCOMPARE(model.list().at(0).stageText.value(), getLitigationStatusDescription(LitigationStatus::register_));
        // A stage without a known description still gets a text, so the row does not show an empty
        // place.
        QCOMPARE(model.list().at(1).stageText.value(), QStringLiteral("未知阶段"));
        // The filter is on rejected, yet the total still covers all known statuses. The chips show
        // how many each choice would give, not how many rows are listed now.
        QCOMPARE(model.chipText(std::nullopt), QStringLiteral("全部(7)"));
        QCOMPARE(model.chipText(CaseReviewStatus::underReview), QStringLiteral("审核中(3)"));
        QCOMPARE(model.chipText(CaseReviewStatus::rejected), QStringLiteral("审核不通过(4)"));
        QCOMPARE(model.chipText(CaseReviewStatus::passed), QStringLiteral("审核通过(0)"));
        // Pulling up reloads no counts.
        QVERIFY(testsupport::runTask(model.loadMore(QStringLiteral("张"))).finished);
        // Still the one request from the refresh, after the further page has been loaded.
        QCOMPARE(_server.requestsTo(kCount).size(), 1);
        QCOMPARE(searchOf(kCount, 0).at("disposalMode").as_string(), "1");
    }

    void noOrganisationSendsEmptyId() {
        CaseReviewListModel model(CaseHandleType::litigation, [] { return std::optional<Company>(); });
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        // A missing organisation is sent as an empty string, while a filter that isn't set is sent
        // as null. The two must not be swapped.
        QCOMPARE(searchOf(kList, 0).at("lawyerCoId").as_string(), "");
        QVERIFY(searchOf(kList, 0).at("reviewStatus").is_null());
        QVERIFY(model.isEmpty());
    }

    void failedPageKeepsCounts() {
        RecordingToastSink sink;
        _rowsPerPage = 3;
        CaseReviewListModel model(CaseHandleType::litigation, [] { return std::optional(firm()); });
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        waitFor([&] { return !model.counts().isEmpty(); });
        // Both requests fail on the second refresh, so the test covers the page and the counts at
        // once.
        _listFails = _countFails = true;
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        // Waits for the second count request to reach the server. Its answer is still on the way
        // then, which is why a short pause follows.
        waitFor([&] { return _server.requestsTo(kCount).size() == 2; });
        QTest::qWait(50); // the failed counts have come; they may change nothing within 50 ms
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("服务繁忙"));
        // The error state and the old rows exist side by side: a failed refresh takes nothing away
        // from what was loaded.
        QCOMPARE(model.list().size(), 3);
        QCOMPARE(model.chipText(std::nullopt), QStringLiteral("全部(7)"));
    }

    // An earlier search answering last never replaces the rows of the newest one.
    void staleSearchDropped() {
        _rowsPerPage = 2;
        // Only the first search is held back, so its answer comes well after that of the second.
        _delayFor[QStringLiteral("old")] = 400;
        CaseReviewListModel model(CaseHandleType::litigation, [] { return std::optional(firm()); });
        auto older = model.refresh(false, QStringLiteral("old"));
        auto newer = testsupport::runTask(model.refresh(false, QStringLiteral("new")));
        QVERIFY(newer.finished);
        // The older task is waited for before the rows are read. Had its answer been accepted, the
        // first name would be "old0".
        QVERIFY(testsupport::runTask(std::move(older)).finished);
        QCOMPARE(model.list().at(0).debtorName.value(), QStringLiteral("new0"));
    }

    // External mediation without an organisation: empty id, no role, stage text by the row's code.
    void externalMediationRows() {
        const QString path = QStringLiteral("/order-service/peopleMediate/review/findPage");
        // This handle type reads its rows from another path, for which installHandlers() sets
        // nothing, so the test supplies the reply.
        _server.setReply("POST", path,
                         PlatformReply::envelope(json::object{
                             {"content", json::array{json::object{{"id", "x1"}, {"caseStage", "392"}, {"reviewStatus", "1"}},
                                                     json::object{{"id", "x2"}}}}}));
        CaseReviewListModel model(CaseHandleType::externalMediate, [] { return std::optional<Company>(); });
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QCOMPARE(model.list().size(), 2);
        QCOMPARE(model.list().at(0).stageText.value(), QStringLiteral("已完成"));
        // The second row has no stage and no status, and is shown as "调解中" instead of staying
        // without a text.
        QCOMPARE(model.list().at(1).stageText.value(), QStringLiteral("调解中"));
        const auto search = _server.requestsTo(path).at(0).json().as_object().at("searchExample").as_object();
        QCOMPARE(search.at("lawyerCoId").as_string(), "");
        QVERIFY(search.at("role").is_null());
    }

    // Repayment has no review list. The refresh still has to end, in the empty state and without a
    // single request, so that a page waiting on it is not left loading.
    void repaymentSendsNothing() {
        CaseReviewListModel model(CaseHandleType::repayment, [] { return std::optional(firm()); });
        QVERIFY(testsupport::runTask(model.refresh(true)).finished);
        QVERIFY(model.isEmpty());
        QVERIFY(_server.requests().isEmpty());
    }

    // The detail: first load, withdrawal, and the reload that shows the withdrawn state.
    void detailCancelAndReload_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("sent");
        QTest::newRow("known stage") << "412" << "412";
        // A stage the client can't name must survive the way in and out: "777" is loaded and "777"
        // is sent back, not dropped or replaced by a default.
        QTest::newRow("unknown stage goes back as it came") << "777" << "777";
    }
    void detailCancelAndReload() {
        QFETCH(QString, stage);
        QFETCH(QString, sent);
        _stage = stage;
        CaseReviewModel model(CaseHandleType::litigation);
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.loadReviewInfo(QStringLiteral("r0"), true)).finished);
        // The first load passes through busy and ends idle, with no further state in between.
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        QCOMPARE(model.reviewInfo()->reviewStatus, CaseReviewStatus::underReview);
        // Takes the case id and the stage from the record loaded above, which is why the load has
        // to come first.
        QCOMPARE(testsupport::runTask(model.cancelReview()).value, std::optional(true));
        const auto body = _server.requestsTo(kCancel).at(0).json().as_object();
        QCOMPARE(body.at("caseId").as_string(), "case-1");
        QCOMPARE(jsonutil::toQString(body.at("caseStage").as_string()), sent);
        QVERIFY(testsupport::runTask(model.loadReviewInfo(QStringLiteral("r0"))).finished);
        // The new state is the server's: the cancel handler set "3", and this second load brought
        // it in.
        QCOMPARE(model.reviewInfo()->reviewStatus, CaseReviewStatus::cancelled);
        QVERIFY(model.isIdle());
    }

    void cancelFailsWithToast() {
        RecordingToastSink sink;
        // Set inside the test because init() has just installed the handler that would let the
        // withdrawal succeed.
        _server.setReply("POST", kCancel, PlatformReply::envelope(nullptr, 500, QStringLiteral("不可取消")));
        CaseReviewModel model(CaseHandleType::litigation);
        QCOMPARE(testsupport::runTask(model.cancelReview()).value, std::optional(false)); // no record: no request
        QVERIFY(_server.requestsTo(kCancel).isEmpty());
        QVERIFY(testsupport::runTask(model.loadReviewInfo(QStringLiteral("r0"), true)).finished);
        QCOMPARE(testsupport::runTask(model.cancelReview()).value, std::optional(false));
        // The failure is reported as an error toast with the server's message, and the result is
        // false.
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("不可取消")});
        // A refused withdrawal leaves the loaded record as it was, still under review.
        QCOMPARE(model.reviewInfo()->reviewStatus, CaseReviewStatus::underReview);
    }

    void failedFirstLoadIsError() {
        _server.setReply("GET", kDetail, PlatformReply::envelope(nullptr, 500, QStringLiteral("无此记录")));
        CaseReviewModel model(CaseHandleType::litigation);
        QVERIFY(testsupport::runTask(model.loadReviewInfo(QStringLiteral("r0"), true)).finished);
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("无此记录"));
        // The server would still answer the detail path with a failure, so ending idle and without
        // a record, not in error, shows that a repayment model takes nothing from it.
        CaseReviewModel repayment(CaseHandleType::repayment);
        QVERIFY(testsupport::runTask(repayment.loadReviewInfo(QStringLiteral("r0"), true)).finished);
        QVERIFY(!repayment.reviewInfo());
        QVERIFY(repayment.isIdle());
    }
};

QTEST_GUILESS_MAIN(TestCaseReviewListModel)
#include "tst_case_review_list_model.moc"
