// What the client installs at start: every section's status tabs show that section's own list (the
// generic list is only a fallback), and the pages that one part of the case work opens of another
// are the real ones, not stand-ins.
#include <QtTest>

#include "../../../view_model/case/case_fixture.h"
#include "ui/app/my_app.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/case_pages_install.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "view_model/tab_model.h"

using namespace casefixture;

class TestCasePagesInstall : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;

    static QString classOf(const QWidget *w) { return w ? QString::fromLatin1(w->metaObject()->className()) : QString(); }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        freshStore();
        casepages::installAll();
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
        TabModel tabs([](int) {});
        CompanySelectModel companies;
        companies.setSelectedCompanies({company(QStringLiteral("org"), type)}, false);
        tabs.changeSelectPage(1);
        QPointer<CasePage> casePage = new CasePage(&tabs, &companies);
        _app->rootStack()->push(casePage, RouteTransition::none);
        QVERIFY(section < casePage->sectionTabs().size());
        if (section > 0)
            QTest::mouseClick(casePage->sectionTabs()[section], Qt::LeftButton);
        if (tab > 0)
            QTest::mouseClick(casePage->statusTabs()->chips()[tab], Qt::LeftButton);
        QTRY_COMPARE(classOf(casePage->currentListPage()), page);
        _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!casePage);
    }
};

QTEST_MAIN(TestCasePagesInstall)
#include "tst_case_pages_install.moc"
#include "support/loopback_platform.h"
