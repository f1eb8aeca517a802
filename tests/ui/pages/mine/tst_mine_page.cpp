#include <QLabel>
#include <QStackedWidget>

#include "mine_ui_fixture.h"
#include "ui/pages/mine/help_feedback_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/router/app_router.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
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
        QTest::qWait(200);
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
        finish(CaseIndexRegisterNotifyModel::instance().loadNotifyAddCaseIndex());
        QVERIFY(_page->rowHasDot(QStringLiteral("立案指标登记")));
        for (const QString &t : _page->menuTitles())
            QCOMPARE(_page->rowHasDot(t), t == u"立案指标登记");
        _server.replyEnvelope("GET", kCaseIndexPush, nullptr, 500, QStringLiteral("无"));
        finish(CaseIndexRegisterNotifyModel::instance().loadNotifyAddCaseIndex());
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
        QTest::qWait(100);
        QCOMPARE(sentTo(_server, kIncome).size(), 3);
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
