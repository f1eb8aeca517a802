// The reorderable list: a drag by the handle (the 150 ms and the up-or-down rule), the floating
// copy, the reorder calls and the gliding items, refusal, the drop, the scrolling near the edges,
// and the same reordering by keyboard.
#include <QtTest>
#include <QLabel>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "support/test_env.h"
#include "ui/widgets/my_reorderable_list.h"

namespace {
constexpr int kItemHeight = 50;

class Owner : public QWidget {
public:
    explicit Owner(int count, int height = 400, bool withScrollArea = true) {
        for (int i = 0; i < count; ++i)
            keys << QString(QChar('a' + i));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        column = new ReorderableColumn;
        for (const QString &k : keys)
            column->addItem(makeItem(k));
        QWidget *content = column;
        if (withScrollArea) {
            scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(column);
            content = scroll;
        }
        list = new MyReorderableList(content, [this](const QString &dragged, const QString &target) {
            calls << dragged + QLatin1Char('>') + target;
            if (!allow)
                return false;
            keys.move(keys.indexOf(dragged), keys.indexOf(target));
            column->moveItem(dragged, target);
            return true;
        });
        outer->addWidget(list);
        resize(300, height);
    }

    ReorderableItem *makeItem(const QString &key) {
        return new ReorderableItem(key, [key](ReorderableItemState state) {
            auto *row = new QWidget;
            row->setFixedHeight(kItemHeight);
            row->setObjectName(QStringLiteral("row_") + key);
            row->setProperty("state", int(state));
            auto *l = new QHBoxLayout(row);
            l->setContentsMargins(8, 0, 8, 0);
            auto *handle = new ReorderableListener(new QLabel(QStringLiteral("≡")));
            handle->setFixedSize(30, 30);
            l->addWidget(handle);
            l->addWidget(new QLabel(QStringLiteral("材料 ") + key), 1);
            // The place of the dragged item stays empty.
            if (state == ReorderableItemState::placeholder) {
                for (QWidget *c : row->findChildren<QWidget *>())
                    c->setVisible(false);
            }
            return row;
        });
    }

    ReorderableListener *handle(const QString &key) const {
        return column->item(key)->content()->findChild<ReorderableListener *>();
    }
    QStringList order() const {
        QStringList out;
        for (auto *i : column->items())
            out << i->key();
        return out;
    }

    QStringList keys;
    QStringList calls;
    bool allow = true;
    ReorderableColumn *column;
    QScrollArea *scroll = nullptr;
    MyReorderableList *list;
};

// One pointer: pressed on a handle at (15, 15); later positions are given in the handle's
// coordinates of the press. The handle itself is rebuilt once the drag starts, so the moves and the
// release go to the list's window, as a real pointer's would.
struct Pointer {
    QPoint origin; // global position of the handle's (0, 0) at the press
    QWidget *window = nullptr;

    void press(QWidget *handle) {
        origin = handle->mapToGlobal(QPoint(0, 0));
        window = handle->window();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(15, 15));
    }
    void send(QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        const QPointF global = QPointF(origin + local);
        QMouseEvent e(type, window->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window, &e);
    }
    void move(QPoint local) { send(QEvent::MouseMove, local, Qt::LeftButton); }
    void release(QPoint local) { send(QEvent::MouseButtonRelease, local, Qt::NoButton); }
};
} // namespace

