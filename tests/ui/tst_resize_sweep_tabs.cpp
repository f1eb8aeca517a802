// The resize sweep over the main window's tabs (tests/support/resize_sweep.h): every tab of the signed-in
// window over the demo's data, each entry of 消息 and each page of 我的's menu (the case tab's organisations,
// sections and status tabs: tst_resize_sweep_case).
#include <QtTest>

#include "support/resize_sweep.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/pages/message/message_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"

class TestResizeSweepTabs : public QObject {
    Q_OBJECT
    testsupport::ResizeSweep _sweep;

    TabPage *tabs() const { return _sweep.tabs(); }
    void select(int tab) {
        tabs()->changeSelectPage(tab);
        QTRY_VERIFY(tabs()->navigator(tab)->isVisible());
        waitLoaded();
    }
    // Until the pages on show have their data (no busy view left), or a while.
    void waitLoaded() {
        (void)QTest::qWaitFor(
            [this] {
                for (auto *busy : _sweep.app->findChildren<ViewStateBusyWidget *>())
                    if (busy->isVisible())
                        return false;
                return true;
            },
            15000);
        QVERIFY(testsupport::settleLayouts());
    }
    template <class T>
    T *shown() const {
        for (T *p : _sweep.app->findChildren<T *>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

private slots:
    void initTestCase() { _sweep.start(QStringLiteral(DEMO_DATA_DIR)); }
    void cleanupTestCase() { _sweep.stop(); }

    void eachTab_data() {
        QTest::addColumn<int>("tab");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(qPrintable(TabPage::tabLabel(i))) << i;
    }
    void eachTab() {
        QFETCH(int, tab);
        select(tab);
        _sweep.sweep(TabPage::tabLabel(tab), tabs()->navigator(tab));
    }

    void messageEntries() {
        select(3);
        MessagePage *page = nullptr;
        QTRY_VERIFY((page = shown<MessagePage>()));
        for (int entry : {0, 1}) {
            page->selectEntry(entry);
            waitLoaded();
            _sweep.sweep(QStringLiteral("消息 entry %1").arg(entry), page);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void mineMenu() {
        select(4);
        MinePage *page = nullptr;
        QTRY_VERIFY((page = shown<MinePage>()));
        QTRY_VERIFY(!page->menuRows().isEmpty());
        const QStringList titles = page->menuTitles();
        for (int i = 0; i < titles.size(); ++i) {
            page->selectMenu(i);
            waitLoaded();
            _sweep.sweep(QStringLiteral("我的 ") + titles[i], page);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

RESIZE_WATCH_TEST_MAIN(TestResizeSweepTabs)
#include "tst_resize_sweep_tabs.moc"
