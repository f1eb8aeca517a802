// The litigation and execution tabs in the case tab over the loopback platform: the package cards
// of "待接单" with their claim and apply flows, the packages and case table of "处置中" with the member
// column, chips, pull-to-refresh and load-more, "查看" and "更新"; and the litigation to-do table with
// its error view, fee confirmation and reminder delay. With CASE_SHOTS set to a folder, pictures of
// the pages at 1400x900 and 667x375 are saved there.
#include <QtTest>

#include "../../../../view_model/case/case_fixture.h"
#include "support/demo_platform.h"
#include "support/loopback_platform.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/case/dialog/apply_case_dialog.h"
#include "ui/pages/case/dialog/case_sign_widget.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/dialog/reminder_time_update_dialog.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/group_volume_page.h"
#include "ui/pages/case/litigation/litigation_info_root_page.h"
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/litigation/litigation_pending_list_page.h"
#include "ui/pages/case/litigation/litigation_todo_list_page.h"
#include "ui/pages/case/litigation/litigation_update_page.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/root/tab_model.h"

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>
#include "ui/dialog/dialogs.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/wheel_picker.h"
#include <QScrollBar>

using namespace casefixture;

namespace {
// "待接单", "处置中" and "已完成" all load from this one route. The mock in init() tells them apart only by
// the status in the request's searchExample, and tests count the requests sent here to prove that
// a reload took place.
const QString kPage = QStringLiteral("/order-service/assetPackage/condition/findPage");

// Builds one case as the platform sends it. The number n goes into both the id and the debtor's
// name, so a row can be traced back: n = 2 gives "c2" and "债务人2". The lawyer decides whose case it
// is; with "u2", or with review set, the table must grey out "更新".
json::object caseRow(int n, const char *lawyer, bool review = false) {
    return json::object{{"caseId", QStringLiteral("c%1").arg(n).toStdString()},
                        {"partyACoName", "招商银行股份有限公司"},
                        {"debtorName", QStringLiteral("债务人%1").arg(n).toStdString()},
                        {"debtorDomicileArea", "杭州市西湖区"},
                        {"sueAmount", 5000},
                        {"litigationStatus", "412"},
                        {"reviewStatus", review},
                        {"lawyerId", lawyer}};
}
// Page n of `total` packages of two cases each; the first package's second case is under review,
// the second package's cases belong to a colleague.
PlatformReply doingPages(const RecordedRequest &r, int total) {
    // Pages count from 1 and hold up to 20 packages. With a total of 25, page 1 covers packages 0
    // to 19, page 2 covers 20 to 24, and page 3 would run no loop step and return an empty list.
    const auto page = r.json().as_object().at("pageNumber").to_number<int>();
    json::array content;
    for (int i = (page - 1) * 20; i < std::min(total, page * 20); ++i) {
        const char *lawyer = i == 1 ? "u2" : "u1";
        // Package i holds cases 2i and 2i + 1, so package 1 holds "c2" and "c3". Several checks
        // rely on this numbering, and on the evidence id "pe1" differing from the package id "p1".
        content.push_back(
            json::object{{"id", QStringLiteral("p%1").arg(i).toStdString()},
                         {"pkgName", QStringLiteral("资产包%1").arg(i).toStdString()},
                         {"pkgSize", 2},
                         {"pkgMaxSize", 10},
                         {"projectEvidenceId", QStringLiteral("pe%1").arg(i).toStdString()},
                         {"caseInfoList", json::array{caseRow(i * 2, lawyer), caseRow(i * 2 + 1, lawyer, i == 0)}}});
    }
    return PlatformReply::envelope(json::object{{"content", content}});
}
// One package for each form of card. "r1" has no claimableFlag and lands in the group to be
// received; "a1" and "a2" have it and land in the group to apply for. The applyStatus of "a2"
// turns its button into "查看申领详情", and its missing fields show that a sparse package still gets a
// card.
json::array pendingPackages() {
    return json::array{
        json::object{{"id", "r1"}, {"pkgName", "可接单包"}, {"pkgSize", 3}, {"creditorName", "招商银行"},
                     {"jurisdictions", "杭州-宁波-绍兴"}, {"averageDisposalAmount", 12000}, {"caseCommission", "12%"},
                     {"contractFileId", "fallback-contract"}},
        json::object{{"id", "a1"}, {"pkgName", "申领包"}, {"pkgSize", 5}, {"claimableFlag", true},
                     {"jurisdictions", "浙江省-杭州市-西湖区"}, {"averageDisposalAmount", 8000.5}, {"caseCommission", "约1万元"}},
        json::object{{"id", "a2"}, {"pkgName", "已申领包"}, {"claimableFlag", true}, {"applyStatus", "1"}}};
}
// Stands in for a case page's route: records each case id it is opened with and builds the page as
// the route does. caseroutes::registerRoutes() puts the real route back.
std::shared_ptr<QStringList> recordCaseRoute(const QString &name, bool editable) {
    // The list is shared because the route's lambda is kept after this function returns, while the
    // test reads the same list through the returned pointer.
    auto opened = std::make_shared<QStringList>();
    routes::add(name, RouteTransition::slide, [opened, editable](const QVariant &a) -> QWidget * {
        *opened << a.toString();
        // Whether the page can be edited is fixed when the route is recorded, not read from the
        // argument. A test therefore passes the value that belongs to the route name it replaces.
        return new LitigationCaseInfoRootPage(a.toString(), editable);
    });
    return opened;
}
} // namespace

