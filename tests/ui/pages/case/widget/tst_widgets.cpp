// The case views' builders: the review-status label, the status label's colours, the step cell, the
// text items and the round tick box that keeps no state.
#include <QAccessible>
#include <QtTest>

#include "support/test_env.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/status_button.h"
#include "ui/pages/case/widget/text_item.h"
#include "ui/pages/case/widget/widgets.h"

#include <QAbstractButton>

// Builds the small widgets of the case views one at a time, without a window, and checks their
// text, size, colours and reaction to input. The widgets that builders return are held in unique
// pointers, because they have no parent to delete them. Taps are observed through callbacks that
// write to local variables, which are declared before the widget and so outlive it. The round tick
// box is followed through a whole sequence of taps and owner updates, where each expected list
// contains all reports so far.
Q_DECLARE_METATYPE(std::optional<CaseReviewStatus>)

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void reviewStatusLabels_data() {
        // QFETCH must name exactly this column type, the optional included, which is why the rows
        // below wrap each status in std::optional instead of passing the bare enum value.
        QTest::addColumn<std::optional<CaseReviewStatus>>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("under review") << std::optional(CaseReviewStatus::underReview) << "审核中" << QRgb(0xFFFA8C16);
        QTest::newRow("passed") << std::optional(CaseReviewStatus::passed) << "审核成功" << QRgb(0xFF52C41A);
        QTest::newRow("rejected") << std::optional(CaseReviewStatus::rejected) << "审核驳回" << QRgb(0xFFFF4D4F);
        QTest::newRow("cancelled") << std::optional(CaseReviewStatus::cancelled) << "已取消" << QRgb(0xFF999999);
    }
    void reviewStatusLabels() {
        QFETCH(std::optional<CaseReviewStatus>, status);
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        std::unique_ptr<QWidget> w(buildCaseReviewStatusWidget(status, 54, 10, 18));
        auto *b = qobject_cast<StatusButton *>(w.get());
        // The builder returns a plain QWidget, so the cast gives null if it made another kind of
        // widget; the check stops the test before the pointer is used.
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        // The colour is looked up from the button's type, so this checks the mapping from status
        // to type to colour, not painted pixels.
        QCOMPARE(statusButtonColours(b->type()).text.rgba(), colour);
        // The 54 passed in is a lower bound that a longer text may exceed, whereas the height of
        // 18 must be met exactly.
        QVERIFY(b->sizeHint().width() >= 54);
        QCOMPARE(b->sizeHint().height(), 18);
    }

    void noStatusTakesNoSpace() {
        std::unique_ptr<QWidget> w(buildCaseReviewStatusWidget(std::nullopt, 70));
        // No status still gives a widget, not null, so a caller can place it in a layout without a
        // special case.
        QCOMPARE(w->size(), QSize(0, 0));
        QCOMPARE(statusButtonColours(std::nullopt).text.rgba(), QRgb(0xFF13C2C2));
        QCOMPARE(statusButtonColours(std::nullopt).background.rgba(), QRgb(0xFFE7F9F9));
        // The top byte of a QRgb is its alpha: 0x19 is 25 of 255, so this background is about a
        // tenth opaque.
        QCOMPARE(statusButtonColours(StatusButtonType::warning).background.rgba(), QRgb(0x19FA8C15));
        StatusButton plain(std::nullopt, std::nullopt, 70);
        QCOMPARE(plain.sizeHint().height(), 24);
    }

    void textItems() {
        std::unique_ptr<QLabel> a(buildCaseTextItem(QStringLiteral("债务人"), std::nullopt));
        // A missing value keeps the title and its colon and adds nothing after them.
        QCOMPARE(a->accessibleName(), QStringLiteral("债务人："));
        std::unique_ptr<QLabel> b(buildCaseTextItem(QStringLiteral("金额"), QStringLiteral("100"), QStringLiteral("元")));
        QCOMPARE(b->accessibleName(), QStringLiteral("金额：100元"));
        std::unique_ptr<QLabel> t(buildCaseTitleText(QStringLiteral("债务人"), std::nullopt, false));
        // Tested as a bit, since the alignment may also carry a vertical flag.
        QVERIFY(t->alignment() & Qt::AlignLeft);
        std::unique_ptr<QLabel> c(buildCaseContentText(std::nullopt));
        QVERIFY(c->alignment() & Qt::AlignHCenter);
        QCOMPARE(c->accessibleName(), QString());
        int taps = 0;
        std::unique_ptr<QWidget> link(buildCaseTextButton(QStringLiteral("查看"), [&] { ++taps; }));
        // mouseClick without a position aims at the widget's centre, and no layout has sized this
        // one, so it gets a size first.
        link->resize(80, 32);
        QTest::mouseClick(link.get(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void selectStatusItem() {
        int taps = 0;
        std::unique_ptr<QAbstractButton> cell(buildSelectStatusItem(QStringLiteral("立案"), [&] { ++taps; }, true));
        // The builder sets the size itself, so this cell needs no resize before the click.
        QCOMPARE(cell->size(), QSize(90, 44));
        QTest::mouseClick(cell.get(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // The box shows the owner's value: a tap reports the opposite and changes nothing by itself.
    void roundCheckBoxKeepsNoState() {
        QList<bool> reported;
        NoStateRoundCheckBox box([&](bool v) { reported << v; }, false, QStringLiteral("全部"));
        box.resize(box.sizeHint());
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(reported, QList<bool>{true});
        QVERIFY(!box.value());
        box.setValue(true);
        QTest::keyClick(&box, Qt::Key_Return);
        // The owner's value is now true, so Enter reports false.
        QCOMPARE(reported, (QList<bool>{true, false}));
        QCOMPARE(box.accessibleName(), QStringLiteral("全部"));
        // A screen reader hears a check box ticked as the owner's value says, whatever a tap reported.
        QAccessibleInterface *told = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(told);
        QCOMPARE(told->role(), QAccessible::CheckBox);
        QVERIFY(told->state().checkable);
        QVERIFY(told->state().checked);
        QTest::keyClick(&box, Qt::Key_Space);
        // Space reports false again because the value is still true; a box that had flipped itself
        // on Enter would report true here.
        QCOMPARE(reported, (QList<bool>{true, false, false}));
        QVERIFY(told->state().checked);
        box.setValue(false);
        // The interface obtained earlier follows the new value, so it reads the box's state live.
        QVERIFY(!told->state().checked);
        // Its toggle asks the owner as a tap does.
        told->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(reported, (QList<bool>{true, false, false, true}));
        QVERIFY(!told->state().checked);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
