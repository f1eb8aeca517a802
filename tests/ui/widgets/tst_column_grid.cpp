// ColumnGrid offscreen: the columns are ⌊W ÷ column width⌋ (at least one) of the width W the grid has when
// no scroll bar around it shows, whether the bar shows or not; cells fill the rows in order.
#include <QtTest>

#include "ui/widgets/column_grid.h"
#include "ui/widgets/settled_layout.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <memory>

namespace {
// The columns the grid shows: the distinct left edges of its cells.
int shownColumns(const ColumnGrid *grid) {
    QSet<int> lefts;
    for (const QWidget *cell : grid->cells())
        lefts << cell->x();
    return int(lefts.size());
}
} // namespace

class TestColumnGrid : public QObject {
    Q_OBJECT
private slots:
    void columnsOfTheWholeWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("below 350") << 349 << 1;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("1049") << 1049 << 2;
        QTest::newRow("1050") << 1050 << 3;
    }
    void columnsOfTheWholeWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // In a scroll area, its bar hidden and shown; and on its own.
        for (const int bar : {0, 1, 2}) {
            auto *grid = new ColumnGrid(350, 20, 0);
            for (int i = 0; i < 7; ++i) {
                auto *cell = new QWidget;
                cell->setFixedHeight(20);
                grid->addCell(cell);
            }
            QScrollArea scroll;
            std::unique_ptr<ColumnGrid> alone;
            QWidget *shown = &scroll;
            if (bar == 2) {
                alone.reset(grid);
                shown = grid;
            } else {
                scroll.setFrameShape(QFrame::NoFrame);
                scroll.setWidgetResizable(true);
                scroll.setVerticalScrollBarPolicy(bar == 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
                auto *content = new QWidget;
                auto *column = new QVBoxLayout(content);
                column->setContentsMargins(0, 0, 0, 0);
                column->addWidget(grid);
                column->addStretch(1);
                scroll.setWidget(content);
            }
            shown->resize(width, 400);
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            if (bar < 2)
                QCOMPARE(scroll.verticalScrollBar()->isVisible(), bar == 1);
            QTRY_COMPARE(SettledLayout::pendingCount(), 0);
            QCOMPARE(grid->columns(), columns);
            QTRY_COMPARE(shownColumns(grid), columns);
        }
    }
};

QTEST_MAIN(TestColumnGrid)
#include "tst_column_grid.moc"
