// The wheel: keys, typing, the mouse wheel, dragging with snapping, clicking a row, the rows it
// reports in passing, and what a screen reader sees.
#include <QtTest>
#include <QAccessible>
#include <QSignalSpy>

#include "support/test_env.h"
#include "ui/widgets/wheel_picker.h"
#include "ui/dialog/pickers.h"

// Positions are checked in two ways: targetIndex tells where the wheel is heading as soon as input
// arrives, currentIndex where it is now. Tests therefore call settle() before they compare the
// resting row.
class TestWheelPicker : public QObject {
    Q_OBJECT
private:
    // Made by init() and deleted by cleanup() around each test, so no position, typed text or
    // partial wheel turn carries over.
    WheelPicker *_wheel = nullptr;

    // Runs the event loop until the wheel rests, for 3 s at most.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!_wheel->isMoving(), 3000); }

private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void init() {
        _wheel = new WheelPicker;
        // Five rows of 40 fit the height of 200. The pixel distances in the drag and flick tests
        // are counted in these rows, so they change with this value.
        _wheel->setRowHeight(40);
        _wheel->resize(80, 200);
        // 24 rows, "00" to "23", in which a row's index equals its number.
        _wheel->setItems(pickers::twoDigitRows(24));
        _wheel->show();
        QVERIFY(QTest::qWaitForWindowExposed(_wheel));
        _wheel->setFocus();
    }
    void cleanup() {
        delete _wheel;
        _wheel = nullptr;
    }

