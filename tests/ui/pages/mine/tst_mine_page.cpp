#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <algorithm>

#include "mine_ui_fixture.h"
#include "res/theme.h"
#include "support/page_harness.h"
#include "support/ui_waits.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/help_feedback_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/pages/mine/organ_bill_page.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
#include "ui/pages/mine/system_setting_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_cell.h"
#include "util/broadcast/event_bus.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"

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

    // The least window, the page beside the navigation rail's room; the host page it stands in.
    QWidget *openBesideTheRail(QSize window = QSize(667, 375)) {
        _app->resize(window);
        auto *host = new QWidget;
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(pagekit::kRailWidth, 0, 0, 0);
        _page = new MinePage(_tabs.get());
        row->addWidget(_page);
        _app->rootStack()->push(host, RouteTransition::none);
        return host;
    }

private slots:
    void initTestCase() {
        prepare(_server);
        // The menu makes the case-index registrations through their route: a plain page stands for them
        // here (their own tests drive the real one), so the entry shows without that page's requests.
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
        // The page's own first requests (the figure and the user) have all arrived before the count of
        // the reload starts: a late one would be counted as the reload's.
        QTRY_COMPARE(sentTo(_server, kIncome).size(), 1);
        QTRY_COMPARE(sentTo(_server, kProfile).size(), 1);
        QVERIFY(_server.waitUntilAnswered());
        if (fails)
            _server.setReply("GET", kIncome, PlatformReply::envelope(nullptr, 500, QStringLiteral("统计忙")).delayed(300));
        else
            _server.setReply("GET", kIncome, PlatformReply::envelope(js("{'repaymentAmount':77}")).delayed(300));
        _server.clearRequests();
        QSignalSpy spy(area, &RefreshListView::refreshRequested);
        if (how == u"pull") {
            // On the header row, above the menu, in the gap between its two cards: a press on a card's
            // row or avatar would be that control's own click.
            QWidget *header = _page->findChild<QWidget *>(QStringLiteral("mineHeader"));
            QVERIFY(header);
            QWidget *userCard = header->findChild<QWidget *>(QStringLiteral("userCard"));
            QVERIFY(userCard);
            const int x = userCard->geometry().right() + 6;
            // QScroller follows the pointer on its own frame timer; a loaded machine may miss a pull.
            for (int attempt = 0; attempt < 3 && spy.isEmpty(); ++attempt) {
                testsupport::handDrag(header, QPoint(x, 20), QPoint(x, 300), 20, [&] {
                    return area->headerState() == RefreshListView::HeaderState::armed;
                });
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

    // A new avatar takes the old one's place in the user card without a gap: the old picture (a photo, or the
    // default figure of a user without one) stays until the new one has come and been decoded (here held
    // back by the platform), never an empty circle in between.
    void newAvatarReplacesTheOldWithoutAGap_data() {
        QTest::addColumn<bool>("photo");
        QTest::newRow("over a photo") << true;
        QTest::newRow("over the default figure") << false;
    }
    void newAvatarReplacesTheOldWithoutAGap() {
        QFETCH(bool, photo);
        // Ids of this run alone: no earlier run's picture waits in the picture cache.
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString before = QStringLiteral("header-old-") + stamp, after = QStringLiteral("header-new-") + stamp;
        _server.replyRaw("GET", QStringLiteral("/file-service/file/preview/") + before, 200, "image/png", solidPng(Qt::red));
        _server.setReply("GET", QStringLiteral("/file-service/file/preview/") + after,
                         PlatformReply::raw(200, "image/png", solidPng(Qt::blue)).delayed(1500));
        UserInfo u = demoUser();
        u.headImgUrl = photo ? std::optional(before) : std::nullopt;
        signIn(_server, u);
        open({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所"))});
        const auto avatars = [this] {
            QList<MyImageWidget *> found;
            for (MyImageWidget *w : _page->findChildren<MyImageWidget *>())
                if (w->accessibleName() == QStringLiteral("头像") && w->isVisible())
                    found << w;
            return found;
        };
        const auto centre = [](MyImageWidget *a) {
            return a ? a->grab().toImage().pixelColor(a->width() / 2, a->height() / 2) : QColor();
        };
        QTRY_COMPARE(avatars().size(), 1);
        MyImageWidget *old = avatars().first();
        QTRY_COMPARE(old->image()->state(), photo ? AppCachedImage::State::loaded : AppCachedImage::State::failed);
        if (photo)
            QTRY_COMPARE(centre(old), QColor(Qt::red));
        const QImage oldLook = old->grab().toImage();

        u.headImgUrl = after;
        signIn(_server, u);
        MyImageWidget *fresh = nullptr;
        QTRY_VERIFY((fresh = avatars().value(0)) && fresh->image()->address().endsWith(after));
        QCOMPARE(fresh->image()->state(), AppCachedImage::State::loading);
        QCOMPARE(fresh->grab().toImage(), oldLook);
        QTRY_COMPARE_WITH_TIMEOUT(centre(avatars().value(0)), QColor(Qt::blue), 10000);
    }

    // The least window (667×375, the rail at the left): the two cards one above the other, "立即查看"
    // and the amount whole, and the same widgets after a notification brings a larger amount; in the
    // panel a bank card's number reads whole, and the ranking cuts a long name (whole in its tool tip),
    // never an amount, and never lays a name over its amount.
    void smallWindow() {
        _server.replyEnvelope("GET", QStringLiteral("/user-service/bankCard/getBankCard"),
                              js("[{'id':'k1','type':'1','employeeId':'u1','bankAccountName':'张律师','bankName':'中国工商银行股份有限公司杭州西湖支行',"
                                 "'bankCardNo':'6222021202041234567','isDefault':true},"
                                 "{'id':'k2','type':'2','employeeId':'u1','bankAccountName':'杭州明衡律师事务所','bankName':'浙商银行',"
                                 "'bankCardNo':'3310000012345678','companyId':'c1','isDefault':false}]"));
        _server.replyEnvelope("GET", QStringLiteral("/order-service/withdrawalApply/getCompanyBill"),
                              js("[{'companyName':'杭州明衡律师事务所','list':[{'employeeName':'欧阳明衡律师事务所合伙人',"
                                 "'headImgUrl':'','totalAmount':'86420.5'},{'employeeName':'陈明','headImgUrl':'',"
                                 "'totalAmount':'1072310.25'}]}]"));
        _server.replyEnvelope("GET", kIncome, js("{'repaymentAmount':10600}"));
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所"))});
        QWidget *host = openBesideTheRail();
        Q_UNUSED(host);
        QTRY_VERIFY(_page->menuTitles().contains(QStringLiteral("银行卡管理")));

        auto *view = _page->findChild<MyButton *>(QStringLiteral("viewPayable"));
        auto *amount = _page->findChild<QLabel *>(QStringLiteral("pendingAmount"));
        QVERIFY(view && amount);
        const auto whole = [](QWidget *w) { return pagekit::shownWhole(w) && w->width() >= w->sizeHint().width(); };
        const auto amountShown = [&](const QString &figure) {
            return amount->text() == figure && whole(amount) && whole(view);
        };
        QTRY_VERIFY2(amountShown(QStringLiteral("10,600.00")), qPrintable(amount->text()));
        QWidget *user = _page->findChild<QWidget *>(QStringLiteral("userCard"));
        QWidget *bill = _page->findChild<QWidget *>(QStringLiteral("billCard"));
        QVERIFY(user && bill);
        QVERIFY2(bill->geometry().top() >= user->geometry().bottom(), "the cards stand side by side");
        shot(_app, QStringLiteral("mine_small"));

        // A notification puts the new figure and the user's new texts into the same widgets.
        QPointer<QWidget> keptView(view), keptAmount(amount), keptUser(user);
        auto *orgs = _page->findChild<ElidedText *>(QStringLiteral("userItem:加入机构"));
        QVERIFY(orgs);
        _server.replyEnvelope("GET", kIncome, js("{'repaymentAmount':1234567.8}"));
        EventBus::instance().commit(QStringLiteral("amountChanged"));
        QTRY_VERIFY2(amountShown(QStringLiteral("1,234,567.80")), qPrintable(amount->text()));
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所")),
                  company(QStringLiteral("c2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("西湖区人民调解委员会"))},
                 true);
        QTRY_COMPARE(orgs->text(), QStringLiteral("杭州明衡律师事务所,西湖区人民调解委员会"));
        QVERIFY(keptView && keptAmount && keptUser);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("viewPayable")), view);
        QCOMPARE(_page->findChild<QLabel *>(QStringLiteral("pendingAmount")), amount);

        // The bank cards: each masked number whole, however long the bank's name, and beside the panel's scroll
        // bar (two cards and the add tile are taller than the panel).
        _page->selectMenu(int(_page->menuTitles().indexOf(QStringLiteral("银行卡管理"))));
        QList<FitTextLabel *> numbers;
        QTRY_VERIFY2((numbers = _page->currentPanelPage()->findChildren<FitTextLabel *>(QStringLiteral("maskedNumber"))).size() == 2 &&
                         numbers[0]->isVisible(),
                     qPrintable(pagekit::labelTexts(_page->currentPanelPage()).join(QLatin1Char('|'))));
        QCOMPARE(numbers[0]->text(), QStringLiteral("**** **** **** 4567"));
        for (FitTextLabel *number : std::as_const(numbers))
            QTRY_VERIFY2(pagekit::shownWhole(number) && number->isWhole(), qPrintable(number->text() + QStringLiteral(" is cut")));
        auto *bank = _page->currentPanelPage()->findChild<QLabel *>(QStringLiteral("bankName"));
        QVERIFY(bank);
        QTRY_COMPARE(bank->toolTip(), bank->text()); // cut here, whole in its tool tip
        shot(_page->currentPanelPage(), QStringLiteral("mine_bank_small")); // the panel lies below the window's edge

        // The ranking: the first thing that is wrong with it, empty once it is laid out as it should be.
        _page->selectMenu(int(_page->menuTitles().indexOf(QStringLiteral("机构账单"))));
        const auto rankingFault = [this]() -> QString {
            const QList<QLabel *> amounts = _page->currentPanelPage()->findChildren<QLabel *>(QStringLiteral("memberAmount"));
            if (amounts.size() != 2)
                return QStringLiteral("%1 amounts").arg(amounts.size());
            for (QLabel *a : amounts) {
                auto *name = a->parentWidget()->findChild<QLabel *>(QStringLiteral("memberName"));
                if (!name)
                    return QStringLiteral("no name beside ") + a->text();
                if (!pagekit::shownWhole(a) || !pagekit::textWhole(a))
                    return QStringLiteral("cut: ") + a->text();
                // Beside the name or under it (a narrow cell), never over it.
                if (name->geometry().intersects(a->geometry()) || (name->geometry().bottom() >= a->geometry().top() &&
                                                                   name->geometry().right() >= a->geometry().left()))
                    return QStringLiteral("overlap: ") + name->text();
                // A name keeps the room of five characters (or its own, when shorter) before it is cut.
                const QFontMetrics fm(name->font());
                const int sensible =
                    std::min(fm.horizontalAdvance(name->text()), fm.horizontalAdvance(QStringLiteral("欧阳明衡律")));
                if (name->contentsRect().width() < sensible)
                    return QStringLiteral("squeezed: ") + name->text();
                if (!pagekit::shownWhole(name))
                    return QStringLiteral("outside: ") + name->text();
                if (!pagekit::textWhole(name) && name->toolTip() != name->text())
                    return QStringLiteral("cut without a tool tip: ") + name->text();
            }
            return {};
        };
        QTRY_COMPARE(rankingFault(), QString());
        // The long name is the one cut here (the test would prove nothing if every name fitted).
        const QList<QLabel *> names = _page->currentPanelPage()->findChildren<QLabel *>(QStringLiteral("memberName"));
        QVERIFY(std::any_of(names.cbegin(), names.cend(), [](QLabel *n) { return !pagekit::textWhole(n); }));
        shot(_page->currentPanelPage(), QStringLiteral("mine_organ_small"));
    }

    // The least window with the rail: the page's column (header and menu) is its one scrolling area, the
    // menu has none of its own and the panel stands beside the column, not inside it; every entry whole;
    // a chosen entry's page in sight at once, the column left where it was; one entry looks selected, also
    // after the column scrolled under a resting pointer; every stop of the keyboard has a name.
    void smallWindowOneScrollArea() {
        _server.replyEnvelope("GET", kHelp,
                              js("[{'id':'h1','title':'如何更新案件状态','content':'<p>进入案件详情</p>'}]"));
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"),
                          QStringLiteral("杭州明衡律师事务所"))});
        QWidget *host = openBesideTheRail();
        // What follows the page in the window (the rail would, in the main window): where Tab goes next.
        auto *after = new QPushButton(QStringLiteral("下一个"), host);
        after->setGeometry(0, 0, 40, 20); // in the rail's place, outside the page's layout
        after->show();
        QTRY_COMPARE(_page->menuTitles().size(), 8);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        QVERIFY(_page->isSplit());
        RefreshListView *column = _page->pullArea();
        QVERIFY(column);

        // Scrolling areas: visible and free to scroll up and down; none inside another.
        const auto nestedScrolling = [this]() -> QString {
            QList<QAbstractScrollArea *> areas;
            for (auto *a : _page->findChildren<QAbstractScrollArea *>())
                if (a->isVisible() && a->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                    areas << a;
            for (QAbstractScrollArea *inner : areas)
                for (QAbstractScrollArea *outer : areas)
                    if (inner != outer && outer->isAncestorOf(inner))
                        return inner->objectName() + QStringLiteral(" inside ") + outer->objectName();
            return {};
        };
        QCOMPARE(nestedScrolling(), QString());
        QVERIFY(column->verticalScrollBar()->maximum() > 0); // the column is the one that scrolls

        // Every entry whole: its row, its icon and its title, on one line: a smaller font where the row is
        // narrow, cut with an ellipsis (whole in its tool tip) only past the smallest, never a character or two
        // on a second line. The six-character titles read whole.
        const auto entryFault = [this]() -> QString {
            for (ListCellTitle *r : _page->menuRows()) {
                auto *title = r->findChild<QLabel *>(QStringLiteral("listCellTitle"));
                if (!title || !pagekit::shownWhole(r) || !pagekit::shownWhole(title))
                    return QStringLiteral("cut across: ") + r->accessibleName();
                const QString name = r->accessibleName();
                const bool whole = title->text() == name ||
                                   (name.size() > 6 && title->text().endsWith(QChar(0x2026)) && title->toolTip() == name);
                if (title->wordWrap() || !whole || !pagekit::textWhole(title))
                    return QStringLiteral("title cut or broken: ") + title->text();
                for (QWidget *w : r->findChildren<QWidget *>())
                    if (w->size() == QSize(30, 24) && !r->rect().contains(QRect(w->mapTo(r, QPoint(0, 0)), w->size())))
                        return QStringLiteral("icon cut: ") + r->accessibleName();
            }
            return {};
        };
        QTRY_COMPARE(entryFault(), QString());
        shot(_app, QStringLiteral("mine_split_667"));

        // A cut title's whole text shows where the pointer rests on it.
        int cutTitles = 0;
        for (ListCellTitle *r : _page->menuRows()) {
            auto *title = r->findChild<QLabel *>(QStringLiteral("listCellTitle"));
            if (!title->text().endsWith(QChar(0x2026)) || !r->isVisible())
                continue;
            // Scrolled into sight first, by the area that holds it.
            for (QWidget *p = r->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(p); area && area->viewport()->isAncestorOf(r)) {
                    QScrollBar *bar = area->verticalScrollBar();
                    bar->setValue(bar->value() + r->mapTo(area->viewport(), QPoint(0, 0)).y());
                    break;
                }
            const QPoint at = title->rect().center();
            QWidget *window = title->window();
            QTRY_VERIFY(window->rect().contains(title->mapTo(window, at)));
            QWidget *under = window->childAt(title->mapTo(window, at));
            QVERIFY(under);
            QHelpEvent help(QEvent::ToolTip, under->mapFromGlobal(title->mapToGlobal(at)), title->mapToGlobal(at));
            QApplication::sendEvent(under, &help);
            QTRY_COMPARE(QToolTip::text(), r->accessibleName());
            QToolTip::hideText();
            ++cutTitles;
        }
        QVERIFY(cutTitles > 0);

        // "帮助与反馈", scrolled into sight and chosen: its page shows whole beside the column, which stays put.
        ListCellTitle *help = _page->menuRows().at(6);
        QCOMPARE(help->accessibleName(), QStringLiteral("帮助与反馈"));
        column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
        const auto inView = [column](QWidget *w) {
            return column->viewport()->rect().contains(QRect(w->mapTo(column->viewport(), QPoint(0, 0)), w->size()));
        };
        QTRY_VERIFY(inView(help));
        const int scrolled = column->verticalScrollBar()->value();
        QTest::mouseClick(help, Qt::LeftButton, {}, help->rect().center());
        QCOMPARE(_page->selectedMenuIndex(), 6);
        QWidget *shown = nullptr;
        QTRY_VERIFY((shown = qobject_cast<HelpFeedbackPage *>(_page->currentPanelPage())) && shown->isVisible());
        QTRY_VERIFY(static_cast<HelpFeedbackPage *>(shown)->list());
        QCOMPARE(column->verticalScrollBar()->value(), scrolled);
        const QRect onScreen(shown->mapTo(_app, QPoint(0, 0)), shown->size());
        QVERIFY2(QRect(QPoint(0, 0), _app->size()).contains(onScreen) && onScreen.height() >= 200,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(onScreen.x())
                                .arg(onScreen.y())
                                .arg(onScreen.width())
                                .arg(onScreen.height())));
        QCOMPARE(nestedScrolling(), QString());
        shot(_app, QStringLiteral("mine_split_help_667"));

        // The pointer rests on "系统设置"; the column scrolls under it: only the chosen entry looks selected.
        QPointer<ListCellTitle> settings = _page->menuRows().at(7);
        // A late answer that changes nothing the rows show (the reminder asked again) keeps them: rows made
        // anew would lose the pointer resting on one.
        emit CaseIndexRegisterNotifyModel::instance().changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(settings);
        QTRY_VERIFY(settings && inView(settings));
        QTest::mouseMove(settings, settings->rect().center());
        if (!settings->underMouse()) {
            // The window of an earlier test may still count as the one under the pointer: the entry as
            // Qt would deliver it.
            const QPointF at = settings->rect().center();
            QEnterEvent enter(at, settings->mapTo(settings->window(), at), settings->mapToGlobal(at));
            QApplication::sendEvent(settings, &enter);
        }
        QTRY_VERIFY(settings && settings->isHighlighted());
        column->verticalScrollBar()->setValue(std::max(0, scrolled - 120));
        QVERIFY(settings); // the same row: scrolling builds nothing anew
        QTRY_VERIFY(!settings->rect().contains(settings->mapFromGlobal(QCursor::pos())));
        QStringList highlighted;
        for (ListCellTitle *r : _page->menuRows())
            if (r->isHighlighted())
                highlighted << r->accessibleName();
        QCOMPARE(highlighted, QStringList{QStringLiteral("帮助与反馈")});

        // Every stop of the keyboard on the page says what it is, whichever entry's page is shown.
        QStringList unnamed;
        for (int entry = 0; entry < _page->menuTitles().size(); ++entry) {
            _page->selectMenu(entry);
            QTRY_VERIFY(_page->currentPanelPage() && _page->currentPanelPage()->isVisible());
            for (QWidget *w : _page->findChildren<QWidget *>()) {
                if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                    continue;
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
                if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << _page->menuTitles().at(entry) + QLatin1Char(' ') +
                                   QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') +
                                   w->objectName();
            }
        }
        QCOMPARE(unnamed, QStringList());
        // Tab goes from control to control: neither the page nor its scrolling column is a stop of its own.
        QWidget *first = _page->findChild<QWidget *>(QStringLiteral("editPersonInfo"));
        QVERIFY(first);
        _app->activateWindow();
        first->setFocus(Qt::TabFocusReason);
        // In reading order: the header, the menu, the panel's page; then out of the page, never round
        // inside it.
        QStringList stops;
        for (int i = 0; i < 60 && QApplication::focusWidget() && _page->isAncestorOf(QApplication::focusWidget());
             ++i) {
            QWidget *at = QApplication::focusWidget();
            QVERIFY2(at != _page && at != column, qPrintable(stops.join(QLatin1Char('|'))));
            stops << at->accessibleName();
            QTest::keyClick(at, Qt::Key_Tab);
        }
        QVERIFY2(!stops.contains(QString()), qPrintable(stops.join(QLatin1Char('|'))));
        QVERIFY2(QApplication::focusWidget() == after, qPrintable(stops.join(QLatin1Char('|'))));
        const QStringList menu = _page->menuTitles();
        const auto rowsAt = stops.indexOf(menu.first());
        QVERIFY2(rowsAt > 0 && stops.mid(rowsAt, menu.size()) == menu, qPrintable(stops.join(QLatin1Char('|'))));
    }

    // Every entry's icon, the chosen one's too, is tinted in the menu's translucent grey (0x4D3C3C43), not in
    // the labels' darker grey.
    void menuIconsTinted() {
        QCOMPARE(Colours::kMenuIconGrey, QRgb(0x4D3C3C43));
        open({company(QStringLiteral("c1"), QStringLiteral("2"))});
        _page->selectMenu(2);
        const QColor tint = QColor::fromRgba(Colours::kMenuIconGrey);
        QCOMPARE(_page->menuRows().size(), 8);
        for (ListCellTitle *row : _page->menuRows()) {
            QWidget *icon = nullptr;
            for (QWidget *w : row->findChildren<QWidget *>())
                if (w->size() == QSize(30, 24))
                    icon = w;
            QVERIFY2(icon, qPrintable(row->accessibleName()));
            // The darkest pixel is a solid stroke: the tint laid over the row's background (the corner's colour).
            const QImage picture = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor ground = picture.pixelColor(0, 0);
            QColor solid = ground;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qGray(picture.pixel(x, y)) < qGray(solid.rgb()))
                        solid = picture.pixelColor(x, y);
            const auto over = [&](int tinted, int under) {
                return int(std::lround(tinted * tint.alphaF() + under * (1 - tint.alphaF())));
            };
            const auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
            QVERIFY2(near(solid.red(), over(tint.red(), ground.red())) &&
                         near(solid.green(), over(tint.green(), ground.green())) &&
                         near(solid.blue(), over(tint.blue(), ground.blue())),
                     qPrintable(row->accessibleName() + QLatin1Char(' ') + solid.name() + QStringLiteral(" on ") +
                                ground.name()));
        }
    }

    // In a low window (the column beside the panel) every value of the user card gets the height of the
    // lines it shows, with the demo's four organisations and a description of two lines, and the bill
    // tiles read "费用明细" and "累计收益" whole.
    void userCardAndTilesInALowWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("667x375") << QSize(667, 375);
        QTest::newRow("900x375") << QSize(900, 375);
    }
    void userCardAndTilesInALowWindow() {
        QFETCH(QSize, window);
        UserInfo u = demoUser();
        u.description = QStringLiteral("专注金融债权清收与诉讼执行十年。");
        signIn(_server, u);
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所")),
                  company(QStringLiteral("c2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("西湖区人民调解委员会")),
                  company(QStringLiteral("c3"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("钱塘商事调解中心")),
                  company(QStringLiteral("c4"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("浙江之江律师事务所"))});
        openBesideTheRail(window);
        QVERIFY(testsupport::laidOutAt(_app, window));
        QTRY_VERIFY(_page->isSplit());
        QWidget *card = _page->findChild<QWidget *>(QStringLiteral("userCard"));
        QVERIFY(card);
        // The first value whose lines do not fit the height it got, or that stands outside its card.
        const auto cutValue = [&]() -> QString {
            for (ElidedText *v : card->findChildren<ElidedText *>()) {
                if (!v->isVisible())
                    return v->objectName() + QStringLiteral(" hidden");
                const int needed = v->heightForWidth(v->width());
                if (v->height() < needed)
                    return QStringLiteral("%1: %2 of %3 px").arg(v->objectName()).arg(v->height()).arg(needed);
                if (!card->rect().contains(QRect(v->mapTo(card, QPoint(0, 0)), v->size())))
                    return v->objectName() + QStringLiteral(" outside its card");
            }
            return {};
        };
        ElidedText *description = nullptr;
        QTRY_VERIFY((description = card->findChild<ElidedText *>(QStringLiteral("userItem:个人描述"))) &&
                    description->text() == u.description);
        QTRY_COMPARE(cutValue(), QString());
        // Nothing in the column asks for more width than the column has: a layout measures the heights of
        // what it squeezes at the wider width.
        QWidget *column = _page->findChild<QWidget *>(QStringLiteral("mineColumn"));
        QVERIFY2(column->minimumSizeHint().width() <= column->width(),
                 qPrintable(QStringLiteral("%1 of %2 px").arg(column->minimumSizeHint().width()).arg(column->width())));
        // Both texts do take two lines here: the test would show nothing with one.
        const int line = description->fontMetrics().height();
        QCOMPARE(description->heightForWidth(description->width()), 2 * line);
        auto *orgs = card->findChild<ElidedText *>(QStringLiteral("userItem:加入机构"));
        QCOMPARE(orgs->heightForWidth(orgs->width()), 2 * line);
        QVERIFY(orgs->isElided());

        // The tiles: their labels whole, inside the tile.
        for (const QString &label : {QStringLiteral("费用明细"), QStringLiteral("累计收益")}) {
            QWidget *tile = _page->findChild<QWidget *>(QStringLiteral("billTile:") + label);
            QVERIFY(tile);
            QLabel *text = nullptr;
            for (QLabel *l : tile->findChildren<QLabel *>())
                if (l->text() == label)
                    text = l;
            QVERIFY2(text, qPrintable(label));
            QTRY_VERIFY2(pagekit::shownWhole(text) && pagekit::textWhole(text),
                         qPrintable(QStringLiteral("%1: %2 of %3 px")
                                        .arg(label)
                                        .arg(text->contentsRect().width())
                                        .arg(text->fontMetrics().horizontalAdvance(label))));
        }
        shot(_app, QStringLiteral("mine_user_card_%1").arg(window.width()));
        shot(column, QStringLiteral("mine_column_%1").arg(window.width())); // the whole column, below the window's edge too
    }

    // In the low window (667×375) "加入机构" takes its two lines: the names whole where two lines hold them,
    // cut with an ellipsis at the end of the second where they do not (all of them in the tool tip).
    void joinedOrganisationsInTheLowWindow_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("cut");
        QTest::newRow("two names on two lines")
            << QStringList{QStringLiteral("杭州明衡律师事务所"), QStringLiteral("西湖区人民调解委员会")} << false;
        QTest::newRow("four names cut on the second line")
            << QStringList{QStringLiteral("杭州明衡律师事务所"), QStringLiteral("西湖区人民调解委员会"),
                           QStringLiteral("上海浦东新区金融纠纷调解中心"),
                           QStringLiteral("北京市朝阳区律师协会调解中心")}
            << true;
    }
    void joinedOrganisationsInTheLowWindow() {
        QFETCH(QStringList, names);
        QFETCH(bool, cut);
        QList<Company> companies;
        for (int i = 0; i < names.size(); ++i)
            companies << company(QStringLiteral("c%1").arg(i), QStringLiteral("2"), QStringLiteral("-1"), names.at(i));
        belongTo(companies);
        openBesideTheRail();
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        QTRY_VERIFY(_page->isSplit());
        ElidedText *orgs = nullptr;
        QTRY_VERIFY((orgs = _page->findChild<ElidedText *>(QStringLiteral("userItem:加入机构"))) &&
                    orgs->text() == names.join(QLatin1Char(',')) && orgs->isVisible());
        const int line = orgs->fontMetrics().height();
        // Two lines asked for at its width, and given.
        QTRY_COMPARE(orgs->heightForWidth(orgs->width()), 2 * line);
        QTRY_VERIFY2(orgs->height() >= 2 * line, qPrintable(QString::number(orgs->height())));
        QCOMPARE(orgs->isElided(), cut);
        QCOMPARE(orgs->toolTip(), cut ? names.join(QLatin1Char(',')) : QString());
        QWidget *card = _page->findChild<QWidget *>(QStringLiteral("userCard"));
        QVERIFY(card->rect().contains(QRect(orgs->mapTo(card, QPoint(0, 0)), orgs->size())));
        // The second line is painted.
        const QImage picture = orgs->grab().toImage();
        const int top = std::max(0, (orgs->height() - 2 * line) / 2) + line;
        int ink = 0;
        for (int y = top; y < top + line && y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ink += qAlpha(picture.pixel(x, y)) > 0 && qGray(picture.pixel(x, y)) < 128;
        QVERIFY(ink > 0);
        shot(_app, QStringLiteral("mine_orgs_667"));
    }

    // In the low window a chosen entry leaves the column where it was scrolled to: clicked at the column's foot
    // (also after the time Qt's lists take to scroll to a pressed row), or reached by the arrow keys, which bring
    // the new entry into sight without a jump to the top.
    void choosingInTheLowWindowKeepsThePlace_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("系统设置 clicked") << "系统设置" << false;
        QTest::newRow("帮助与反馈 clicked") << "帮助与反馈" << false;
        QTest::newRow("系统设置 by the down arrow") << "系统设置" << true;
        QTest::newRow("机构账单 by the up arrow") << "机构账单" << true;
    }
    void choosingInTheLowWindowKeepsThePlace() {
        QFETCH(QString, entry);
        QFETCH(bool, byKey);
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"))});
        openBesideTheRail();
        QTRY_COMPARE(_page->menuTitles().size(), 8);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        RefreshListView *column = _page->pullArea();
        QScrollBar *bar = column->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const auto inView = [column](QWidget *w) {
            return column->viewport()->rect().contains(QRect(w->mapTo(column->viewport(), QPoint(0, 0)), w->size()));
        };
        const int at = int(_page->menuTitles().indexOf(entry));
        QVERIFY(at >= 0);
        ListCellTitle *row = _page->menuRows().at(at);
        if (!byKey) {
            bar->setValue(bar->maximum());
            QTRY_VERIFY(inView(row));
            const int scrolled = bar->value();
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            QCOMPARE(_page->selectedMenuIndex(), at);
            QTRY_VERIFY(_page->currentPanelPage() && _page->currentPanelPage()->isVisible());
            QTest::qWait(QApplication::doubleClickInterval() + 200); // Qt's delayed scroll to a pressed row
            QCOMPARE(bar->value(), scrolled);
            return;
        }
        // From the neighbour, given the keyboard at the column's foot (the last entry) or in the middle (the first).
        const bool down = at == _page->menuRows().size() - 1;
        ListCellTitle *from = _page->menuRows().at(down ? at - 1 : at + 1);
        bar->setValue(down ? bar->maximum() : 0);
        from->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(inView(from));
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0); // the header stands above the menu
        QTest::keyClick(from, down ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(_page->selectedMenuIndex(), at);
        QTRY_VERIFY(row->hasFocus());
        QTRY_VERIFY(inView(row));
        QVERIFY2(std::abs(bar->value() - scrolled) <= row->height() + 10, qPrintable(QString::number(bar->value())));
    }

    // 系统设置 in the low window: its list ends above the pinned "退出登录" bar, and every row comes whole into
    // the list's view as it scrolls.
    void settingsRowsReachableInTheLowWindow() {
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"))});
        openBesideTheRail();
        QTRY_COMPARE(_page->menuTitles().size(), 8);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        _page->selectMenu(int(_page->menuTitles().indexOf(QStringLiteral("系统设置"))));
        SystemSettingPage *settings = nullptr;
        QTRY_VERIFY((settings = qobject_cast<SystemSettingPage *>(_page->currentPanelPage())) && settings->isVisible());
        auto *list = settings->findChild<QScrollArea *>();
        QVERIFY(list);
        QWidget *logoutBar = settings->findChild<QWidget *>(QStringLiteral("logoutBar"));
        QVERIFY(logoutBar && logoutBar->isVisible());
        const QRect view(list->viewport()->mapTo(settings, QPoint(0, 0)), list->viewport()->size());
        QVERIFY2(view.bottom() < logoutBar->mapTo(settings, QPoint(0, 0)).y(), "the list runs under the bar");
        QVERIFY(QRect(QPoint(0, 0), settings->size()).contains(logoutBar->geometry()));
        QList<QWidget *> rows{settings->pushSwitch(), static_cast<QWidget *>(settings->accountSecurityRow()),
                              settings->clearCacheRow(), settings->agreementRow()};
        if (settings->versionRow())
            rows << settings->versionRow() << settings->downloadRow();
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0); // the low window does not hold them all
        for (QWidget *row : rows) {
            list->ensureWidgetVisible(row, 0, 0);
            const QRect r(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
            QVERIFY2(list->viewport()->rect().contains(r), qPrintable(row->accessibleName()));
        }
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        const QRect last(rows.last()->mapTo(list->viewport(), QPoint(0, 0)), rows.last()->size());
        QVERIFY(list->viewport()->rect().contains(last));
        shot(_app, QStringLiteral("mine_settings_last_row_667"));
    }

    // A pull on the help list inside the page's pull area: the list reloads its articles and shows its
    // indicator; the page's own never shows at the same time.
    void pullOnThePanelListPullsOnlyIt() {
        _server.replyEnvelope("GET", kHelp,
                              js("[{'id':'h1','title':'如何更新案件状态','content':'<p>进入案件详情</p>'},"
                                 "{'id':'h2','title':'如何提现','content':'<p>我的账单</p>'}]"));
        open({company(QStringLiteral("c1"), QStringLiteral("2"))});
        _page->selectMenu(int(_page->menuTitles().indexOf(QStringLiteral("帮助与反馈"))));
        HelpFeedbackPage *help = nullptr;
        QTRY_VERIFY((help = qobject_cast<HelpFeedbackPage *>(_page->currentPanelPage())) && help->list() &&
                    help->articles().size() == 2);
        FinanceRowList *list = help->list();
        RefreshListView *outer = _page->pullArea();
        QVERIFY(outer->isAncestorOf(list)); // the page's area holds the panel here
        QSignalSpy inner(list, &RefreshListView::refreshRequested);
        bool both = false;
        QString seen; // where both showed first: the list's state and the page's
        const auto idle = [](RefreshListView *l) { return l->headerState() == RefreshListView::HeaderState::idle; };
        const auto check = [&](const char *where) {
            if (!both && !idle(list) && !idle(outer))
                seen = QStringLiteral("%1: %2 %3")
                           .arg(QLatin1String(where))
                           .arg(int(list->headerState()))
                           .arg(int(outer->headerState()));
            both |= !idle(list) && !idle(outer);
        };
        // QScroller follows the pointer on its own frame timer; a loaded machine may miss a pull.
        for (int attempt = 0; attempt < 3 && inner.isEmpty(); ++attempt) {
            QWidget *on = list->rowWidget(0);
            QTest::mousePress(on, Qt::LeftButton, {}, QPoint(100, 10));
            for (int i = 1; i <= 20; ++i) {
                QTest::mouseMove(on, QPoint(100, 10 + 14 * i), 16);
                check("drag");
            }
            QTest::qWait(30);
            QTest::mouseRelease(on, Qt::LeftButton, {}, QPoint(100, 290), 16);
            check("release");
            (void)QTest::qWaitFor([&] { return !inner.isEmpty(); }, 3000);
            check("reload");
        }
        QCOMPARE(inner.count(), 1);
        QVERIFY2(!both, qPrintable(QStringLiteral("the page's indicator showed with the list's, ") + seen));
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
