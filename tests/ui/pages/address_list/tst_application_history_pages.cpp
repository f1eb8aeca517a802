// The application history and both application results on screen over the loopback platform: the
// grid (creations first, the status labels, columns by width), the side window "申请结果",
// cancelling with its confirmation (closed only on success), joining again, and "重新提交" of a
// refused creation from the history and from its notice.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/create/create_company_page.h"
#include "ui/pages/address_list/review/company_review_detail_page.h"
#include "ui/pages/address_list/review/join_company_review_page.h"
#include "ui/pages/address_list/review/join_or_create_company_review_list_page.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/address_list/review/apply_join_company_review_model.h"
#include "view_model/address_list/review/company_apply_model.h"
#include "view_model/message/notice_action.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The fallback answers paths without a reply of their own, so a typo in one of these shows up as
// missing data rather than as a failed request.
const QString kCreated = QStringLiteral("/user-service/todoCompany/searchSelfAllCreateCompanyList");
const QString kJoined = QStringLiteral("/user-service/employeeAppI/searchSelfAllApplyEmployeeCompanyList");
// The trailing * makes one handler serve the detail of whatever id is asked for. Where the id
// itself matters, a test counts requests by the full path, as fromTheNotice does with getById/j1.
const QString kJoinDetail = QStringLiteral("/user-service/employeeAppI/getById/*");
const QString kCreateDetail = QStringLiteral("/user-service/todoCompany/findById/*");
const QString kCancelJoin = QStringLiteral("/user-service/todoemployeeI/updateStatus");
const QString kCancelCreate = QStringLiteral("/user-service/todoCompany/updateStatus");
const QString kJoin = QStringLiteral("/user-service/todoEmployeeAppI/saveApplyInfo");
} // namespace

