// The one status time line of the case pages: the review-time row by review state, folding by the
// header, the notice instead of the card, the action of a step; and the case pages' one menu accent.
#include <QtTest>

#include "res/theme.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/pages/case/widget/case_menu_button.h"
#include "ui/pages/case/widget/case_status_timeline.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/elapsed_time_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>

Q_DECLARE_METATYPE(std::optional<CaseReviewStatus>)

namespace {
CaseTimelineStep step(const QString &title, bool expanded) {
    CaseTimelineStep s;
    s.time = QStringLiteral("2026-01-02 10:00:00");
    s.title = title;
    s.expanded = expanded;
    s.cells = {{QStringLiteral("开庭结果："), QStringLiteral("延期")}, {QStringLiteral("代理律师："), QStringLiteral("李律师")}};
    return s;
}
} // namespace

class TestCaseStatusTimeline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void reviewTimeRow_data() {
        QTest::addColumn<std::optional<CaseReviewStatus>>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ticking");
        QTest::newRow("under review") << std::optional(CaseReviewStatus::underReview) << "等待时间：" << true;
        QTest::newRow("passed") << std::optional(CaseReviewStatus::passed) << "审核时间：2026-01-03" << false;
        QTest::newRow("rejected") << std::optional(CaseReviewStatus::rejected) << "审核时间：2026-01-03" << false;
        QTest::newRow("cancelled") << std::optional(CaseReviewStatus::cancelled) << "取消时间：2026-01-04" << false;
        QTest::newRow("no review") << std::optional<CaseReviewStatus>() << "" << false;
    }
    void reviewTimeRow() {
        QFETCH(std::optional<CaseReviewStatus>, status);
        QFETCH(QString, text);
        QFETCH(bool, ticking);
        CaseTimelineStep s = step(QStringLiteral("开庭"), true);
        s.review = status;
        s.setReviewTime(status, QStringLiteral("2026-01-02 10:00:00"), QStringLiteral("2026-01-03"),
                        QStringLiteral("2026-01-04"));
        CaseStatusTimeline timeline;
        timeline.resize(900, 600);
        timeline.setSteps({s});
        timeline.show();
        auto *row = timeline.findChild<QLabel *>(QStringLiteral("reviewTimeRow"));
        QVERIFY(row);
        if (text.isEmpty())
            QVERIFY(row->text().isEmpty()); // a row without a label, still there
        else
            QVERIFY(row->text().startsWith(text));
        QCOMPARE(bool(qobject_cast<TimerText *>(row)), ticking);
        // The header names the step and its review as shown.
        QVERIFY(timeline.headers().first()->accessibleName().startsWith(QStringLiteral("开庭")));
    }

    // The card's grid counts whole 260-wide slots of the card's whole width, its inner room included; the cells
    // stay inside that room.
    void cardColumns_data() {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrower than two slots") << 519 << 1;
        QTest::newRow("520") << 520 << 2;
        QTest::newRow("540") << 540 << 2;
        QTest::newRow("780") << 780 << 3;
        QTest::newRow("1040") << 1040 << 4;
    }
    void cardColumns() {
        QFETCH(int, card);
        QFETCH(int, columns);
        CaseTimelineStep s = step(QStringLiteral("开庭"), true);
        s.cells << s.cells << s.cells; // six cells
        CaseStatusTimeline timeline;
        timeline.resize(1200, 900);
        timeline.setSteps({s});
        timeline.show();
        QVERIFY(QTest::qWaitForWindowExposed(&timeline));
        QVERIFY(testsupport::laidOutAt(&timeline, QSize(1200, 900)));
        auto *box = timeline.findChild<QWidget *>(QStringLiteral("stepCard"));
        QVERIFY(box);
        // The card follows the time line's width at a fixed distance.
        const int wide = 1200 + card - box->width();
        timeline.resize(wide, 900);
        QVERIFY(testsupport::laidOutAt(&timeline, QSize(wide, 900)));
        QCOMPARE(box->width(), card);
        auto *grid = box->findChild<ColumnGrid *>();
        QVERIFY(grid);
        QTRY_COMPARE(grid->columns(), columns);
        for (QWidget *cell : grid->cells()) {
            const QRect r(cell->mapTo(box, QPoint()), cell->size());
            QVERIFY2(r.left() >= 12 && r.right() < card - 12,
                     qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(card)));
        }
    }

    // A header asks its owner to fold the step; the owner hands the steps back. A notice stands in for
    // the card; an action is offered on its step alone.
    void foldNoticeAndAction() {
        CaseStatusTimeline timeline;
        timeline.resize(900, 600);
        QList<CaseTimelineStep> steps{step(QStringLiteral("已完成"), true), step(QStringLiteral("调解中"), false),
                                      step(QStringLiteral("撤销调解"), true)};
        steps[0].actionText = QStringLiteral("取消提交");
        steps[2].notice = QStringLiteral("该调解任务已失效");
        timeline.setSteps(steps);
        timeline.show();
        QCOMPARE(timeline.headers().size(), 3);
        QCOMPARE(timeline.findChildren<QWidget *>(QStringLiteral("stepCard")).size(), 1);
        auto *notice = timeline.findChild<QLabel *>(QStringLiteral("stepNotice"));
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("该调解任务已失效"));
        QCOMPARE(timeline.actionButtons().size(), 1);
        QCOMPARE(timeline.actionSteps(), QList<int>{0});

        QSignalSpy toggled(&timeline, &CaseStatusTimeline::toggled);
        QSignalSpy acted(&timeline, &CaseStatusTimeline::actionClicked);
        QTest::mouseClick(timeline.headers().at(1), Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.first().first().toInt(), 1);
        timeline.actionButtons().first()->click();
        QCOMPARE(acted.size(), 1);
        QCOMPARE(acted.first().first().toInt(), 0);
        // The keyboard reaches a header and folds with Space.
        timeline.headers().at(2)->setFocus();
        QTest::keyClick(timeline.headers().at(2), Qt::Key_Space);
        QCOMPARE(toggled.size(), 2);
        QCOMPARE(toggled.last().first().toInt(), 2);

        steps[1].expanded = true;
        timeline.setSteps(steps);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(timeline.findChildren<QWidget *>(QStringLiteral("stepCard")).size(), 2);
        timeline.setSteps({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(timeline.headers().isEmpty());
    }

    void oneMenuAccent() {
        CaseMenuButton chosen(QStringLiteral("状态跟踪"), true), other(QStringLiteral("案件概述"), false);
        QCOMPARE(CaseMenuButton::accent().rgba(), Colours::kTheme);
        QVERIFY(chosen.isChecked());
        QVERIFY(!other.isChecked());
        QCOMPARE(chosen.accessibleName(), QStringLiteral("状态跟踪"));
        QVERIFY(chosen.styleSheet().contains(CaseMenuButton::accent().name()));
    }
};

QTEST_MAIN(TestCaseStatusTimeline)
#include "tst_case_status_timeline.moc"
