// The chip row in a window too narrow for its chips: arrows show that more chips lie beyond and
// scroll to them, the wheel scrolls the row, and a chip reached from the keyboard comes into view.
#include <QtTest>

#include "support/test_env.h"
#include "ui/pages/case/widget/status_chip_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
QStringList manyChips() {
    QStringList texts;
    for (const char *label : {"全部", "待立案", "已立案", "已开庭", "胜诉判决", "执行中", "执行终本", "已结案"})
        texts << statusChipText(QString::fromUtf8(label), 12);
    return texts;
}
} // namespace

class TestStatusChipBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    // Wide enough: no arrows. Too narrow: only the arrow towards the hidden chips.
    void arrowsByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("room for all") << 1200 << false;
        QTest::newRow("narrow") << 220 << true;
    }
    void arrowsByWidth() {
        QFETCH(int, width);
        QFETCH(bool, overflows);
        StatusChipBar bar;
        bar.setChips(manyChips());
        bar.resize(width, 50);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTRY_COMPARE(bar.forwardArrow()->isVisible(), overflows);
        QVERIFY(!bar.backArrow()->isVisible());
        QVERIFY(bar.isChipShown(0));
        QCOMPARE(bar.isChipShown(7), !overflows);
        QCOMPARE(bar.forwardArrow()->accessibleName(), QStringLiteral("向右滚动"));
        if (!overflows)
            return;
        // The arrow pages on until the last chip shows; then only the way back is offered.
        QTest::mouseClick(bar.forwardArrow(), Qt::LeftButton);
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty())
            bar.grab().save(dir + QStringLiteral("/chip_row_scrolled.png"));
        for (int i = 0; i < 10 && bar.forwardArrow()->isVisible(); ++i)
            QTest::mouseClick(bar.forwardArrow(), Qt::LeftButton);
        QVERIFY(!bar.forwardArrow()->isVisible());
        QVERIFY(bar.backArrow()->isVisible());
        QVERIFY(bar.isChipShown(7));
        QVERIFY(!bar.isChipShown(0));
        for (int i = 0; i < 10 && bar.backArrow()->isVisible(); ++i)
            QTest::mouseClick(bar.backArrow(), Qt::LeftButton);
        QVERIFY(bar.isChipShown(0));
    }

    // The wheel turns the row across; Tab and the arrow keys bring each chip into view.
    void wheelAndKeyboard() {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        row->addWidget(before);
        auto *bar = new StatusChipBar({}, &window);
        row->addWidget(bar, 1);
        bar->setChips(manyChips());
        int activated = -1;
        connect(bar, &StatusChipBar::chipActivated, this, [&](int i) { activated = i; });
        window.resize(320, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(bar->forwardArrow()->isVisible());

        QScrollBar *h = bar->horizontalScrollBar();
        QWheelEvent down(QPointF(20, 20), bar->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar->viewport(), &down);
        QVERIFY(h->value() > 0);
        h->setValue(0);

        before->setFocus();
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar->chips()[i]));
            QVERIFY2(bar->isChipShown(i), qPrintable(QString::number(i)));
        }
        // Left walks back, choosing each chip and keeping it in view.
        for (int i = 6; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            QCOMPARE(activated, i);
            QCOMPARE(bar->chosen(), i);
            QVERIFY2(bar->isChipShown(i), qPrintable(QString::number(i)));
        }
        QVERIFY(!bar->backArrow()->isVisible());
    }
};

QTEST_MAIN(TestStatusChipBar)
#include "tst_status_chip_bar.moc"
