// The pull-to-refresh list: the outcomes a model reports, the header and footer texts, mouse drags
// and loading more at the end.
#include <QtTest>

#include "support/ui_waits.h"
#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QStringListModel>

#include "support/test_env.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/refresh_list_view.h"

namespace {
QStringList rows(int n) {
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("案件 %1").arg(i);
    return l;
}

void drag(QWidget *w, QPoint from, QPoint to, int steps = 12) { testsupport::handDrag(w, from, to, steps); }
} // namespace

class TestRefreshListView : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RefreshListView> _list;
    std::unique_ptr<QStringListModel> _model;

    void make(int n) {
        _model = std::make_unique<QStringListModel>(rows(n));
        _list = std::make_unique<RefreshListView>();
        _list->setModel(_model.get());
        _list->resize(360, 400);
        _list->show();
        QVERIFY(QTest::qWaitForWindowExposed(_list.get()));
    }

private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void cleanup() {
        _list.reset();
        _model.reset();
    }

    void outcomesSetTheTexts_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        QTest::newRow("start") << "" << "下拉刷新" << "上拉加载";
        QTest::newRow("refresh completed") << "refreshCompleted" << "刷新成功" << "没有更多数据了";
        QTest::newRow("refresh completed, footer reset") << "refreshReset" << "刷新成功" << "上拉加载";
        QTest::newRow("refresh failed") << "refreshFailed" << "刷新失败" << "没有更多数据了";
        QTest::newRow("load complete") << "loadComplete" << "下拉刷新" << "上拉加载";
        QTest::newRow("no more data") << "loadNoData" << "下拉刷新" << "没有更多数据了";
        QTest::newRow("load failed") << "loadFailed" << "下拉刷新" << "加载失败";
    }
    void outcomesSetTheTexts() {
        QFETCH(QString, outcome);
        QFETCH(QString, header);
        QFETCH(QString, footer);
        make(100);
        RefreshController *c = _list.get();
        if (!outcome.isEmpty() && outcome.startsWith(QStringLiteral("refresh")))
            c->loadNoData(); // a refresh on a finished list: only a reset reopens loading more
        if (outcome == "refreshCompleted")
            c->refreshCompleted();
        else if (outcome == "refreshReset")
            c->refreshCompleted(true);
        else if (outcome == "refreshFailed")
            c->refreshFailed();
        else if (outcome == "loadComplete")
            c->loadComplete();
        else if (outcome == "loadNoData")
            c->loadNoData();
        else if (outcome == "loadFailed")
            c->loadFailed();
        QCOMPARE(_list->headerText(), header);
        QCOMPARE(_list->footerText(), footer);
        if (outcome.startsWith(QStringLiteral("refresh")))
            QTRY_COMPARE(_list->headerState(), RefreshListView::HeaderState::idle); // the header closes again
    }

    void mouseDragScrollsTheList() {
        make(200);
        QCOMPARE(_list->verticalScrollBar()->value(), 0);
        drag(_list->viewport(), QPoint(180, 350), QPoint(180, 80));
        QTRY_VERIFY(_list->verticalScrollBar()->value() > 100);
    }

    void pullingDownWithTheMouseRefreshes() {
        make(200);
        QSignalSpy spy(_list.get(), &RefreshListView::refreshRequested);
        // QScroller follows the pointer on its own frame timer: on a machine so loaded that the timer
        // does not run during the drag, the pull is not seen, so a second pull is allowed.
        for (int attempt = 0; attempt < 2; ++attempt) {
            drag(_list->viewport(), QPoint(180, 40), QPoint(180, 390), 20);
            if (QTest::qWaitFor([&] { return !spy.isEmpty(); }, 3000))
                break;
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(_list->headerText(), QStringLiteral("刷新中…"));
        _list->refreshCompleted();
        QCOMPARE(_list->headerText(), QStringLiteral("刷新成功"));
    }

    void keyboardRefreshes() {
        make(50);
        QSignalSpy spy(_list.get(), &RefreshListView::refreshRequested);
        _list->setFocus();
        QTest::keyClick(_list.get(), Qt::Key_F5);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(_list->headerState(), RefreshListView::HeaderState::refreshing);
    }

    void reachingTheEndLoadsMore() {
        make(100);
        QVERIFY(_list->footerShown());
        QSignalSpy spy(_list.get(), &RefreshListView::loadMoreRequested);
        _list->verticalScrollBar()->setValue(_list->verticalScrollBar()->maximum());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(_list->footerText(), QStringLiteral("加载中…"));
        _list->verticalScrollBar()->setValue(_list->verticalScrollBar()->maximum() - 1);
        QCOMPARE(spy.count(), 1); // no second request while loading
        _list->loadNoData();
        _list->verticalScrollBar()->setValue(0);
        _list->verticalScrollBar()->setValue(_list->verticalScrollBar()->maximum());
        QCOMPARE(spy.count(), 1); // nothing more to load
    }

    // Scrolled to the end, the footer in view: laying the list out again leaves it there (the view's own
    // range, without the footer, does not pull it back).
    void theFooterStaysInViewAcrossALayout_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("items laid out again") << "items";
        QTest::newRow("loading more allowed again") << "pullUp";
    }
    void theFooterStaysInViewAcrossALayout() {
        QFETCH(QString, layout);
        make(100);
        QScrollBar *bar = _list->verticalScrollBar();
        bar->setValue(bar->maximum());
        const int end = bar->value();
        QCOMPARE(end, bar->maximum());
        if (layout == "items")
            _list->doItemsLayout();
        else
            _list->setEnablePullUp(true);
        QCOMPARE(bar->maximum(), end);
        QCOMPARE(bar->value(), end);
    }

    // Rows that are cards with buttons (index widgets): Tab walks the buttons row by row, bringing
    // each row into view, and then leaves the list; Shift+Tab walks back. A screen reader finds the
    // buttons by name and presses them.
    void widgetRowsTakeTabAndAreExposed_data() {
        QTest::addColumn<int>("rows");
        // Qt keeps the first interface it made for a list: one asked for before the list said its rows
        // are widgets (a name set, a model reset with a screen reader running) must not stay.
        QTest::addColumn<bool>("askedBefore");
        QTest::newRow("all rows on screen") << 2 << false;
        QTest::newRow("rows below the fold") << 12 << false;
        QTest::newRow("interface made before") << 2 << true;
    }
    void widgetRowsTakeTabAndAreExposed() {
        QFETCH(int, rows);
        QFETCH(bool, askedBefore);
        QWidget window;
        auto *v = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *list = new RefreshListView;
        if (askedBefore)
            QVERIFY(QAccessible::queryAccessibleInterface(list));
        list->setRowsAreWidgets(true);
        list->setUniformItemSizes(false);
        auto *after = new QLineEdit;
        v->addWidget(before);
        v->addWidget(list);
        v->addWidget(after);
        QStandardItemModel model;
        list->setModel(&model);
        QStringList pressed;
        QList<QWidget *> buttons;
        for (int r = 0; r < rows; ++r) {
            auto *item = new QStandardItem(QStringLiteral("案件包 %1").arg(r));
            item->setData(QSize(1, 80), Qt::SizeHintRole);
            model.appendRow(item);
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            for (const QString &text : {QStringLiteral("查看样本案例"), QStringLiteral("接单")}) {
                const QString name = QStringLiteral("%1 %2").arg(text).arg(r);
                auto *b = new MyButton(name, MyButton::primaryStyle(), [&pressed, name] { pressed << name; });
                h->addWidget(b);
                buttons << b;
            }
            list->setIndexWidget(item->index(), row);
        }
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        for (QWidget *b : buttons) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), b);
            QVERIFY(b->isVisible());
            QVERIFY(list->viewport()->rect().contains(QRect(b->mapTo(list->viewport(), QPoint(0, 0)), b->size())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(pressed, QStringList{QStringLiteral("接单 %1").arg(rows - 1)});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), buttons.at(buttons.size() - 2));

        // The list's children are the rows' widgets; the buttons in them have names and press.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(iface->childCount(), rows);
        QAccessibleInterface *found = nullptr;
        const QString wanted = QStringLiteral("接单 0");
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; node && !found && i < node->childCount(); ++i) {
                QAccessibleInterface *c = node->child(i);
                if (c && c->text(QAccessible::Name) == wanted)
                    found = c;
                else
                    walk(c);
            }
        };
        walk(iface);
        QVERIFY(found);
        QCOMPARE(found->role(), QAccessible::Button);
        found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(pressed.last(), wanted);
    }

    void footerHiddenWhileListDoesNotFill() {
        make(3);
        QVERIFY(!_list->footerShown());
        QSignalSpy spy(_list.get(), &RefreshListView::loadMoreRequested);
        _list->verticalScrollBar()->setValue(_list->verticalScrollBar()->maximum());
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_MAIN(TestRefreshListView)
#include "tst_refresh_list_view.moc"