class TestMyReorderableList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void dragPastTheMiddleOfTheNext() {
        Owner o(3);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QSignalSpy started(o.list, &MyReorderableList::dragStarted);
        QSignalSpy dropped(o.list, &MyReorderableList::dropped);
        auto *h = o.handle("a");
        p.press(h);
        // 20 down: the drag starts, the copy's bottom (70) is above b's middle (75).
        for (int y = 20; y <= 35; y += 5)
            p.move(QPoint(15, y));
        QCOMPARE(started.count(), 1);
        QCOMPARE(o.list->draggedKey(), QStringLiteral("a"));
        QVERIFY(o.calls.isEmpty());
        QCOMPARE(o.column->item("a")->state(), ReorderableItemState::placeholder);
        QVERIFY(o.list->dragProxy()->isVisible());
        QCOMPARE(o.list->dragProxy()->control()->property("state").toInt(), int(ReorderableItemState::dragProxy));
        // The copy follows the pointer, drawn 10 higher than its top.
        QCOMPARE(o.list->dragProxy()->offset(), 20.0);
        QCOMPARE(o.list->dragProxy()->decorated()->mapTo(o.list, QPoint(0, 0)).y(), 10);
        p.move(QPoint(15, 45)); // 30 down: 80 passes 75
        QCOMPARE(o.calls, QStringList{"a>b"});
        QCOMPARE(o.order(), (QStringList{"b", "a", "c"}));
        // b glides up from where it was over 300 ms.
        QVERIFY(o.list->itemTranslation("b") > 0);
        QTRY_COMPARE_WITH_TIMEOUT(o.list->itemTranslation("b"), 0.0, 1000);
        QCOMPARE(o.column->item("b")->y(), 0);
        p.release(QPoint(15, 45));
        QTRY_COMPARE(dropped.count(), 1);
        QVERIFY(!o.list->isDragging());
        QVERIFY(!o.list->dragProxy()->isVisible());
        QCOMPARE(o.column->item("a")->state(), ReorderableItemState::normal);
        QCOMPARE(o.column->item("a")->y(), kItemHeight);
        QCOMPARE(o.calls.size(), 1); // nothing at the drop
    }

    void oneQuickMovePastTwoItems() {
        Owner o(3);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        auto *h = o.handle("a");
        p.press(h);
        p.move(QPoint(15, 15 + 90)); // the copy's bottom at 140: past b's (75) and c's (125) middles
        QCOMPARE(o.calls, QStringList{"a>c"});
        QCOMPARE(o.order(), (QStringList{"b", "c", "a"}));
        QVERIFY(o.list->itemTranslation("b") > 0);
        QVERIFY(o.list->itemTranslation("c") > 0);
        p.release(QPoint(15, 105));
        QTRY_VERIFY(!o.list->isDragging());
    }

    void draggingUp() {
        Owner o(3);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        auto *h = o.handle("c");
        p.press(h);
        p.move(QPoint(15, 15 - 30)); // the copy's top at 70: above b's middle (75)
        QCOMPARE(o.calls, QStringList{"c>b"});
        QCOMPARE(o.order(), (QStringList{"a", "c", "b"}));
        QVERIFY(o.list->itemTranslation("b") < 0);
        p.release(QPoint(15, -15));
        QTRY_VERIFY(!o.list->isDragging());
    }

    void aRefusedMoveIsNotOfferedAgain() {
        Owner o(3);
        Pointer p;
        o.allow = false;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        auto *h = o.handle("a");
        p.press(h);
        p.move(QPoint(15, 50));
        QTest::qWait(30); // a hand's pause between moves (the gesture is timed)
        p.move(QPoint(15, 55));
        QTest::qWait(30); // a hand's pause between moves
        p.move(QPoint(15, 60));
        QCOMPARE(o.calls, QStringList{"a>b"});
        QCOMPARE(o.order(), (QStringList{"a", "b", "c"}));
        QCOMPARE(o.list->itemTranslation("b"), 0.0);
        // Another target is offered, and then b again.
        QTest::qWait(30); // a hand's pause between moves
        p.move(QPoint(15, 110));
        QCOMPARE(o.calls, (QStringList{"a>b", "a>c"}));
        QTest::qWait(30); // a hand's pause between moves
        p.move(QPoint(15, 55));
        QCOMPARE(o.calls, (QStringList{"a>b", "a>c", "a>b"}));
        p.release(QPoint(15, 55));
        QTRY_VERIFY(!o.list->isDragging());
        QCOMPARE(o.column->item("a")->y(), 0); // the copy glided home
    }

    void recogniser_data() {
        QTest::addColumn<QPoint>("move"); // from the press point, before release
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("drags");
        QTest::newRow("released at once") << QPoint(0, 0) << 0 << false;
        QTest::newRow("sideways, released before 150 ms") << QPoint(20, 2) << 50 << false;
        QTest::newRow("sideways, held past 150 ms") << QPoint(20, 2) << 250 << true;
        QTest::newRow("held still past 150 ms") << QPoint(0, 0) << 250 << true;
        QTest::newRow("more down than sideways") << QPoint(3, 4) << 0 << true;
    }
    void recogniser() {
        QFETCH(QPoint, move);
        QFETCH(int, holdMs);
        QFETCH(bool, drags);
        Owner o(3);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QSignalSpy started(o.list, &MyReorderableList::dragStarted);
        auto *h = o.handle("b");
        p.press(h);
        if (!move.isNull())
            p.move(QPoint(15, 15) + move);
        if (holdMs)
            QTest::qWait(holdMs); // the hold's time is what is tested
        QCOMPARE(started.count(), drags ? 1 : 0);
        p.release(QPoint(15, 15) + move);
        QTRY_VERIFY(!o.list->isDragging());
        QCOMPARE(o.column->item("b")->state(), ReorderableItemState::normal);
        QVERIFY(o.calls.isEmpty());
    }

    void otherHandlesWaitWhileTheDropRuns() {
        Owner o(3);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QSignalSpy started(o.list, &MyReorderableList::dragStarted);
        auto *h = o.handle("a");
        p.press(h);
        p.move(QPoint(15, 25));
        p.release(QPoint(15, 25));
        QVERIFY(o.list->isDragging()); // the copy glides home
        auto *other = o.handle("c");
        p.press(other);
        p.move(QPoint(15, 40));
        p.release(QPoint(15, 40));
        QTRY_VERIFY(!o.list->isDragging());
        QCOMPARE(started.count(), 1);
        // Afterwards handles work again.
        p.press(other);
        p.move(QPoint(15, 5));
        QCOMPARE(started.count(), 2);
        p.release(QPoint(15, 5));
        QTRY_VERIFY(!o.list->isDragging());
    }

    void autoScrollTarget_data() {
        QTest::addColumn<double>("copyTop");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("expected");
        // The visible area runs from 0 to 200; the copy is 50 high; the content scrolls 0 to 800.
        QTest::newRow("50 beyond the top: 5 a step") << -50.0 << 300.0 << 295.0;
        QTest::newRow("a little beyond: at least 2") << -5.0 << 300.0 << 298.0;
        QTest::newRow("beyond the top near the start") << -50.0 << 3.0 << 0.0;
        QTest::newRow("at the start: no step") << -50.0 << 0.0 << 0.0;
        QTest::newRow("100 beyond the bottom: 10") << 250.0 << 300.0 << 310.0;
        QTest::newRow("inside: no step") << 70.0 << 300.0 << 300.0;
        QTest::newRow("at the end: no step") << 250.0 << 800.0 << 800.0;
    }
    void autoScrollTarget() {
        QFETCH(double, copyTop);
        QFETCH(double, current);
        QFETCH(double, expected);
        QCOMPARE(MyReorderableList::autoScrollTarget(copyTop, copyTop + 50, 0, 200, current, 0, 800), expected);
    }

    void holdingTheCopyBeyondAnEdgeScrolls() {
        Owner o(20, 200);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QScrollBar *bar = o.scroll->verticalScrollBar();
        QCOMPARE(bar->maximum(), 20 * kItemHeight - 200);
        auto *h = o.handle("b");
        p.press(h);
        // Hold the copy 60 below the bottom edge (b's top, 50, moved to 210: the copy covers 210 to 260
        // of a visible 0 to 200): the list scrolls on its own, and items pass.
        constexpr int copyTop = 210;
        p.move(QPoint(15, 15 + copyTop - kItemHeight));
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 100, 3000);
        // The first move passes c, d and e at once; the scrolling brings more.
        QVERIFY(o.calls.size() >= 3);
        QCOMPARE(o.calls.first(), QStringLiteral("b>e"));
        const int before = o.order().indexOf("b");
        QVERIFY(before > 3);
        // Released while scrolling: the drop still comes, and the scrolling stops.
        QCOMPARE(o.list->dragProxy()->offset(), double(copyTop));
        QSignalSpy dropped(o.list, &MyReorderableList::dropped);
        p.release(QPoint(15, 175));
        QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, 2000);
        QVERIFY(!o.list->isDragging());
        const int at = bar->value();
        QTest::qWait(100); // the bar may not move within 100 ms
        QCOMPARE(bar->value(), at);
        // The dropped item lies where the copy came to rest, wherever the scrolling stopped: the copy's
        // bottom passed its middle and not the middle of the item after it, so its middle lies within
        // the copy. The last scroll step, cut short by the release, counts too.
        auto *b = o.column->item("b");
        const auto middle = [&] { return b->mapTo(o.list, QPoint(0, kItemHeight / 2)).y(); };
        QTRY_VERIFY2(middle() >= copyTop && middle() < copyTop + kItemHeight,
                     qPrintable(QStringLiteral("middle %1 at scroll %2").arg(middle()).arg(bar->value())));
    }

    void holdingTheCopyAboveTheTopScrollsToTheStart() {
        Owner o(20, 200);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QScrollBar *bar = o.scroll->verticalScrollBar();
        bar->setValue(300);
        auto *h = o.handle("h"); // at 350, shown at 50
        p.press(h);
        p.move(QPoint(15, 15 - 100)); // the copy's top 50 above the visible area
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, 3000);
        QVERIFY(!o.list->isScrolling() || bar->value() == 0);
        QCOMPARE(o.order().first(), QStringLiteral("h"));
        p.release(QPoint(15, -85));
        QTRY_VERIFY(!o.list->isDragging());
    }

    void withoutAScrollAreaNothingScrolls() {
        Owner o(5, 200, false);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        auto *h = o.handle("a");
        p.press(h);
        p.move(QPoint(15, 400));
        QTest::qWait(60); // no scrolling may start within 60 ms
        QVERIFY(!o.list->isScrolling());
        p.release(QPoint(15, 400));
        QTRY_VERIFY(!o.list->isDragging());
        QCOMPARE(o.order().last(), QStringLiteral("a"));
    }

    void keyboard_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("presses"); // +1 Ctrl+Down, -1 Ctrl+Up
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("down") << "b" << QList<int>{1} << true << QStringList{"a", "c", "b"} << QStringList{"b>c"};
        QTest::newRow("up twice") << "c" << QList<int>{-1, -1} << true << QStringList{"c", "a", "b"}
                                  << QStringList{"c>b", "c>a"};
        QTest::newRow("up at the top does nothing") << "a" << QList<int>{-1} << true << QStringList{"a", "b", "c"}
                                                    << QStringList();
        QTest::newRow("down at the bottom does nothing") << "c" << QList<int>{1} << true
                                                         << QStringList{"a", "b", "c"} << QStringList();
        QTest::newRow("refused") << "a" << QList<int>{1} << false << QStringList{"a", "b", "c"}
                                 << QStringList{"a>b"};
    }
    void keyboard() {
        QFETCH(QString, key);
        QFETCH(QList<int>, presses);
        QFETCH(bool, allow);
        QFETCH(QStringList, order);
        QFETCH(QStringList, calls);
        Owner o(3);
        o.allow = allow;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QApplication::setActiveWindow(&o);
        auto *h = o.handle(key);
        h->setFocus();
        QVERIFY(h->hasFocus());
        QCOMPARE(h->accessibleName(), QStringLiteral("拖动排序"));
        for (int p : presses)
            QTest::keyClick(QApplication::focusWidget(), p > 0 ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(o.order(), order);
        QCOMPARE(o.calls, calls);
        QVERIFY(h->hasFocus()); // the focus moves with the item
        QTRY_COMPARE_WITH_TIMEOUT(o.column->item(key)->y(), order.indexOf(key) * kItemHeight, 1000);
    }

    void keyboardMovesScrollTheItemIntoView() {
        Owner o(20, 200);
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QApplication::setActiveWindow(&o);
        auto *h = o.handle("c");
        h->setFocus();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(o.order().indexOf("c"), 12);
        QTRY_VERIFY(o.scroll->verticalScrollBar()->value() > 0);
        auto *item = o.column->item("c");
        QTRY_COMPARE_WITH_TIMEOUT(item->y(), 12 * kItemHeight, 1000);
        const int top = item->mapTo(o.scroll->viewport(), QPoint(0, 0)).y();
        QVERIFY2(top >= 0 && top + kItemHeight <= 200, qPrintable(QString::number(top)));
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty())
            o.grab().save(dir + QStringLiteral("/reorderable_keyboard.png"));
    }

    void dragProxyScreenshot() {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("pictures only when SCREENSHOT_DIR is set");
        Owner o(6, 360);
        Pointer p;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        auto *h = o.handle("b");
        p.press(h);
        p.move(QPoint(15, 50));
        QTest::qWait(400); // the lift runs its course before the picture (only with SCREENSHOT_DIR)
        o.grab().save(dir + QStringLiteral("/reorderable_drag.png"));
        p.release(QPoint(15, 50));
        QTRY_VERIFY(!o.list->isDragging());
    }
};

QTEST_MAIN(TestMyReorderableList)
#include "tst_my_reorderable_list.moc"
