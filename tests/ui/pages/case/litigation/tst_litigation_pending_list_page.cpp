// 案件 → 诉讼 → 待接单 over the demo's data, resized across the widths where its grid changes its columns
// (one pixel either side of each, and the width the scroll bar takes): the window comes back from every
// resize, nothing enters its own resize again (a rebuild inside the resize would change the scroll bar,
// the bar the width, and bring the resize back inside the rebuild), a size change rebuilds the grid at most
// once, and the grid shows ⌊W ÷ 280⌋ columns of the list area's width W, its cards sharing the width that
// keeps the scroll bar's room, whether or not the bar shows. With the notice "完善个人信息" over the lists
// too, which keeps the keyboard and a screen reader's press from the cards beneath it.
#include <QtTest>

#include "../../../../view_model/case/case_fixture.h"
#include "support/demo_platform.h"
#include "support/task_runner.h"
#include "support/platform_server.h"
#include "support/resize_watch.h"
#include "ui/app/my_app.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/dialog/receive_order_info_settings_notify_dialog.h"
#include "ui/pages/case/litigation/litigation_pending_list_page.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/router/app_router.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/toast.h"
#include "view_model/root/tab_model.h"

#include <QAccessible>
#include <QHash>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

using namespace casefixture;

namespace {
Company demoFirm() {
    Company c = lawFirm(QStringLiteral("demo-org-1"));
    c.companyName = QStringLiteral("杭州明衡律师事务所");
    return c;
}
} // namespace

class TestLitigationPendingListPage : public QObject {
    Q_OBJECT
    DemoPlatform _demo;
    MyApp *_app = nullptr;
    std::unique_ptr<TabModel> _tabs;
    std::unique_ptr<CompanySelectModel> _companies;
    QPointer<CasePage> _page;
    testsupport::Watchdog _watchdog;

