// The package card: its lines in the plain and the apply form, and the action a pending package offers.
#include <QtTest>

#include "ui/pages/case/litigation/litigation_pending_list_page.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/widgets/settled_layout.h"

namespace {
// Checks the texts and measures of the package cards without showing a window. Packages are made
// from JSON through one small helper, and the results are read from a card's list of lines or from
// static functions that need no page. The tests share no state, so each can be run or changed
// alone.
CaseAssetPackageInfo package(const json::object &o) { return CaseAssetPackageInfo::fromJson(o); }
} // namespace

class TestCasePendingItem : public QObject {
    Q_OBJECT
private slots:
    void jurisdictions_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // Only texts of more than two parts are shortened, and by exactly one part: "A-B-C"
        // becomes "A-B", while "A-B" stays whole.
        QTest::newRow("three parts lose the last") << "A-B-C" << "A-B";
        QTest::newRow("four parts") << "A-B-C-D" << "A-B-C";
        QTest::newRow("two parts stay") << "A-B" << "A-B";
        QTest::newRow("one part") << "A" << "A";
    }
    void jurisdictions() {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QCOMPARE(LitigationPendingItem::applyFormJurisdictions(given), shown);
    }

    // Without a size the title is the name alone; the apply form has no creditor and "预估收益".
    void lines() {
        LitigationPendingItem plain(package({{"pkgName", "包"}, {"creditorName", "银行"}, {"averageDisposalAmount", 5000},
                                             {"jurisdictions", "A-B-C"}, {"caseCommission", "10%"},
                                             {"incentiveAmountStr", "奖励"}}));
        // The list is compared in order. The amount given as the integer 5000 is shown with one
        // decimal, and the incentive text stands last without a label.
        QCOMPARE(plain.lineTexts(), (QStringList{"包", "债权方：银行", "件均标的额：5000.0元", "管辖地址：A-B-C", "代理费：10%", "奖励"}));
        LitigationPendingItem apply(package({{"pkgName", "包"}, {"pkgSize", 4}, {"jurisdictions", "A-B-C"},
                                             {"caseCommission", "1万"}, {"claimableFlag", true}}),
                                    nullptr, std::nullopt, true);
        // The last constructor argument selects the apply form. The size 4 is added to the title,
        // the missing amount reads as 0.0, the place loses its last part, and the commission gets
        // another label.
        QCOMPARE(apply.lineTexts(), (QStringList{"包(4件)", "件均标的额：0.0元", "管辖地址：A-B", "预估收益：1万"}));
    }

    void action_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // Without claimableFlag the package is offered for receiving; the cases below all set the
        // flag and differ only in applyStatus.
        QTest::newRow("no flag: receive") << QByteArray(R"({"id":"p"})") << "接单";
        QTest::newRow("applicable, none") << QByteArray(R"({"claimableFlag":true})") << "申请代理案件";
        // Statuses "3" and "2" give the same text as no status at all, so the user can apply
        // again; "1" and "4" lead to the details instead.
        QTest::newRow("rejected") << QByteArray(R"({"claimableFlag":true,"applyStatus":"3"})") << "申请代理案件";
        QTest::newRow("cancelled") << QByteArray(R"({"claimableFlag":true,"applyStatus":"2"})") << "申请代理案件";
        QTest::newRow("submitted") << QByteArray(R"({"claimableFlag":true,"applyStatus":"1"})") << "查看申领详情";
        QTest::newRow("to sign") << QByteArray(R"({"claimableFlag":true,"applyStatus":"4"})") << "查看申领详情";
    }
    void action() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(LitigationPendingListPage::actionText(package(jsonutil::parse(json).as_object())), text);
    }

    void grid_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // A width below the 280 passed to columnsFor still gives one column, never zero, which
        // matters because the width is shared out among the columns.
        QTest::newRow("narrow") << 200 << 1 << 160;
        // 600 holds 280 twice, so there are two columns. The card widths fit gaps of 20, one more
        // than there are columns: (600 - 3 * 20) / 2 = 270, and likewise (1400 - 6 * 20) / 5 =
        // 256.
        QTest::newRow("two") << 600 << 2 << 270;
        QTest::newRow("wide") << 1400 << 5 << 256;
    }
    void grid() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        QCOMPARE(SettledLayout::columnsFor(width, 280), columns);
        // The expected column count goes in here, so this check tests the width calculation alone.
        QCOMPARE(LitigationPendingListPage::cardWidthFor(width, columns), cardWidth);
    }
};

QTEST_MAIN(TestCasePendingItem)
#include "tst_litigation_pending_item.moc"
