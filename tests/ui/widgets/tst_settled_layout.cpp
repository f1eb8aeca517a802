// SettledLayout offscreen: a turn checks every layout asked once, outer ones first, however many were asked
// (a page of 1,000 tiles each with a layout of its own); an inner layout waits for an outer one that asked
// again; a layoutNow() that comes during a layout runs right after it; the measures read what they name and
// a mode lays out again at the same width; a grid counts the same columns whether or not the bar shows.
#include <QtTest>

#include "ui/widgets/settled_layout.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// A widget whose layout follows its width: asks on every resize, and records the extents its runs read
// once armed.
class Follower : public QWidget {
public:
    explicit Follower(QWidget *parent = nullptr, SettledLayout::Options o = {}) : QWidget(parent) {
        o.layout = [this, inner = std::move(o.layout)](int extent) {
            if (!armed)
                return;
            extents << extent;
            if (inner)
                inner(extent);
        };
        layout = new SettledLayout(this, std::move(o));
    }
    SettledLayout *layout;
    bool armed = false;
    QList<int> extents;

protected:
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        layout->schedule();
    }
};

// Delivers what is posted now, once: the turn SettledLayout runs its checks in (what that turn posts waits).
void oneTurn() {
    QCoreApplication::sendPostedEvents();
}

// Shows the window and lets its first layouts run; then arms every follower in it.
bool shown(QWidget &window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitFor([] { return SettledLayout::pendingCount() == 0; }))
        return false;
    // Every helper in these tests belongs to a follower.
    for (SettledLayout *l : window.findChildren<SettledLayout *>())
        static_cast<Follower *>(l->parent())->armed = true;
    return true;
}
} // namespace

