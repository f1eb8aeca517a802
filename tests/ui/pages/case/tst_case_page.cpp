// The case tab over the loopback platform: sections and status tabs by organisation type, lists made
// when first shown and kept, the search, chips with counts, the filter panel, the cooperation cases
// and the receive-order notice.
#include <QtTest>

#include "../../../view_model/case/case_fixture.h"
#include "support/loopback_platform.h"
#include "support/ui_waits.h"
#include "support/window_sizes.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/dialog/receive_order_info_settings_notify_dialog.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/router/app_router.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/dialog/case_filter_dialog.h"
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/litigation/litigation_pending_list_page.h"
#include "ui/pages/case/repayment/repayment_list_page.h"
#include "ui/pages/case/widget/case_card_list.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_search_widget.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/pages/case/widget/virtual_case_widget.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/company_select_dialog.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/root/tab_model.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>

using namespace casefixture;

namespace {
// Typing Chinese, as an input method commits it.
void typeText(QWidget *w, const QString &text) {
    w->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(w, &e);
}
QStringList texts(const QList<CaseSectionTab *> &tabs) {
    QStringList out;
    for (auto *t : tabs)
        out << t->text();
    return out;
}
} // namespace

class TestCasePage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;
    std::unique_ptr<TabModel> _tabs;
    std::unique_ptr<CompanySelectModel> _companies;
    QPointer<CasePage> _page;

    // With CASE_SHOTS set to a folder, the window is saved there.
    void shot(const QString &name) {
        const QString dir = qEnvironmentVariable("CASE_SHOTS");
        if (dir.isEmpty())
            return;
        testsupport::settleForPicture();
        _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    CasePage &open(const QList<Company> &list, QSize size = {1400, 900}) {
        closePage();
        _tabs = std::make_unique<TabModel>([](int) {});
        _companies = std::make_unique<CompanySelectModel>();
        _companies->setSelectedCompanies(list, false);
        _tabs->changeSelectPage(1);
        _app->resize(size);
        _page = new CasePage(_tabs.get(), _companies.get());
        _app->rootStack()->push(_page, RouteTransition::none);
        return *_page;
    }
    void closePage() {
        while (_app->rootStack()->depth() > 1)
            _app->rootStack()->pop();
        if (_page)
            _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _page.clear();
    }
    // Whether a package page was asked for with this search text.
    bool searchedFor(const QString &text) const {
        for (const auto &r : _server.requestsTo(QStringLiteral("/order-service/assetPackage/condition/findPage"))) {
            const json::value v = r.json();
            const auto *s = v.as_object().at("searchExample").as_object().at("likeStr").if_string();
            if (s && jsonutil::toQString(*s) == text)
                return true;
        }
        return false;
    }
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    template <class T>
    T *topOverlayPage() const {
        Route *r = _app->rootStack()->top();
        if (!r)
            return nullptr;
        if (auto *w = qobject_cast<SideWindow *>(r->widget()))
            return qobject_cast<T *>(w->page());
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        freshStore();
        _app = new MyApp;
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        installLists(_server);
    }
    void cleanup() { closePage(); }
    void cleanupTestCase() {
        delete _app;
        StorageManager::resetForTesting();
    }

    void sectionsByType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("law firm") << "2" << QStringList{"诉讼", "执行", "还款"}
                                  << QStringList{"待接单", "处置中", "已完成", "案件审核"};
        QTest::newRow("mediation") << "1" << QStringList{"诉调", "还款"}
                                   << QStringList{"待接单", "处置中", "已完成", "案件审核"};
        QTest::newRow("external mediation") << "4.1" << QStringList{"调解"}
                                            << QStringList{"待接单", "调解中", "已完成", "案件审核"};
    }
    void sectionsByType() {
        QFETCH(QString, type);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, tabs);
        CasePage &page = open({company(QStringLiteral("c1"), type, QStringLiteral("杭州明衡律师事务所"))});
        QCOMPARE(texts(page.sectionTabs()), sections);
        QVERIFY(page.sectionTabs().first()->isCurrent());
        QCOMPARE(page.statusTabs()->texts(), tabs);
        QCOMPARE(page.companyChip()->text(), QStringLiteral("杭州明衡律师事务所"));
        QVERIFY(page.searchBox()->isHidden()); // not on "待接单"
        QVERIFY(!page.virtualPage());
    }

    // The organisation chip opens the application's switch menu inside the window: it reloads the
    // organisations, and a choice by keyboard becomes the organisation the chip shows.
    void organisationChipOpensTheSwitchMenu() {
        const Company first = company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("杭州明衡律师事务所"));
        const Company second = company(QStringLiteral("c2"), QStringLiteral("2"), QStringLiteral("宁波甬江律师事务所"));
        const QString kCompanies = QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg");
        _server.replyEnvelope("GET", kCompanies, json::array{first.toJson(), second.toJson()});
        CasePage &page = open({first, second});
        page.companyChip()->setFocus();
        QTest::keyClick(page.companyChip(), Qt::Key_Return);
        CompanySelectMenu *menu = nullptr;
        QTRY_VERIFY((menu = _app->findChild<CompanySelectMenu *>()) != nullptr);
        QTRY_VERIFY(!_server.requestsTo(kCompanies).isEmpty());
        QVERIFY(_app->isAncestorOf(menu));
        QVERIFY(_app->rect().contains(QRect(menu->mapTo(_app, menu->contentRect().topLeft()), menu->contentRect().size())));
        QTRY_COMPARE(menu->list()->count(), 2);
        QTRY_VERIFY(menu->list()->hasFocus());
        QTest::keyClick(menu->list(), Qt::Key_Down);
        QTest::keyClick(menu->list(), Qt::Key_Return);
        QTRY_COMPARE(_companies->selectedCompany()->id, QStringLiteral("c2"));
        QTRY_COMPARE(page.companyChip()->text(), QStringLiteral("宁波甬江律师事务所"));
        QTRY_VERIFY(!_app->findChild<CompanySelectMenu *>());
    }

    // A status tab's list is made when first shown and kept; the search shows from "处置中" on and a
    // tab change empties it; Left/Right move between the tabs.
    void statusTabsListsAndSearch() {
        CasePage &page = open({lawFirm()});
        QWidget *pending = page.listPage(0);
        QVERIFY(pending);
        QVERIFY(!page.listPage(1));
        QTest::mouseClick(page.statusTabs()->chips()[1], Qt::LeftButton);
        QVERIFY(page.listPage(1));
        QVERIFY(page.searchBox()->isVisible());
        typeText(page.searchBox(), QStringLiteral("王五"));
        _server.clearRequests();
        QTest::keyClick(page.searchBox(), Qt::Key_Return);
        QTRY_VERIFY(searchedFor(QStringLiteral("王五")));
        page.statusTabs()->chips()[1]->setFocus();
        QTest::keyClick(page.statusTabs()->chips()[1], Qt::Key_Left);
        QCOMPARE(page.model()->statusIndex(), 0);
        QCOMPARE(page.listPage(0), pending); // kept
        QCOMPARE(page.searchBox()->text(), QString());
        QVERIFY(page.searchBox()->isHidden());
        // Another section builds its lists afresh; the repayment section has no status row.
        QTest::mouseClick(page.sectionTabs()[2], Qt::LeftButton);
        QVERIFY(!page.statusTabs()->isVisible());
        QCOMPARE(page.titleBar()->height(), 71);
        QTRY_VERIFY(qobject_cast<RepaymentListPage *>(page.currentListPage()));
    }

    // Every section's status tabs show that section's own list; "案件审核" shows the review list.
    void sectionLists_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("litigation 待接单") << "2" << 0 << 0 << "LitigationPendingListPage";
        QTest::newRow("litigation 处置中") << "2" << 0 << 1 << "LitigationListPage";
        QTest::newRow("litigation 已完成") << "2" << 0 << 2 << "LitigationListPage";
        QTest::newRow("litigation 案件审核") << "2" << 0 << 3 << "CaseReviewListPage";
        QTest::newRow("execution 待接单") << "2" << 1 << 0 << "LitigationPendingListPage";
        QTest::newRow("execution 处置中") << "2" << 1 << 1 << "LitigationListPage";
        QTest::newRow("law firm 还款") << "2" << 2 << 0 << "RepaymentListPage";
        QTest::newRow("mediation 待接单") << "1" << 0 << 0 << "MediateListPage";
        QTest::newRow("mediation 已完成") << "1" << 0 << 2 << "MediateListPage";
        QTest::newRow("mediation 案件审核") << "1" << 0 << 3 << "CaseReviewListPage";
        QTest::newRow("mediation 还款") << "1" << 1 << 0 << "RepaymentListPage";
        QTest::newRow("external 待接单") << "4.1" << 0 << 0 << "ExternalMediatePendingListPage";
        QTest::newRow("external 调解中") << "4.1" << 0 << 1 << "ExternalMediateListPage";
        QTest::newRow("external 案件审核") << "4.1" << 0 << 3 << "CaseReviewListPage";
    }
    void sectionLists() {
        QFETCH(QString, type);
        QFETCH(int, section);
        QFETCH(int, tab);
        QFETCH(QString, page);
        CasePage &casePage = open({company(QStringLiteral("org"), type)});
        QVERIFY(section < casePage.sectionTabs().size());
        if (section > 0)
            QTest::mouseClick(casePage.sectionTabs()[section], Qt::LeftButton);
        if (tab > 0)
            QTest::mouseClick(casePage.statusTabs()->chips()[tab], Qt::LeftButton);
        QTRY_COMPARE(QString::fromLatin1(casePage.currentListPage()->metaObject()->className()), page);
    }

    // The chips show the counts ("99+" above 99), leave out a stage the client does not know, and the
    // filter panel works on a copy: closing it keeps the list's options; "确认" narrows the list.
    void chipsAndFilterPanel() {
        memberComplete(_server);
        CasePage &page = open({lawFirm()});
        // "处置中": the cases by stage.
        QTest::mouseClick(page.statusTabs()->chips()[1], Qt::LeftButton);
        LitigationListPage *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<LitigationListPage *>(page.currentListPage())));
        QTRY_VERIFY(list->model()->filterOptions().has_value());
        QTRY_COMPARE(list->toolbar()->chips()->texts(),
                     (QStringList{"全部(99+)", "已立案(99+)", "开庭通知(99)", "已开庭(0)"}));
        shot(QStringLiteral("case_lists"));
        // "待接单": the packages, filtered through the whole panel.
        QTest::mouseClick(page.statusTabs()->chips()[0], Qt::LeftButton);
        LitigationPendingListPage *pending = nullptr;
        QTRY_VERIFY((pending = qobject_cast<LitigationPendingListPage *>(page.currentListPage())));
        QTRY_VERIFY(pending->model()->filterOptions().has_value());
        QTest::mouseClick(pending->toolbar()->filterButton(), Qt::LeftButton);
        CaseFilterWidget *panel = nullptr;
        QTRY_VERIFY((panel = topOverlayPage<CaseFilterWidget>()));
        // Packages waiting for a claim have no stage yet: the panel has no "案件状态".
        QCOMPARE(panel->sectionTitles(), (QStringList{"项目名称", "债权方", "件均标的额", "代理费区间", "管辖地址"}));
        DialogHelper::close(panel);
        QTRY_VERIFY(!topOverlayPage<CaseFilterWidget>());
        // "处置中" again: a creditor ticked in a panel closed without "确认" leaves the list's options
        // unticked; a bound pair out of order is refused with a toast and the panel stays.
        QTest::mouseClick(page.statusTabs()->chips()[1], Qt::LeftButton);
        QTRY_VERIFY((list = qobject_cast<LitigationListPage *>(page.currentListPage())));
        QTRY_VERIFY(list->model()->filterOptions().has_value());
        QTest::mouseClick(list->toolbar()->filterButton(), Qt::LeftButton);
        QTRY_VERIFY((panel = topOverlayPage<CaseFilterWidget>()));
        QVERIFY(!panel->cells(QStringLiteral("债权方")).isEmpty());
        QTest::mouseClick(panel->cells(QStringLiteral("债权方"))[0], Qt::LeftButton);
        QVERIFY(panel->condition().creditors[0].selected);
        shot(QStringLiteral("case_filter_open"));
        DialogHelper::close(panel);
        QTRY_VERIFY(!topOverlayPage<CaseFilterWidget>());
        QVERIFY(!list->model()->filterOptions()->creditors[0].selected);
        QTest::mouseClick(list->toolbar()->filterButton(), Qt::LeftButton);
        QTRY_VERIFY((panel = topOverlayPage<CaseFilterWidget>()));
        QVERIFY(!panel->condition().creditors[0].selected);
        QCOMPARE(panel->sectionTitles(), (QStringList{"项目名称", "债权方", "起诉金额", "管辖地址", "案件状态"}));
        QTest::keyClicks(panel->lowerInput(QStringLiteral("起诉金额")), QStringLiteral("100"));
        QTest::keyClicks(panel->upperInput(QStringLiteral("起诉金额")), QStringLiteral("99.5"));
        QTest::mouseClick(panel->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(toasts().contains(QStringLiteral("最低价不能大于最高价")));
        QVERIFY(topOverlayPage<CaseFilterWidget>());
        DialogHelper::close(panel);
        QTRY_VERIFY(!topOverlayPage<CaseFilterWidget>());
    }

    // A user without an organisation sees the cooperation cases; "我要接单" only says where to go.
    void cooperationCases() {
        _server.replyEnvelope("POST", "/admin-service/vCaseInfo/app/findPage",
                              json::object{{"content", json::array{json::object{
                                                           {"partACoName", "招商银行"}, {"caseAvgPrice", 35000.0},
                                                           {"debtorDomicileArea", "浙江省杭州市"}}}}});
        CasePage &page = open({});
        QVERIFY(page.virtualPage());
        CaseCardList *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<CaseCardList *>(page.virtualPage()->content())));
        QCOMPARE(list->cardModel()->cards().size(), 1);
        QCOMPARE(list->cardModel()->cards()[0].lines[1].second, QStringLiteral("件")); // no count
        shot(QStringLiteral("cooperation_cases_1400x900"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0).center());
        QTRY_VERIFY(toasts().contains(QStringLiteral("请前往手机端接单")));
        // An empty first page.
        _server.replyEnvelope("POST", "/admin-service/vCaseInfo/app/findPage", json::object{{"content", json::array{}}});
        CasePage &empty = open({});
        ViewStateEmptyWidget *view = nullptr;
        QTRY_VERIFY((view = qobject_cast<ViewStateEmptyWidget *>(empty.virtualPage()->content())));
        QCOMPARE(view->title(), QStringLiteral("未查询到机构信息"));
        // An organisation arrives: its default section at once.
        _companies->setSelectedCompanies({mediation()});
        QCOMPARE(texts(empty.sectionTabs()), (QStringList{"诉调", "还款"}));
        QVERIFY(!empty.virtualPage());
    }

    // "我要接单" is a real button on every cooperation card: Tab walks the buttons card by card from
    // the list, bringing each card into view, and Enter presses the focused one; a screen reader finds
    // each button by its text, hears its card's figures and presses it. Every press says where to go.
    void cooperationButtonsByKeyboardAndScreenReader() {
        json::array content;
        for (int i = 0; i < 12; ++i)
            content.push_back(json::object{{"partACoName", jsonutil::fromQString(QStringLiteral("银行%1").arg(i))},
                                           {"caseNum", 10 + i},
                                           {"caseAvgPrice", 35000.0},
                                           {"debtorDomicileArea", "浙江省杭州市"}});
        _server.replyEnvelope("POST", "/admin-service/vCaseInfo/app/findPage", json::object{{"content", content}});
        CasePage &page = open({}, {667, 375});
        CaseCardList *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<CaseCardList *>(page.virtualPage()->content())));
        QTRY_COMPARE(list->cardModel()->cards().size(), 12);
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        QSignalSpy pressed(list, &CaseCardList::buttonClicked);
        // The list hands the keyboard to its current card's button.
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list->button(0));
        for (int row = 0; row < 12; ++row) {
            if (row > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QAbstractButton *b = list->button(row);
            QVERIFY(b);
            QCOMPARE(QApplication::focusWidget(), b);
            QCOMPARE(b->text(), QStringLiteral("我要接单"));
            QVERIFY(b->isVisible());
            QVERIFY(list->viewport()->rect().contains(QRect(b->mapTo(list->viewport(), QPoint(0, 0)), b->size())));
            // The button lies where the card shows it.
            QTRY_COMPARE(b->geometry(), list->buttonRect(row)); // once the grid has settled at its width
        }
        shot(QStringLiteral("cooperation_cases_667x375_focus_last"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.last().at(0).toInt(), 11);
        // Shift+Tab walks back, the card coming into view.
        for (int row = 10; row >= 8; --row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), list->button(row));
        }
        QAbstractButton *back = list->button(8);
        QVERIFY(list->viewport()->rect().contains(QRect(back->mapTo(list->viewport(), QPoint(0, 0)), back->size())));
        // The arrow keys move from button to button as well, each card coming into view.
        for (int row : {7, 6, 5}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QCOMPARE(QApplication::focusWidget(), list->button(row));
            QAbstractButton *b = list->button(row);
            QVERIFY(list->viewport()->rect().contains(QRect(b->mapTo(list->viewport(), QPoint(0, 0)), b->size())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), list->button(6));
        QTRY_VERIFY(toasts().contains(QStringLiteral("请前往手机端接单")));

        // A screen reader reads the list as cards: each card's lines as texts, then its button.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(iface->childCount(), 12);
        QAccessibleInterface *card = iface->child(3);
        QVERIFY(card);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(iface->indexOfChild(card), 3);
        QCOMPARE(card->parent(), iface);
        QStringList lines;
        for (int i = 0; i < card->childCount() - 1; ++i) {
            QCOMPARE(card->child(i)->role(), QAccessible::StaticText);
            QCOMPARE(card->child(i)->parent(), card);
            QVERIFY(card->rect().contains(card->child(i)->rect()));
            lines << card->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("客户名称：银行3"), QStringLiteral("案件件数：13件"),
                              QStringLiteral("案件件均：35000元/件"), QStringLiteral("处置区域：浙江省杭州市")}));
        QVERIFY(card->text(QAccessible::Name).contains(QStringLiteral("客户名称：银行3")));
        QAccessibleInterface *third = card->child(card->childCount() - 1);
        QCOMPARE(third->role(), QAccessible::Button);
        QCOMPARE(third->text(QAccessible::Name), QStringLiteral("我要接单"));
        QCOMPARE(card->indexOfChild(third), card->childCount() - 1);
        QVERIFY(third->actionInterface());
        third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(pressed.size(), 2);
        QCOMPARE(pressed.last().at(0).toInt(), 3);
        // A click on a button presses it once.
        list->scrollToTop();
        QTest::mouseClick(list->button(0), Qt::LeftButton);
        QTRY_COMPARE(pressed.size(), 3);
        QCOMPARE(pressed.last().at(0).toInt(), 0);
    }

    // A law firm's member with only a personal account and no qualification is covered by the
    // notice; a mediation organisation never is.
    void receiveOrderNotice() {
        _server.replyEnvelope("GET", "/user-service/bankCard/getBankCard",
                              json::array{bankCard("b1", "1"),
                                          bankCard("b2", "2", "other")});
        _server.replyEnvelope("GET", "/user-service/employeeI/getEmployeeInfo",
                              json::object{{"id", "u1"}, {"mobile", "13800000001"}, {"serviceAreasName", "浙江省"}});
        CasePage &page = open({lawFirm()});
        QTRY_VERIFY(page.notice()->isVisible());
        QCOMPARE(page.notice()->serviceAreaButton()->text(), QStringLiteral("已完善"));
        QVERIFY(!page.notice()->serviceAreaButton()->isEnabled());
        QCOMPARE(page.notice()->qualificationButton()->text(), QStringLiteral("前往认证"));
        QCOMPARE(page.notice()->bankCardButton()->text(), QStringLiteral("去绑定"));
        QCOMPARE(page.notice()->model()->qualificationPage(), ReceiveOrderNotifyModel::QualificationPage::idCard);
        shot(QStringLiteral("case_receive_order_notice"));
        // Binding the firm's account and closing the window: the notice loads again.
        _server.replyEnvelope("GET", "/user-service/bankCard/getBankCard",
                              json::array{bankCard("b1", "1"),
                                          bankCard("b3", "2", "law")});
        _server.replyEnvelope("GET", "/user-service/certification/getByEmployee", json::object{{"status", "2"}});
        // The bank-card page belongs to the finance area; a plain page stands for it here.
        AppRouter::registerAll();
        routes::add(mineroutes::bankCard, RouteTransition::slide,
                    [](const QVariant &) -> QWidget * { return new QLabel(QStringLiteral("银行卡")); });
        QTest::mouseClick(page.notice()->bankCardButton(), Qt::LeftButton);
        SideWindow *w = nullptr;
        QTRY_VERIFY((w = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())));
        QCOMPARE(w->titleLabel()->text(), QStringLiteral("银行卡管理"));
        DialogHelper::close(w->page());
        QTRY_VERIFY(page.notice()->isHidden());

        CasePage &med = open({mediation()});
        QTest::qWait(100); // no notice may show within 100 ms
        QVERIFY(med.notice()->isHidden());
    }

    // The answer of a notice load that a newer one overtook is dropped.
    void noticeDropsOvertakenAnswer() {
        CasePage &page = open({lawFirm()});
        QTRY_VERIFY(page.notice()->isVisible()); // nothing bound
        // The first of the two loads gets "nothing bound", late; the second everything, at once.
        auto calls = std::make_shared<int>(0);
        _server.setHandler("GET", QStringLiteral("/user-service/bankCard/getBankCard"), [calls](const RecordedRequest &) {
            if ((*calls)++ == 0)
                return PlatformReply::envelope(json::array{}).delayed(400);
            return PlatformReply::envelope(json::array{bankCard("b1", "1"),
                                                       bankCard("b3", "2", "law")});
        });
        _server.replyEnvelope("GET", "/user-service/certification/getByEmployee", json::object{{"status", "2"}});
        _server.replyEnvelope("GET", "/user-service/employeeI/getEmployeeInfo",
                              json::object{{"id", "u1"}, {"mobile", "13800000001"}, {"serviceAreasName", "浙江省"}});
        (void)page.notice()->model()->load();
        QTRY_COMPARE(*calls, 1);
        (void)page.notice()->model()->load();
        QTRY_VERIFY(page.notice()->isHidden());
        QTest::qWait(600); // the overtaken answer may show nothing within this time
        QVERIFY(page.notice()->isHidden());
    }

    // The notice's hint wraps onto two lines in a narrow card: both lines whole, inside the card, at every
    // window size.
    void noticeHintShownWhole_data() { testsupport::addWindowSizeRows({{667, 375}, {900, 650}, {1400, 900}}); }
    void noticeHintShownWhole() {
        QFETCH(QSize, size);
        CasePage &page = open({lawFirm()}, size);
        QTRY_VERIFY(page.notice()->isVisible());
        QLabel *hint = page.notice()->hint();
        QTRY_VERIFY(hint->isVisible() && hint->width() > 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(QFontMetrics(hint->font()).horizontalAdvance(hint->text()) > hint->width(), "the hint fits one line");
        QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(hint->height()).arg(hint->heightForWidth(hint->width()))));
        const QRect inCard(hint->mapTo(page.notice()->card(), QPoint(0, 0)), hint->size());
        QVERIFY(page.notice()->card()->rect().contains(inCard));
    }

    // The minimum window: nothing of the title bar is cut.
    void minimumWindow() {
        CasePage &page = open({lawFirm()}, QSize(667, 375));
        QTRY_VERIFY(page.notice()->isVisible());
        QVERIFY(page.companyChip()->width() >= page.companyChip()->minimumSizeHint().width());
        QVERIFY(page.notice()->card()->width() <= 296);
        shot(QStringLiteral("case_notice_small"));
        memberComplete(_server);
        CasePage &done = open({lawFirm()}, QSize(667, 375));
        QTest::mouseClick(done.statusTabs()->chips()[1], Qt::LeftButton);
        LitigationListPage *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<LitigationListPage *>(done.currentListPage())));
        QTRY_VERIFY(list->model()->filterOptions().has_value());
        QTest::mouseClick(list->toolbar()->filterButton(), Qt::LeftButton);
        QTRY_VERIFY(topOverlayPage<CaseFilterWidget>());
        shot(QStringLiteral("case_filter_small"));
    }
};

QTEST_MAIN(TestCasePage)
#include "tst_case_page.moc"
