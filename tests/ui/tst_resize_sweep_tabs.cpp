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

// Sweeps the five tabs of one signed-in window, then the two entries of the page under tab 3 and
// the menu pages under tab 4. The window in _sweep is started once and shared by the tests, so
// each of them first selects the tab it needs instead of relying on what ran before. Entries and
// menu pages are waited for until loaded, then swept one after another on the same page widget.
class TestResizeSweepTabs : public QObject {
    Q_OBJECT
    testsupport::ResizeSweep _sweep;

    TabPage *tabs() const { return _sweep.tabs(); }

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
        QVERIFY(_sweep.selectTab(tab));
        _sweep.sweep(TabPage::tabLabel(tab), tabs()->navigator(tab));
    }

    void messageEntries() {
        QVERIFY(_sweep.selectTab(3));
        MessagePage *page = nullptr;
        QTRY_VERIFY((page = _sweep.shown<MessagePage>()));
        for (int entry : {0, 1}) {
            page->selectEntry(entry);
            QVERIFY(_sweep.waitLoaded());
            _sweep.sweep(QStringLiteral("消息 entry %1").arg(entry), page);
            // A failed check inside sweep() returns from sweep() only, so the loop has to ask for
            // the failure itself and stop.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void mineMenu() {
        QVERIFY(_sweep.selectTab(4));
        MinePage *page = nullptr;
        QTRY_VERIFY((page = _sweep.shown<MinePage>()));
        // Without this wait an empty menu would give no titles, and the loop below would pass
        // without sweeping anything.
        QTRY_VERIFY(!page->menuRows().isEmpty());
        const QStringList titles = page->menuTitles();
        for (int i = 0; i < titles.size(); ++i) {
            page->selectMenu(i);
            QVERIFY(_sweep.waitLoaded());
            _sweep.sweep(QStringLiteral("我的 ") + titles[i], page);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

RESIZE_WATCH_TEST_MAIN(TestResizeSweepTabs)
#include "tst_resize_sweep_tabs.moc"