class TestSettledLayout : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QTRY_COMPARE(SettledLayout::pendingCount(), 0); }

    // An outer layout that resizes 1,000 tiles, each with a layout of its own, all asked in one turn: the
    // outer one runs first, then each tile once at its new width, all in that same turn.
    void manyAskedLayoutsRunOnceInOneTurn_data() {
        QTest::addColumn<int>("tiles");
        QTest::newRow("1") << 1;
        QTest::newRow("1000") << 1000;
    }
    void manyAskedLayoutsRunOnceInOneTurn() {
        QFETCH(int, tiles);
        QWidget window;
        window.resize(800, 600);
        QList<Follower *> children;
        QList<int> order;
        auto *outer = new Follower(&window, {.layout = [&](int width) {
            order << -1;
            for (Follower *c : std::as_const(children))
                c->resize(width / 2, 10);
        }});
        for (int i = 0; i < tiles; ++i)
            children << new Follower(outer, {.layout = [&order, i](int) { order << i; }});
        QVERIFY(shown(window));
        for (const int width : {400, 600}) {
            order.clear();
            outer->resize(width, 300);
            oneTurn();
            QCOMPARE(SettledLayout::pendingCount(), 0);
            QCOMPARE(order.value(0), -1);
            QCOMPARE(order.size(), tiles + 1);
            for (Follower *c : std::as_const(children))
                QCOMPARE(c->extents.last(), width / 2);
        }
        for (Follower *c : std::as_const(children))
            QCOMPARE(c->extents.size(), 2);
        QCOMPARE(outer->extents, (QList<int>{400, 600}));
    }

    // Asked again by its own layout, the outer layout waits for the next turn, and the inner one, asked in
    // the same turn, waits with it: it lays out once, at the outer one's final width.
    void innerWaitsForAnOuterThatAskedAgain() {
        QWidget window;
        window.resize(800, 600);
        Follower *inner = nullptr;
        Follower *outer = nullptr;
        outer = new Follower(&window, {.layout = [&](int width) {
            // The first run narrows the outer widget: it asks again.
            if (outer->extents.size() == 1)
                outer->resize(width - 100, 300);
            inner->resize(outer->width() - 20, 10);
        }});
        inner = new Follower(outer);
        QVERIFY(shown(window));
        outer->resize(500, 300);
        oneTurn();
        QCOMPARE(outer->extents, QList<int>{500});
        QVERIFY(inner->extents.isEmpty());
        QVERIFY(inner->layout->pending());
        oneTurn();
        QCOMPARE(outer->extents, (QList<int>{500, 400}));
        QCOMPARE(inner->extents, QList<int>{380});
        QCOMPARE(SettledLayout::pendingCount(), 0);
    }

    // New content set during a layout (layoutNow() from inside it) is laid out right after that layout,
    // not dropped until the next size change; one that asks for itself every time is bounded per turn.
    void layoutNowDuringALayoutRunsRightAfter() {
        QWidget window;
        window.resize(800, 600);
        int content = 0;
        QList<int> laidContent;
        Follower *owner = nullptr;
        owner = new Follower(&window, {.layout = [&](int) {
            laidContent << content;
            if (content == 0) {
                content = 1;
                owner->layout->layoutNow();
            }
        }});
        Follower *greedy = nullptr;
        greedy = new Follower(&window, {.layout = [&](int) { greedy->layout->layoutNow(); }});
        QVERIFY(shown(window));
        owner->resize(300, 100);
        oneTurn();
        QCOMPARE(laidContent, (QList<int>{0, 1}));
        QCOMPARE(owner->extents, (QList<int>{300, 300}));

        greedy->layout->layoutNow();
        QCOMPARE(greedy->extents.size(), 2);
        QVERIFY(greedy->layout->pending());
        oneTurn();
        QCOMPARE(greedy->extents.size(), 4);
        greedy->armed = false;
        delete greedy;
    }

    // Layouts that ask for each other's layoutNow() (or one that always asks for its own) can never settle:
    // each runs again at most once a turn, and they stop rather than keep the thread busy turn after turn.
    // Something else asking later lays them out again, as boundedly.
    void layoutsAskingEachOtherStop_data() {
        QTest::addColumn<bool>("pair"); // two layouts asking for each other, or one for itself
        QTest::newRow("each other") << true;
        QTest::newRow("itself") << false;
    }
    void layoutsAskingEachOtherStop() {
        QFETCH(bool, pair);
        QWidget window;
        window.resize(800, 600);
        Follower *a = nullptr;
        Follower *b = nullptr;
        a = new Follower(&window, {.layout = [&](int) { (pair ? b : a)->layout->layoutNow(); }});
        b = new Follower(&window, {.layout = [&](int) {
            if (pair)
                a->layout->layoutNow();
        }});
        QVERIFY(shown(window));
        const auto runs = [&] { return a->extents.size() + b->extents.size(); };
        for (int round = 0; round < 2; ++round) {
            const qsizetype before = runs();
            if (round == 0)
                a->layout->layoutNow();
            else
                a->resize(500, 100); // a size change asks again
            QTRY_COMPARE(SettledLayout::pendingCount(), 0);
            // Turns go by and nothing runs any more.
            const qsizetype settled = runs();
            for (int turn = 0; turn < 5; ++turn) {
                QCoreApplication::processEvents();
                oneTurn();
            }
            QCOMPARE(runs(), settled);
            QCOMPARE(SettledLayout::pendingCount(), 0);
            // At most twice a turn each over the two turns it took.
            QVERIFY2(settled - before <= 8, qPrintable(QString::number(settled - before)));
            QVERIFY(a->extents.size() > (round == 0 ? 0 : 1));
        }
        a->armed = b->armed = false;
    }

    // Each measure reads what it names; a key is a function of its extent; a mode lays out again at the
    // same width, an unchanged key and mode do not.
    void measuresAndModes() {
        QWidget window;
        window.resize(800, 600);
        auto *tall = new Follower(&window, {.measure = SettledLayout::Measure::ownerHeight});
        auto *area = new QScrollArea(&window);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->resize(400, 200);
        int vertical = 0;
        auto *reader = new Follower(&window, {.measure = SettledLayout::Measure::areaWidth,
                                              .area = [area] { return area; },
                                              .mode = [&vertical] { return vertical; },
                                              .key = [](int width) { return width / 100; }});
        QVERIFY(shown(window));
        tall->resize(100, 250);
        oneTurn();
        QCOMPARE(tall->extents, QList<int>{250});
        QVERIFY(!tall->layout->followsWidth());

        const int bar = SettledLayout::barRoomOf(area);
        QVERIFY(bar > 0);
        QVERIFY(!area->verticalScrollBar()->isVisible());
        QCOMPARE(reader->layout->width(), 400 - bar);
        QCOMPARE(reader->layout->barRoom(), bar);
        QCOMPARE(reader->layout->keyAt(399), 3);
        QCOMPARE(reader->layout->keyAt(400), 4);
        reader->layout->layoutNow();
        reader->layout->schedule();
        oneTurn();
        QCOMPARE(reader->extents.size(), 1); // the same key and mode: nothing to lay out
        vertical = 1;
        reader->layout->schedule();
        oneTurn();
        QCOMPARE(reader->extents.size(), 2);
    }

    // A grid inside a scroll area counts ⌊W ÷ slot⌋ of the area's whole width W and sizes its cells from the
    // width that keeps the bar's room, the same whether the bar shows or not.
    void gridIsSteadyAsTheBarComesAndGoes_data() {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("columns");
        QTest::newRow("349") << 349 << 1;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("1049") << 1049 << 2;
        QTest::newRow("1050") << 1050 << 3;
    }
    void gridIsSteadyAsTheBarComesAndGoes() {
        QFETCH(int, area);
        QFETCH(int, columns);
        for (const Qt::ScrollBarPolicy policy : {Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn}) {
            QScrollArea scroll;
            scroll.setFrameShape(QFrame::NoFrame);
            scroll.setWidgetResizable(true);
            scroll.setVerticalScrollBarPolicy(policy);
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            auto *grid = new Follower;
            column->addWidget(grid);
            scroll.setWidget(content);
            scroll.resize(area, 300);
            QVERIFY(shown(scroll));
            QCOMPARE(scroll.verticalScrollBar()->isVisible(), policy == Qt::ScrollBarAlwaysOn);
            const SettledLayout::Grid g = grid->layout->grid(350);
            QCOMPARE(g.columns, columns);
            QCOMPARE(g.room, area - SettledLayout::barRoomOf(&scroll));
        }
    }
};

QTEST_MAIN(TestSettledLayout)
#include "tst_settled_layout.moc"
