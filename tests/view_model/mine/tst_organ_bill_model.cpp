// The bill ranking over the loopback platform: one request, the first organisation opened, the
// expansion kept in the records until the next load, amounts read leniently, rank marks and columns.
#include <QtTest>

#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/mine/organ_bill_model.h"

using namespace modeltest;

namespace {
const QString kRank = QStringLiteral("/order-service/withdrawalApply/getCompanyBill");
}

// Unlike a class with an init() slot, this one keeps routes and recorded requests from one test to
// the next, so each test that loads sets its own reply first.
class TestOrganBillModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }

    void loadOpensTheFirstOrganisation() {
        // The reply mixes good and bad values: an amount as numeric text, one that is no number, a
        // null, and a text where a list belongs. Each bad value must cost only itself and not the
        // whole load.
        _server.setReply("GET", kRank,
                         PlatformReply::envelope(json::array{
                             json::object{{"companyName", "杭州明衡律师事务所"},
                                          {"list", json::array{json::object{{"employeeName", "张三"}, {"totalAmount", "12345.6"}},
                                                               json::object{{"employeeName", "李四"}, {"totalAmount", "abc"}},
                                                               json::object{{"employeeName", "王五"}, {"totalAmount", nullptr}}}}},
                             json::object{{"companyName", "西湖区人民调解委员会"}, {"list", "not a list"}}}));
        OrganBillModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QCOMPARE(testsupport::runTask(model.refresh(true)).value->size(), 2);
        // The count covers all requests since the server started. It is 1 because Qt Test runs the
        // slots in their order of declaration and this is the first one to load.
        QCOMPARE(_server.requestsTo(kRank).size(), 1);
        // Only the record at index 0 is opened by a load; the others start closed.
        QVERIFY(model.list().at(0).expanded);
        QVERIFY(!model.list().at(1).expanded);
        QCOMPARE(model.list().at(0).list.at(0).totalAmount, 12345.6);
        // Both "abc" and the null amount read as 0, and their employees remain in the list.
        QCOMPARE(model.list().at(0).list.at(1).totalAmount, 0.0);
        QCOMPARE(model.list().at(0).list.at(2).totalAmount, 0.0);
        QVERIFY(model.list().at(1).list.isEmpty());
        // One request brings everything: no further page.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted noMoreData"));
        // Turns the initial state around, so that the reload below has something visible to reset.
        model.setExpanded(0, false);
        model.setExpanded(1, true);
        model.setExpanded(7, true); // out of range: nothing
        QVERIFY(!model.list().at(0).expanded);
        QVERIFY(model.list().at(1).expanded);
        (void)testsupport::runTask(model.refresh());
        // The reload brings new records, so the expansion set by hand is gone and the first
        // organisation is open again.
        QVERIFY(model.list().at(0).expanded);
        QVERIFY(!model.list().at(1).expanded);
    }

    void noOrganisationIsEmpty() {
        _server.setReply("GET", kRank, PlatformReply::envelope(json::array{}));
        OrganBillModel model;
        (void)testsupport::runTask(model.refresh(true));
        // An empty array is a successful answer, so it ends in the empty state and not the error
        // state.
        QVERIFY(model.isEmpty());
    }

    void rankMarks_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("text");
        // Positions count from 0 while the marks count from 1, so position 0 gives "01". Positions
        // 0 to 2 have a picture; from 3 on the picture is empty and only the text is left.
        QTest::newRow("first") << 0 << "assets/images/icon_ranking_1.svg" << "01";
        QTest::newRow("third") << 2 << "assets/images/icon_ranking_3.svg" << "03";
        QTest::newRow("fourth") << 3 << "" << "04";
        QTest::newRow("tenth") << 9 << "" << "10";
        // The text is padded to at least two digits but not cut, so position 99 gives "100".
        QTest::newRow("hundredth") << 99 << "" << "100";
    }
    void rankMarks() {
        QFETCH(int, position);
        QFETCH(QString, picture);
        QFETCH(QString, text);
        QCOMPARE(OrganBillModel::rankPicture(position), picture);
        QCOMPARE(OrganBillModel::rankText(position), text);
    }
};

QTEST_MAIN(TestOrganBillModel)
#include "tst_organ_bill_model.moc"
