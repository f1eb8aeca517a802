/*
 * Runs ApplyReceiveCaseHistoryModel against a platform that makes up its history pages on demand.
 * The handler set by installHistory() reads the class's counters at each request, so a test shapes
 * the pages by setting them, even between two requests. A RecordingController attached to the
 * model notes the outcome of each refresh and load in order, which is how the paging tests see
 * whether more may follow. The other tests cover the application's detail, its queue position,
 * which arrives later by a second request, and the cancel, contract signing and uploaded contract
 * calls.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/litigation/apply_receive_case_history_model.h"

using namespace modeltest;

namespace {
const QString kHistory = QStringLiteral("/order-service/assetPkgApply/searchAppPage");
const QString kDetail = QStringLiteral("/order-service/assetPkgApply/findDetailByAssetPkgIdApp");
const QString kRank = QStringLiteral("/order-service/assetPkgApply/findRealOrderNum");
// Routes ending in * take an application id as their last segment; the others carry theirs in the
// query or the body.
const QString kCancel = QStringLiteral("/order-service/assetPkgApply/cancel/*");
const QString kUploaded = QStringLiteral("/order-service/assetPkgApplyContractAnnex/findByAssetPkgApplyId/*");
const QString kSign = QStringLiteral("/order-service/assetPkgApply/contractSign");

// Keeps the event loop turning until the condition holds or the time is up. It returns in both
// cases without saying which, so the caller has to check the condition again.
void waitFor(const std::function<bool()> &done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
QList<RecordedRequest> sentTo(const PlatformServer &s, const QString &route) {
    QList<RecordedRequest> out;
    const QString prefix = route.endsWith(u'*') ? route.chopped(1) : route;
    for (const RecordedRequest &r : s.requests())
        if (r.path.startsWith(prefix))
            out.append(r);
    return out;
}
} // namespace

class TestApplyReceiveCaseModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    int _rows = 0;        // applications per page as the server sends them
    // These are the first rows of every page: with 3, rows 0 to 2 have a null package and row 3 is
    // the first to keep one.
    int _withoutPackage = 0; // of which this many have lost their package
    // Pages after this one come back without rows. No test asks as far as page 99, so that value
    // means the history has no end.
    int _lastPage = 99;
    int _packagesGoneThrough = 0; // on pages up to this one every application has lost its package
    // Pages are counted from 1, so 0 delays none of them.
    int _slowPage = 0;            // this page is answered after 300 ms

    void installHistory() {
        // The lambda holds this, not the values, so a counter changed after this call applies from
        // the next request on.
        _server.setHandler("POST", kHistory, [this](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").as_int64();
            json::array content;
            const int rows = page > _lastPage ? 0 : _rows;
            for (int i = 0; i < rows; ++i) {
                // The id names page and row, for example a2-0 for the first row of page 2, so a
                // test can tell from a row which page it came from.
                json::object application{{"id", jsonutil::fromQString(QStringLiteral("a%1-%2").arg(page).arg(i))}};
                // A package is missing either because of the row's position or because the whole
                // page has lost them. The row itself is still sent, so the page keeps its full
                // length.
                application["assetPackage"] = i < _withoutPackage || page <= _packagesGoneThrough
                                                  ? json::value(nullptr)
                                                  : json::value(json::object{{"id", "p"}, {"pkgName", "包"}});
                content.push_back(std::move(application));
            }
            return PlatformReply::envelope(json::object{{"content", content}}).delayed(page == _slowPage ? 300 : 0);
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        // Tests add routes of their own for detail, rank and actions; they are dropped here before
        // the history route is installed again.
        _server.clearRoutes();
        _server.clearRequests();
        _rows = _withoutPackage = _packagesGoneThrough = _slowPage = 0;
        // Reset apart from the others because its neutral value is 99; with 0 every page would be
        // empty.
        _lastPage = 99;
        installHistory();
    }

    // "More" is decided from the page as the server sent it, not from the rows left after the
    // applications without a package were dropped.
    void historyPaging_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("withoutPackage");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("outcome");
        // The page size asked for is 20, so 20 rows sent mean that more may follow and 19 mean the
        // end, whatever number is shown.
        QTest::newRow("full page") << 20 << 0 << 20 << "refreshCompleted loadComplete";
        QTest::newRow("full page, three dropped") << 20 << 3 << 17 << "refreshCompleted loadComplete";
        QTest::newRow("short page") << 19 << 0 << 19 << "refreshCompleted noMoreData";
        QTest::newRow("short page, one dropped") << 19 << 1 << 18 << "refreshCompleted noMoreData";
    }
    void historyPaging() {
        QFETCH(int, rows);
        QFETCH(int, withoutPackage);
        QFETCH(int, shown);
        QFETCH(QString, outcome);
        _rows = rows;
        _withoutPackage = withoutPackage;
        ApplyReceiveCaseHistoryModel model;
        RecordingController controller;
        // Attached before the first request, so that the outcome of the first refresh is recorded
        // too.
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QCOMPARE(model.list().size(), shown);
        QCOMPARE(controller.joined(), outcome);
        // Rows are dropped from the front of the page, so the last one sent is still the last one
        // shown: 20 rows end with a1-19.
        QCOMPARE(model.list().last().applyRecordId.value(), QStringLiteral("a1-%1").arg(rows - 1));
        const auto sent = sentTo(_server, kHistory);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray(R"({"pageNumber":1,"pageSize":20})"));
    }

    // Pages 1 and 2 each send 20 rows and keep 15, which makes 30. Page 3 lies past the last page,
    // comes back empty and ends the paging. Had the model counted the rows it kept, 15 would have
    // looked like a short page and loading would have stopped after page 1.
    void loadMoreAfterFilteredFullPage() {
        _rows = 20;
        _withoutPackage = 5;
        _lastPage = 2;
        ApplyReceiveCaseHistoryModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.list().size(), 30);
        // The page number advances with the page that was loaded, not with the number of rows in
        // the list.
        QCOMPARE(model.currentPage(), 2);
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete loadComplete noMoreData"));
        const auto sent = sentTo(_server, kHistory);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(1).body, QByteArray(R"({"pageNumber":2,"pageSize":20})"));
        QCOMPARE(sent.at(2).body, QByteArray(R"({"pageNumber":3,"pageSize":20})"));
    }

    // A full page whose every application lost its package still lets the next page load.
    void loadMorePastWhollyFilteredPage() {
        _rows = 20;
        ApplyReceiveCaseHistoryModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(model.initData()).finished);
        // Changed between two requests: page 2 now keeps nothing, but the model still moves on to
        // it. Page 3 is whole again, so the list holds 20 + 0 + 20 = 40 rows.
        _withoutPackage = 20;
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.currentPage(), 2);
        _withoutPackage = 0;
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.list().size(), 40);
        QCOMPARE(sentTo(_server, kHistory).at(2).body, QByteArray(R"({"pageNumber":3,"pageSize":20})"));
    }

    // A full first page that keeps no row says nothing about the next: the refresh asks on until a page
    // keeps rows or says no more follow, at most five such pages past the first. Past that bound the list
    // is not empty (later pages may hold rows) and loading more goes on from the next page.
    void refreshAsksPastWhollyFilteredPages_data() {
        QTest::addColumn<int>("packagesGoneThrough");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("shownAfterMore"); // -1: loading more is not offered
        QTest::newRow("page 1 keeps its rows") << 0 << 99 << 1 << 20 << false << "refreshCompleted loadComplete" << 40;
        QTest::newRow("page 1 gone, page 2 full") << 1 << 99 << 2 << 20 << false << "refreshCompleted loadComplete" << 40;
        QTest::newRow("pages 1 to 3 gone, page 4 full")
            << 3 << 99 << 4 << 20 << false << "refreshCompleted loadComplete" << 40;
        // Page 2 has no rows at all, which is a real end. Only here is the list reported as empty,
        // and the outcome is a reset instead of loadComplete.
        QTest::newRow("page 1 gone, then nothing") << 1 << 1 << 2 << 0 << true << "refreshCompleted+reset" << -1;
        // Page 1 and the five allowed after it keep nothing, so the refresh stops after 6 requests
        // with no rows shown. Loading more then asks page 7 and gets its 20 rows.
        QTest::newRow("six pages gone, page 7 full")
            << 6 << 99 << 6 << 0 << false << "refreshCompleted loadComplete" << 20;
        // Page 7 keeps nothing either, so the list stays at 0 after loading more, and still more
        // may follow.
        QTest::newRow("every page gone") << 99 << 99 << 6 << 0 << false << "refreshCompleted loadComplete" << 0;
    }
    void refreshAsksPastWhollyFilteredPages() {
        QFETCH(int, packagesGoneThrough);
        QFETCH(int, lastPage);
        QFETCH(int, asked);
        QFETCH(int, shown);
        QFETCH(bool, empty);
        QFETCH(QString, outcome);
        QFETCH(int, shownAfterMore);
        _rows = 20;
        _packagesGoneThrough = packagesGoneThrough;
        _lastPage = lastPage;
        ApplyReceiveCaseHistoryModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QCOMPARE(model.list().size(), shown);
        QCOMPARE(model.isEmpty(), empty);
        // The column has two uses: a negative value says that no more may be loaded, any other is
        // the number of rows expected after loading more.
        QCOMPARE(model.mayHaveMore(), shownAfterMore >= 0);
        QCOMPARE(controller.joined(), outcome);
        const auto sent = sentTo(_server, kHistory);
        QCOMPARE(sent.size(), asked);
        // Each page is asked once and in rising order, starting at 1.
        for (int page = 1; page <= asked; ++page)
            QCOMPARE(sent.at(page - 1).body, QStringLiteral(R"({"pageNumber":%1,"pageSize":20})").arg(page).toUtf8());
        if (shownAfterMore < 0)
            return;
        // The pages before the last one asked kept no row, so the first row shown comes from that
        // last page: with 4 asked it is a4-0.
        if (shown > 0)
            QCOMPARE(model.list().first().applyRecordId.value(), QStringLiteral("a%1-0").arg(asked));
        // Loading more goes on after the last page asked.
        QCOMPARE(model.currentPage(), asked);
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.list().size(), shownAfterMore);
        QCOMPARE(sentTo(_server, kHistory).last().body,
                 QStringLiteral(R"({"pageNumber":%1,"pageSize":20})").arg(asked + 1).toUtf8());
        // The page just loaded was full as sent, so more may follow even where none of its rows
        // was kept.
        QVERIFY(model.mayHaveMore());
    }

    // A pull-down while the refresh before it still asks past a page without rows ends that asking: its
    // late page neither lands nor leads to another request.
    void pullDownEndsAskingOn() {
        _rows = 20;
        _packagesGoneThrough = 1;
        // Holds back the answer to page 2, which leaves time to start the second refresh while the
        // first is still waiting.
        _slowPage = 2;
        ApplyReceiveCaseHistoryModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        // The call alone sets the requests going. The task is kept so that it can be run to its
        // end further down.
        auto first = model.initData();
        // The second request shows that page 1 has been handled and page 2 is now being waited
        // for.
        QVERIFY(_server.waitForRequests(2));
        // Page 1 keeps its rows from here on, so the new refresh needs a single request. Page 2
        // has rows as well, so if it did land it would show in the list.
        _packagesGoneThrough = 0;
        QCOMPARE(testsupport::runTask(model.refresh()).value->size(), 20);
        // The overtaken refresh must still finish; it may not hang because its result is no longer
        // wanted.
        QVERIFY(testsupport::runTask(std::move(first)).finished);
        // Leaves time for a request that should not be sent to reach the log before the requests
        // are counted.
        modeltest::settle(100);
        QCOMPARE(model.list().first().applyRecordId.value(), QStringLiteral("a1-0"));
        QCOMPARE(model.currentPage(), 1);
        // Only one outcome is recorded: the overtaken refresh reports nothing to the controller.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete"));
        // Pages 1 and 2 of the first refresh and page 1 of the second.
        QCOMPARE(sentTo(_server, kHistory).size(), 3);
    }

    void detailAndQueuePosition_data() {
        QTest::addColumn<QString>("packageId"); // empty: opened from a message
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("from the list") << "p1" << QByteArray("assetPkgId=p1&applyId=a1");
        QTest::newRow("from a message") << "" << QByteArray("assetPkgId&applyId=a1"); // the key goes without a value
    }
    void detailAndQueuePosition() {
        QFETCH(QString, packageId);
        QFETCH(QByteArray, query);
        _server.replyEnvelope("POST", kDetail,
                              json::object{{"applyRecordId", "a1"},
                                           {"applyStatus", "1"},
                                           {"applyTimeLine", json::array{json::object{{"operationName", "提交申领"},
                                                                                      {"operationCode", "1"}}}}});
        // The rank is answered 150 ms late, so the detail is complete first and the state in
        // between can be checked.
        _server.setReply("POST", kRank, PlatformReply::envelope(7).delayed(150));
        ApplyReceiveCaseHistoryModel model;
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.getApplyDetail(
                                         QStringLiteral("a1"),
                                         packageId.isEmpty() ? std::nullopt : std::optional(packageId)))
                    .finished);
        // The detail doesn't wait for the rank: the model is already idle, and without a queue
        // position there is no banner yet.
        QVERIFY(model.isIdle());
        QVERIFY(!ApplyReceiveCaseHistoryModel::showsQueueBanner(*model.applyDetail()));
        // A timeout goes unnoticed here, but the comparison after it then fails because the
        // position is still missing.
        waitFor([&] { return model.applyDetail()->realOrderNum.has_value(); });
        QCOMPARE(model.applyDetail()->realOrderNum, std::optional<std::int64_t>(7));
        QVERIFY(ApplyReceiveCaseHistoryModel::showsQueueBanner(*model.applyDetail()));
        // Busy and idle belong to the detail. The second idle is the notification that comes with
        // the queue position, which doesn't make the model busy again.
        QCOMPARE(listener.joined(), QStringLiteral("busy idle idle"));
        QCOMPARE(sentTo(_server, kDetail).first().query, query);
        // The rank is asked with the application's id alone, so it works without a package id too.
        QCOMPARE(sentTo(_server, kRank).first().query, QByteArray("id=a1"));
    }

    void rankFailureOrNonNumberShowsNoBanner_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("object");
        QTest::newRow("fails") << 500 << false;
        QTest::newRow("not a number") << 200 << true;
    }
    void rankFailureOrNonNumberShowsNoBanner() {
        QFETCH(int, code);
        QFETCH(bool, object);
        _server.replyEnvelope("POST", kDetail, json::object{{"applyRecordId", "a1"}, {"applyStatus", "1"}});
        // The failing case carries the valid number 1, so only the code 500 can keep the banner
        // away. The other case succeeds but carries an object where a number is expected.
        _server.replyEnvelope("POST", kRank, object ? json::value(json::object{{"rank", 1}}) : json::value(1), code,
                              QStringLiteral("x"));
        ApplyReceiveCaseHistoryModel model;
        QVERIFY(testsupport::runTask(model.getApplyDetail(QStringLiteral("a1"))).finished);
        // Waits only until the request has been sent; the time for its answer comes after that.
        waitFor([&] { return !sentTo(_server, kRank).isEmpty(); });
        modeltest::settle(100); // the rank's answer may change nothing within 100 ms
        // A queue position that can't be had is no error of the page: the detail stays and only
        // the banner is missing.
        QVERIFY(model.isIdle());
        QVERIFY(!ApplyReceiveCaseHistoryModel::showsQueueBanner(*model.applyDetail()));
    }

    // Unlike a failed rank, a failed detail puts the model in its error state. The task itself
    // still finishes normally.
    void detailFailureSetsError() {
        _server.replyEnvelope("POST", kDetail, nullptr, 500, QStringLiteral("申领不存在"));
        ApplyReceiveCaseHistoryModel model;
        QVERIFY(testsupport::runTask(model.getApplyDetail(QStringLiteral("a1"))).finished);
        QVERIFY(model.isError());
    }

    void bannerHidesOnClosedTimeline_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("banner");
        QTest::newRow("submitted") << "1" << true;
        QTest::newRow("waiting to confirm") << "5" << true;
        // A code that isn't known counts as still open, so the banner stays.
        QTest::newRow("unknown code") << "9" << true;
        QTest::newRow("cancelled") << "2" << false;
        QTest::newRow("rejected") << "3" << false;
        QTest::newRow("confirmed") << "6" << false;
    }
    void bannerHidesOnClosedTimeline() {
        QFETCH(QString, code);
        QFETCH(bool, banner);
        CaseApplyReceiveDetail detail;
        // With a queue position set, only the timeline can decide about the banner.
        detail.realOrderNum = 3;
        // The first step is an open one, so where the banner is hidden the reason can only be the
        // step after it.
        CaseApplyTimeLine submitted;
        submitted.operationCode = CaseApplyStatus::submit;
        CaseApplyTimeLine step;
        step.operationCode = getCaseApplyStatus(code);
        detail.applyTimeLine = {submitted, step};
        QCOMPARE(ApplyReceiveCaseHistoryModel::showsQueueBanner(detail), banner);
        // The status taken alone has to give the same answer as the whole detail.
        QCOMPARE(ApplyReceiveCaseHistoryModel::isActive(getCaseApplyStatus(code)), banner);
    }

    void actionsSendExactRequests_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 500;
    }
    // The same three calls run once accepted and once refused. The requests must be identical in
    // both runs; only the results and the toasts differ.
    void actionsSendExactRequests() {
        QFETCH(int, code);
        const bool ok = code == 200;
        RecordingToastSink toasts;
        _server.replyEnvelope("GET", kCancel, nullptr, code, QStringLiteral("不可取消"));
        _server.replyEnvelope("POST", kSign, nullptr, code, QStringLiteral("合同有误"));
        _server.replyEnvelope("GET", kUploaded,
                              json::array{json::object{{"id", "f1"}, {"fileSuffix", "png"}},
                                          json::object{{"id", "f2"}, {"fileSuffix", "pdf"}}},
                              code, QStringLiteral("取不到"));
        ApplyReceiveCaseHistoryModel model;
        // The blank in the id shows that it is percent-encoded in the path: "a 1" is sent as
        // a%201.
        QCOMPARE(testsupport::runTask(model.cancelApply(QStringLiteral("a 1"))).value, std::optional<bool>(ok));
        // rawPath is the path as sent, with the /api prefix and the encoding, neither of which is
        // in the routes above.
        QCOMPARE(sentTo(_server, kCancel).first().rawPath, QByteArray("/api/order-service/assetPkgApply/cancel/a%201"));
        FileUploadInfo file;
        file.id = QStringLiteral("f9");
        file.fileSuffix = QStringLiteral("pdf");
        QCOMPARE(testsupport::runTask(model.uploadContract(QStringLiteral("a1"), {file})).value,
                 std::optional<bool>(ok));
        const QByteArray body = sentTo(_server, kSign).first().body;
        // Only the start of the body and the file's id are checked, so other keys of the file
        // entry may change without failing the test.
        QVERIFY2(body.startsWith(R"({"id":"a1","fileInfos":[{)"), body.constData());
        QVERIFY(body.contains(R"("f9")"));
        const auto files = testsupport::runTask(model.getUploadedContract(QStringLiteral("a1"))).value;
        // The outer optional tells that the task gave a result, the inner one that the platform
        // accepted the request. A refusal is an empty inner value, not an empty list.
        QVERIFY(files.has_value());
        QCOMPARE(files->has_value(), ok);
        if (ok)
            QCOMPARE(files->value().size(), 2);
        QCOMPARE(sentTo(_server, kUploaded).first().path,
                 QStringLiteral("/order-service/assetPkgApplyContractAnnex/findByAssetPkgApplyId/a1"));
        // Each of the three refused calls shows one error toast, and accepted calls show none.
        QCOMPARE(toasts.errorToasts.size(), ok ? 0 : 3);
    }
};

QTEST_GUILESS_MAIN(TestApplyReceiveCaseModel)
#include "tst_apply_receive_case_history_model.moc"
