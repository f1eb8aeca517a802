// The chip bars: labels with counts ("99+" above 99), the chosen chip, what a tap reports, the
// keyboard, and "筛选" without options.
#include <QtTest>

#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_review_filter_toolbar.h"
#include "ui/pages/case/widget/repayment_filter_toolbar.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"

#include <QAbstractButton>

namespace {
CaseSearchCondition condition() {
    CaseSearchCondition c;
    c.caseCount = 7;
    c.litigationStatusList = {{LitigationStatus::register_, 100, false},
                              {LitigationStatus::inCourt, 99, false},
                              {LitigationStatus::win, std::nullopt, false}};
    return c;
}
} // namespace

class TestCaseFilterToolbar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
    }

    void chipTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "全部(0)";
        QTest::newRow("99") << qint64(99) << "全部(99)";
        QTest::newRow("100") << qint64(100) << "全部(99+)";
    }
    void chipTexts() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(statusChipText(QStringLiteral("全部"), count), text);
    }

    // Stage chips in the options' order (the record has already left out stages the client does not know);
    // a tap reports one stage, "全部"
    // none; Left and Right move the choice.
    void stageChips() {
        QList<CaseSearchCondition> reported;
        CaseFilterToolbar bar(condition(), {}, [&](const CaseSearchCondition &c) { reported << c; }, {}, true);
        bar.resize(600, 50);
        bar.show();
        QCOMPARE(bar.chips()->texts(), (QStringList{"全部(7)", "已立案(99+)", "已开庭(99)", "胜诉判决(0)"}));
        QCOMPARE(bar.chosen(), 0);
        QTest::mouseClick(bar.chips()->chips()[2], Qt::LeftButton);
        QCOMPARE(bar.chosen(), 2);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported[0].litigationStatusList.size(), 1);
        QCOMPARE(reported[0].litigationStatusList[0].status, LitigationStatus::inCourt);
        QTest::keyClick(bar.chips()->chips()[2], Qt::Key_Right);
        QCOMPARE(bar.chosen(), 3);
        QCOMPARE(reported.last().litigationStatusList[0].status, LitigationStatus::win);
        QTest::keyClick(bar.chips()->chips()[3], Qt::Key_Right); // the last: stays
        QCOMPARE(bar.chosen(), 3);
        bar.chips()->chips()[3]->setFocus();
        QTest::keyClick(bar.chips()->chips()[3], Qt::Key_Left);
        QTest::keyClick(bar.chips()->chips()[2], Qt::Key_Left);
        QTest::keyClick(bar.chips()->chips()[1], Qt::Key_Left);
        QCOMPARE(bar.chosen(), 0);
        QVERIFY(reported.last().litigationStatusList.isEmpty());
        QCOMPARE(bar.chips()->chips()[0]->accessibleName(), QStringLiteral("全部(7)"));
    }

    // initStatus chooses the chip of its stage; a stage not offered chooses none.
    void initStatus() {
        std::optional<LitigationStatus> jump = LitigationStatus::win;
        CaseFilterToolbar bar(condition(), [&] { return jump; }, {}, {}, false);
        QCOMPARE(bar.chosen(), 3);
        QVERIFY(!bar.filterButton());
        jump = LitigationStatus::judgment;
        bar.setCondition(condition());
        QCOMPARE(bar.chosen(), -1);
    }

    void withoutCondition() {
        MyApp app;
        auto *page = new QWidget;
        app.rootStack()->push(page, RouteTransition::none);
        auto *bar = new CaseFilterToolbar(std::nullopt, {}, {}, {}, true, page);
        app.show();
        QCOMPARE(bar->chips()->texts(), QStringList{"全部(0)"});
        QTest::mouseClick(bar->filterButton(), Qt::LeftButton);
        QCOMPARE(app.toasts()->visibleToasts().size(), 1);
        QCOMPARE(app.toasts()->visibleToasts()[0]->text(), QStringLiteral("无案件可供筛选"));
    }

    // The review bar: "全部" counts the entries that make a chip; an entry without a state makes none.
    void reviewChips() {
        QList<std::optional<CaseReviewStatus>> reported;
        CaseReviewFilterToolbar bar({{CaseReviewStatus::underReview, 3},
                                     {CaseReviewStatus::passed, 5},
                                     {std::nullopt, 40},
                                     {CaseReviewStatus::rejected, 0},
                                     {CaseReviewStatus::cancelled, 2}},
                                    [&](std::optional<CaseReviewStatus> s) { reported << s; });
        QCOMPARE(bar.chips()->texts(),
                 (QStringList{"全部(10)", "审核中(3)", "审核通过(5)", "审核不通过(0)", "已取消(2)"}));
        QTest::mouseClick(bar.chips()->chips()[3], Qt::LeftButton);
        QCOMPARE(bar.chosen(), 4); // the entry's position, counted from 1
        QCOMPARE(reported, (QList<std::optional<CaseReviewStatus>>{CaseReviewStatus::rejected}));
        QTest::mouseClick(bar.chips()->chips()[0], Qt::LeftButton);
        QCOMPARE(reported.last(), std::nullopt);
    }

    void repaymentChips() {
        CaseRepaymentSearchCondition c;
        c.totalElements = 120;
        c.processNumber = {{CaseRepaymentStatus::unRepay, 2}, {CaseRepaymentStatus::repaid, 1}};
        std::optional<CaseRepaymentStatus> reported = CaseRepaymentStatus::timedOut;
        RepaymentFilterToolbar bar(c, [&](std::optional<CaseRepaymentStatus> s) { reported = s; });
        QCOMPARE(bar.chips()->texts().first(), QStringLiteral("全部(99+)"));
        QCOMPARE(bar.chips()->texts().size(), 3);
        QTest::mouseClick(bar.chips()->chips()[2], Qt::LeftButton);
        QCOMPARE(reported, std::optional(CaseRepaymentStatus::repaid));
        RepaymentFilterToolbar empty(std::nullopt, {});
        QCOMPARE(empty.chips()->texts(), QStringList{"全部(0)"});
    }
};

QTEST_MAIN(TestCaseFilterToolbar)
#include "tst_case_filter_toolbar.moc"
