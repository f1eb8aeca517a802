// The dialogs of the start, in the real window over the loopback platform: the newest notice, the
// update offer and the case-index reminder come one at a time in that order, each once the one before
// has closed, never over a side window the user opened; and a law firm's reminder is asked for once
// the organisation is known, also when the list arrives after the home page opened.
#include <QtTest>

#include <QAccessible>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "../../../view_model/home/home_fixture.h"
#include "../../../view_model/mine/settings_fixture.h"
#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/update_dialog.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"
#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"

using namespace homefixture;

namespace {
const QString kCompanies = QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg");

json::value wire(const QList<Company> &list) {
    json::array a;
    for (const Company &c : list)
        a.push_back(c.toJson());
    return a;
}
} // namespace

class TestStartupDialogs : public QObject {
    Q_OBJECT
    PlatformServer _server;
    std::unique_ptr<MyApp> _app;
    std::unique_ptr<TabModel> _tabs;

    // What lies over the window, bottom to top: "notice", "update", "reminder", "side" or "other".
    QStringList overlays() const {
        QStringList out;
        QList<PageStack *> stacks = _app->rootStack()->findChildren<PageStack *>();
        stacks.prepend(_app->rootStack());
        for (PageStack *s : stacks)
            for (Route *r : s->routes()) {
                if (!r->isOverlay() || r->isFinished())
                    continue;
                QWidget *w = r->widget();
                out << (qobject_cast<NewestInformationDialog *>(w) ? QStringLiteral("notice")
                        : qobject_cast<UpdateDialog *>(w)          ? QStringLiteral("update")
                        : qobject_cast<CenterAlert *>(w)           ? QStringLiteral("reminder")
                        : qobject_cast<SideWindow *>(w)            ? QStringLiteral("side")
                                                                   : QStringLiteral("other"));
            }
        return out;
    }
    template <class T>
    T *top() const {
        Route *r = _app->rootStack()->top();
        return r ? qobject_cast<T *>(r->widget()) : nullptr;
    }
    HomePage *openHome() {
        auto *page = new HomePage(_tabs.get());
        _app->rootStack()->push(page, RouteTransition::none);
        return page;
    }
    // All three have something to say: a notice, a newer build and December to register.
    void answerEverything() {
        _server.replyEnvelope("GET", kNewestNotice,
                              json::object{{"id", "n9"}, {"title", "平台公告"}, {"content", "<p>正文</p>"}});
        _server.replyEnvelope("GET", settingsfixture::kVersionPath,
                              settingsfixture::version("https://dl.example.cn/c", true, false, QStringLiteral("可选升级")));
        _server.replyEnvelope("GET", kCaseIndexPush, json::object{{"reportYear", 2026}, {"reportMonth", 12}});
        _server.replyEnvelope("GET", QStringLiteral("/user-service/informationI/getInformationById/n9"),
                              json::object{{"id", "n9"}, {"title", "平台公告"}, {"content", "<p>正文</p>"}});
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
    }