    LitigationPendingListPage *pending() const {
        return _page ? qobject_cast<LitigationPendingListPage *>(_page->currentListPage()) : nullptr;
    }
    // Resizes the window and waits until it has settled; fails on a resize that entered itself, a
    // rebuild more than once, or cards that do not fit the columns the width tells.
    void resizeTo(QSize size) {
        const auto before = testsupport::layoutCounts(_app);
        _watchdog.arm(QStringLiteral("resizing 待接单 to %1x%2").arg(size.width()).arg(size.height()), 60);
        _app->resize(size);
        QVERIFY2(testsupport::settleLayouts(), "a layout keeps asking to be laid out again");
        _watchdog.disarm();
        const QStringList reentered = testsupport::ResizeWatchApplication::instance()->takeReentered();
        QVERIFY2(reentered.isEmpty(), qPrintable(QStringLiteral("%1x%2: entered its own resize again: %3")
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(reentered.join(QStringLiteral("; ")))));
        const QStringList twice = testsupport::laidOutTwice(before, _app);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral("; "))));
        checkCards();
    }
    // The list area's whole width, its scroll bar's included.
    int listWidth() const { return pending()->grid()->contentsRect().width(); }
    void checkCards() {
        LitigationPendingListPage *page = pending();
        QVERIFY(page);
        RefreshListView *grid = page->grid();
        const QList<LitigationPendingItem *> cards = page->cards();
        QVERIFY(!cards.isEmpty());
        // n = ⌊W ÷ 280⌋ columns; each card (W − 20·n − 20) ÷ n wide, W less the bar's room whether it shows
        // or not.
        const int w = listWidth();
        const int columns = std::max(1, w / 280);
        const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
        QSet<int> lefts;
        QHash<QWidget *, int> perRow;
        for (LitigationPendingItem *card : cards) {
            QCOMPARE(card->width(), (w - bar - 20 * columns - 20) / columns);
            lefts << card->mapTo(grid->viewport(), QPoint(0, 0)).x();
            ++perRow[card->parentWidget()];
            // Whole across the grid, whether or not the scroll bar shows.
            if (card->isVisible())
                QVERIFY2(card->mapTo(grid->viewport(), QPoint(card->width(), 0)).x() <= grid->viewport()->width(),
                         qPrintable(QStringLiteral("a card reaches past the grid at %1").arg(_app->width())));
        }
        // No row holds more cards than the columns, and the cards stand in the widest row's columns.
        int widest = 0;
        for (const int n : std::as_const(perRow))
            widest = std::max(widest, n);
        QVERIFY(widest <= columns);
        QCOMPARE(int(lefts.size()), widest);
    }
    // The member's bank cards as the demo holds them: his own and his organisation's.
    void answerBankCards() {
        _demo.server().replyEnvelope(
            "GET", QStringLiteral("/user-service/bankCard/getBankCard"),
            json::array{json::object{{"id", "demo-card-1"}, {"type", "1"}, {"employeeId", "demo-user-1"},
                                     {"bankAccountName", "张律师"}, {"bankName", "招商银行"},
                                     {"bankCardNo", "6225880012345678"}, {"isDefault", true}},
                        json::object{{"id", "demo-card-2"}, {"type", "2"}, {"employeeId", "demo-user-1"},
                                     {"bankAccountName", "杭州明衡律师事务所"}, {"bankName", "浙商银行"},
                                     {"bankCardNo", "3310000012345678"}, {"companyId", "demo-org-1"},
                                     {"companyName", "杭州明衡律师事务所"}, {"isDefault", false}}});
    }
    // Resizes the window until the list area is `width` wide.
    void listTo(int width, int height) {
        for (int attempt = 0; attempt < 3 && listWidth() != width; ++attempt) {
            resizeTo({_app->width() + width - listWidth(), height});
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(listWidth(), width);
    }
    void open(QSize size) {
        _tabs = std::make_unique<TabModel>([](int) {});
        _companies = std::make_unique<CompanySelectModel>();
        _companies->setSelectedCompanies({demoFirm()}, false);
        _tabs->changeSelectPage(1);
        _app->resize(size);
        _page = new CasePage(_tabs.get(), _companies.get());
        _app->rootStack()->push(_page, RouteTransition::none);
        QTRY_VERIFY(pending());
        QTRY_VERIFY(!pending()->cards().isEmpty());
    }
    // The window widths at which the grid's columns change, one pixel either side of each, and again the
    // scroll bar's width off each (where the bar's coming or going moves the grid across the border).
    QList<int> columnBorders() const {
        RefreshListView *grid = pending()->grid();
        const int offset = _app->width() - SettledLayout::roomyWidth(grid);
        const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
        QList<int> widths;
        for (int columns = 5; columns >= 1; --columns) {
            const int border = columns * 280 + offset;
            for (int w : {border + 1, border, border - 1, border + bar, border - bar})
                if (w >= 667 && w <= 1400)
                    widths << w;
        }
        return widths;
    }

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        AppRouter::registerAll();
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        freshStore({{"id", "demo-user-1"}, {"employeeName", "张律师"}});
        QString error;
        QVERIFY2(_demo.startAsPlatform(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        _app = new MyApp;
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->resize(1400, 900);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanupTestCase() {
        delete _app;
        StorageManager::resetForTesting();
    }
    void cleanup() {
        _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _page.clear();
    }

    void resizeAcrossColumns_data() {
        QTest::addColumn<QSize>("start");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<bool>("notice");
        const QList<QSize> down{{900, 650}, {667, 375}, {900, 650}, {1400, 900}};
        const QList<QSize> up{{900, 650}, {1400, 900}, {667, 375}, {900, 650}};
        QTest::newRow("1400x900 to 900x650 and on") << QSize(1400, 900) << down << false;
        QTest::newRow("667x375 to 900x650 and on") << QSize(667, 375) << up << false;
        QTest::newRow("under 完善个人信息") << QSize(1400, 900) << down << true;
    }
    void resizeAcrossColumns() {
        QFETCH(QSize, start);
        QFETCH(QList<QSize>, sizes);
        QFETCH(bool, notice);
        if (notice) // a member without a bank card of his own: the notice covers the lists (the last row: it stays)
            _demo.server().replyEnvelope("GET", "/user-service/bankCard/getBankCard", json::array());
        open(start);
        if (notice)
            QTRY_VERIFY(_page->findChild<ReceiveOrderInfoSettingsNotify *>()->isVisible());
        QVERIFY(testsupport::settleLayouts());
        (void)testsupport::ResizeWatchApplication::instance()->takeReentered();
        const int widgets = _app->findChildren<QWidget *>().size();

        for (const QSize size : sizes) {
            resizeTo(size);
            if (QTest::currentTestFailed())
                return;
        }
        // Across every width where the columns change, at the height where the scroll bar comes and goes.
        for (int height : {650, 375}) {
            for (int width : columnBorders()) {
                resizeTo({width, height});
                if (QTest::currentTestFailed())
                    return;
            }
        }
        resizeTo(start);
        // Nothing keeps growing: back at the start, the window holds as many widgets as it did there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(_app->findChildren<QWidget *>().size(), widgets);
    }

    // The list area's width W gives ⌊W ÷ 280⌋ columns, with the scroll bar shown (a low window) and not.
    void columnsOfTheListWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns");
        for (const int height : {900, 375}) {
            const char *bar = height == 900 ? "no bar" : "bar";
            QTest::addRow("840, %s", bar) << 840 << height << 3;
            QTest::addRow("839, %s", bar) << 839 << height << 2;
            QTest::addRow("1120, %s", bar) << 1120 << height << 4;
            QTest::addRow("1119, %s", bar) << 1119 << height << 3;
        }
    }
    void columnsOfTheListWidth() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        open({1400, height});
        QVERIFY(testsupport::settleLayouts());
        listTo(width, height);
        if (QTest::currentTestFailed())
            return;
        RefreshListView *grid = pending()->grid();
        QCOMPARE(grid->verticalScrollBar()->isVisible(), height < 900);
        QSet<int> lefts;
        for (LitigationPendingItem *card : pending()->cards())
            lefts << card->mapTo(grid->viewport(), QPoint(0, 0)).x();
        QCOMPARE(int(lefts.size()), std::min(columns, 3)); // the demo's widest group has three packages
        checkCards();
    }

    // Focus frames are the keyboard's: a section tab or a status tab clicked draws none, also after the keyboard
    // walked the window; a key that moves the focus shows it again.
    void noFrameAfterAClick() {
        answerBankCards(); // nothing to settle: no notice over the lists
        open({1400, 900});
        QTest::keyClick(_page, Qt::Key_Tab); // the keyboard walked the window first
        QList<QAbstractButton *> tabs; // the status tabs of the section shown first, then the sections
        for (StatusChip *c : _page->findChildren<StatusChip *>())
            if (c->isVisible())
                tabs << c;
        for (CaseSectionTab *t : _page->findChildren<CaseSectionTab *>())
            if (t->isVisible())
                tabs << t;
        QVERIFY(tabs.size() >= 3);
        for (QAbstractButton *tab : std::as_const(tabs)) {
            QTest::mouseClick(tab, Qt::LeftButton);
            QTRY_VERIFY2(tab->hasFocus(), qPrintable(tab->text()));
            QVERIFY(testsupport::settleLayouts());
            const QImage clicked = tab->grab().toImage();
            tab->clearFocus();
            const QImage plain = tab->grab().toImage();
            QVERIFY2(clicked == plain, qPrintable(tab->text() + QStringLiteral(": a frame after a click")));
        }
        QAbstractButton *last = tabs.last();
        last->setFocus(Qt::MouseFocusReason);
        const QImage plain = [&] {
            last->clearFocus();
            return last->grab().toImage();
        }();
        last->setFocus(Qt::MouseFocusReason);
        // Tab away and back: the frame is the keyboard's again.
        QTest::keyClick(last, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != last);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(last->hasFocus());
        QVERIFY2(last->grab().toImage() != plain, "no frame for the keyboard");
    }

    // Once settled, or gone, the notice gives the list back as it was: a screen reader's press on a card's "接单" acts
    // again. What the list's owner disabled stays disabled.
    void noticeGivesTheListBack_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("settled") << false;
        QTest::newRow("deleted") << true;
    }
    void noticeGivesTheListBack() {
        QFETCH(bool, deleted);
        const QString cards = QStringLiteral("/user-service/bankCard/getBankCard");
        _demo.server().replyEnvelope("GET", cards, json::array());
        open({1400, 900});
        QPointer<ReceiveOrderInfoSettingsNotify> notice = _page->findChild<ReceiveOrderInfoSettingsNotify *>();
        QTRY_VERIFY(notice->isVisible());
        QTRY_VERIFY(!pending()->isEnabled());
        if (deleted) {
            delete notice.data();
        } else {
            answerBankCards();
            const auto loaded = testsupport::runTask(notice->model()->load());
            QVERIFY(loaded.finished && !loaded.error);
            QTRY_VERIFY(!notice->isVisible());
        }
        QTRY_VERIFY(pending()->isEnabled());
        // A card's "接单" takes a key and a screen reader sees it enabled (its press acts on what is enabled).
        PendingActionRow *row = nullptr;
        for (PendingActionRow *r : pending()->findChildren<PendingActionRow *>())
            if (!row && r->actionButton()->text() == QStringLiteral("接单"))
                row = r;
        QVERIFY(row);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(row->actionButton());
        QVERIFY(a && !a->state().disabled);
        QSignalSpy clicked(row, &PendingActionRow::actionClicked);
        QTest::keyClick(row->actionButton(), Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

    // Under "完善个人信息" the cards are out of reach: Tab walks round the window without entering the list,
    // and Space or a screen reader's press on a card's "接单" or "申请代理案件" does nothing. (Last: the
    // notice stays for the rest of the run.)
    void noticeHoldsTheListOutOfReach() {
        _demo.server().replyEnvelope("GET", "/user-service/bankCard/getBankCard", json::array());
        open({1400, 900});
        auto *notice = _page->findChild<ReceiveOrderInfoSettingsNotify *>();
        QTRY_VERIFY(notice->isVisible());
        QList<QAbstractButton *> actions;
        std::unique_ptr<QSignalSpy> spies[2];
        for (PendingActionRow *row : pending()->findChildren<PendingActionRow *>()) {
            const int kind = QStringList{QStringLiteral("接单"), QStringLiteral("申请代理案件")}.indexOf(
                row->actionButton()->text());
            if (kind >= 0 && !spies[kind]) {
                spies[kind] = std::make_unique<QSignalSpy>(row, &PendingActionRow::actionClicked);
                actions << row->actionButton();
            }
        }
        QVERIFY(spies[0] && spies[1]);

        _page->companyChip()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(_page->companyChip()->hasFocus());
        QStringList reached;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            if (f && pending()->isAncestorOf(f))
                reached << (f->accessibleName().isEmpty() ? QString::fromLatin1(f->metaObject()->className())
                                                          : f->accessibleName());
        }
        QVERIFY2(reached.isEmpty(), qPrintable(reached.join(QStringLiteral(", "))));

        for (QAbstractButton *button : std::as_const(actions)) {
            button->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QCoreApplication::processEvents();
        QCOMPARE(spies[0]->count(), 0);
        QCOMPARE(spies[1]->count(), 0);
        QCOMPARE(_app->rootStack()->top()->widget(), _page.data()); // nothing opened over the page
    }
};

RESIZE_WATCH_TEST_MAIN(TestLitigationPendingListPage)
#include "tst_litigation_pending_list_page.moc"
