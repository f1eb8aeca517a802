// The withdrawal records over the loopback platform: the three requests of a page (the summary only
// with page 1), the total and summary kept when their own requests fail, the paged other fees, and the
// labels of fee kinds and states, out-of-range codes included.
#include <QtTest>

#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/mine/cash_out_log_detail_model.h"
#include "view_model/mine/cash_out_log_model.h"
#include "view_model/mine/view_data/cost_type.h"

using namespace modeltest;

namespace {
const QString kLog = QStringLiteral("/order-service/withdrawalApply/getWithdrawalApplyByStatus");
const QString kSum = QStringLiteral("/order-service/repaymentInfo/sumByApplierId");
// Two models use this path: CashOutLogModel for its summary, with a page size of 1, and
// CashOutLogDetailModel for the full list, with a page size of 20.
const QString kOther = QStringLiteral("/order-service/expenditureBill/findOtherExpenditureBills");

} // namespace

// The handlers build their replies from _rows when a request arrives, so a test sets the length of
// the next page by changing that field between calls.
class TestCashOutLogModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Number of records in each page served. 20 equals the page size the models ask for, so a
    // smaller value makes a short page.
    int _rows = 20;

    // The two lists need handlers because their length follows _rows; the total is the same each
    // time, so a fixed reply is enough.
    void installHandlers() {
        _server.setHandler("POST", kLog, [this](const RecordedRequest &) {
            json::array content;
            for (int i = 0; i < _rows; ++i)
                content.push_back(json::object{{"applyAmount", 1234.5}, {"billType", "1"}, {"status", "8"},
                                               {"expenditureBillList", json::array{json::object{{"billType", "2"}}}}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        _server.setReply("GET", kSum, PlatformReply::envelope(json::object{{"settle", 88000.5}}));
        _server.setHandler("POST", kOther, [this](const RecordedRequest &) {
            json::array content;
            for (int i = 0; i < _rows; ++i)
                content.push_back(json::object{{"debtorName", "赵六"}, {"billType", "1"}, {"subBillType", "2"},
                                               {"costCode", "412"}, {"payableAmount", 300}});
            // The amount is served as the text "100" and is still read as a number:
            // pageOneAsksForAllThree() gets "100.0" from it. Amount and time stand beside
            // billList, so a page of one bill already carries the whole summary.
            return PlatformReply::envelope(
                json::object{{"amount", "100"}, {"time", "2026-12-01"}, {"billList", json::object{{"content", content}}}});
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Some tests replace the handlers with refusals, so they are installed again each time and
    // _rows returns to a full page.
    void init() {
        _server.clearRequests();
        _rows = 20;
        installHandlers();
    }

    // Follows one model through page 1 and page 2 and counts the calls on each path. The second
    // page has two records, so the list grows from 20 to 22, which also shows that a further page
    // is appended.
    void pageOneAsksForAllThree() {
        CashOutLogModel model;
        QCOMPARE(testsupport::await(model.refresh(true)).size(), 20);
        QCOMPARE(_server.requestsTo(kLog).at(0).body, QByteArray("{\"pageNumber\":1,\"pageSize\":20}"));
        QCOMPARE(_server.requestsTo(kOther).size(), 1);
        QCOMPARE(_server.requestsTo(kOther).at(0).body, QByteArray("{\"pageNumber\":1,\"pageSize\":1}"));
        QCOMPARE(_server.requestsTo(kSum).size(), 1);
        QCOMPARE(model.totalIncome(), 88000.5);
        QVERIFY(model.showsOtherBills());
        QCOMPARE(CashOutLogModel::plainAmount(model.otherBills()->amount), QStringLiteral("100.0"));
        QCOMPARE(model.list().first().expenditureBillList.size(), 1);
        // A further page asks again for the total, never for the summary.
        _rows = 2;
        (void)testsupport::runTask(model.loadMore());
        QCOMPARE(_server.requestsTo(kLog).at(1).body, QByteArray("{\"pageNumber\":2,\"pageSize\":20}"));
        QCOMPARE(_server.requestsTo(kOther).size(), 1);
        QCOMPARE(_server.requestsTo(kSum).size(), 2);
        QCOMPARE(model.list().size(), 22);
    }

    // The total and the summary are side requests: their refusal neither fails the page nor resets
    // earlier values. The second refresh proves this on a model that already has values, and the
    // new model shows the starting values.
    void failedTotalAndSummaryKeepTheirValues() {
        CashOutLogModel model;
        (void)testsupport::await(model.refresh(true));
        _server.setReply("GET", kSum, PlatformReply::envelope(nullptr, 500, QStringLiteral("统计失败")));
        _server.setReply("POST", kOther, PlatformReply::envelope(nullptr, 500, QStringLiteral("统计失败")));
        QCOMPARE(testsupport::await(model.refresh()).size(), 20);
        QVERIFY(model.isIdle());
        QCOMPARE(model.totalIncome(), 88000.5);
        QVERIFY(model.showsOtherBills());
        // A fresh model whose total fails shows 0.00 and still lists its records.
        CashOutLogModel fresh;
        QCOMPARE(testsupport::await(fresh.refresh(true)).size(), 20);
        QCOMPARE(fresh.totalIncome(), 0.0);
        // Without a successful summary the optional stays empty, so it has to be tested before
        // amount is read from it.
        QVERIFY(!fresh.otherBills());
    }

    // The records decide the state of the page: when they are refused the model is in error, even
    // though the total was fetched and stored.
    void failedRecordsFailThePage() {
        _server.setReply("POST", kLog, PlatformReply::envelope(nullptr, 500, QStringLiteral("系统繁忙")));
        CashOutLogModel model;
        (void)testsupport::await(model.refresh(true));
        QVERIFY(model.isError());
        // The total arrived all the same.
        QCOMPARE(model.totalIncome(), 88000.5);
    }

    // A whole number keeps one decimal, other values keep the digits they need, and large values
    // are written out without an exponent: 1e7 becomes "10000000.0".
    void plainAmounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("100") << 100.0 << "100.0";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("1234.56") << 1234.56 << "1234.56";
        QTest::newRow("1e7") << 1e7 << "10000000.0";
    }
    void plainAmounts() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(CashOutLogModel::plainAmount(amount), text);
    }

    // Here the bills are the list itself, so the page number moves from 1 to 2 at an unchanged
    // size of 20. The second page has 5 rows, giving 25 in all.
    void otherFeesByPage() {
        CashOutLogDetailModel model;
        QCOMPARE(testsupport::await(model.refresh(true)).size(), 20);
        _rows = 5;
        (void)testsupport::runTask(model.loadMore());
        QCOMPARE(model.list().size(), 25);
        QCOMPARE(_server.requestsTo(kOther).at(0).body, QByteArray("{\"pageNumber\":1,\"pageSize\":20}"));
        QCOMPARE(_server.requestsTo(kOther).at(1).body, QByteArray("{\"pageNumber\":2,\"pageSize\":20}"));
    }

    // The sub type matters for bill type "1", where codes outside 1 to 4 give an empty label. The
    // rows for "2", "3" and "5" get a label from the bill type alone, even with sub type "7" or
    // none.
    void feeLabels_data() {
        QTest::addColumn<QString>("billType");
        QTest::addColumn<QString>("subBillType");
        QTest::addColumn<QString>("label");
        QTest::newRow("1/1") << "1" << "1" << "立案费";
        QTest::newRow("1/2") << "1" << "2" << "公告费";
        QTest::newRow("1/4") << "1" << "4" << "执行立案费";
        QTest::newRow("1/0 out of range") << "1" << "0" << "";
        QTest::newRow("1/5 out of range") << "1" << "5" << "";
        QTest::newRow("1/9 out of range") << "1" << "9" << "";
        QTest::newRow("1/-1") << "1" << "-1" << "";
        // Read as a number this would be 2 and give "公告费". The empty label shows that the code is
        // compared as text.
        QTest::newRow("1/02") << "1" << "02" << "";
        QTest::newRow("2") << "2" << "7" << "代理费";
        QTest::newRow("3") << "3" << "" << "风险提成";
        QTest::newRow("5") << "5" << "1" << "激励金";
    }
    void feeLabels() {
        QFETCH(QString, billType);
        QFETCH(QString, subBillType);
        QFETCH(QString, label);
        QCOMPARE(convertBillSubTypeLabel(billType, subBillType), label);
    }

    // "3", "8" and "-1" have looks of their own. "2" and a missing status share the pending look,
    // so a bill without a status is shown as waiting for approval.
    void stateLooks_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("color");
        QTest::newRow("3") << "3" << "已审核" << 0xFF1890FFu;
        QTest::newRow("8") << "8" << "已支付" << 0xFF52C41Au;
        QTest::newRow("-1") << "-1" << "已作废" << 0xFFFF4D4Fu;
        QTest::newRow("2") << "2" << "待审核" << 0xFFFA8C16u;
        QTest::newRow("none") << "" << "待审核" << 0xFFFA8C16u;
    }
    void stateLooks() {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(uint, color);
        QCOMPARE(billStatusLook(status).text, text);
        QCOMPARE(uint(billStatusLook(status).color), color);
    }
};

QTEST_MAIN(TestCashOutLogModel)
#include "tst_cash_out_log_model.moc"