    void init() {
        setNewestNoticeDelayForTesting(50);
        setStartUpdateCheckDelayForTesting(100);
        _server.clearRoutes();
        _server.clearRequests();
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404, QStringLiteral("无")); });
        answerAll(_server);
        _tabs = std::make_unique<TabModel>([](int) {});
        _app = std::make_unique<MyApp>();
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->resize(1400, 900);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
    }
    void cleanup() {
        _app.reset();
        _tabs.reset();
        setNewestNoticeDelayForTesting(1000);
        setStartUpdateCheckDelayForTesting(2000);
        QTest::qWait(20);
    }

    // One at a time, in their order, each after the one before has closed. The reminder is ready
    // first and the update second, yet the notice still comes first.
    void oneAtATimeInOrder() {
        const QList<Company> firm{company("c1", "2")};
        _server.replyEnvelope("GET", kCompanies, wire(firm));
        select(firm);
        CaseIndexRegisterNotifyModel::instance().resetForTesting();
        answerEverything();
        setNewestNoticeDelayForTesting(600);
        openHome();
        QTRY_VERIFY(!_server.requestsTo(kCaseIndexPush).isEmpty());
        QTRY_VERIFY(!_server.requestsTo(settingsfixture::kVersionPath).isEmpty());
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("notice")});
        QTest::qWait(300); // the others are ready, and wait
        QCOMPARE(overlays(), QStringList{QStringLiteral("notice")});
        top<NewestInformationDialog>()->dismiss();
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("update")});
        QTest::mouseClick(top<UpdateDialog>()->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("reminder")});
        QVERIFY(CaseIndexRegisterNotifyModel::instance().alertShown());
        QTest::mouseClick(top<CenterAlert>()->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(overlays(), QStringList());
    }

    // "点击查看详情" of the notice opens its side window: the update offer waits until the user has
    // closed it, and so does every dialog after it.
    void neverOverASideWindow() {
        select({});
        answerEverything();
        openHome();
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("notice")});
        QTest::mouseClick(top<NewestInformationDialog>()->detailLink(), Qt::LeftButton);
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("side")});
        QTRY_VERIFY(!_server.requestsTo(settingsfixture::kVersionPath).isEmpty());
        QTest::qWait(600); // the offer is ready and waits
        QCOMPARE(overlays(), QStringList{QStringLiteral("side")});
        auto *side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget());
        QVERIFY(side);
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("update")});
    }

    // While the notice, and then the update offer, lies over the home page, the page takes no press: not a screen
    // reader's, not a key, not a click, on its "详情" of the news. Once both are closed the page has its own state
    // back and a press is taken again.
    void overlaysHoldThePageBeneath() {
        select({});
        answerEverything();
        HomePage *home = openHome();
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("notice")});
        const int depth = _app->rootStack()->depth();
        const auto details = [home] { return home->findChild<QAbstractButton *>(QStringLiteral("newsList")); };
        QTRY_VERIFY(details());
        const auto pressEveryWay = [&] {
            QAbstractButton *b = details();
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(!b->isDown()); // a press taken shows the button down until its click
            QTest::keyClick(b, Qt::Key_Space);
            QTest::mouseClick(b, Qt::LeftButton);
            QCoreApplication::processEvents();
        };
        pressEveryWay();
        QCOMPARE(_app->rootStack()->depth(), depth);
        QCOMPARE(overlays(), QStringList{QStringLiteral("notice")});

        top<NewestInformationDialog>()->dismiss();
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("update")});
        pressEveryWay();
        QCOMPARE(_app->rootStack()->depth(), depth);
        QCOMPARE(overlays(), QStringList{QStringLiteral("update")});

        QTest::mouseClick(top<UpdateDialog>()->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(overlays(), QStringList());
        QTRY_VERIFY(details()->isEnabled());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(details());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(details()->isDown()); // taken: down until its click
        QTRY_VERIFY(!details()->isDown());
    }

    // The first sign-in of a law firm's user: the home page opens before the organisations are known.
    // The pending month is asked for once they arrive, and the reminder shows.
    void reminderAskedOnceTheOrganisationIsKnown() {
        select({});
        CaseIndexRegisterNotifyModel::instance().resetForTesting();
        _server.replyEnvelope("GET", kCaseIndexPush, json::object{{"reportYear", 2026}, {"reportMonth", 12}});
        openHome();
        QTest::qWait(300);
        QVERIFY(_server.requestsTo(kCaseIndexPush).isEmpty()); // nothing to ask without an organisation
        CompanySelectModel::instance().setSelectedCompanies({company("c1", "2")});
        QTRY_COMPARE(_server.requestsTo(kCaseIndexPush).size(), 1);
        QTRY_COMPARE(overlays(), QStringList{QStringLiteral("reminder")});
        bool found = false;
        for (QLabel *l : top<CenterAlert>()->findChildren<QLabel *>())
            found = found || l->text().contains(QStringLiteral("请填写您所在区域12月份的立案指标"));
        QVERIFY(found);
        // Another organisation later asks nothing more.
        CompanySelectModel::instance().setSelectedCompanies({company("c1", "2"), company("c2", "2")});
        CompanySelectModel::instance().upSelectedCompany(company("c2", "2"));
        QTest::qWait(300);
        QCOMPARE(_server.requestsTo(kCaseIndexPush).size(), 1);
    }
};

QTEST_MAIN(TestStartupDialogs)
#include "tst_startup_dialogs.moc"
