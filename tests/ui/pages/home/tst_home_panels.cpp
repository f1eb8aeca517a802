/*
 * Checks home page panels: the colour of a to-do title, the column count of a tile grid, the case
 * statistics without an answer, and the settlement ticker's loading. The ticker tests talk to one
 * loopback server that lives as long as the test object, so replies and recorded requests carry
 * over from one test to the next. Each ticker test therefore sets its reply before it makes the
 * widget, which asks as soon as it exists.
 */
#include <QtTest>

#include <QTimer>

#include "../../../view_model/home/home_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/pages/home/external_mediation/case_stat.h"
#include "ui/pages/home/todo/todo_helper.h"
#include "ui/pages/home/widget/newest_dynamic_widget.h"
#include "ui/pages/home/widget/status_tile.h"
#include "view_model/root/tab_model.h"

using namespace homefixture;

class TestHomePanels : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    // QtTest runs this before the first test and skips the tests if the check fails, so none of
    // them meets a server that did not start.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }

    void titleColours_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<uint>("colour");
        QTest::newRow("court payment") << "CL0101" << 0xFFB67BDEu;
        QTest::newRow("trial") << "CL0201" << 0xFF5494F8u;
        QTest::newRow("judgment effective") << "CL0301" << 0xFF7DD477u;
        QTest::newRow("debtor repayment") << "CL0401" << 0xFFF3AF53u;
        QTest::newRow("timeout") << "CL0501" << 0xFFED7065u;
        QTest::newRow("system message") << "101" << 0xFF62B9F6u;
        QTest::newRow("none") << "" << 0xFF62B9F6u;
    }
    void titleColours() {
        QFETCH(QString, code);
        QFETCH(uint, colour);
        // The empty code stands for a message with no command at all: it becomes nullopt and
        // getMessageCommand is not called. That row expects the same colour as "101".
        const auto command = code.isEmpty() ? std::nullopt : std::optional(getMessageCommand(code));
        QCOMPARE(TodoHelper::getMessageTitleColor(command).rgba(), colour);
    }

    // A tile grid counts whole slots of its whole width, the 10 it keeps free at either edge included, and sizes
    // its tiles from what lies between those edges; the case-status page's grid counts its window's width
    // however narrow the grid.
    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("followsWindow");
        QTest::addColumn<int>("columns");
        QTest::newRow("500") << 500 << false << 4;
        // 490 / 120 gives 4 whole slots; counting only the 470 between the edges would give 3.
        QTest::newRow("490") << 490 << false << 4;
        // One pixel short of three slots of 120, so the count rounds down to 2.
        QTest::newRow("359") << 359 << false << 2;
        QTest::newRow("250") << 250 << false << 2;
        // Not even one slot of 120 fits, yet one column must remain.
        QTest::newRow("narrow") << 100 << false << 1;
        // 1260 / 105 = 12 from the window, where the grid's own 630 would give 6.
        QTest::newRow("window 1260 by 105") << 1260 << true << 12;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(bool, followsWindow);
        QFETCH(int, columns);
        QWidget window;
        auto *grid = new StatusTileGrid({followsWindow ? 105 : 120, 1.6, 15, 10, 15, followsWindow}, &window);
        // 14 tiles are more than the largest expected count, 12, so the first row is full in every
        // case.
        for (int i = 0; i < 14; ++i)
            grid->addTile(new StatusTile(QString::number(i), i, Qt::black));
        // A grid that follows its window stands narrower than the window.
        const int gridWidth = followsWindow ? width / 2 : width;
        // The window has no layout, so the grid keeps the width given here when the window is
        // resized.
        grid->setGeometry(0, 0, gridWidth, grid->heightForWidth(gridWidth));
        window.resize(width, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(testsupport::laidOutAt(&window, QSize(width, 900)));
        QCOMPARE(grid->columns(), columns);
        QSet<int> lefts;
        for (StatusTile *t : grid->tiles()) {
            QVERIFY(t->x() >= 10 && t->x() + t->width() <= gridWidth - 10);
            // Distinct left edges in the first tile's row count the columns as really placed,
            // independently of what columns() reports.
            if (t->y() == grid->tiles().first()->y())
                lefts << t->x();
        }
        QCOMPARE(int(lefts.size()), columns);
    }

    void statisticsWithoutAnswerShowZeros() {
        std::optional<CaseStatus> tapped;
        // `tapped` starts empty, so the last comparison also fails if the click never reaches the
        // callback.
        MediationCaseStatWidget w(std::nullopt, [&tapped](CaseStatus s) { tapped = s; });
        const auto &tiles = w.grid()->tiles();
        QCOMPARE(tiles.size(), 3);
        QStringList names;
        for (StatusTile *t : tiles) {
            names << t->name();
            QCOMPARE(t->count(), 0);
        }
        QCOMPARE(names, (QStringList{"待接单", "调解中", "已完成"}));
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        QCOMPARE(tapped, std::optional(CaseStatus::doing));
    }

    // The settlement ticker loads when made and then every minute, but only while the home tab is shown.
    void dynamicsReloadOnlyOnTheHomeTab() {
        // Drops requests recorded by earlier tests, so that the exact count of 1 below belongs to
        // this widget.
        _server.clearRequests();
        _server.replyEnvelope("GET", kDynamics,
                              testsupport::parseQuotedJson("[{'applierName':'陈明','applyAmount':1234.5},"
                                                           "{'applierName':'','applyAmount':3}]"));
        TabModel tabs([](int) {});
        NewEstDynamicWidget w(&tabs);
        QTRY_COMPARE(w.dynamics().size(), 2);
        QCOMPARE(w.reloadTimer()->interval(), 60000);
        QVERIFY(w.reloadTimer()->isActive());
        // The name keeps its first character and the amount gets two decimals: 1234.5 becomes
        // 1234.50.
        QCOMPARE(NewEstDynamicWidget::lineText(w.dynamics()[0]),
                 QStringLiteral("陈**律师刚刚在平台结算佣金<span style=\"color:#FA8C16\">1234.50</span>元"));
        QVERIFY(NewEstDynamicWidget::lineText(w.dynamics()[1]).startsWith(QStringLiteral("**律师")));
        QCOMPARE(_server.requestsTo(kDynamics).size(), 1);
        tabs.changeSelectPage(2);
        // start(30) also replaces the interval, so the check for 60000 has to come before it.
        w.reloadTimer()->start(30); // the minute, shortened
        QTest::qWait(200); // elapsed time is the point: the shortened timer fires several times, and nothing is asked
        QCOMPARE(_server.requestsTo(kDynamics).size(), 1);
        tabs.changeSelectPage(0);
        // At least 2, not exactly 2: the 30 ms timer keeps asking once the home tab is back.
        QTRY_VERIFY(_server.requestsTo(kDynamics).size() >= 2);
    }

    void dynamicsFailureKeepsLines() {
        _server.replyEnvelope("GET", kDynamics, testsupport::parseQuotedJson("[{'applierName':'陈明','applyAmount':1}]"));
        TabModel tabs([](int) {});
        NewEstDynamicWidget w(&tabs);
        QTRY_COMPARE(w.dynamics().size(), 1);
        // Replaces the good reply only after the first line has arrived, so there is something to
        // lose.
        _server.replyEnvelope("GET", kDynamics, nullptr, 500, QStringLiteral("坏了"));
        w.reloadTimer()->start(30);
        QTest::qWait(200); // the failing reloads (every 30 ms) may change nothing within this time
        QCOMPARE(w.dynamics().size(), 1);
    }

    void emptyDynamicsTakeNoSpace() {
        // Replaces the reply the previous ticker test left on the shared server.
        _server.replyEnvelope("GET", kDynamics, json::array{});
        TabModel tabs([](int) {});
        NewEstDynamicWidget w(&tabs);
        QTRY_VERIFY(!_server.requestsTo(kDynamics).isEmpty());
        QTest::qWait(50); // the empty answer may give the widget no height within 50 ms
        QCOMPARE(w.height(), 0);
        QVERIFY(!w.ticker());
    }
};

QTEST_MAIN(TestHomePanels)
#include "tst_home_panels.moc"
