#include <QLabel>
#include <QHBoxLayout>
#include <QStackedWidget>

#include "mine_ui_fixture.h"
#include "support/page_harness.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/organ_bill_page.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/pages/mine/help_feedback_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/router/app_router.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/pages/mine/system_setting_page.h"
#include "ui/widgets/text_cell.h"
#include "util/broadcast/event_bus.h"
#include "view_model/case_index_register_notify_model.h"

using namespace minefixture;
using namespace mineui;

class TestMinePage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;
    std::unique_ptr<TabModel> _tabs;
    MinePage *_page = nullptr;

    void open(const QList<Company> &companies) {
        belongTo(companies);
        _page = new MinePage(_tabs.get());
        _app->rootStack()->push(_page, RouteTransition::none);
        QTRY_VERIFY(!_page->menuTitles().isEmpty());
    }

private slots:
    void initTestCase() {
        prepare(_server);
        // The case-index page belongs to another area; a plain page stands for it so its entry shows.
        AppRouter::registerAll();
        routes::add(mineroutes::caseIndexRegister, RouteTransition::slide, [](const QVariant &) -> QWidget * {
            auto *w = new QLabel(QStringLiteral("立案指标登记页"));
            w->setObjectName(QStringLiteral("caseIndexStandIn"));
            return w;
        });
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        signIn(_server);
        _server.replyEnvelope("GET", kIncome, js("{'repaymentAmount':1234.5}"));
        _server.replyEnvelope("GET", kHelp, js("[]"));
        _server.replyEnvelope("GET", kCertification, js("{'status':'2'}"));
        _server.replyEnvelope("GET", kCompanies, json::array{});
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(json::array{}); });
        _tabs = std::make_unique<TabModel>([](int) {});
        _app = new MyApp;
        _app->resize(1400, 900);
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        delete _app;
        _app = nullptr;
        _page = nullptr;
        _tabs.reset();
        // A reload the closed page started may still be on its way: it lands here, not in the next
        // test's record of requests (nothing tells when a request has left).
        QTest::qWait(20);
    }

    // A law firm: the header, the amount counted up to its value, the menu of the law firm, the panel
    // switching pages.
    void lawFirm() {
        open({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所")),
              company(QStringLiteral("c2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("西湖区人民调解委员会"))});
        QCOMPARE(_page->menuTitles(), (QStringList{QStringLiteral("机构账单"), QStringLiteral("银行卡管理"),
                                                   QStringLiteral("立案指标登记"), QStringLiteral("律师能力评估"),
                                                   QStringLiteral("案件申领记录"), QStringLiteral("律师律所代理管理办法"),
                                                   QStringLiteral("帮助与反馈"), QStringLiteral("系统设置")}));
        QTRY_COMPARE(_page->amountText(), QStringLiteral("1,234.50"));
        auto *orgs = _page->findChild<ElidedText *>(QStringLiteral("userItem:加入机构"));
        QVERIFY(orgs);
        QCOMPARE(orgs->text(), QStringLiteral("杭州明衡律师事务所,西湖区人民调解委员会"));
        QCOMPARE(_page->findChild<ElidedText *>(QStringLiteral("userItem:接单状态"))->text(), QStringLiteral("接单中"));
        QCOMPARE(_page->findChild<QLabel *>(QStringLiteral("userName"))->text(), QStringLiteral("张三"));
        QVERIFY(_page->findChild<QWidget *>(QStringLiteral("userCard"))->isVisible());
        QVERIFY(_page->menuRows().first()->isVisible());
        shot(_app, QStringLiteral("mine_law_firm_1400"));

        // Every entry's page was made with the menu; a click shows it in the panel, arrows move on.
        click(_page->menuRows().at(5));
        QCOMPARE(_page->selectedMenuIndex(), 5);
        auto *rules = qobject_cast<ProxyRulesDocListPage *>(_page->currentPanelPage());
        QVERIFY(rules);
        QVERIFY(rules->isLawFirm());
        shot(_app, QStringLiteral("mine_rules_1400"));
        _app->resize(667, 375);
        shot(_app, QStringLiteral("mine_rules_667"));
        _app->resize(1400, 900);
        QTest::keyClick(_page->menuRows().at(5), Qt::Key_Down);
        QCOMPARE(_page->selectedMenuIndex(), 6);
        QVERIFY(qobject_cast<HelpFeedbackPage *>(_page->currentPanelPage()));
        shot(_app, QStringLiteral("mine_help_1400"));
        _app->resize(667, 375);
        shot(_app, QStringLiteral("mine_help_667"));
        _app->resize(1400, 900);

        // "个人信息" opens the profile in a side window.
        click(_page->findChild<QWidget *>(QStringLiteral("editPersonInfo")));
        auto *side = top<SideWindow>(_app);
        QVERIFY(side);
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("个人信息"));
        QCOMPARE(side->widthFlex(), 2.2);
        QVERIFY(qobject_cast<PersonInfoPage *>(side->page()));
    }

    // A switch to a mediation organisation drops the law firm's entries, renames the rules and keeps
    // the selection on an entry that exists.
    void organisationSwitchClampsSelection() {
        const Company law = company(QStringLiteral("c1"), QStringLiteral("2"));
        const Company mediation = company(QStringLiteral("c2"), QStringLiteral("1"));
        open({law, mediation});
        _page->selectMenu(7);
        CompanySelectModel::instance().upSelectedCompany(mediation);
        QTRY_COMPARE(_page->menuTitles(), (QStringList{QStringLiteral("机构账单"), QStringLiteral("银行卡管理"),
                                                       QStringLiteral("调解供应商代理管理办法"), QStringLiteral("帮助与反馈"),
                                                       QStringLiteral("系统设置")}));
        QCOMPARE(_page->selectedMenuIndex(), 4);
        QVERIFY(qobject_cast<SystemSettingPage *>(_page->currentPanelPage()));
        QCOMPARE(_page->menuRows().size(), 5);
        _page->selectMenu(2);
        auto *rules = qobject_cast<ProxyRulesDocListPage *>(_page->currentPanelPage());
        QVERIFY(rules);
        QVERIFY(!rules->isLawFirm());
    }

    // External-mediation staff: "***", no amount asked for, the bill actions only say so.
    void externalMediationStaff() {
        open({company(QStringLiteral("c3"), QStringLiteral("4.1"), QStringLiteral("1"))});
        QCOMPARE(_page->menuTitles(), (QStringList{QStringLiteral("调解供应商代理管理办法"), QStringLiteral("帮助与反馈"),
                                                   QStringLiteral("系统设置")}));
        QCOMPARE(_page->amountText(), QStringLiteral("***"));
        QTest::qWait(200); // nothing may be asked within 200 ms
        QVERIFY(sentTo(_server, kIncome).isEmpty());
        for (const QString &name : {QStringLiteral("viewPayable"), QStringLiteral("billTile:费用明细"),
                                    QStringLiteral("billTile:累计收益")}) {
            click(_page->findChild<QWidget *>(name));
            QTRY_VERIFY(toastShown(_app, QStringLiteral("暂无查看权限")));
            QVERIFY(!top<SideWindow>(_app));
        }
        shot(_app, QStringLiteral("mine_external_staff_1400"));
        _app->resize(667, 375);
        shot(_app, QStringLiteral("mine_external_staff_667"));
    }

    // The reminder's pending month puts the dot on "立案指标登记" only, and it goes with the month.
    void caseIndexDot() {
        open({company(QStringLiteral("c1"), QStringLiteral("2"))});
        QVERIFY(!_page->rowHasDot(QStringLiteral("立案指标登记")));
        _server.replyEnvelope("GET", kCaseIndexPush, js("{'reportYear':2026,'reportMonth':11}"));
        testsupport::await(CaseIndexRegisterNotifyModel::instance().loadNotifyAddCaseIndex());
        QVERIFY(_page->rowHasDot(QStringLiteral("立案指标登记")));
        for (const QString &t : _page->menuTitles())
            QCOMPARE(_page->rowHasDot(t), t == u"立案指标登记");
        _server.replyEnvelope("GET", kCaseIndexPush, nullptr, 500, QStringLiteral("无"));
        testsupport::await(CaseIndexRegisterNotifyModel::instance().loadNotifyAddCaseIndex());
        QVERIFY(!_page->rowHasDot(QStringLiteral("立案指标登记")));
    }

    // Coming back to the tab reloads the amount; "amountChanged" does too while the page lives, and
    // reaches nothing once it is gone.
    void amountReloads() {
        open({company(QStringLiteral("c1"), QStringLiteral("2"))});
        QTRY_COMPARE(sentTo(_server, kIncome).size(), 1);
        _server.replyEnvelope("GET", kIncome, js("{'repaymentAmount':88}"));
        _tabs->changeSelectPage(4);
        QTRY_COMPARE(sentTo(_server, kIncome).size(), 2);
        QTRY_COMPARE(_page->amountText(), QStringLiteral("88.00"));
        _tabs->changeSelectPage(1);
        EventBus::instance().commit(QStringLiteral("amountChanged"));
        QTRY_COMPARE(sentTo(_server, kIncome).size(), 3);
        QCOMPARE(_tabs->listenerCount(), 1);
        _app->rootStack()->pop();
        QTRY_VERIFY(!EventBus::instance().hasListener(QStringLiteral("amountChanged")));
        QTRY_COMPARE(_tabs->listenerCount(), 0);
        EventBus::instance().commit(QStringLiteral("amountChanged"));
        _tabs->changeSelectPage(4);
        QTest::qWait(100); // nothing may be asked within 100 ms
        QCOMPARE(sentTo(_server, kIncome).size(), 3);
    }

    // The header and the menu lie on the pull-to-refresh list: a pull past its top (started on the
    // bill card) or F5 (on a menu row) reloads the user and the amount, the header saying "刷新中…"
    // until the amount is back; a failed amount still ends the pull as completed.
    void pullDownReloads_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fails");
        QTest::newRow("pull on the bill card") << "pull" << false;
        QTest::newRow("F5 on a menu row") << "key" << false;
        QTest::newRow("F5, the amount fails") << "key" << true;
    }
    void pullDownReloads() {
        QFETCH(QString, how);
        QFETCH(bool, fails);
        open({company(QStringLiteral("c1"), QStringLiteral("2"))});
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        RefreshListView *area = _page->pullArea();
        QVERIFY(area);
        QVERIFY(!area->footerShown());
        QTRY_COMPARE(sentTo(_server, kIncome).size(), 1);
        if (fails)
            _server.setReply("GET", kIncome, PlatformReply::envelope(nullptr, 500, QStringLiteral("统计忙")).delayed(300));
        else
            _server.setReply("GET", kIncome, PlatformReply::envelope(js("{'repaymentAmount':77}")).delayed(300));
        _server.clearRequests();
        QSignalSpy spy(area, &RefreshListView::refreshRequested);
        if (how == u"pull") {
            // On the header row, which stays while its cards are made anew on every notification.
            QWidget *bill = _page->findChild<QWidget *>(QStringLiteral("mineHeader"));
            QVERIFY(bill);
            // QScroller follows the pointer on its own frame timer; a loaded machine may miss a pull.
            for (int attempt = 0; attempt < 3 && spy.isEmpty(); ++attempt) {
                QTest::mousePress(bill, Qt::LeftButton, {}, QPoint(40, 20));
                for (int i = 1; i <= 20; ++i)
                    QTest::mouseMove(bill, QPoint(40, 20 + 14 * i), 16);
                QTest::qWait(30);
                QTest::mouseRelease(bill, Qt::LeftButton, {}, QPoint(40, 300), 16);
                (void)QTest::qWaitFor([&] { return !spy.isEmpty(); }, 3000);
            }
        } else {
            QWidget *row = _page->menuRows().value(0);
            QVERIFY(row);
            row->setFocus();
            QTest::keyClick(row, Qt::Key_F5);
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(area->headerText(), QStringLiteral("刷新中…"));
        QTRY_COMPARE(sentTo(_server, kIncome).size(), 1);
        QTRY_COMPARE(sentTo(_server, kProfile).size(), 1);
        QTRY_VERIFY(area->headerState() != RefreshListView::HeaderState::refreshing);
        QCOMPARE(area->headerText(), QStringLiteral("刷新成功"));
        if (!fails)
            QTRY_COMPARE(_page->amountText(), QStringLiteral("77.00"));
        QCOMPARE(_page->pullArea(), area); // the same area, refreshed in place
    }

    // The least window (667×375, the rail at the left): the bill card keeps "立即查看" and the amount
    // whole, the two cards one above the other.
    void smallWindow() {
        _server.replyEnvelope("GET", QStringLiteral("/user-service/bankCard/getBankCard"),
                              js("[{'id':'k1','type':'1','bankAccountName':'张律师','bankName':'招商银行',"
                                 "'bankCardNo':'6225880012345678','isDefault':true}]"));
        _server.replyEnvelope("GET", QStringLiteral("/order-service/withdrawalApply/getCompanyBill"),
                              js("[{'companyName':'杭州明衡律师事务所','list':[{'employeeName':'欧阳明衡律师事务所合伙人',"
                                 "'headImgUrl':'','totalAmount':'86420.5'},{'employeeName':'陈明','headImgUrl':'',"
                                 "'totalAmount':'1072310.25'}]}]"));
        _server.replyEnvelope("GET", kIncome, js("{'repaymentAmount':10600}"));
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所"))});
        _app->resize(667, 375);
        auto *host = new QWidget;
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(pagekit::kRailWidth, 0, 0, 0);
        _page = new MinePage(_tabs.get());
        row->addWidget(_page);
        _app->rootStack()->push(host, RouteTransition::none);
        QTRY_VERIFY(_page->menuTitles().contains(QStringLiteral("银行卡管理")));
        QTRY_COMPARE(_page->amountText(), QStringLiteral("10,600.00"));

        // The header's cards are made anew on every notification: look them up afresh on each try.
        const auto whole = [this](const QString &name) {
            auto *w = _page->findChild<QWidget *>(name);
            return w && pagekit::shownWhole(w) && w->width() >= w->sizeHint().width();
        };
        QTRY_VERIFY2(whole(QStringLiteral("viewPayable")), "立即查看 is cut");
        QTRY_VERIFY2(whole(QStringLiteral("pendingAmount")), "the amount is cut");
        shot(_app, QStringLiteral("mine_small"));
    }

    // Signed out: nothing shows.
    void signedOutShowsNothing() {
        open({company(QStringLiteral("c1"), QStringLiteral("2"))});
        QCoro::waitFor(UserModel::instance().clearUser());
        QTRY_VERIFY(_page->menuTitles().isEmpty());
        QVERIFY(!_page->currentPanelPage());
    }
};

QTEST_MAIN(TestMinePage)
#include "tst_mine_page.moc"
