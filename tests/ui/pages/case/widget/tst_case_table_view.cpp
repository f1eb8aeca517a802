// The case table's action cells by keyboard and by screen reader: each action cell of a row can
// take the keyboard on its own, is named by its text and is pressed with Enter or a press action.
#include <QtTest>
#include <QAccessible>
#include <QSignalSpy>

#include "support/test_env.h"
#include "ui/pages/case/widget/case_table_view.h"

namespace {
// Builds a visible three-row table whose last column holds two actions per row, then drives it
// once by key presses and once through Qt's accessibility interfaces. Both tests take a fresh
// table from the same builder and attach a signal spy before any input, so the spy's count covers
// everything the input caused. The signal's first argument is the row and its second the action's
// index within that row. The last row's second action is disabled and serves both tests as the
// case where nothing may run.
std::unique_ptr<CaseTableView> makeTable() {
    auto table = std::make_unique<CaseTableView>(
        QList<CaseTableColumn>{{QStringLiteral("债务人")}, {QStringLiteral("状态")}, {QStringLiteral("操作"), 1, Qt::AlignCenter, 120}});
    table->tableModel()->setRows(
        3, [](int row) { return QStringList{QStringLiteral("债务人%1").arg(row), QStringLiteral("立案")}; },
        [](int row) {
            // The flag is the enabled state: rows 0 and 1 can run both actions, while row 2 can
            // run only 查看.
            return QList<CaseTableAction>{{QStringLiteral("查看"), true}, {QStringLiteral("更新"), row != 2}};
        });
    table->resize(500, 300);
    table->show();
    return table;
}
} // namespace

class TestCaseTableView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void actionCellsByKeyboard_data() {
        QTest::addColumn<QList<int>>("keys"); // before Enter
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("action"); // -1: nothing runs
        // With no cell chosen, Enter still reports action 0, so this case and the next expect the
        // same signal from different starting points.
        QTest::newRow("Enter on the row: its first action") << QList<int>{} << 0 << 0;
        QTest::newRow("Right: 查看") << QList<int>{Qt::Key_Right} << 0 << 0;
        QTest::newRow("Right twice: 更新") << QList<int>{Qt::Key_Right, Qt::Key_Right} << 0 << 1;
        // Two actions give the indexes 0 and 1: the three presses go to 0, to 1, and then stay at
        // 1 instead of wrapping round.
        QTest::newRow("past the last cell stays on it") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 0 << 1;
        QTest::newRow("Left goes back to 查看") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << 0 << 0;
        // Down must drop the chosen cell; if 更新 stayed chosen, Enter would report action 1 on row
        // 1 instead of 0.
        QTest::newRow("a new row starts on the row") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << 1 << 0;
        QTest::newRow("a disabled 更新 does nothing")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right} << 2 << -1;
    }
    void actionCellsByKeyboard() {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        QFETCH(int, action);
        auto table = makeTable();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        QSignalSpy spy(table.get(), &CaseTableView::actionTriggered);
        table->setFocus();
        // The expected rows count from this start: two Downs from row 0 end on row 2.
        table->setCurrentIndex(table->tableModel()->index(0));
        for (int key : keys)
            QTest::keyClick(table.get(), Qt::Key(key));
        // Checked before Enter, so that a wrong row is told apart from a wrong action.
        QCOMPARE(table->currentIndex().row(), row);
        QTest::keyClick(table.get(), Qt::Key_Return);
        if (action < 0) {
            QCOMPARE(spy.count(), 0);
        } else {
            // A failing QCOMPARE returns from the test, so the reads of the first signal below are
            // not reached with an empty spy.
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), row);
            QCOMPARE(spy.at(0).at(1).toInt(), action);
        }
    }

    // Rows are nodes with their cells as name; action cells are buttons inside them; only the node
    // that has the keyboard says it is focused.
    void actionCellsForScreenReaders() {
        auto table = makeTable();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        QSignalSpy spy(table.get(), &CaseTableView::actionTriggered);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table.get());
        QCOMPARE(iface->childCount(), 3);
        QAccessibleInterface *row1 = iface->child(1);
        // The name joins the row's two texts with a space and leaves out the action texts, which
        // belong to the child nodes.
        QCOMPARE(row1->text(QAccessible::Name), QStringLiteral("债务人1 立案"));
        QCOMPARE(row1->childCount(), 2);
        QAccessibleInterface *update = row1->child(1);
        QCOMPARE(update->role(), QAccessible::Button);
        QCOMPARE(update->text(QAccessible::Name), QStringLiteral("更新"));
        // This compares pointers: the button must lead back to the very node the table handed out
        // for row 1.
        QCOMPARE(update->parent(), row1);
        QVERIFY(update->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        update->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
        QVERIFY(iface->child(2)->child(1)->state().disabled);
        iface->child(2)->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The count is still the 1 of the earlier press, so pressing the disabled button emitted
        // nothing.
        QCOMPARE(spy.count(), 1);

        // Focus moved onto "查看" of row 1: that node alone is focused.
        update->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(table->hasFocus());
        QCOMPARE(table->focusedAction(), 1);
        QTest::keyClick(table.get(), Qt::Key_Left);
        QAccessibleInterface *view = row1->child(0);
        QVERIFY(view->state().focused);
        QVERIFY(!row1->state().focused);
        QVERIFY(!update->state().focused);
        QCOMPARE(iface->focusChild(), view);
        // A second Left steps off the first cell and gives the focus back to the row's own node.
        QTest::keyClick(table.get(), Qt::Key_Left);
        QVERIFY(row1->state().focused);
        QVERIFY(!view->state().focused);
    }
};

QTEST_MAIN(TestCaseTableView)
#include "tst_case_table_view.moc"
