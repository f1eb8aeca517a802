// The list whose rows are widgets: of hundreds of rows, a resize lays out only those in or near the
// viewport, a scroll lays out the rows it brings near at the viewport's width, the scroll range counts
// every row, and a row not laid out still tells its text to assistive technology. Of 10,000 rows, adding,
// a resize and a scroll measure and place only the rows near the viewport, and a row whose true height
// arrives above the viewport, or that grows there, does not move the rows on screen.
#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "support/test_env.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/widget_row_list.h"

namespace {
constexpr int kRows = 600;

QString rowText(int i) {
    return QStringLiteral("招商银行 杭州明衡律师事务所 6225 **** **** %1").arg(1000 + i);
}

// Counts the times a row's widget is resized while shown: each is a layout of the row at a new size.
class LayoutCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Resize)
            ++count;
        return QObject::eventFilter(o, e);
    }
};

// A row as the pages make them: a text that wraps and one that is cut, in a layout with margins.
QWidget *makeRow(int i) {
    auto *row = new QWidget;
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(15, 6, 15, 6);
    auto *title = new QLabel(rowText(i));
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    v->addWidget(title);
    v->addWidget(new QLabel(QStringLiteral("用于平台结算代理费")));
    return row;
}
} // namespace

class TestWidgetRowList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void aResizeLaysOutOnlyWhatShows_data() {
        QTest::addColumn<int>("height"); // 0: measured at the list's width
        QTest::newRow("rows of a given height") << 60;
        QTest::newRow("measured rows") << 0;
    }
    void aResizeLaysOutOnlyWhatShows() {
        QFETCH(int, height);
        WidgetRowList list;
        list.resize(500, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        LayoutCounter counter;
        for (int i = 0; i < kRows; ++i) {
            QWidget *row = makeRow(i);
            row->installEventFilter(&counter);
            list.addRow(row, height, rowText(i));
        }
        const auto settled = [&list] {
            return SettledLayout::pendingCount() == 0 && list.rowLaidOut(0) &&
                   list.rowWidget(0)->width() == list.viewport()->width();
        };
        QTRY_VERIFY(settled());
        const auto laidOut = [&list] {
            int n = 0;
            for (int r = 0; r < list.rowCount(); ++r)
                n += list.rowLaidOut(r) ? 1 : 0;
            return n;
        };
        // A few screens' rows at most: the viewport and a screen above and below it.
        const int rowHeight = list.rowWidget(0)->height();
        const int aFewScreens = 3 * list.viewport()->height() / rowHeight + 3;
        QVERIFY2(laidOut() <= aFewScreens, qPrintable(QString::number(laidOut())));

        counter.count = 0;
        list.resize(340, 600);
        QTRY_VERIFY(SettledLayout::pendingCount() == 0 && list.rowWidget(0)->width() == list.viewport()->width());
        QCoreApplication::sendPostedEvents();
        QVERIFY2(counter.count <= 2 * aFewScreens, qPrintable(QString::number(counter.count)));
        QVERIFY2(laidOut() <= 2 * aFewScreens, qPrintable(QString::number(laidOut())));
        // Every row on screen is laid out at the viewport's width.
        for (int r = 0; r < list.rowCount(); ++r) {
            QWidget *row = list.rowWidget(r);
            if (row->geometry().intersects(list.viewport()->rect())) {
                QVERIFY(list.rowLaidOut(r));
                QCOMPARE(row->width(), list.viewport()->width());
                QCOMPARE(row->findChild<QLabel *>(QStringLiteral("title"))->width(), row->width() - 30);
            }
        }

        // The scroll range counts every row, laid out or not.
        int total = 0;
        for (int r = 0; r < list.rowCount(); ++r)
            total += list.visualRect(list.model()->index(r, 0)).height();
        QScrollBar *bar = list.verticalScrollBar();
        QVERIFY(bar->maximum() + list.viewport()->height() >= total);

        // Scrolled to the end, the last row shows laid out at the viewport's width, and the first no longer.
        list.scrollToBottom();
        QWidget *last = list.rowWidget(kRows - 1);
        QTRY_VERIFY(list.rowLaidOut(kRows - 1));
        QVERIFY(last->isVisible());
        QCOMPARE(last->width(), list.viewport()->width());
        QTRY_COMPARE(last->findChild<QLabel *>(QStringLiteral("title"))->width(), last->width() - 30);
        QVERIFY(list.viewport()->rect().intersects(last->geometry()));
        QVERIFY(!list.rowLaidOut(0));
        QVERIFY2(laidOut() <= 2 * aFewScreens, qPrintable(QString::number(laidOut())));
    }

    // 10,000 rows: adding them, a resize and scroll steps each measure and place at most the rows near the
    // viewport (counted, whatever the machine's speed), not every row.
    void tenThousandRowsCostWhatTheScreenShows_data() {
        QTest::addColumn<int>("height"); // 0: measured at the list's width
        QTest::newRow("rows of a given height") << 60;
        QTest::newRow("measured rows") << 0;
    }
    void tenThousandRowsCostWhatTheScreenShows() {
        QFETCH(int, height);
        constexpr int kMany = 10000;
        WidgetRowList list;
        list.resize(500, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int i = 0; i < kMany; ++i)
            list.addRow(makeRow(i), height, rowText(i));
        QTRY_VERIFY(SettledLayout::pendingCount() == 0 && list.rowLaidOut(0));
        const auto settle = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents();
            }
        };
        settle();
        // The rows of the band shown around the viewport (it and a screen above and below), at the shortest
        // row's height, and a few for the rows it cuts.
        const auto screenRows = [&list] {
            int shortest = list.viewport()->height();
            for (int r = 0; r < list.rowCount(); ++r)
                if (list.rowLaidOut(r))
                    shortest = std::min(shortest, list.rowWidget(r)->height());
            return 3 * list.viewport()->height() / std::max(1, shortest) + 4;
        };
        int bound = screenRows();
        // Added, the rows near the viewport are measured; shown, their fonts may change, and they are measured again.
        QVERIFY2(list.measurements() <= 2 * bound, qPrintable(QString::number(list.measurements())));
        QVERIFY2(list.placements() <= 2 * bound, qPrintable(QString::number(list.placements())));

        // Scrolled to the middle, then resized narrower (the titles wrap) and wider, then scroll steps.
        QScrollBar *bar = list.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        settle();
        const auto costOf = [&](const std::function<void()> &step) {
            const int measured = list.measurements();
            const int placed = list.placements();
            step();
            (void)QTest::qWaitFor([] { return SettledLayout::pendingCount() == 0; });
            settle();
            return std::pair{list.measurements() - measured, list.placements() - placed};
        };
        for (const int width : {260, 500}) {
            const auto [measured, placed] = costOf([&] { list.resize(width, 600); });
            QCOMPARE(SettledLayout::pendingCount(), 0);
            bound = screenRows();
            QVERIFY2(measured <= bound, qPrintable(QStringLiteral("%1 at %2").arg(measured).arg(width)));
            QVERIFY2(placed <= 2 * bound, qPrintable(QStringLiteral("%1 at %2").arg(placed).arg(width)));
            for (int r = 0; r < list.rowCount(); ++r) {
                QWidget *row = list.rowWidget(r);
                if (row->geometry().intersects(list.viewport()->rect())) {
                    QVERIFY(list.rowLaidOut(r));
                    QCOMPARE(row->width(), list.viewport()->width());
                    QCOMPARE(row->height(), height > 0 ? height : list.measuredHeight(row));
                }
            }
        }
        for (int step = 0; step < 20; ++step) {
            const auto [measured, placed] = costOf([&] { bar->setValue(bar->value() + 40); });
            QVERIFY2(measured <= bound, qPrintable(QString::number(measured)));
            QVERIFY2(placed <= 2 * bound, qPrintable(QString::number(placed)));
        }
        // The scroll range still counts every row.
        QVERIFY(bar->maximum() + list.viewport()->height() >= kMany * std::min(height > 0 ? height : 30, 30));
    }

    // Rows measured at another width keep their old height off screen; scrolling up brings them near, where
    // they are measured again: the rows on screen stay where the scroll puts them, not pushed by the heights
    // that changed above them.
    void heightsArrivingAboveKeepTheRowsInPlace() {
        WidgetRowList list;
        list.resize(500, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int i = 0; i < kRows; ++i)
            list.addRow(makeRow(i), 0, rowText(i) + QStringLiteral(" 用于平台结算代理费").repeated(i % 3));
        QTRY_VERIFY(SettledLayout::pendingCount() == 0 && list.rowLaidOut(0));
        QScrollBar *bar = list.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(list.rowLaidOut(list.indexAt(QPoint(1, 1)).row()));
        const int measured = list.measurements();
        list.resize(220, 400); // every title wraps into more lines: the rows above are taller than they were
        QTRY_COMPARE(SettledLayout::pendingCount(), 0);
        QTRY_COMPARE(list.rowWidget(list.indexAt(QPoint(1, 1)).row())->width(), list.viewport()->width());
        QVERIFY(list.measurements() - measured < kRows / 2);
        for (int step = 0; step < 40; ++step) {
            QCoreApplication::sendPostedEvents();
            const QModelIndex top = list.indexAt(QPoint(1, 1));
            QVERIFY(top.isValid());
            const int y = list.visualRect(top).top();
            QWidget *row = list.rowWidget(top.row());
            QVERIFY(list.rowLaidOut(top.row()));
            QCOMPARE(row->y(), y);
            bar->setValue(bar->value() - 37);
            QCoreApplication::sendPostedEvents();
            // The row that was at the top is 37 pixels lower, its widget with it, and laid out at its height.
            QCOMPARE(list.visualRect(top).top(), y + 37);
            QCOMPARE(row->y(), y + 37);
            QCOMPARE(row->height(), list.measuredHeight(row));
        }
    }

    // Rows just above the viewport grow (a text in each takes more room): the row at the viewport's top stays where it
    // is, whether the rows tell their list through heightChangedInside or the list sees their layouts change.
    void rowsGrowingAboveKeepTheTopRow_data() {
        QTest::addColumn<bool>("told");
        QTest::newRow("told through heightChangedInside") << true;
        QTest::newRow("seen in their layouts") << false;
    }
    void rowsGrowingAboveKeepTheTopRow() {
        QFETCH(bool, told);
        WidgetRowList list;
        list.resize(500, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int i = 0; i < kRows; ++i)
            list.addRow(makeRow(i), 0, rowText(i));
        QTRY_VERIFY(SettledLayout::pendingCount() == 0 && list.rowLaidOut(0));
        QScrollBar *bar = list.verticalScrollBar();
        bar->setValue(bar->maximum() / 2 + 5);
        const QModelIndex top = list.indexAt(QPoint(1, 1));
        QTRY_VERIFY(list.rowLaidOut(top.row()) && list.rowLaidOut(top.row() - 3));
        const int y = list.visualRect(top).top();
        const QModelIndex above = list.model()->index(top.row() - 1, 0);
        const int aboveHeight = list.visualRect(above).height();
        for (int r = top.row() - 3; r < top.row(); ++r) {
            auto *title = list.rowWidget(r)->findChild<QLabel *>(QStringLiteral("title"));
            title->setFixedHeight(title->height() + 100);
            if (told)
                WidgetRowList::heightChangedInside(title);
        }
        QTRY_VERIFY(list.visualRect(above).height() >= aboveHeight + 100);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(list.visualRect(top).top(), y);
        QCOMPARE(list.rowWidget(top.row())->y(), y);
    }

    // Tab and Shift+Tab reach the controls of rows not laid out: the row comes into view, laid out, first.
    // (The list is a Tab stop of its own, as the finance lists are.)
    void theKeyboardReachesRowsNotLaidOut() {
        QWidget window;
        auto *v = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *list = new WidgetRowList;
        list->setFocusPolicy(Qt::StrongFocus);
        auto *after = new QLineEdit;
        v->addWidget(before);
        v->addWidget(list);
        v->addWidget(after);
        QList<QPushButton *> buttons;
        for (int i = 0; i < kRows; ++i) {
            QWidget *row = makeRow(i);
            buttons << new QPushButton(QStringLiteral("解绑 %1").arg(i));
            row->layout()->addWidget(buttons.last());
            list->addRow(row, 0, rowText(i));
        }
        window.resize(400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(SettledLayout::pendingCount() == 0 && list->rowLaidOut(0));
        QVERIFY(!list->rowLaidOut(kRows - 1));
        const auto inView = [list](QWidget *w) {
            return w->isVisible() &&
                   list->viewport()->rect().contains(QRect(w->mapTo(list->viewport(), QPoint(0, 0)), w->size()));
        };

        after->setFocus();
        QTRY_VERIFY(after->hasFocus());
        QTest::keyClick(after, Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), buttons.last());
        QVERIFY(list->rowLaidOut(kRows - 1));
        QVERIFY(inView(buttons.last()));
        QCOMPARE(list->rowWidget(kRows - 1)->width(), list->viewport()->width());

        // Back to the top by Tab from before the list: the first row's control, in view again.
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), buttons.first());
        QVERIFY(inView(buttons.first()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons.at(1));
        QVERIFY(inView(buttons.at(1)));
    }

    void rowsNotLaidOutTellTheirText() {
        WidgetRowList list;
        list.resize(400, 300);
        for (int i = 0; i < kRows; ++i)
            list.addRow(makeRow(i), 60, rowText(i));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(SettledLayout::pendingCount() == 0 && list.rowLaidOut(0));
        QVERIFY(!list.rowLaidOut(kRows - 1));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&list);
        QCOMPARE(iface->childCount(), kRows);
        for (const int r : {0, kRows / 2, kRows - 1}) {
            QAccessibleInterface *row = iface->child(r);
            QVERIFY(row);
            QCOMPARE(row->text(QAccessible::Description), rowText(r));
            bool titled = false;
            for (int c = 0; c < row->childCount(); ++c)
                titled = titled || row->child(c)->text(QAccessible::Name) == rowText(r);
            QVERIFY(titled);
        }
    }
};

QTEST_MAIN(TestWidgetRowList)
#include "tst_widget_row_list.moc"
