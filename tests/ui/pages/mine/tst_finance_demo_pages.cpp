// Every finance page over the demo platform's data set, at the largest and the smallest window: each
// shows real content (no empty, busy or error view), as the run command shows it.
#include <QtTest>

#include "config/build_config.h"
#include "support/demo_platform.h"
#include "support/page_harness.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/bill/bill_detail_list_page.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/pay_able_list_page.h"
#include "ui/pages/mine/cash_out_log_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/organ_bill_page.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/user_model.h"
#include "view_model/root/tab_model.h"
#include <QLineEdit>

namespace {
QString demoDir() {
    return QStringLiteral(DEMO_DATA_DIR);
}
} // namespace

class TestFinanceDemoPages : public QObject {
    Q_OBJECT
    DemoPlatform _demo;
    PageHarness _w;

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
        QString error;
        QVERIFY2(QFileInfo::exists(demoDir() + QStringLiteral("/routes.json")), qPrintable(demoDir()));
        QVERIFY2(_demo.load(demoDir(), &error), qPrintable(error));
        QVERIFY2(_demo.start(0, &error), qPrintable(error));
        BuildConfig::setBaseUrlOverrideForTesting(_demo.baseUrl());
        Company firm;
        firm.id = QStringLiteral("demo-org-1");
        firm.companyName = QStringLiteral("杭州明衡律师事务所");
        firm.businessType = QStringLiteral("2");
        CompanySelectModel::instance().setSelectedCompanies({firm}, false);
    }
    void init() {
        _w.open();
    }
    void cleanup() {
        _w.close();
    }

    void everyPageHasContent_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title"); // empty: a panel page
        QTest::addColumn<QSize>("size");
        const QList<QPair<MinePage::PageKind, QString>> pages{{MinePage::PageKind::bankCard, QString()},
                                                          {MinePage::PageKind::organBill, QString()},
                                                          {MinePage::PageKind::payAbleList, QStringLiteral("待付账单")},
                                                          {MinePage::PageKind::billDetailList, QStringLiteral("费用明细")},
                                                          {MinePage::PageKind::cashOutLog, QStringLiteral("累计收益")}};
        const QStringList names{"bankCard", "organBill", "payAbleList", "billDetailList", "cashOutLog"};
        for (int i = 0; i < pages.size(); ++i)
            for (const QSize size : {QSize(1400, 900), QSize(667, 375)})
                QTest::addRow("%s %dx%d", qPrintable(names.at(i)), size.width(), size.height())
                    << int(pages.at(i).first) << pages.at(i).second << size;
    }
    void everyPageHasContent() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        _w.app->resize(size);
        QWidget *page = MinePage::makePage(MinePage::PageKind(kind));
        QVERIFY(page);
        if (title.isEmpty())
            _w.host->layout()->addWidget(page);
        else
            DialogHelper::openRightWindow(page, _w.host, title, 2.2);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<FinanceRowList *>() && page->findChild<FinanceRowList *>()->rowCount() >= 3,
                                 8000);
        QVERIFY(!page->findChild<ViewStateEmptyWidget *>());
        QVERIFY(!page->findChild<ViewStateErrorWidget *>());
        // Nothing wider than the window: the rows the list lays out (those near its viewport) at the top and,
        // scrolled, at the end; rows further off are laid out at the new width only when they come near.
        auto *list = page->findChild<FinanceRowList *>();
        QVERIFY(testsupport::laidOutAt(_w.app, _w.app->size()));
        const auto rowsFit = [list] {
            int laidOut = 0;
            for (int row = 0; row < list->rowCount(); ++row) {
                if (!list->rowLaidOut(row))
                    continue;
                ++laidOut;
                if (list->rowWidget(row)->width() > list->viewport()->width())
                    return false;
            }
            return laidOut > 0;
        };
        QVERIFY(rowsFit());
        list->scrollToBottom();
        QTRY_VERIFY(list->rowLaidOut(list->rowCount() - 1));
        QVERIFY(rowsFit());
        list->scrollToTop();
        _w.shot(QStringLiteral("demo_%1_%2x%3").arg(page->objectName()).arg(size.width()).arg(size.height()));
    }

    // The organisation bill ranking in the mine page's panel over the demo, at the largest and the
    // smallest window: nothing blank stands above it. The menu card follows the header's cards at the
    // column's spacing, and the ranking's first card starts at the top of the panel, on the first
    // visit of the tab, on every later one and after the organisation is chosen again.
    void nothingBlankAboveTheRanking_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1400x900") << QSize(1400, 900);
        QTest::newRow("667x375") << QSize(667, 375);
    }
    void nothingBlankAboveTheRanking() {
        QFETCH(QSize, size);
        _w.app->resize(size);
        UserInfo u;
        u.id = QStringLiteral("demo-user");
        u.employeeName = QStringLiteral("演示用户");
        u.mobile = QStringLiteral("13800138000");
        QCoro::waitFor(UserModel::instance().saveUser(u));
        TabModel tabs([](int) {});
        auto *page = new MinePage(&tabs);
        _w.host->layout()->addWidget(page);
        QTRY_VERIFY(!page->menuTitles().isEmpty());
        QCOMPARE(page->menuTitles().first(), QStringLiteral("机构账单"));
        page->selectMenu(0);
        const std::optional<Company> firm = CompanySelectModel::sCompany();
        QVERIFY(firm);
        for (int visit = 0; visit < 4; ++visit) {
            if (visit == 1 || visit == 2) {
                tabs.changeSelectPage(1);
                tabs.changeSelectPage(4);
            } else if (visit == 3) {
                CompanySelectModel::instance().upSelectedCompany(*firm);
            }
            QWidget *panel = nullptr;
            FinanceRowList *list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((panel = page->currentPanelPage()) && (list = panel->findChild<FinanceRowList *>()) &&
                                         list->rowCount() >= 1 && list->rowWidget(0)->isVisible(),
                                     8000);
            QVERIFY(testsupport::laidOutAt(_w.app, size));
            auto *header = page->findChild<QWidget *>(QStringLiteral("mineHeader"));
            auto *menuCard = page->findChild<QWidget *>(QStringLiteral("menuCard"));
            QVERIFY(header && menuCard);
            const auto topIn = [page](QWidget *w) { return w->mapTo(page, QPoint(0, 0)).y(); };
            // The header holds its two cards and nothing else: its bottom is the lower card's bottom.
            int cardsBottom = 0;
            for (const char *name : {"userCard", "billCard"}) {
                auto *card = header->findChild<QWidget *>(QLatin1String(name));
                QVERIFY2(card && card->isVisible(), name);
                cardsBottom = std::max(cardsBottom, topIn(card) + card->height());
            }
            const QString at = QStringLiteral("visit %1").arg(visit);
            QVERIFY2(topIn(header) + header->height() - cardsBottom <= 1, qPrintable(at));
            QCOMPARE(topIn(menuCard) - (topIn(header) + header->height()), 12);
            const int rankTop = list->rowWidget(0)->mapTo(panel, QPoint(0, 0)).y();
            _w.shot(QStringLiteral("demo_mine_ranking_%1x%2_%3").arg(size.width()).arg(size.height()).arg(visit));
            QVERIFY2(rankTop >= 0 && rankTop < 40, qPrintable(at + QLatin1Char(' ') + QString::number(rankTop)));
        }
        delete page;
    }

    // The fee details over the demo: every defendant of the list, searched by name, finds its own
    // case; a name that is not there shows the empty view under the search bar.
    void feeSearchFindsEveryListedDefendant() {
        auto *page = qobject_cast<BillDetailListPage *>(MinePage::makePage(MinePage::PageKind::billDetailList));
        QVERIFY(page);
        DialogHelper::openRightWindow(page, _w.host, QStringLiteral("费用明细"), 2.2);
        QTRY_VERIFY_WITH_TIMEOUT(page->list() && page->list()->rowCount() >= 3, 8000);
        QStringList names;
        for (const BillDetailListItem &item : page->model()->list())
            names << item.debtorName;
        CommonSearchView *bar = page->searchView();
        for (const QString &name : std::as_const(names)) {
            bar->field()->setText(name);
            QTest::keyClick(bar->field(), Qt::Key_Return);
            QTRY_VERIFY2_WITH_TIMEOUT(page->list()->isVisible() && page->model()->list().size() >= 1 &&
                                          page->list()->rowCount() == page->model()->list().size(),
                                      qPrintable(name), 8000);
            for (const BillDetailListItem &item : page->model()->list())
                QVERIFY2(item.debtorName.contains(name), qPrintable(name));
            QCOMPARE(page->searchView(), bar);
        }
        bar->field()->setText(QStringLiteral("无此人"));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QTRY_VERIFY(page->findChild<ViewStateEmptyWidget *>() && page->findChild<ViewStateEmptyWidget *>()->isVisible());
        QVERIFY(bar->isVisible());
        _w.shot(QStringLiteral("demo_fee_search_empty"));
    }

    // The bills waiting for payment in the least window (667×375, beside the rail): each bill's amount
    // is whole and beside the "等待付款" badge, never under it.
    void payableBillsInTheLeastWindow() {
        _w.open({667, 375}, {pagekit::kRailWidth, 0, 0, 0});
        auto *page = qobject_cast<PayAbleListPage *>(MinePage::makePage(MinePage::PageKind::payAbleList));
        QVERIFY(page);
        DialogHelper::openRightWindow(page, _w.host, QStringLiteral("待付账单"), 2.2);
        QTRY_VERIFY_WITH_TIMEOUT(page->cards().size() >= 2 && page->cards().first()->isVisible(), 8000);
        // The card's amount cut or covered, empty once the card is laid out.
        const auto fault = [](PayAbleBillCard *card) -> QString {
            auto *title = card->findChild<QLabel *>(QStringLiteral("billTitle"));
            QLabel *badge = nullptr;
            for (QLabel *l : card->findChildren<QLabel *>())
                if (l->text() == QStringLiteral("等待付款"))
                    badge = l;
            if (!title || !badge)
                return QStringLiteral("a card without its title or badge");
            if (!pagekit::shownWhole(title) || !pagekit::shownWhole(badge))
                return QStringLiteral("outside: ") + title->text();
            const bool whole = pagekit::textWhole(title) ||
                               (title->wordWrap() && title->height() >= title->heightForWidth(title->width()));
            if (!whole)
                return QStringLiteral("cut: ") + title->text();
            const QRect t(title->mapTo(card, QPoint(0, 0)), title->size());
            const QRect b(badge->mapTo(card, QPoint(0, 0)), badge->size());
            if (t.intersects(b))
                return QStringLiteral("under the badge: ") + title->text();
            return {};
        };
        // The list lays out the rows near its viewport: each card is checked once scrolled into view.
        auto *list = page->findChild<FinanceRowList *>();
        QVERIFY(list);
        for (int r = 0; r < list->rowCount(); ++r) {
            auto *card = qobject_cast<PayAbleBillCard *>(list->rowWidget(r));
            if (!card)
                continue;
            list->scrollTo(list->model()->index(r, 0));
            QTRY_VERIFY(card->isVisible());
            QTRY_COMPARE(fault(card), QString());
        }
        list->scrollToTop();
        _w.shot(QStringLiteral("demo_payable_small"));
    }
};

QTEST_MAIN(TestFinanceDemoPages)
#include "tst_finance_demo_pages.moc"