    void keys_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << 0 << QList<int>{Qt::Key_Down} << 1;
        // The presses follow each other without settling, so each must step from the row the wheel
        // is heading for; stepping from the row just passing could end short of 3.
        QTest::newRow("down three times in a row") << 0 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 3;
        QTest::newRow("up at the first row stays") << 0 << QList<int>{Qt::Key_Up} << 0;
        QTest::newRow("up") << 5 << QList<int>{Qt::Key_Up} << 4;
        // 200 high, rows 40: four rows a page.
        QTest::newRow("page down") << 0 << QList<int>{Qt::Key_PageDown} << 4;
        // 2 - 4 would be -2, which is held at 0.
        QTest::newRow("page up clamps at the start") << 2 << QList<int>{Qt::Key_PageUp} << 0;
        QTest::newRow("end") << 3 << QList<int>{Qt::Key_End} << 23;
        QTest::newRow("home") << 17 << QList<int>{Qt::Key_Home} << 0;
        QTest::newRow("down at the last row stays") << 23 << QList<int>{Qt::Key_Down} << 23;
    }
    void keys() {
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        _wheel->setCurrentIndex(start);
        for (int k : keys)
            QTest::keyClick(_wheel, Qt::Key(k));
        // Checked before settling: the target is known at once, even while the wheel still turns
        // towards it.
        QCOMPARE(_wheel->targetIndex(), expected);
        settle();
        QCOMPARE(_wheel->currentIndex(), expected);
        // Pads the number to two digits with zeros, so 4 is compared as "04".
        QCOMPARE(_wheel->currentText(), QStringLiteral("%1").arg(expected, 2, 10, QLatin1Char('0')));
    }

    void typingJumpsToTheRow_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        // The digits are taken together: 1 and then 7 lead to row 17, not to a row beginning with
        // 7.
        QTest::newRow("two digits") << "17" << 17;
        // From row 0 this gives "10", not "01": the typed digit is matched against the start of
        // the row's text.
        QTest::newRow("one digit: the next row that begins with it") << "1" << 10;
        QTest::newRow("the same digit again steps on") << "11" << 11;
        // "09" begins with 0 and the rows end at "23", so nothing begins with 9.
        QTest::newRow("no such row keeps the wheel") << "9" << 0;
    }
    void typingJumpsToTheRow() {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        // No settling between the keys, so the second digit comes while the wheel may still be
        // turning for the first.
        QTest::keyClicks(_wheel, typed);
        settle();
        QCOMPARE(_wheel->currentIndex(), expected);
    }

    void mouseWheelTurnsOneRowPerNotch() {
        // Qt counts 120 units to a notch, so -240 is two notches; a negative value turns towards
        // later rows, from 0 to 2.
        QWheelEvent down(QPointF(40, 100), _wheel->mapToGlobal(QPointF(40, 100)), QPoint(), QPoint(0, -240),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(_wheel, &down);
        settle();
        QCOMPARE(_wheel->currentIndex(), 2);
        // Half a notch (a fine wheel) waits for the other half.
        QWheelEvent half(QPointF(40, 100), _wheel->mapToGlobal(QPointF(40, 100)), QPoint(), QPoint(0, 60),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(_wheel, &half);
        settle();
        QCOMPARE(_wheel->currentIndex(), 2);
        // The same event again brings the sum to 60 + 60 = 120, one notch back from row 2 to 1.
        // The half notch has outlasted the settling in between.
        QApplication::sendEvent(_wheel, &half);
        settle();
        QCOMPARE(_wheel->currentIndex(), 1);
    }

    // Drag up by 3.4 rows slowly (no flick): it rests on row 3, having reported 1, 2, 3, whether the pointer's
    // moves come in small steps or, as a busy machine hands them over, nearly all in one.
    void dragSnapsToARow_data() {
        QTest::addColumn<int>("step");
        // 34 moves, from y 176 down to 44.
        QTest::newRow("4 px a move") << 4;
        // Only two moves, at 176 and 44, so rows 1 to 3 go by within the second.
        QTest::newRow("one long move") << 132;
    }
    void dragSnapsToARow() {
        QFETCH(int, step);
        QSignalSpy spy(_wheel, &WheelPicker::currentIndexChanged);
        QTest::mousePress(_wheel, Qt::LeftButton, {}, QPoint(40, 180));
        // Both steps end exactly at 44, which makes the way from the press 180 - 44 = 136 px, or
        // 136 / 40 = 3.4 rows.
        for (int y = 176; y >= 44; y -= step) {
            // Built by hand to state the left button as held, which makes the move part of a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(40, y), _wheel->mapToGlobal(QPointF(40, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(_wheel, &move);
        }
        QTest::qWait(120); // a pause: no flick
        QTest::mouseRelease(_wheel, Qt::LeftButton, {}, QPoint(40, 44));
        settle();
        QCOMPARE(_wheel->currentIndex(), 3);
        QList<int> reported;
        for (const auto &args : spy)
            reported << args.at(0).toInt();
        // The exact list rules out skipped and repeated rows as well as an overshoot to 4 that
        // comes back.
        QCOMPARE(reported, (QList<int>{1, 2, 3}));
    }

    void aFlickCarriesTheWheelOn() {
        // A quick drag of 2.5 rows released while moving turns the wheel further, to a whole row.
        QTest::mousePress(_wheel, Qt::LeftButton, {}, QPoint(40, 180));
        // Five moves of 20 px with no pause between them: 100 px, or 2.5 rows.
        for (int y = 160; y >= 80; y -= 20) {
            QMouseEvent move(QEvent::MouseMove, QPointF(40, y), _wheel->mapToGlobal(QPointF(40, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(_wheel, &move);
        }
        QTest::mouseRelease(_wheel, Qt::LeftButton, {}, QPoint(40, 80));
        // Snapping 2.5 rows alone would give 3 at most, so a larger target shows that the speed at
        // release was added.
        QVERIFY(_wheel->targetIndex() > 3);
        settle();
        QCOMPARE(_wheel->currentIndex(), _wheel->targetIndex());
    }

    void clickingARowTurnsTheWheelToIt() {
        _wheel->setCurrentIndex(5);
        // In the wheel's own coordinates. Row 6 is next to the current row 5 and so in view, which
        // the check for a null rectangle confirms before its centre is clicked.
        const QRect below = _wheel->rowRect(6);
        QVERIFY(!below.isNull());
        QTest::mouseClick(_wheel, Qt::LeftButton, {}, below.center());
        settle();
        QCOMPARE(_wheel->currentIndex(), 6);
    }

    void animationReportsEveryRowPassed() {
        QSignalSpy spy(_wheel, &WheelPicker::currentIndexChanged);
        _wheel->setCurrentIndex(4);
        // Drops whatever the jump to row 4 reported, so the list below holds the animation's rows
        // alone.
        spy.clear();
        _wheel->animateToIndex(0, 200);
        settle();
        QList<int> reported;
        for (const auto &args : spy)
            reported << args.at(0).toInt();
        // The starting row 4 is not reported, while the final row 0 is.
        QCOMPARE(reported, (QList<int>{3, 2, 1, 0}));
    }

    void newRowsKeepThePlaceSilently() {
        _wheel->setCurrentIndex(10);
        // Connected after the move to row 10, so the count of 0 at the end covers both changes of
        // the rows and the key press.
        QSignalSpy spy(_wheel, &WheelPicker::currentIndexChanged);
        _wheel->setItems(pickers::twoDigitRows(5));
        // Index 10 does not exist among five rows, so the wheel takes the nearest one left, 4.
        QCOMPARE(_wheel->currentIndex(), 4); // the last row of the shorter list
        _wheel->setItems({});
        // With no rows there is no current one: the index is -1 and the text empty.
        QCOMPARE(_wheel->currentIndex(), -1);
        QCOMPARE(_wheel->currentText(), QString());
        QTest::keyClick(_wheel, Qt::Key_Down); // nothing to turn
        QCOMPARE(spy.count(), 0);
    }

    void screenReaderSeesASpinBoxWithItsValue() {
        _wheel->setAccessibleName(QStringLiteral("时"));
        _wheel->setCurrentIndex(7);
        // Qt owns the interface and keeps it in its cache, so the test does not delete it.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(_wheel);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::SpinBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("时"));
        // The value is read as the row's text, "07" with its zero, not as the number 7.
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("07"));
        QAccessibleValueInterface *value = iface->valueInterface();
        QVERIFY(value);
        // The range is given in row indexes: 24 rows end at 23.
        QCOMPARE(value->maximumValue().toInt(), 23);
        // Assistive technology can set the wheel as well as read it. The new row is read back
        // without settling, so the change has to take effect at once.
        value->setCurrentValue(9);
        QCOMPARE(_wheel->currentText(), QStringLiteral("09"));
    }
};

QTEST_MAIN(TestWheelPicker)
#include "tst_wheel_picker.moc"