// Tests steer the platform through the two status fields: the handlers read them when a request
// arrives, so a new value shows up at the page's next load. init() puts handlers, replies and
// statuses back, which lets a test replace them freely.
class TestApplicationHistoryPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    PageHarness _w;
    // Status of application j1, in both the history list and the join detail: "0" under review,
    // "1" passed, "2" refused, "3" and "8" cancelled. Set it before the page loads, or reload the
    // page afterwards.
    QString _joinStatus = QStringLiteral("0");
    // Status of creation t1, in both the list and its detail: "2" is refused and offers "重新提交",
    // "0" is under review and offers "取消申请".
    QString _createStatus = QStringLiteral("2");
    // The address book that "重新提交" hands a refused creation to.
    QPointer<AddressBookPage> _book;

    // What the address book's creation form shows as the application sent again, once it shows it.
    std::optional<CompanyCreateInfo> handedOver() const {
        // Empty while the book is gone, shows another view, or its form holds no handed-over data,
        // so a test can poll this with QTRY_VERIFY.
        auto *create = _book ? qobject_cast<CreateCompanyPage *>(_book->currentView()) : nullptr;
        return create ? create->createInfo() : std::nullopt;
    }

    // Looks at the topmost route only: null as well when something else, such as a confirmation
    // alert, lies over the side window.
    SideWindow *sideWindow() const {
        Route *top = _w.app->rootStack()->top();
        return top ? qobject_cast<SideWindow *>(top->widget()) : nullptr;
    }
    // Searches the whole stack, not just its top, so "no alert" means that none is left anywhere
    // in it.
    CenterAlert *alert() const {
        for (Route *r : _w.app->rootStack()->routes())
            if (auto *a = qobject_cast<CenterAlert *>(r->widget()))
                return a;
        return nullptr;
    }
    // The host's layout takes the page in and makes it a child of the host, which then owns it.
    // Set replies and statuses before calling this, since the page loads its lists by itself.
    JoinCompanyReviewListPage *history() {
        auto *page = new JoinCompanyReviewListPage;
        _w.host->layout()->addWidget(page);
        return page;
    }
    // Rows follow the grid's order: 0 is creation t1, 1 is join j1, 2 is join j2. Returns once the
    // side window is up; its page may still be loading, so callers wait for actionButton() before
    // using it.
    void openRow(JoinCompanyReviewListPage *page, int row) {
        ApplicationGridView *grid = nullptr;
        // gridView() is null until the page has rows to show, hence the wait before its model is
        // touched.
        QTRY_VERIFY((grid = page->gridView()));
        QTRY_VERIFY(grid->model()->rowCount() > row);
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        QTRY_VERIFY(sideWindow());
        QCOMPARE(sideWindow()->titleLabel()->text(), QStringLiteral("申请结果"));
    }

    // Called before each test, because a test may have put a fixed reply in place of a handler, as
    // nothingYet does for both lists.
    void installHandlers() {
        _server.setHandler("POST", kJoined, [this](const RecordedRequest &) {
            // Only j1 follows _joinStatus; j2 stays passed, so a check on row 2 does not depend on
            // the test's status.
            return PlatformReply::envelope(json::array{
                json::object{{"joinId", "j1"}, {"companyName", "杭州明衡律师事务所"}, {"approveStatus", jsonutil::fromQString(_joinStatus)}},
                json::object{{"joinId", "j2"}, {"companyName", "西湖区人民调解委员会"}, {"approveStatus", "1"}}});
        });
        _server.setHandler("POST", kCreated, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::array{json::object{
                {"createId", "t1"}, {"companyName", "钱塘商事调解中心有限公司（一个很长很长的机构名称，用来看两行）"},
                {"status", jsonutil::fromQString(_createStatus)}}});
        });
        // companyId appears here and not in the list rows, so an application sent again with
        // demo-org-9 must have taken it from the detail.
        _server.setHandler("GET", kJoinDetail, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"companyId", "demo-org-9"},
                                                        {"approveStatus", jsonutil::fromQString(_joinStatus)},
                                                        {"createTime", "2026-12-01 09:00:00"},
                                                        {"approvalTime", "2026-12-02 10:00:00"},
                                                        {"approveRemark", "请先完成实名认证"}});
        });
        // The expiry date is deliberately no date: the detail page has to show its cards and
        // button all the same. The company name is shorter than the one in the list, which tells
        // the two sources apart.
        _server.setHandler("GET", kCreateDetail, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{
                {"id", "t1"}, {"status", jsonutil::fromQString(_createStatus)}, {"businessType", "4.1"},
                {"socialCreditCode", "91330100MA2B3C4D5E"}, {"companyName", "钱塘商事调解中心"}, {"corporateName", "李华"},
                {"corporateIdCard", "330102199001011234"},
                {"corporateIdCardExpireDate", "不是日期"}, {"serviceAreasName", "杭州市,宁波市"},
                {"reviewTime", "2026-12-03 15:00:00"}, {"refuseReason", "营业执照照片不清晰"},
                {"todoCompanyAnnexList", json::array{json::object{{"fileId", "lic-1"}, {"typeCode", "1111"}}}}});
        });
    }

