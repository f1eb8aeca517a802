#include <QtTest>

#include <QAccessible>
#include <QLabel>

#include "ui/widgets/auto_scroll_list.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/widgets/num_animal.h"

namespace {
// A clock the test advances by hand.
class ManualClock : public TickerClock {
public:
    void start(int intervalMs, std::function<void()> tick) override {
        interval = intervalMs;
        _tick = std::move(tick);
        active = true;
        ++starts;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire() {
        if (active && _tick)
            _tick();
    }
    int interval = 0;
    int starts = 0;
    bool active = false;

private:
    std::function<void()> _tick;
};

QList<QWidget *> lines(int n) {
    QList<QWidget *> out;
    for (int i = 0; i < n; ++i)
        out.append(new QLabel(QStringLiteral("第%1行").arg(i + 1)));
    return out;
}

// The ticker with a manual clock, shown in a window of its own.
struct Shown {
    explicit Shown(int count, int maxShow) {
        AutoScrollListView::setClockFactory([this] {
            auto c = std::make_unique<ManualClock>();
            clock = c.get();
            return c;
        });
        view = new AutoScrollListView(lines(count), 28, maxShow, &window);
        AutoScrollListView::setClockFactory(nullptr);
        // Away from the pointer's resting place at the window's corner, so nothing hovers it.
        window.resize(300, 200);
        view->setGeometry(20, 100, 260, view->sizeHint().height());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    AutoScrollListView *view = nullptr;
    ManualClock *clock = nullptr;
};
} // namespace

class TestAutoScrollList : public QObject {
    Q_OBJECT

private slots:
    void sizes_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("maxShow");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("visible");
        QTest::newRow("empty takes no space") << 0 << 3 << 0 << 1;
        QTest::newRow("three of five") << 5 << 3 << 84 << 3;
        QTest::newRow("two with room for three") << 2 << 3 << 56 << 2;
        QTest::newRow("maxShow 0 acts as 1") << 4 << 0 << 28 << 1;
        QTest::newRow("one line") << 4 << 1 << 28 << 1;
    }
    void sizes() {
        QFETCH(int, count);
        QFETCH(int, maxShow);
        QFETCH(int, height);
        QFETCH(int, visible);
        AutoScrollListView view(lines(count), 28, maxShow);
        QCOMPARE(view.sizeHint().height(), height);
        QCOMPARE(view.height(), height);
        QCOMPARE(view.visibleCount(), visible);
    }

    void advancesEveryThreeSecondsAndWraps() {
        Shown s(3, 1);
        QVERIFY(s.clock->isActive());
        QCOMPARE(s.clock->interval, 3000);
        QCOMPARE(s.view->firstShown(), 0);
        for (int expected : {1, 2, 0, 1}) {
            s.clock->fire();
            QTRY_COMPARE_WITH_TIMEOUT(s.view->firstShown(), expected, 2000);
        }
    }

    void pausesWhileHoveredHiddenOrMinimised() {
        Shown s(3, 1);
        QVERIFY(s.clock->isActive());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(s.view, &enter);
        QVERIFY(!s.clock->isActive());
        s.clock->fire(); // a tick that might still come does nothing while paused
        QTest::qWait(400); // elapsed time is the point: no scrolling while paused
        QCOMPARE(s.view->firstShown(), 0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(s.view, &leave);
        QVERIFY(s.clock->isActive());

        s.window.hide();
        QVERIFY(!s.clock->isActive());
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QVERIFY(s.clock->isActive());

        s.window.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!s.clock->isActive());
        s.window.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(s.clock->isActive());
    }

    void oneLineDoesNotRun() {
        Shown s(1, 3);
        QVERIFY(!s.clock->isActive());
    }

    void screenReaderSeesAList() {
        Shown s(3, 1);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(s.view);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *item = iface->child(i);
            QVERIFY(item);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), QStringLiteral("第%1行").arg(i + 1));
            QCOMPARE(iface->indexOfChild(item), i);
        }
    }

    void ignoresThePointer() {
        Shown s(3, 1);
        for (int i = 0; i < s.view->itemCount(); ++i)
            QVERIFY(s.view->item(i)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The counting number: from 0 to its value in 200 ms, restarting from 0 on every new drawing.
    void countingNumber() {
        AnimatedNumWidget zero([](double v) { return QString::number(v, 'f', 2); });
        QList<double> shown;
        connect(&zero, &AnimatedNumWidget::numberShown, this, [&shown](double v) { shown.append(v); });
        zero.setValue(0);
        QTest::qWait(300); // elapsed time is the point: longer than the 200 ms count
        for (double v : shown)
            QCOMPARE(v, 0.0);
        QCOMPARE(zero.text(), QStringLiteral("0.00"));

        AnimatedNumWidget num([](double v) { return QString::number(v, 'f', 2); });
        num.setValue(1000);
        QCOMPARE(num.shownNumber(), 0.0);
        QTest::qWait(80); // elapsed time is the point: a look in the middle of the count
        const double midway = num.shownNumber();
        QVERIFY(midway >= 0 && midway <= 1000);
        num.restart(); // a rebuild during the count starts again from 0
        QCOMPARE(num.shownNumber(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(num.text(), QStringLiteral("1000.00"), 1000);
        QCOMPARE(num.shownNumber(), 1000.0);
        QCOMPARE(num.accessibleName(), QStringLiteral("1000.00"));
    }

    void textShrinksToFit() {
        FitTextLabel label(QStringLiteral("123,456,789.00"), 20, 12, Qt::black);
        label.resize(1000, 30);
        QCOMPARE(label.fittedPixelSize(), 20);
        label.resize(90, 30);
        QVERIFY(label.fittedPixelSize() < 20);
        QVERIFY(label.fittedPixelSize() >= 12);
        label.resize(10, 30);
        QCOMPARE(label.fittedPixelSize(), 12);
    }
};

QTEST_MAIN(TestAutoScrollList)
#include "tst_auto_scroll_list.moc"