// Drives the real case page in one application window against a mock platform that records its
// requests. Before each test init() sets the default replies anew, which a test may then override;
// open() builds a fresh CasePage and doingPage() goes on to a visible case table. Checks compare
// what the widgets show with what the server recorded, and poll wherever the answer comes through
// the event loop. cleanup() takes the pages down again, so tests share the window and the server
// but no page.
class TestLitigationListPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // One window serves the whole run: initTestCase() makes it and cleanupTestCase() deletes it.
    // Anything a test pushes on its root stack has to be gone before the next test, which
    // closePage() sees to.
    MyApp *_app = nullptr;
    // CasePage gets this model and the next one as plain pointers, so both must outlive the page.
    // open() closes the old page before it replaces them.
    std::unique_ptr<TabModel> _tabs;
    std::unique_ptr<CompanySelectModel> _companies;
    // The page is handed to the root stack and deleted through it, so a guarded pointer is held
    // here, which turns null when the page goes.
    QPointer<CasePage> _page;

    void shot(const QString &name) {
        const QString dir = qEnvironmentVariable("CASE_SHOTS");
        if (dir.isEmpty())
            return;
        testsupport::settleForPicture();
        _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Puts a new CasePage for the given firm in a window of the given size and returns it. The
    // firm matters for its role and id: a staff role hides the member column, and the id "1002"
    // changes what "更新" offers.
    CasePage &open(QSize size = {1400, 900}, const Company &firm = lawFirm()) {
        // This must come first: the assignments below destroy the models that the page still on
        // the stack points to.
        closePage();
        _tabs = std::make_unique<TabModel>([](int) {});
        _companies = std::make_unique<CompanySelectModel>();
        _companies->setSelectedCompanies({firm}, false);
        // Set before the page is built, so the page meets a tab model that already stands on index
        // 1.
        _tabs->changeSelectPage(1);
        // The window takes its size before the page is pushed, so the page is not first laid out
        // at the size the last test left behind.
        _app->resize(size);
        _page = new CasePage(_tabs.get(), _companies.get());
        _app->rootStack()->push(_page, RouteTransition::none);
        return *_page;
    }
    // Empties the root stack down to a single blank page. It works from any depth, so a test may
    // end, or fail, with side windows, dialogs or case pages still open.
    void closePage() {
        while (_app->rootStack()->depth() > 1)
            _app->rootStack()->pop();
        // The loop stops with one route left, which may be the case page itself. Replacing it with
        // a blank widget removes that one too and keeps the stack from ever being empty.
        _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
        // Objects given to deleteLater() would otherwise live until a later turn of the event
        // loop. Sending the deferred deletes now destroys them while the models they point to
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _page.clear();
    }
    // Gives the page inside the side window on top of the stack, as type T. It is null when the
    // stack has no top route, when the top is no side window or when the page is of another type,
    // so it can be polled with QTRY_VERIFY until the window opens.
    template <class T>
    T *sidePage() const {
        Route *r = _app->rootStack()->top();
        auto *w = r ? qobject_cast<SideWindow *>(r->widget()) : nullptr;
        return w ? qobject_cast<T *>(w->page()) : nullptr;
    }
    SideWindow *sideWindow() const {
        Route *r = _app->rootStack()->top();
        return r ? qobject_cast<SideWindow *>(r->widget()) : nullptr;
    }
    // Texts of the toasts on screen at this moment. The long durations set in initTestCase() keep
    // a toast from vanishing between two polls.
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    // Clicks a link in the action column by its position: in the case table 0 is "查看" and 1 is
    // "更新", while the to-do tables have their own order. A failed QVERIFY in here leaves only this
    // helper; the calling test is marked as failed but runs on.
    void clickAction(CaseTableView *table, int row, int action) {
        // The rectangle asked for next is in viewport coordinates, so the row has to be scrolled
        // into view before it is measured.
        table->scrollTo(table->model()->index(row, 0));
        const QRect r = table->actionRect(row, action);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Opens the case page and goes to "处置中". The result is null when the pane is of another type
    // or its table does not show in time, so callers verify it before use.
    LitigationListPage *doingPage(const Company &firm = lawFirm()) {
        open({1400, 900}, firm);
        // The status chips stand in the order "待接单", "处置中", "已完成", so index 1 is the tab in
        // progress.
        _page->statusTabs()->chips()[1]->click();
        auto *list = qobject_cast<LitigationListPage *>(_page->currentListPage());
        // Shown, not only made: the panes are shown from the event loop, and a click before that finds
        // the table without its width.
        if (list)
            (void)QTest::qWaitFor([list] { return list->caseTable() && list->caseTable()->isVisible(); });
        return list && list->caseTable() && list->caseTable()->isVisible() ? list : nullptr;
    }

private slots:
    void initTestCase() {
        // The platform has to answer before the application window exists, since everything built
        // later sends its requests there.
        QVERIFY(testsupport::startPlatform(_server));
        // Without animations a push or pop does not leave a page sliding while a test clicks or
        // measures it.
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        freshStore();
        _app = new MyApp;
        // The blank page at the bottom gives the stack a route from the start, so top() and
        // closePage() have something to work on before the first case page is pushed.
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    // Dropping the recorded requests as well as the routes makes the counts in a test its own. The
    // shared fixture replies go in first and the replies special to these tests after them.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        installLists(_server);
        memberComplete(_server);
        // Status "0" gets the three pending packages; any other status gets the paged list, so
        // "处置中" and "已完成" show the same data. The 25 packages make two pages: 20 packages with 40
        // cases, then 5 packages with 10.
        _server.setHandler("POST", kPage, [](const RecordedRequest &r) {
            const auto status = r.json().as_object().at("searchExample").as_object().at("status").as_string();
            if (status == "0")
                return PlatformReply::envelope(json::object{{"content", pendingPackages()}});
            return doingPages(r, 25);
        });
        // Two members are enough to fill the member column. The first, "u1", stands for the user,
        // whose entry reads "我的案件"; "u2" is the colleague who owns the cases of package 1.
        _server.replyEnvelope("GET", "/user-service/employeeCompanyI/getAllEmployeeByCompanyId",
                              json::array{json::object{{"employeeId", "u1"}, {"employeeName", "张三"}},
                                          json::object{{"employeeId", "u2"}, {"employeeName", "李律师"}}});
    }
    // Qt Test calls this after a failed test as well, so an early return from a check leaves no
    // page behind for the next test.
    void cleanup() { closePage(); }
    void cleanupTestCase() {
        // The window goes first, so no widget is left that could still use the store when it is
        // reset.
        delete _app;
        StorageManager::resetForTesting();
    }

    // "处置中": members, chips with "筛选", packages and the cases of all of them; a package narrows
    // the table; "查看" opens the case page by the route that fits the case.
    void doingTab() {
        LitigationListPage *list = doingPage();
        QVERIFY(list);
        // Members, chip counts and packages come in separate replies whose order is not fixed, so
        // each is waited for before the plain comparisons that depend on it.
        QTRY_COMPARE(list->memberColumn()->count(), 2);
        QVERIFY(list->memberColumn()->isVisible());
        QCOMPARE(list->memberColumn()->item(0)->text(), QStringLiteral("我的案件"));
        QTRY_VERIFY(list->toolbar()->condition().has_value());
        QVERIFY(list->toolbar()->filterButton()->isVisible());
        QCOMPARE(list->toolbar()->chips()->texts().first(), QStringLiteral("全部(99+)"));
        // Only page 1 is loaded at this point: 20 of the 25 packages, and 20 × 2 = 40 cases in the
        // table below.
        QCOMPARE(list->packageColumn()->model()->rowCount(), 20);
        QCOMPARE(list->packageColumn()->model()->index(0, 0).data().toString(), QStringLiteral("资产包0(2/10件)"));
        QCOMPARE(list->caseTable()->model()->rowCount(), 40);
        // Shows the formatting of a row: the amount 5000 gains one decimal and the unit, and the
        // stage code "412" is shown as "已立案".
        QCOMPARE(list->caseTable()->tableModel()->cells(0),
                 (QStringList{"招商银行股份有限公司", "债务人0", "杭州市西湖区", "5000.0元", "已立案"}));
        // Own case: "更新" live; under review or a colleague's: grey.
        QVERIFY(list->caseTable()->tableModel()->actions(0)[1].enabled);
        // Rows follow the packages two by two. Row 1 is "c1", the user's own case under review;
        // row 2 is "c2", the first case of package 1, which belongs to "u2".
        QVERIFY(!list->caseTable()->tableModel()->actions(1)[1].enabled);
        QVERIFY(!list->caseTable()->tableModel()->actions(2)[1].enabled);
        shot(QStringLiteral("litigation_doing_1400x900"));

        // The checks after this click do not wait: narrowing must happen at once from the cases
        // already loaded. Package 1 leaves 2 of the 40 rows, beginning with case 2 × 1 = 2.
        QTest::mouseClick(list->packageColumn()->viewport(), Qt::LeftButton, {},
                          list->packageColumn()->visualRect(list->packageColumn()->model()->index(1, 0)).topLeft() + QPoint(20, 20));
        QCOMPARE(list->selectedPackage(), std::optional<int>(1));
        QCOMPARE(list->caseTable()->model()->rowCount(), 2);
        QCOMPARE(list->shownCases()[0].caseId, std::optional<QString>(QStringLiteral("c2")));

        const int depth = _app->rootStack()->depth();
        const auto opened = recordCaseRoute(caseroutes::litigationCaseDetailReadOnly, false);
        clickAction(list->caseTable(), 0, 0);
        // The real routes go back before the comparisons, since a failing one returns from the
        // test. This works because the click opens the page at once; the recorder has already been
        // called here.
        caseroutes::registerRoutes();
        QCOMPARE(*opened, QStringList{QStringLiteral("c2")}); // a colleague's case opens by its read-only route
        QCOMPARE(_app->rootStack()->depth(), depth + 1);
        auto *casePage = qobject_cast<LitigationCaseInfoRootPage *>(_app->rootStack()->top()->widget());
        QVERIFY(casePage);
        QVERIFY(!casePage->editable());
        _app->rootStack()->pop();
    }

    // "更新" opens the update window; closing it reloads page 1.
    void updateOpensTheSideWindow() {
        LitigationListPage *list = doingPage();
        QVERIFY(list);
        // Counted after the tab has loaded, so the one further request expected below can only
        // come from closing the update window.
        const auto before = _server.requestsTo(kPage).size();
        clickAction(list->caseTable(), 0, 1);
        QTRY_VERIFY(sideWindow());
        QCOMPARE(sideWindow()->titleLabel()->text(), QStringLiteral("案件状态更新"));
        auto *form = qobject_cast<LitigationUpdatePage *>(sideWindow()->page());
        QVERIFY(form);
        QCOMPARE(form->caseId(), QStringLiteral("c0"));
        shot(QStringLiteral("litigation_update_1400x900"));
        sideWindow()->closeButton()->click();
        // Exactly one more request: closing must reload the list, and must not do so twice.
        QTRY_COMPARE(_server.requestsTo(kPage).size(), before + 1);
        QCOMPARE(_server.requestsTo(kPage).last().json().as_object().at("pageNumber").as_int64(), 1);
        // A grey "更新" does nothing.
        clickAction(list->caseTable(), 1, 1);
        QTest::qWait(50); // nothing may open within 50 ms
        QVERIFY(!sideWindow());
    }

    // Organisation "1002" may resume an ended execution: its update page starts from that step.
    void resumptionOffered_data() {
        // The offer needs both the firm and the stage, so two rows change one of them at a time:
        // "1002" with "412" fails by the stage, another firm with "592" fails by the firm.
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("offered");
        QTest::newRow("1002, execution ended") << "1002" << "592" << true;
        QTest::newRow("1002, execution closed") << "1002" << "593" << true;
        QTest::newRow("1002, filed") << "1002" << "412" << false;
        QTest::newRow("other firm") << "law" << "592" << false;
    }
    void resumptionOffered() {
        QFETCH(QString, firm);
        QFETCH(QString, stage);
        QFETCH(bool, offered);
        // Takes the place of the handler from init() with a single package holding a single case.
        // It ignores the status asked for, which does no harm as only "处置中" is looked at.
        _server.setHandler("POST", kPage, [stage](const RecordedRequest &) {
            json::object c = caseRow(1, "u1");
            c["litigationStatus"] = jsonutil::fromQString(stage);
            return PlatformReply::envelope(json::object{
                {"content", json::array{json::object{{"id", "p1"}, {"caseInfoList", json::array{c}}}}}});
        });
        // The firm's own account is bound, so the receive-order notice leaves its list within reach.
        memberComplete(_server, qPrintable(firm));
        LitigationListPage *list = doingPage(lawFirm(firm));
        QVERIFY(list);
        clickAction(list->caseTable(), 0, 1);
        QTRY_VERIFY(sideWindow());
        auto *form = qobject_cast<LitigationUpdatePage *>(sideWindow()->page());
        QVERIFY(form);
        // An unset list and an empty one both count as "not offered". When the offer is made, the
        // list must hold executeCase and nothing else.
        QCOMPARE(form->initStatusList().value_or(QList<LitigationStatus>()),
                 offered ? QList<LitigationStatus>{LitigationStatus::executeCase} : QList<LitigationStatus>{});
        sideWindow()->closeButton()->click();
    }

    // Pull-to-refresh asks page 1 again; scrolling to the end asks page 2 and appends its cases.
    void pullToRefreshAndLoadMore() {
        LitigationListPage *list = doingPage();
        QVERIFY(list);
        const auto before = _server.requestsTo(kPage).size();
        list->caseTable()->requestRefresh();
        QTRY_COMPARE(_server.requestsTo(kPage).size(), before + 1);
        // The refresh has to be over before the scroll below, so that the second page is asked for
        // by a list at rest.
        QTRY_COMPARE(list->caseTable()->headerState(), RefreshListView::HeaderState::idle);
        QScrollBar *bar = list->caseTable()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The 10 cases of page 2 are added to the 40 already there. Had page 2 replaced them, the
        // count would be 10.
        QTRY_COMPARE(list->caseTable()->model()->rowCount(), 50);
        QCOMPARE(_server.requestsTo(kPage).last().json().as_object().at("pageNumber").as_int64(), 2);
        QCOMPARE(list->packageColumn()->model()->rowCount(), 25);
        // Page 2 brought 5 packages where a full page has 20, and the footer must now say that
        // nothing follows.
        QTRY_COMPARE(list->caseTable()->footerState(), RefreshListView::FooterState::noMore);
    }

    // A chip reloads with its stage; a member reloads with his id and the member column stays.
    void chipAndMember() {
        LitigationListPage *list = doingPage();
        QVERIFY(list);
        // Before the counts arrive the bar may have one chip or none, and index 1 below would not
        // exist.
        QTRY_VERIFY(list->toolbar()->chips()->chips().size() > 1);
        list->toolbar()->chips()->chips()[1]->click();
        // The stage travels as a key of the processNumber object, not as a plain value, hence
        // contains(). The last request is read afresh on each poll, until the one sent by the chip
        // has arrived.
        QTRY_VERIFY(_server.requestsTo(kPage).last().json().as_object().at("searchExample").as_object().at("processNumber").as_object().contains("412"));
        QTRY_COMPARE(list->memberColumn()->count(), 2);
        const QRect r = list->memberColumn()->visualItemRect(list->memberColumn()->item(1));
        QTest::mouseClick(list->memberColumn()->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_COMPARE(_server.requestsTo(kPage).last().json().as_object().at("searchExample").as_object().at("assignedLawyerId").as_string(),
                     "u2");
        // While the list reloads there may be no table at all, so its return is awaited before the
        // member's row is checked.
        QTRY_VERIFY(list->caseTable());
        QCOMPARE(list->memberColumn()->currentRow(), 1);
    }

    // The narrow window still shows one column of cards and the table.
    void smallWindow() {
        open({667, 375});
        auto *pending = qobject_cast<LitigationPendingListPage *>(_page->currentListPage());
        QTRY_COMPARE(pending->cards().size(), 3);
        // A width of 200 cannot hold even one column of 280, yet the answer must be 1 and not 0,
        // or the cards would have no column to go in.
        QCOMPARE(SettledLayout::columnsFor(200, 280), 1);
        shot(QStringLiteral("litigation_pending_667x375"));
        _page->statusTabs()->chips()[1]->click();
        auto *list = qobject_cast<LitigationListPage *>(_page->currentListPage());
        QTRY_VERIFY(list && list->caseTable());
        shot(QStringLiteral("litigation_doing_667x375"));
    }

    // A narrow window: the member and package columns become choosers above the table, and the
    // table keeps debtor, status and actions wide enough to read. The default window keeps the
    // 320 wide package column, and a cut package name is shown in full as a tool tip.
    void casesByWindowWidth_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("minimum window") << QSize(667, 375) << true;
        QTest::newRow("default window") << QSize(1152, 646) << false;
        QTest::newRow("wide window") << QSize(1400, 900) << false;
    }
    void casesByWindowWidth() {
        QFETCH(QSize, window);
        QFETCH(bool, narrow);
        open(window);
        _page->statusTabs()->chips()[1]->click();
        auto *list = qobject_cast<LitigationListPage *>(_page->currentListPage());
        QVERIFY(list);
        QTRY_VERIFY(list->caseTable());
        // Whether a member column or chooser is shown depends on the members, which arrive apart
        // from the cases, so the visibility checks below must wait for them.
        QTRY_COMPARE(list->model()->memberList().size(), 2);
        // The geometry read below is only meaningful once the layout has settled at the new size.
        QVERIFY(testsupport::laidOutAt(_app, window));
        QCOMPARE(list->isNarrow(), narrow);
        // The columns and the choosers take turns: in any one window either both columns show or
        // both choosers do.
        QCOMPARE(list->packageColumn()->isVisible(), !narrow);
        QCOMPARE(list->memberColumn()->isVisible(), !narrow);
        QCOMPARE(list->packageChooser()->isVisible(), narrow);
        QCOMPARE(list->memberChooser()->isVisible(), narrow);
        QCOMPARE(list->packageColumn()->model()->index(3, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("资产包3(2/10件)"));
        CaseTableView *table = list->caseTable();
        // Asks how the table would divide a row of its present viewport width. The height of 40
        // plays no part, as only widths are compared.
        const QList<QRect> columns = table->columnRects(QRect(0, 0, table->viewport()->width(), 40));
        if (narrow) {
            // The 20 packages of page 1 plus the entry for all packages at the top.
            QCOMPARE(list->packageChooser()->count(), 21);
            QCOMPARE(list->packageChooser()->itemText(0), QStringLiteral("全部资产包"));
            QCOMPARE(list->memberChooser()->itemText(0), QStringLiteral("我的案件"));
            // A hidden column keeps its place in the list with a width of 0, so the indexes mean
            // the same in both forms.
            QCOMPARE(columns[0].width(), 0); // 债权方
            QCOMPARE(columns[2].width(), 0); // 管辖地址
            QVERIFY2(columns[1].width() >= 120, qPrintable(QString::number(columns[1].width())));
            QVERIFY(table->actionRect(0, 1).width() >= 40);
            QVERIFY(table->viewport()->width() >= 400);
            // A package by the chooser, then all of them again.
            list->packageChooser()->setFocus();
            QTest::keyClick(list->packageChooser(), Qt::Key_Down);
            // The chooser's entries lie one above the package indexes: the first key press reaches
            // entry 1, package 0, and the second reaches entry 2, package 1.
            QTest::keyClick(list->packageChooser(), Qt::Key_Down);
            QCOMPARE(list->selectedPackage(), std::optional<int>(1));
            QCOMPARE(list->shownCases().size(), 2);
            QCOMPARE(list->shownCases()[0].caseId, std::optional<QString>(QStringLiteral("c2")));
            QTest::keyClick(list->packageChooser(), Qt::Key_Home);
            // Entry 0 stands for no chosen package, which is an empty optional rather than an
            // index such as -1.
            QCOMPARE(list->selectedPackage(), std::nullopt);
            QCOMPARE(table->model()->rowCount(), 40);
            // Another member by the chooser asks for that member's cases.
            list->memberChooser()->setFocus();
            QTest::keyClick(list->memberChooser(), Qt::Key_Down);
            QTRY_COMPARE(_server.requestsTo(kPage).last().json().as_object().at("searchExample").as_object().at("assignedLawyerId").as_string(),
                         "u2");
        } else {
            QCOMPARE(list->packageColumn()->width(), 320);
            for (const QRect &c : columns)
                QVERIFY(c.width() > 40);
        }
        shot(QStringLiteral("litigation_doing_%1x%2").arg(window.width()).arg(window.height()));
    }

    // Across the widths where the wide table gives way to the narrow form, step by step: wherever the wide
    // table shows, every title of its header reads whole in its column; elsewhere the narrow form shows.
    void wideTableShowsEveryTitleWhole_data() {
        // Each row sweeps from a width that must be wide to one that must be narrow. Without the
        // member column the table has more room, so the change is looked for at smaller widths.
        QTest::addColumn<bool>("members");
        QTest::addColumn<int>("from"); // window widths, the wide form at the first and the narrow at the last
        QTest::addColumn<int>("to");
        QTest::newRow("beside the member column") << true << 1180 << 900;
        QTest::newRow("without the member column") << false << 1000 << 700;
    }
    void wideTableShowsEveryTitleWhole() {
        QFETCH(bool, members);
        QFETCH(int, from);
        QFETCH(int, to);
        Company firm = lawFirm();
        if (!members)
            firm.role = QStringLiteral("1"); // staff: no member column
        open({from, 700}, firm);
        _page->statusTabs()->chips()[1]->click();
        auto *list = qobject_cast<LitigationListPage *>(_page->currentListPage());
        QVERIFY(list);
        QTRY_VERIFY(list->caseTable());
        if (members)
            QTRY_COMPARE(list->model()->memberList().size(), 2);
        else
            QVERIFY(list->model()->memberList().isEmpty());
        // Both forms must turn up during the sweep. Otherwise a window that stayed narrow
        // throughout would skip all the title checks and still pass.
        bool sawWide = false, sawNarrow = false;
        // Steps of 4 px make 71 widths from 1180 down to 900, and 76 from 1000 down to 700. The
        // exact width of the change is not fixed here, so it may move within these ranges.
        for (int width = from; width >= to; width -= 4) {
            const QSize size(width, 700);
            _app->resize(size);
            QVERIFY(testsupport::laidOutAt(_app, size));
            CaseTableView *table = list->caseTable();
            QVERIFY(table);
            // The form is read from what is shown, not worked out from the width. Narrow widths
            // only need the chooser; the titles are measured in the wide form alone.
            if (!list->packageColumn()->isVisible()) {
                sawNarrow = true;
                QVERIFY(list->packageChooser()->isVisible());
                continue;
            }
            sawWide = true;
            // Measures with the font the header paints its titles in, since another weight or size
            // would give other widths.
            const QFontMetrics titles(CaseTableView::headerFont(table->header()->font()));
            const QList<QRect> columns = table->columnRects(QRect(0, 0, table->viewport()->width(), 40));
            for (int i = 0; i < columns.size(); ++i) {
                const QString title = table->columns()[i].title;
                // The padding is taken off first: a title of 60 px in a column of 80 px passes
                // only if kCellPadding is at most 20. The message gives the width at which a title
                // is cut, which the data row alone would not tell.
                QVERIFY2(titles.horizontalAdvance(title) <= columns[i].width() - CaseTableView::kCellPadding,
                         qPrintable(QStringLiteral("window %1 px, table %2 px: \"%3\" needs %4 px, its column has %5")
                                        .arg(width)
                                        .arg(table->viewport()->width())
                                        .arg(title)
                                        .arg(titles.horizontalAdvance(title))
                                        .arg(columns[i].width() - CaseTableView::kCellPadding)));
            }
        }
        QVERIFY(sawWide);
        QVERIFY(sawNarrow);
    }

    // The narrow layout keeps the package column's "组卷": beside the package chooser, for the chosen
    // package (or the only one), opening its checklist as the column's button does; "已完成" has none.
    void groupVolumeInNarrowWindow() {
        open({667, 375});
        _page->statusTabs()->chips()[1]->click();
        auto *list = qobject_cast<LitigationListPage *>(_page->currentListPage());
        QVERIFY(list);
        QTRY_VERIFY(list->caseTable());
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        QVERIFY(list->isNarrow());
        MyButton *button = list->groupVolumeButton();
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->accessibleName(), QStringLiteral("组卷"));
        // All packages: nothing to assemble yet.
        QVERIFY(!button->isEnabled());
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        // The button's rectangle is moved into window coordinates and must lie wholly inside.
        // isVisible() would also be true for a button pushed past the edge of the narrow window.
        QVERIFY(QRect(QPoint(0, 0), _app->size()).contains(QRect(button->mapTo(_app, QPoint(0, 0)), button->size())));
        list->packageChooser()->setFocus();
        QTest::keyClick(list->packageChooser(), Qt::Key_Down);
        QTest::keyClick(list->packageChooser(), Qt::Key_Down);
        QCOMPARE(list->selectedPackage(), std::optional<int>(1));
        QVERIFY(button->isEnabled());
        // The tool tip names the package the button will act on, and must follow the chooser.
        QCOMPARE(button->toolTip(), QStringLiteral("资产包1(2/10件)"));
        shot(QStringLiteral("litigation_doing_group_volume_667x375"));
        // By keyboard, as a hand without a mouse would.
        QTest::keyClick(list->packageChooser(), Qt::Key_Tab);
        // One Tab has to lead straight from the chooser to the button, so this also fixes the tab
        // order of the toolbar.
        QTRY_VERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(sidePage<GroupVolumePage>());
        QCOMPARE(sideWindow()->titleLabel()->text(), QStringLiteral("材料列表"));
        QCOMPARE(sideWindow()->widthFlex(), 2.2);
        // Two ids of the same package are in play: the path takes its projectEvidenceId, "pe1",
        // and the query takes its own id, "p1". Mixing them up would ask for another list.
        QTRY_VERIFY(!_server.requestsTo("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/pe1").isEmpty());
        QCOMPARE(_server.requestsTo("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/pe1").last().query,
                 QByteArray("assetPkgId=p1"));
        sideWindow()->closeButton()->click();
        QTRY_VERIFY(!sideWindow());

        // "已完成": no "组卷" at any width.
        _page->statusTabs()->chips()[2]->click();
        auto *done = qobject_cast<LitigationListPage *>(_page->currentListPage());
        // "已完成" must have a list page of its own; if it were the same object as the one for "处置中",
        // the missing button below would prove nothing.
        QVERIFY(done && done != list);
        QTRY_VERIFY(done->caseTable());
        // The button is not merely hidden here: the accessor gives null, so callers have to check
        // it.
        QVERIFY(!done->groupVolumeButton());
    }

    // "待接单": two groups of cards; "接单" signs, claims, says "接单成功" and moves to "处置中".
    void pendingClaim() {
        open();
        auto *pending = qobject_cast<LitigationPendingListPage *>(_page->currentListPage());
        QVERIFY(pending);
        QTRY_COMPARE(pending->cards().size(), 3);
        // The groups come from claimableFlag: one package without it, two with it. The number in
        // brackets counts packages, not the cases in them.
        QCOMPARE(pending->headers(), (QStringList{"待接单案件(1)", "可申领案件(2)"}));
        QCOMPARE(pending->cards()[0]->lineTexts(),
                 (QStringList{"可接单包(3件)", "债权方：招商银行", "件均标的额：12000.0元", "管辖地址：杭州-宁波-绍兴", "代理费：12%"}));
        // A card to apply for differs from one to receive: it has no creditor line, calls the
        // commission "预估收益", and cuts the area after the city, so "浙江省-杭州市-西湖区" loses its last
        // part. The card above shows its three places in full.
        QCOMPARE(pending->cards()[1]->lineTexts(),
                 (QStringList{"申领包(5件)", "件均标的额：8000.5元", "管辖地址：浙江省-杭州市", "预估收益：约1万元"}));
        QCOMPARE(pending->cards()[2]->findChild<PendingActionRow *>()->actionButton()->text(), QStringLiteral("查看申领详情"));
        shot(QStringLiteral("litigation_pending_1400x900"));
        // A package without a sample file says so.
        pending->cards()[1]->findChild<PendingActionRow *>()->sampleButton()->click();
        QTRY_VERIFY(toasts().contains(QStringLiteral("无样本案例文档")));

        // The claim asks for the annexes of "r1" first. An empty list is a valid answer, and the
        // signing page must open all the same.
        _server.replyEnvelope("GET", "/order-service/assetPackageAnnex/findByAssetPackageId/r1", json::array{});
        _server.replyEnvelope("POST", "/order-service/assetPackage/receiving", nullptr);
        pending->cards()[0]->findChild<PendingActionRow *>()->actionButton()->click();
        QTRY_VERIFY(sidePage<CaseSignWidget>());
        sidePage<CaseSignWidget>()->buttons()->rightButton()->click();
        QTRY_VERIFY(!_server.requestsTo(QStringLiteral("/order-service/assetPackage/receiving")).isEmpty());
        // The body is compared byte for byte, so the order of the fields is fixed along with their
        // values. The firm's id and name come from the company chosen in open().
        QCOMPARE(_server.requestsTo(QStringLiteral("/order-service/assetPackage/receiving")).last().body,
                 QByteArray(R"({"id":"r1","lawyerCoId":"law","lawyerCoName":"机构law"})"));
        QTRY_VERIFY(toasts().contains(QStringLiteral("接单成功")));
        // Index 1 is "处置中": after the claim the page itself changes tabs, without a click.
        QTRY_COMPARE(_page->statusTabs()->chosen(), 1);
    }

    // "查看申领详情" opens the application of the package: the package's id, and its application id
    // only when the package carries one (the pending list's packages carry none: no empty id is sent).
    void pendingApplyDetailRequest_data() {
        QTest::addColumn<bool>("fromCard");
        QTest::addColumn<QByteArray>("query");
        // An unknown application id goes out as a bare key, with no equals sign after it. An empty
        // value would read "applyId=", and this comparison tells the two apart.
        QTest::newRow("the card: no application id") << true << QByteArray("assetPkgId=a2&applyId");
        QTest::newRow("a known application id") << false << QByteArray("assetPkgId=a2&applyId=ap9");
    }
    void pendingApplyDetailRequest() {
        QFETCH(bool, fromCard);
        QFETCH(QByteArray, query);
        const QString kDetail = QStringLiteral("/order-service/assetPkgApply/findDetailByAssetPkgIdApp");
        _server.replyEnvelope("POST", kDetail, json::object{{"applyRecordId", "ap9"}, {"applyStatus", "1"}});
        open();
        auto *pending = qobject_cast<LitigationPendingListPage *>(_page->currentListPage());
        QVERIFY(pending);
        QTRY_COMPARE(pending->cards().size(), 3);
        // The page built directly has no parent and never goes on the stack, so the test owns it
        // and frees it at the end.
        std::unique_ptr<QWidget> direct;
        if (fromCard) {
            QAbstractButton *see = pending->cards()[2]->findChild<PendingActionRow *>()->actionButton();
            QCOMPARE(see->text(), QStringLiteral("查看申领详情"));
            see->click();
        } else {
            // Building the page is enough to send its request; it is never shown.
            direct.reset(new ApplyReceiveCaseDetailPage(QStringLiteral("a2"), QStringLiteral("ap9")));
        }
        QTRY_VERIFY(!_server.requestsTo(kDetail).isEmpty());
        // Reads the first request, so a later one from the same page cannot cover up a wrong
        // start.
        QCOMPARE(_server.requestsTo(kDetail).first().query, query);
    }

    // "申请代理案件": the areas, the area choice, then the application with the chosen areas.
    void pendingApply() {
        open();
        auto *pending = qobject_cast<LitigationPendingListPage *>(_page->currentListPage());
        QVERIFY(pending);
        QTRY_COMPARE(pending->cards().size(), 3);
        _server.replyEnvelope("GET", "/order-service/assetPackage/findCaseDomicileByAssetPkgId/a1",
                              json::array{"杭州市", "宁波市"});
        _server.replyEnvelope("POST", "/order-service/assetPkgApply/applyCommit", nullptr);
        pending->cards()[1]->findChild<PendingActionRow *>()->actionButton()->click();
        ApplyCaseDialogWidget *dialog = nullptr;
        // The assignment is repeated on each poll until the dialog exists, as it opens only after
        // the areas have been fetched.
        QTRY_VERIFY((dialog = _app->findChild<ApplyCaseDialogWidget *>()) != nullptr);
        dialog->areaBoxes()[1]->click();
        dialog->confirm();
        QTRY_VERIFY(!_server.requestsTo(QStringLiteral("/order-service/assetPkgApply/applyCommit")).isEmpty());
        // Both areas were offered but only box 1, the second area, was ticked, so purposeAreas
        // must hold that one alone.
        QCOMPARE(_server.requestsTo(QStringLiteral("/order-service/assetPkgApply/applyCommit")).last().body,
                 QByteArray(R"({"assetPkgId":"a1","pkgName":"申领包","applierCoId":"law","applierCoName":"机构law","purposeAreas":["宁波市"]})"));
        QTRY_VERIFY(toasts().contains(QStringLiteral("申请已提交")));
    }

    // The to-do table: a failed day shows the error and "重试" (not "暂无数据"); "重试" loads again.
    void todoErrorAndRetry() {
        _server.replyEnvelope("POST", "/msg-service/calendar/findDetailBySubscriber", nullptr, 500, QStringLiteral("服务繁忙"));
        auto *page = new LitigationTodoListPage(TodoType::pay, QDate(2026, 12, 9));
        _app->resize(1400, 900);
        DialogHelper::openRightWindow(page, _app->rootStack()->top()->widget(), QStringLiteral("法院缴费"), 1.8);
        auto *error = page->content() ? qobject_cast<ViewStateErrorWidget *>(page->content()) : nullptr;
        // The content is cast again on each poll because the page swaps its content widget when
        // the reply comes in. The first look above usually comes too early to find the error.
        QTRY_VERIFY((error = qobject_cast<ViewStateErrorWidget *>(page->content())) != nullptr);
        QVERIFY(!page->findChild<ViewStateEmptyWidget *>());
        // The good reply replaces the failing one before "重试" is clicked, so the same request now
        // succeeds.
        _server.replyEnvelope("POST", "/msg-service/calendar/findDetailBySubscriber",
                              json::object{{"content", json::array{json::object{
                                                           {"id", "t1"}, {"caseId", "c1"}, {"debtorName", "王五"},
                                                           {"waitTime", "3天"}, {"caseLitigationNo", "(2026)浙01民初1号"},
                                                           {"paymentAmount", 350}, {"paymentType", "4"}}}}});
        error->panel()->button()->click();
        QTRY_VERIFY(page->table());
        QCOMPARE(page->table()->tableModel()->cells(0).last(), QStringLiteral("3天"));
        shot(QStringLiteral("todo_pay_1400x900"));

        // "缴费": the alert, then the confirmation, "更新成功" and a reload.
        _server.replyEnvelope("PUT", "/order-service/court/confirm/t1", nullptr);
        clickAction(page->table(), 0, 0);
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = _app->findChild<CenterAlert *>()) != nullptr);
        QVERIFY(alert->findChild<QLabel *>() != nullptr);
        // The alert has several labels, so they are searched for the line wanted. The fee code "4"
        // must be written out as "公告费" and not shown as a number.
        bool sawType = false;
        for (QLabel *l : alert->findChildren<QLabel *>())
            sawType = sawType || l->text() == QStringLiteral("费用类型：公告费");
        QVERIFY(sawType);
        alert->confirmButton()->click();
        QTRY_VERIFY(!_server.requestsTo(QStringLiteral("/order-service/court/confirm/t1")).isEmpty());
        QTRY_VERIFY(toasts().contains(QStringLiteral("更新成功")));
    }

    // "查看" (here by the keyboard) opens the editable case page above the side window; closing it
    // reloads the day.
    void todoOpensTheCase() {
        _server.replyEnvelope("POST", "/msg-service/calendar/findDetailBySubscriber",
                              json::object{{"content", json::array{json::object{{"id", "t5"}, {"caseId", "c5"}}}}});
        auto *page = new LitigationTodoListPage(TodoType::openCourt, QDate(2026, 12, 9));
        DialogHelper::openRightWindow(page, _app->rootStack()->top()->widget(), QStringLiteral("案件开庭"), 1.8);
        QTRY_VERIFY(page->table());
        const auto before = _server.requestsTo(QStringLiteral("/msg-service/calendar/findDetailBySubscriber")).size();
        page->table()->setFocus();
        // The return key acts on the current row, so a row has to be made current first. Focus
        // alone does not choose one.
        page->table()->setCurrentIndex(page->table()->model()->index(0, 0));
        const auto opened = recordCaseRoute(caseroutes::litigationCaseDetail, true);
        QTest::keyClick(page->table(), Qt::Key_Return);
        LitigationCaseInfoRootPage *casePage = nullptr;
        QTRY_VERIFY((casePage = qobject_cast<LitigationCaseInfoRootPage *>(_app->rootStack()->top()->widget())));
        // The real routes return only after the case page is up, as the recorder must still be in
        // place when the key press takes effect.
        caseroutes::registerRoutes();
        QCOMPARE(*opened, QStringList{QStringLiteral("c5")});
        QVERIFY(casePage->editable());
        _app->rootStack()->pop();
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/msg-service/calendar/findDetailBySubscriber")).size(), before + 1);
        // The side window was only covered by the case page, so after the pop it is the top route
        // again.
        QVERIFY(sideWindow());
    }

    // Overdue updates: chips from the first row's counts; a chip asks for its stage.
    void todoUpdateChips() {
        // The counts by stage come inside the first row, not in a reply of their own: 3 for "412"
        // and 2 for "421" add up to the 5 shown on "全部".
        _server.replyEnvelope("POST", "/msg-service/calendar/findDetailBySubscriber",
                              json::object{{"content", json::array{json::object{
                                                           {"id", "t1"}, {"caseId", "c1"}, {"waitTime", "12天"},
                                                           {"processNumber", json::object{{"412", 3}, {"421", 2}}}}}}});
        auto *page = new LitigationTodoListPage(TodoType::update, QDate(2026, 12, 2));
        DialogHelper::openRightWindow(page, _app->rootStack()->top()->widget(), QStringLiteral("更新超时"), 1.8);
        QTRY_VERIFY(page->table());
        QVERIFY(page->toolbar());
        QTRY_COMPARE(page->toolbar()->chips()->texts(), (QStringList{"全部(5)", "已立案(3)", "已开庭(2)"}));
        // This table has no "筛选": the button may be absent or merely hidden, and both are
        // accepted.
        QVERIFY(!page->toolbar()->filterButton() || !page->toolbar()->filterButton()->isVisible());
        // Index 2 is "已开庭", after "全部" and "已立案", so the request must carry stage "421". The
        // chosen chip has to survive the reload, although the bar gets its counts from that reply
        // again.
        page->toolbar()->chips()->chips()[2]->click();
        QTRY_COMPARE(_server.lastRequest().json().as_object().at("searchExample").as_object().at("caseStage").as_string(), "421");
        QCOMPARE(page->table()->tableModel()->cells(0).last(), QStringLiteral("12天"));
        QCOMPARE(page->toolbar()->chips()->chosen(), 2);
        shot(QStringLiteral("todo_update_1400x900"));
    }

    // "延迟提醒" with no platform call to move the reminder never claims "延长成功".
    void todoDelay() {
        _server.replyEnvelope("POST", "/msg-service/calendar/findDetailBySubscriber",
                              json::object{{"content", json::array{json::object{{"id", "t9"}, {"caseId", "c9"},
                                                                                {"startTime", "2026-12-11 00:00:00"}}}}});
        auto *page = new LitigationTodoListPage(TodoType::judgment, QDate(2026, 12, 11));
        DialogHelper::openRightWindow(page, _app->rootStack()->top()->widget(), QStringLiteral("判决生效"), 1.8);
        QTRY_VERIFY(page->table());
        // The last column shows only the date of startTime. This row has no waitTime, which fills
        // that column in the payment and update tables.
        QCOMPARE(page->table()->tableModel()->cells(0).last(), QStringLiteral("2026-12-11"));
        clickAction(page->table(), 0, 1);
        ReminderTimeDaysWidget *days = nullptr;
        QTRY_VERIFY((days = _app->findChild<ReminderTimeDaysWidget *>()) != nullptr);
        days->toggleWheel();
        // The dialog starts at 1 day. Opening and closing the wheel without turning it must leave
        // that number in the field.
        QCOMPARE(days->days(), 1);
        QVERIFY(days->wheel()->isVisible());
        shot(QStringLiteral("todo_delay_1400x900"));
        days->toggleWheel();
        QVERIFY(!days->wheel()->isVisible());
        QCOMPARE(days->field()->text(), QStringLiteral("1"));
        auto *dialog = qobject_cast<CenterDialog *>(_app->rootStack()->top()->widget());
        QVERIFY(dialog);
        dialog->buttons()->rightButton()->click();
        QTRY_VERIFY(toasts().contains(QStringLiteral("暂不支持延长提醒")));
        // Checked once the refusal is on screen, so the answer to the click is already known and a
        // success message would be there to find.
        QVERIFY(!toasts().contains(QStringLiteral("延长成功")));
    }

    // The demo data set fills every litigation and execution tab: packages to claim, over 30 cases in
    // progress over two pages (case c1001 among them), completed cases.
    void demoDataFillsTheTabs() {
        DemoPlatform demo;
        QString error;
        const QString dir = QStringLiteral(DEMO_DATA_DIR);
        QVERIFY2(demo.load(dir, &error), qPrintable(error));
        QVERIFY2(demo.start(0, &error), qPrintable(error));
        // From here on the application talks to the demo server, so the replies and requests of
        // _server play no part until it is installed again below.
        demo.server().installAsPlatform();
        // A member with everything in place, so no receive-order notice lies over the lists.
        memberComplete(demo.server());
        // The sections are litigation and execution. The page is opened afresh for each, so the
        // second does not start from the tab the first ended on.
        for (int section = 0; section < 2; ++section) {
            open();
            _page->sectionTabs()[section]->click();
            auto *pending = qobject_cast<LitigationPendingListPage *>(_page->currentListPage());
            QVERIFY(pending);
            QTRY_VERIFY(pending->cards().size() >= 3);
            shot(QStringLiteral("demo_pending_%1").arg(section));
            for (int tab = 1; tab <= 2; ++tab) {
                _page->statusTabs()->chips()[tab]->click();
                auto *list = qobject_cast<LitigationListPage *>(_page->currentListPage());
                QVERIFY(list);
                QTRY_VERIFY(list->caseTable() && list->caseTable()->model()->rowCount() > 0);
                shot(QStringLiteral("demo_list_%1_%2").arg(section).arg(tab));
                // The exact numbers hold for litigation in progress alone; the other three lists
                // only have to be non-empty.
                if (section == 0 && tab == 1) {
                    QVERIFY(list->caseTable()->model()->rowCount() >= 30);
                    QCOMPARE(list->shownCases().first().caseId, std::optional<QString>(QStringLiteral("c1001")));
                    QCOMPARE(list->packageColumn()->model()->rowCount(), 20);
                    QScrollBar *bar = list->caseTable()->verticalScrollBar();
                    // Scrolling to the end asks for page 2, which brings the packages from 20 to
                    // 25, the same paging as in the mock data.
                    bar->setValue(bar->maximum());
                    QTRY_COMPARE(list->packageColumn()->model()->rowCount(), 25);
                }
            }
        }
        // Requests go back to the shared server while the demo one still exists, since it is
        // destroyed when this function ends.
        _server.installAsPlatform();
    }
};

// Starts a QApplication and runs the private slots as tests. The moc file is included below
// because a class with Q_OBJECT defined in a source file needs its generated code in the same
// unit.
QTEST_MAIN(TestLitigationListPages)
#include "tst_litigation_list_pages.moc"