private slots:
    // Without animations a window opens or closes without a transition to wait for, and the long
    // toast durations keep a message on screen until a check reads it. The fallback gives an empty
    // success to requests that have no reply of their own.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
    }
    // Clearing the recorded requests lets tests use first() and absolute counts. The cancel and
    // join replies are set again because a test may have left a failure in them, and the statuses
    // go back to their defaults before the address book is created.
    void init() {
        installHandlers();
        _server.clearRequests();
        _server.replyEnvelope("POST", kCancelJoin, nullptr);
        _server.replyEnvelope("POST", kCancelCreate, nullptr);
        _server.replyEnvelope("POST", kJoin, nullptr);
        _joinStatus = QStringLiteral("0");
        _createStatus = QStringLiteral("2");
        _w.open({1400, 900}, {300, 20, 20, 20});
        // The book has no parent, so cleanup() deletes it. Waiting until it is idle keeps its own
        // loading out of the test that follows.
        _book = new AddressBookPage;
        QTRY_VERIFY(!_book->model()->isBusy());
    }
    void cleanup() {
        // Deleting through the QPointer also sets it to null, so no dangling pointer stays behind
        // for the next test.
        delete _book;
        _w.close();
    }

    void gridOrderAndColumns() {
        JoinCompanyReviewListPage *page = history();
        ApplicationGridView *grid = nullptr;
        QTRY_VERIFY((grid = page->gridView()));
        // One creation and two joins, merged from two separate requests.
        QTRY_COMPARE(grid->model()->rowCount(), 3);
        QTRY_VERIFY(grid->isVisible() && grid->viewport()->width() > 800);
        QVERIFY(testsupport::laidOutAt(_w.app, _w.app->size()));
        // Only the first five characters are compared, the label with its space, and then the
        // ending: the long name between them is there for the two-line layout.
        QCOMPARE(grid->model()->index(0, 0).data().toString().left(5), QStringLiteral("创建机构 "));
        QVERIFY(grid->model()->index(0, 0).data().toString().endsWith(QStringLiteral("审核不通过")));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("加入机构 杭州明衡律师事务所 审核中"));
        QCOMPARE(grid->model()->index(2, 0).data().toString(), QStringLiteral("加入机构 西湖区人民调解委员会 审核通过"));
        QCOMPARE(grid->columns(), grid->contentsRect().width() / ApplicationGridView::kColumnWidth);
        // The geometry checks below expect all three cards in one row, which needs at least three
        // columns.
        QVERIFY(grid->columns() >= 3);
        // Two cards of a row side by side, the next row below.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        const QRect third = grid->visualRect(grid->model()->index(2, 0));
        QCOMPARE(first.top(), second.top());
        QCOMPARE(second.top(), third.top()); // three columns: one row
        // QRect::right() is left + width - 1. A first card at 0 with width 300 has right() 299; a
        // touching neighbour starts at 300, and the check accepts 299 or more.
        QVERIFY(second.left() > first.right() - 1);
        QVERIFY(grid->viewport()->rect().contains(third));
        _w.shot(QStringLiteral("history_1400x900"));
        _w.app->resize(667, 375);
        _w.host->layout()->setContentsMargins(0, 0, 0, 0);
        // Integer division gives 0 when the list is narrower than one column, so the expected
        // count is held at 1. The wait covers the new layout after the resize.
        QTRY_COMPARE(grid->columns(), std::max(1, grid->contentsRect().width() / ApplicationGridView::kColumnWidth));
        _w.shot(QStringLiteral("history_667x375"));
    }

    void nothingYet() {
        // Both lists have to be empty for the empty view, and both replies must be in place before
        // history() starts loading.
        _server.replyEnvelope("POST", kCreated, json::array{});
        _server.replyEnvelope("POST", kJoined, json::array{});
        JoinCompanyReviewListPage *page = history();
        ViewStateEmptyWidget *empty = nullptr;
        QTRY_VERIFY((empty = page->findChild<ViewStateEmptyWidget *>()));
        QCOMPARE(empty->title(), QStringLiteral("暂无数据，请先创建或加入机构"));
    }

    // "取消申请" asks first; "取消" sends nothing; a refusal keeps the window open with its button;
    // a success closes it and the history shows the new status.
    void cancelJoinWithConfirmation() {
        JoinCompanyReviewListPage *page = history();
        openRow(page, 1);
        auto *detail = qobject_cast<CompanyJoinReviewPage *>(sideWindow()->page());
        QVERIFY(detail);
        QTRY_VERIFY(detail->actionButton());
        QCOMPARE(detail->actionButton()->button()->text(), QStringLiteral("取消申请"));
        QVERIFY(detail->findChild<TimerText *>());
        _w.shot(QStringLiteral("join_detail_under_review"));

        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(alert());
        QTest::mouseClick(alert()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!alert());
        // That something does not happen cannot be polled for. The wait runs the event loop, so a
        // request sent by mistake would reach the server and be recorded.
        QTest::qWait(100); // nothing may be sent within 100 ms
        QVERIFY(_server.requestsTo(kCancelJoin).isEmpty());

        _server.replyEnvelope("POST", kCancelJoin, nullptr, 500, QStringLiteral("申请已被处理"));
        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(alert());
        QTest::mouseClick(alert()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("申请已被处理")));
        // first() is the request just confirmed, because the dismissed alert sent none. A join is
        // cancelled with status 8, a creation with 3.
        QCOMPARE(_server.requestsTo(kCancelJoin).first().query, QByteArray("id=j1&status=8"));
        QVERIFY(sideWindow());
        // A disabled button ignores clicks, so the next attempt has to wait until the failed one
        // has released it.
        QTRY_VERIFY(detail->actionButton()->button()->isEnabled());

        _server.replyEnvelope("POST", kCancelJoin, nullptr);
        // Set before confirming: the history reloads as soon as the cancel succeeds, and that
        // reload must already read "8".
        _joinStatus = QStringLiteral("8");
        // Taken before the click, so that loads + 1 proves exactly one reload.
        const int loads = int(_server.requestsTo(kJoined).size());
        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(alert());
        QTest::keyClick(alert()->confirmButton(), Qt::Key_Return);
        QTRY_VERIFY(!sideWindow());
        QTRY_COMPARE(_server.requestsTo(kJoined).size(), loads + 1);
        QTRY_COMPARE(page->gridView()->model()->index(1, 0).data().toString(),
                     QStringLiteral("加入机构 杭州明衡律师事务所 已取消"));
    }

    // A refused join: the reason and "重新提交", which applies to the same organisation again.
    void rejectedJoinAppliesAgain() {
        // Has to come before history(), so that list and detail both report the refusal.
        _joinStatus = QStringLiteral("2");
        JoinCompanyReviewListPage *page = history();
        openRow(page, 1);
        auto *detail = qobject_cast<CompanyJoinReviewPage *>(sideWindow()->page());
        QTRY_VERIFY(detail->actionButton());
        QCOMPARE(detail->actionButton()->button()->text(), QStringLiteral("重新提交"));
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("reasonText"))->text(), QStringLiteral("请先完成实名认证"));
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("statusTime"))->text(), QStringLiteral("审核时间：2026-12-02 10:00:00"));
        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());
        QCOMPARE(_server.requestsTo(kJoin).first().query, QByteArray("companyId=demo-org-9"));
        QVERIFY(_w.toasts().contains(QStringLiteral("申请成功")));
    }

    // Passed, cancelled and unknown statuses offer no button.
    void statusesWithoutAction_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("passed") << "1" << "审核通过";
        QTest::newRow("cancelled 3") << "3" << "已取消";
        QTest::newRow("revoked 8") << "8" << "已取消";
        // An unknown status expects an empty title, which the check below accepts from an empty
        // label as well as from no label at all.
        QTest::newRow("unknown") << "6" << "";
    }
    void statusesWithoutAction() {
        QFETCH(QString, status);
        QFETCH(QString, title);
        _joinStatus = status;
        // Opened directly by id, without a history behind it, so only the detail request matters
        // here.
        auto *detail = new CompanyJoinReviewPage(QStringLiteral("j1"));
        DialogHelper::openRightWindow(detail, _w.host, QStringLiteral("申请结果"));
        // Before the detail has arrived there is no button for whatever status, so the check for
        // its absence means something only after this wait.
        QTRY_VERIFY(detail->model()->info().has_value());
        QVERIFY(!detail->actionButton());
        auto *label = detail->findChild<QLabel *>(QStringLiteral("statusTitle"));
        QCOMPARE(label ? label->text() : QString(), title);
    }

    // A refused creation: reason, data cards, "重新提交" hands the data over and the history does
    // not reload; under review, "取消申请" cancels with status 3.
    void creationResubmitAndCancel() {
        JoinCompanyReviewListPage *page = history();
        openRow(page, 0);
        auto *detail = qobject_cast<CompanyReviewDetailPage *>(sideWindow()->page());
        QVERIFY(detail);
        QTRY_VERIFY(detail->actionButton());
        QCOMPARE(detail->actionButton()->button()->text(), QStringLiteral("重新提交"));
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("reasonText"))->text(), QStringLiteral("营业执照照片不清晰"));
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("serviceAreasName"))->text(), QStringLiteral("杭州市,宁波市"));
        // The responsible person's identity number shows masked, as on every other page.
        QStringList shownTexts;
        // Gathers accessible names as well as label texts, since either could reveal the number.
        // They are joined with "|" so that pieces of two neighbouring widgets cannot form a match
        // together.
        for (const QWidget *w : detail->findChildren<QWidget *>()) {
            shownTexts << w->accessibleName();
            if (const auto *l = qobject_cast<const QLabel *>(w))
                shownTexts << l->text();
        }
        QVERIFY2(shownTexts.join(u'|').contains(QStringLiteral("330***********1234")), qPrintable(shownTexts.join(u'|')));
        // These are the last twelve digits. The mask keeps the first three and the last four of
        // the number, so this run must not appear in any gathered text.
        QVERIFY(!shownTexts.join(u'|').contains(QStringLiteral("199001011234")));
        _w.shot(QStringLiteral("creation_detail_rejected"));
        // Counted before "重新提交", to show afterwards that handing the data over did not make the
        // history load again.
        const int loads = int(_server.requestsTo(kCreated).size());
        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());
        QTRY_VERIFY(handedOver());
        QCOMPARE(_book->selectedIndex(), std::optional(int(AddressBookPage::kCreateMediation)));
        // The type comes from businessType "4.1" in the detail reply.
        QVERIFY(handedOver()->companyType == CompanyType::externalMediation);
        QVERIFY(handedOver()->reSubmit);
        QCOMPARE(handedOver()->todoCompanyAnnexList.size(), 1);
        // Masking is for display only: the form receives the full number, since it has to be sent
        // again.
        QCOMPARE(handedOver()->corporateIdCard, std::optional<QString>(QStringLiteral("330102199001011234")));
        QTest::qWait(200); // nothing may be reloaded within 200 ms
        QCOMPARE(int(_server.requestsTo(kCreated).size()), loads);

        // The history did not reload by itself, so the new status becomes visible only through the
        // explicit refresh that follows.
        _createStatus = QStringLiteral("0");
        (void)page->model()->refresh();
        // gridView() is tested first because it can be null while the page has no grid to show.
        QTRY_VERIFY(page->gridView() &&
                    page->gridView()->model()->index(0, 0).data().toString().endsWith(QStringLiteral("审核中")));
        openRow(page, 0);
        // The earlier detail page belonged to the window that has closed, so the pointer must be
        // taken anew from the one just opened.
        detail = qobject_cast<CompanyReviewDetailPage *>(sideWindow()->page());
        QTRY_VERIFY(detail->actionButton());
        QCOMPARE(detail->actionButton()->button()->text(), QStringLiteral("取消申请"));
        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(alert());
        QTest::mouseClick(alert()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());
        QCOMPARE(_server.requestsTo(kCancelCreate).first().query, QByteArray("id=t1&status=3"));
    }

    // From the notice of a reviewed creation the same window opens; "重新提交" goes on to the form.
    void fromTheNotice() {
        // The command selects the target page, and infoId in the extras names the application to
        // load, here creation t1.
        json::object o{{"id", "m1"}, {"command", "1020304"}, {"title", "机构审核通知"},
                       {"content", json::object{{"extras", json::object{{"infoId", "t1"}}}}}};
        const NoticeAction action = noticeActionFor(MessageInfo::fromJson(o));
        QVERIFY(action.target == NoticeTarget::companyReviewDetail);
        ServiceNoticeListPage::openAction(action, _w.host);
        QTRY_VERIFY(sideWindow());
        auto *detail = qobject_cast<CompanyReviewDetailPage *>(sideWindow()->page());
        QVERIFY(detail);
        QTRY_VERIFY(detail->actionButton());
        QTest::mouseClick(detail->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(handedOver());
        // This is the name from the detail reply; the list's longer name plays no part, as no
        // history is open.
        QCOMPARE(handedOver()->companyName.value(), QStringLiteral("钱塘商事调解中心"));

        json::object j{{"id", "m2"}, {"command", "1020202"}, {"title", "加入机构通知"},
                       {"content", json::object{{"extras", json::object{{"infoId", "j1"}}}}}};
        ServiceNoticeListPage::openAction(noticeActionFor(MessageInfo::fromJson(j)), _w.host);
        // Checks the kind of page and not just that a window exists, since the creation's window
        // could otherwise satisfy the wait.
        QTRY_VERIFY(sideWindow() && qobject_cast<CompanyJoinReviewPage *>(sideWindow()->page()));
        // Uses the full path instead of the wildcard, proving that the id j1 from the notice
        // reached the request.
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/employeeAppI/getById/j1")).size(), 1);
    }
};

QTEST_MAIN(TestApplicationHistoryPages)
#include "tst_application_history_pages.moc"
