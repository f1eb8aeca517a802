// The paged finance lists over the loopback platform: the fee details searched by the defendant and the
// payable bills, each page's exact body, paging by 20, and the records read with their defaults.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/mine/bill/bill_detail_list_model.h"
#include "view_model/mine/bill/pay_able_list_model.h"

using namespace modeltest;

namespace {
// Serves both as the route the handler is set on and as the filter given to requestsTo, so it has
// to equal the path the model posts to, or the body checks find no request.
const QString kDetail = QStringLiteral("/order-service/expenditureBill/findDetailBill");
const QString kPayAble = QStringLiteral("/order-service/withdrawalApply/findWaitWithdrawalApply");

} // namespace

// The tests share one server and the row count; models and controllers are local to a test, so no
// list state carries over from one to the next.
class TestBillListModels : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Rows the handlers put into the next answer. The handlers capture this and read the field
    // when a request arrives, so a test can change the page size between two loads; 20 is a full
    // page.
    int _rows = 20;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Qt Test calls this before each test function and again before each data row, so at(0) and
    // at(1) below are the current test's own requests.
    void init() {
        _server.clearRequests();
        _rows = 20;
        _server.setHandler("POST", kDetail, [this](const RecordedRequest &) {
            json::array content;
            for (int i = 0; i < _rows; ++i)
                content.push_back(json::object{{"debtorName", "王五"}, {"caseNo", "(2026)浙0102民初1号"},
                                               {"billList", json::array{json::object{{"billType", "立案费"},
                                                                                     {"payableAmount", 1500}}}}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        _server.setHandler("POST", kPayAble, [this](const RecordedRequest &) {
            json::array content;
            for (int i = 0; i < _rows; ++i)
                content.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("w%1").arg(i))},
                                               {"applyAmount", 1234.5}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
    }

    void billDetailBodies_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QByteArray>("page1");
        QTest::addColumn<QByteArray>("page2");
        QTest::newRow("no keyword: the empty text")
            << QString() << QByteArray("{\"searchExample\":{\"debtorName\":\"\"},\"pageNumber\":1,\"pageSize\":20}")
            << QByteArray("{\"searchExample\":{\"debtorName\":\"\"},\"pageNumber\":2,\"pageSize\":20}");
        // The leading blank has to reach the body untrimmed.
        QTest::newRow("keyword as typed")
            << QStringLiteral(" 王五") << QByteArray("{\"searchExample\":{\"debtorName\":\" 王五\"},\"pageNumber\":1,\"pageSize\":20}")
            << QByteArray("{\"searchExample\":{\"debtorName\":\" 王五\"},\"pageNumber\":2,\"pageSize\":20}");
    }
    void billDetailBodies() {
        QFETCH(QString, keyword);
        QFETCH(QByteArray, page1);
        QFETCH(QByteArray, page2);
        BillDetailListModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QCOMPARE(testsupport::await(model.refresh(true, keyword)).size(), 20);
        // The first load has already been awaited, so this count affects page 2 alone: 20 + 3
        // gives the 23 rows checked below.
        _rows = 3;
        QCOMPARE(testsupport::await(model.loadMore(keyword)).size(), 3);
        QCOMPARE(model.list().size(), 23);
        QCOMPARE(_server.requestsTo(kDetail).at(0).body, page1);
        QCOMPARE(_server.requestsTo(kDetail).at(1).body, page2);
        // The first two outcomes come from the full page, the third from page 2, whose 3 rows fall
        // short of 20.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete noMoreData"));
        const auto &bill = model.list().first().billList.first();
        QCOMPARE(bill.payableAmount, 1500.0);
        QCOMPARE(bill.status, QString()); // no status: shown as "待审核"
    }

    void emptySearchIsEmptyState() {
        // The answer is still a successful envelope, with an empty content array, which must end
        // in the empty state.
        _rows = 0;
        BillDetailListModel model;
        QVERIFY(testsupport::await(model.refresh(true, QStringLiteral("无此人"))).isEmpty());
        QVERIFY(model.isEmpty());
    }

    void payAbleBodiesAndDefaults() {
        PayAbleListModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QCOMPARE(testsupport::await(model.refresh(true)).size(), 20);
        // Page 2 comes back empty, so the list keeps the rows of page 1 and first() below still
        // has a record to return.
        _rows = 0;
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(_server.requestsTo(kPayAble).at(0).body, QByteArray("{\"pageNumber\":1,\"pageSize\":20}"));
        QCOMPARE(_server.requestsTo(kPayAble).at(1).body, QByteArray("{\"pageNumber\":2,\"pageSize\":20}"));
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete noMoreData"));
        const PayAbleBill &bill = model.list().first();
        // The handler sends only id and applyAmount, so these three values are the defaults a bill
        // has when its record lacks the fields.
        QCOMPARE(bill.invoiceStatus, QStringLiteral("0"));
        QCOMPARE(bill.invoiceType, QStringLiteral("1"));
        QCOMPARE(bill.billType, QStringLiteral("1"));
        QCOMPARE(bill.applyAmount, 1234.5);
        // Created after both loads, so their notifications are not counted and the single
        // billChanged call must give exactly one.
        Listener listener(&model);
        model.billChanged();
        QCOMPARE(listener.count(), 1);
    }

    void failedFirstPageIsTheErrorState() {
        // Takes the place of the handler set in init. Data is null and the refusal sits in the
        // envelope's code and message; that message must arrive unchanged in viewStateError.
        _server.setReply("POST", kPayAble, PlatformReply::envelope(nullptr, 500, QStringLiteral("系统繁忙")));
        PayAbleListModel model;
        (void)testsupport::await(model.refresh(true));
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("系统繁忙"));
    }
};

// Supplies main. The .moc include that follows is needed because a class with Q_OBJECT is declared
// in a .cpp file.
QTEST_MAIN(TestBillListModels)
#include "tst_bill_list_models.moc"
