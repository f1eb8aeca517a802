// The route table: every name the client knows turns into its page with its arguments and its
// transition; names are compared exactly, and a name nobody added shows which name it was.
#include <QLabel>
#include <QtTest>

#include "manager/sp_helper.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"
#include "ui/pages/case/litigation/doc_template_page.h"
#include "ui/pages/case/litigation/litigation_info_root_page.h"
#include "ui/pages/mine/bank_card_detail_page.h"
#include "ui/pages/root/tab_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/route_registry.h"
#include "view_model/case/mediate/mediate_list_model.h"

namespace {
// Builds the argument map for the image viewer rows. The two ids and the initialPage of 1 come
// back in nameOpensItsPage as a pageCount of 2 and a currentPage of 1, so those checks change
// together with this map.
QVariantMap images(bool withTypes) {
    QVariantMap m{{QStringLiteral("urls"), QStringList{QStringLiteral("f-1"), QStringLiteral("f-2")}},
                  {QStringLiteral("initialPage"), 1}};
    // Without types the key is left out altogether rather than set to an empty list, so the second
    // viewer row covers a missing key.
    if (withTypes)
        m.insert(QStringLiteral("fileSuffixes"), QStringList{QStringLiteral("pdf"), QStringLiteral("png")});
    return m;
}
} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT
    PlatformServer _server;
    PageHarness _w;

private slots:
    // Runs once before all rows. A failed QVERIFY here makes Qt Test skip every test function, so
    // no row runs against a half-started platform.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        // The start page goes on to sign-in without asking for the agreement first.
        QVERIFY(QCoro::waitFor(SpHelper::setUserAgree()));
        // The main window's tabs are the areas' own business (and start loads of their own); here
        // it is only the page the route "/" makes.
        for (int i = 0; i < 5; ++i)
            TabPage::setPageBuilder(i, [] { return new QWidget; });
    }
    // Qt Test calls this before every data row, not once per function, so each row pushes its page
    // into a newly opened window. Turning animations off does not affect the transition checks,
    // which read the value stored on the route.
    void init() {
        PageStack::setAnimationsEnabled(false);
        _w.open();
    }
    // Runs after a failed row too, so the static animation setting is restored whatever the
    // outcome. The window closes while animations are still off.
    void cleanup() {
        _w.close();
        PageStack::setAnimationsEnabled(true);
    }
    // The builders are set through a static call and would outlive this object, so the same five
    // indexes filled in initTestCase are given empty builders.
    void cleanupTestCase() {
        for (int i = 0; i < 5; ++i)
            TabPage::setPageBuilder(i, {});
    }

    // `shows`: what the page shows of its arguments ("editable", "read-only", "card b-1", "case level",
    // "no file types", "file types pdf,png", or the unknown page's text).
    void nameOpensItsPage_data() {
        // QFETCH looks these columns up by name and type, and each row must stream its values in
        // this order with matching types. That is why arguments are wrapped in QVariant explicitly
        // and transitions are cast to int.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("transition");
        QTest::addColumn<QString>("shows");
        const int slide = int(RouteTransition::slide);
        const int none = int(RouteTransition::none);
        MediateInfo mediate;
        mediate.caseId = QStringLiteral("c-3");
        mediate.mediateId = QStringLiteral("m-3");
        CaseDocTemplateDetail doc;
        doc.id = QStringLiteral("d-4");
        doc.caseId = QStringLiteral("c-4");
        ExternalMediationInfo external;
        external.caseId = QStringLiteral("c-5");
        BankCardInfo card;
        card.id = QStringLiteral("b-1");
        card.bankCardNo = QStringLiteral("6222020200112233445");
        const QString c1 = QStringLiteral("c-1");
        QTest::newRow("litigationCaseDetail")
            << "litigationCaseDetail" << QVariant(c1) << "LitigationCaseInfoRootPage" << slide << "editable";
        // Same argument and same page class as the row above; only the name differs, so the
        // read-only state has to come from the route name.
        QTest::newRow("litigationCaseDetailReadOnly")
            << "litigationCaseDetailReadOnly" << QVariant(c1) << "LitigationCaseInfoRootPage" << slide << "read-only";
        // An empty last column means the row checks only the page class, the transition and that
        // the page becomes visible.
        QTest::newRow("mediateCaseDetail")
            << "mediateCaseDetail" << QVariant::fromValue(mediate) << "MediateCaseInfoPage" << slide << "";
        QTest::newRow("caseDocumentTemplate")
            << "caseDocumentTemplate" << QVariant::fromValue(doc) << "DocumentTemplatePage" << slide << "case level";
        QTest::newRow("externalMediationDetail") << "externalMediationDetail" << QVariant::fromValue(external)
                                                 << "ExternalMediationDetailPage" << slide << "";
        QTest::newRow("addressList") << "addressList" << QVariant() << "AddressBookPage" << slide << "";
        QTest::newRow("splash") << "splash" << QVariant() << "SplashPage" << none << "";
        QTest::newRow("/") << "/" << QVariant() << "TabPage" << none << "";
        QTest::newRow("login") << "login" << QVariant() << "LoginPage" << int(RouteTransition::fullScreenDialog) << "";
        QTest::newRow("register") << "register" << QVariant() << "RegisterPage" << slide << "";
        QTest::newRow("organization") << "organization" << QVariant() << "OrganSearchPage" << slide << "";
        QTest::newRow("addressListSelect")
            << "addressListSelect" << QVariant() << "AddressListSearchPage" << slide << "";
        QTest::newRow("personInfo") << "personInfo" << QVariant() << "PersonInfoPage" << slide << "";
        QTest::newRow("bankCardDetail") << "bankCardDetail" << QVariant::fromValue(card) << "BankCardDetailPage"
                                        << slide << "card b-1";
        QTest::newRow("bankCardAddVerifyPhone") << "bankCardAddVerifyPhone" << QVariant(QStringLiteral("13800138000"))
                                                << "BankCardAddVerifyPhonePage" << slide << "";
        QTest::newRow("accountCancellation")
            << "accountCancellation" << QVariant() << "AccountCancellationPage" << slide << "";
        QTest::newRow("serviceNotice") << "serviceNotice" << QVariant() << "ServiceNoticeListPage" << slide << "";
        QTest::newRow("myCase") << "myCase" << QVariant() << "MyCasePage" << slide << "";
        QTest::newRow("caseStatus") << "caseStatus" << QVariant() << "CaseStatusPage" << none << "";
        QTest::newRow("upcomingCalendar") << "upcomingCalendar" << QVariant() << "TodoCalendarPage" << slide << "";
        QTest::newRow("newsList") << "newsList" << QVariant() << "NewsListPage" << slide << "";
        QTest::newRow("bigImagePreview") << "bigImagePreview" << QVariant(images(true)) << "BigImagePage" << slide
                                         << "file types pdf,png";
        // Shares its route name with the row above, so the row title is what tells the two apart
        // in the test output.
        QTest::newRow("bigImagePreview without fileSuffixes")
            << "bigImagePreview" << QVariant(images(false)) << "BigImagePage" << slide << "no file types";
        QTest::newRow("unknown name") << "settings" << QVariant() << "UnknownRoutePage" << slide
                                      << "No route defined for settings";
        // Differs from "login" only in the capital letter. Expecting slide instead of
        // fullScreenDialog shows that the transition lookup is exact as well, and the text names
        // the route without the argument 42.
        QTest::newRow("names are compared exactly")
            << "Login" << QVariant(42) << "UnknownRoutePage" << slide << "No route defined for Login";
    }
    void nameOpensItsPage() {
        QFETCH(QString, name);
        QFETCH(QVariant, arguments);
        QFETCH(QString, page);
        QFETCH(int, transition);
        QFETCH(QString, shows);
        // The transition is checked twice: here from the name alone, before a page exists, and
        // below on the route that was pushed.
        QCOMPARE(int(AppRouter::transitionFor(name)), transition);
        Route *route = AppRouter::pushNamed(_w.app->rootStack(), name, arguments);
        QCOMPARE(int(route->transition()), transition);
        // QPointer becomes null if the page is destroyed, where a raw pointer would dangle while
        // the event loop runs below.
        QPointer<QWidget> widget(route->widget());
        QVERIFY(widget);
        // The meta-object gives the most derived class that declares Q_OBJECT, so a subclass of
        // the expected page would fail here although qobject_cast would accept it.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), page);
        // Keeps processing events until the page is shown or the default timeout expires, since
        // visibility may not be immediate after the push.
        QTRY_VERIFY(widget->isVisible());
        // From here each block applies to one page class and compares what that page took from its
        // arguments with the last column.
        if (auto *caseRoot = qobject_cast<LitigationCaseInfoRootPage *>(widget.data()))
            QCOMPARE(caseRoot->editable() ? QStringLiteral("editable") : QStringLiteral("read-only"), shows);
        if (auto *doc = qobject_cast<DocumentTemplatePage *>(widget.data()))
            QCOMPARE(doc->assetPackageLevel() ? QStringLiteral("package level") : QStringLiteral("case level"), shows);
        if (auto *card = qobject_cast<BankCardDetailPage *>(widget.data()))
            QCOMPARE(QStringLiteral("card ") + card->card().id, shows);
        if (auto *viewer = qobject_cast<BigImagePage *>(widget.data())) {
            // Tests whether suffixes are present before reading them, which separates a missing
            // key from a supplied list. For pdf and png the joined text is "file types pdf,png".
            QCOMPARE(viewer->fileSuffixes() ? QStringLiteral("file types ") + viewer->fileSuffixes()->join(u',')
                                            : QStringLiteral("no file types"),
                     shows);
            QCOMPARE(viewer->pageCount(), 2);
            QCOMPARE(viewer->currentPage(), 1);
        }
        // The label is found by its object name, so renaming it in the unknown page breaks both
        // unknown-name rows.
        if (qobject_cast<UnknownRoutePage *>(widget.data()))
            QCOMPARE(widget->findChild<QLabel *>(QStringLiteral("unknownRouteText"))->text(), shows);
    }
};

// Supplies a main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
