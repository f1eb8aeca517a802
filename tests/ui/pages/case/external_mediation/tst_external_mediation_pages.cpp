// The external-mediation section on screen over the loopback platform: the two-pane list, the case
// page in the page stack, a repayment update with a real voucher upload in the side window, the
// contacts, and the receiving rules of "待接单".
#include "../../../widgets/file_fixtures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"
#include "ui/pages/case/external_mediation/cell_grid.h"
#include "ui/pages/case/external_mediation/external_mediate_list_pages.h"
#include "ui/pages/case/external_mediation/external_mediate_update_page.h"
#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"
#include "ui/pages/case/external_mediation/mediation_contact_pages.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/file_bulk_upload_controller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/widgets/text_cell.h"
#include "ui/pages/case/widget/case_menu_button.h"
#include "ui/pages/case/widget/case_status_timeline.h"

namespace {
// The stubs and the request counts use these same constants, so a path changed here changes for
// both at once. Paths that end in an id are written out where they are used, because the stub
// takes a trailing "*" and the checks need the concrete id.
const QString kPackages = QStringLiteral("/order-service/peopleMediate/findPageApp");
const QString kCases = QStringLiteral("/order-service/peopleMediate/findPageAppCaseList");
const QString kSubmit = QStringLiteral("/order-service/peopleMediate/submit");
const QString kUpload = QStringLiteral("/file-service/file/upload");
const QString kSave = QStringLiteral("/case-service/emergencyContact/save");

// The role is the only thing that varies between tests. Most pass "1", and staffCannotReceive
// passes "3" to get the refusal. The business type stays fixed, and with it CasePage shows the
// external-mediation lists that the tests cast to.
Company organisation(const QString &role) {
    Company c;
    c.id = QStringLiteral("co-9");
    c.companyName = QStringLiteral("东方调解中心");
    c.role = role;
    c.businessType = QStringLiteral("4.1");
    return c;
}

} // namespace

// The server and the temporary directory live for the whole run, while the window is new for each
// test and each data row. Everything a test changes on the server therefore has to be put back by
// init(), whereas pages, toasts and the page stack go with the window in cleanup().
class TestExternalMediationPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the voucher picture that listCasePageUpdate writes and uploads. QTemporaryDir removes
    // it when the test object is destroyed, so it must outlive every upload that reads from it.
    QTemporaryDir _dir;
    MyApp *_app = nullptr;
    // An empty page at the bottom of the stack. Tests that need a single list without its route
    // put it into this page's layout. It is set again by init() for each test and means nothing
    // once cleanup() has deleted the window.
    QWidget *_page = nullptr;

    // Does nothing unless SCREENSHOT_DIR is set, so no check may rely on the settling done here.
    // The result of save() is not looked at: a picture that cannot be written does not fail the
    // test.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // The QVERIFY macros return from this helper only, not from the test that called it. A null or
    // hidden widget marks the test as failed, but the lines after the call still run. The wait for
    // visibility is there because many targets are clicked right after the page that holds them
    // was created.
    void click(QWidget *w) {
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Whether the case pane shows its table with this many cases.
    static bool casesShown(ExternalMediateListPage *list, int count) {
        // Made to be polled by QTRY_VERIFY, so a list or a case pane that does not exist yet
        // counts as "not shown" and is not dereferenced. The row count alone would not do: the
        // table must also be the view on screen, since tests go on to click in it or scroll it.
        return list && list->casePane() && list->casePane()->tableShown() &&
               list->casePane()->table()->tableModel()->rowCount() == count;
    }
    // The row is scrolled into view first and only then is the action's rectangle read, because
    // the rectangle is in viewport coordinates and moves with scrolling. The click goes to the
    // viewport, which is where an item view receives its mouse events. Action 0 is "查看" and action
    // 1, where present, is "更新".
    void clickAction(CaseTableView *table, int row, int action) {
        table->scrollTo(table->model()->index(row, 0));
        const QRect r = table->actionRect(row, action);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Whether a toast with this text is on screen.
    bool toastShown(const QString &text) const {
        // The text must match exactly, and any visible toast will do, not just the newest. Toasts
        // of an earlier step are still standing because of the long durations set in
        // initTestCase(), so a test should wait for a text that no earlier step of it has shown.
        for (const Toast *t : _app->toasts()->visibleToasts())
            if (t->text() == text)
                return true;
        return false;
    }

    // The replies every test starts from (a test may change some).
    void restoreReplies() {
        // Two packages, so that selecting another one can be told from the selection made on
        // loading. The counts of the tests (2 rows, 2 receive buttons, 2 chooser entries) come
        // from here, and "pkgSize" 2 is the "(2件)" in the chooser's first text.
        _server.setReply("POST", kPackages,
                         PlatformReply::envelope(json::object{
                             {"content", json::array{json::object{{"id", "pkg-1"}, {"pkgName", "二季度信用卡包"}, {"pkgSize", 2},
                                                                  {"delegationEndTime", "2024-12-31 00:00:00"}},
                                                     json::object{{"id", "pkg-2"}, {"pkgName", "消费贷包"}, {"pkgSize", 1}}}}}));
        // Every package gets this same single case, so the table's content cannot show which
        // package was asked for; tests read "assetPkgId" from the request instead. The remaining
        // amount of -20 differs on purpose from the 4000 in the case's own reply below, which lets
        // a test tell which of the two a page uses.
        _server.setReply("POST", kCases,
                         PlatformReply::envelope(json::object{
                             {"records", json::array{json::object{{"caseId", "case-1"}, {"caseNo", "AJ-2024-001"},
                                                                  {"debtorName", "王五"}, {"remainingAmount", -20},
                                                                  {"delegationAmount", 5000},
                                                                  {"assetPackageId", "pkg-1"}, {"projectEvidenceId", "ev-1"}}}}}));
        // The debtor's name stands only inside "debtorDtoList", not at the top level.
        // smallWindow() depends on that: its row has no name either, so the form can have "王五"
        // from this list alone.
        _server.setReply("GET", QStringLiteral("/order-service/peopleMediate/findByCaseId/*"),
                         PlatformReply::envelope(json::object{
                             {"caseId", "case-1"}, {"caseNo", "AJ-2024-001"}, {"delegationAmount", 5000},
                             {"remainingAmount", 4000}, {"mediationStatus", "383"}, {"debtorIdCard", "110101199001011234"},
                             {"creditorName", "某某银行"},
                             {"debtorDtoList", json::array{json::object{{"debtorName", "王五"}, {"debtorPhone", "13800000000"},
                                                                          {"debtorIdCard", "110101199001011234"}}}}}));
        _server.setReply("GET", QStringLiteral("/order-service/peopleMediate/findRecordByCaseId/*"),
                         PlatformReply::envelope(json::array{json::object{{"id", "h1"}, {"caseId", "case-1"},
                                                                          {"caseStage", "383"}, {"reviewStatus", "0"},
                                                                          {"createTime", "2024-04-01 09:00:00"},
                                                                          {"lawyerName", "李四"}}}));
        _server.setReply("GET", QStringLiteral("/order-service/repaymentInfo/findSimpleByCaseId/*"), PlatformReply::envelope(nullptr));
        _server.setReply("GET", QStringLiteral("/order-service/project/findByCaseId/*"),
                         PlatformReply::envelope(json::object{{"partyACoId", "co-a"}, {"partyACoName", "甲方资产"},
                                                              {"partyBCoId", "co-b"}, {"partyBCoName", "乙方银行"}}));
        // The reply to a submission is the id of the new review, and the stub below answers with a
        // review of that same id. listCasePageUpdate needs both, as the review page takes the
        // form's place after the submission.
        _server.setReply("POST", kSubmit, PlatformReply::envelope("review-7"));
        _server.setReply("GET", QStringLiteral("/order-service/caseReviewRecord/findById/*"),
                         PlatformReply::envelope(json::object{{"id", "review-7"}, {"caseId", "case-1"},
                                                              {"caseStage", "383"}, {"reviewStatus", "0"},
                                                              {"createTime", "2024-04-01 09:00:00"}}));
        // Sends back the file name it finds in the multipart body, so the name seen later in the
        // submission has gone through the upload's encoding and back. A fixed name here would hide
        // a name damaged on the way. A request without parts, or a part without a file name, gives
        // an empty name.
        _server.setHandler("POST", kUpload, [](const RecordedRequest &r) {
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            return PlatformReply::envelope(json::object{{"fileId", "file-1"},
                                                        {"fileName", jsonutil::fromQString(name)},
                                                        {"fileSuffix", "png"},
                                                        {"createTime", "2024-04-01 10:00:00"}});
        });
        // The debtor himself ("isSelf") comes second in the reply, yet listCasePageUpdate expects
        // the "本人" card first. The order here is what makes that check mean something, so keep him
        // out of the first place.
        _server.setReply("GET", QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/*"),
                         PlatformReply::envelope(json::array{json::object{{"id", "c1"}, {"name", "王父"}, {"relationship", "父亲"},
                                                                          {"sex", "男"}, {"phone", "13900000000"}, {"isConnect", "1"}},
                                                             json::object{{"id", "c0"}, {"name", "王五"}, {"isSelf", true},
                                                                          {"sex", "男"}, {"phone", "13800000000"}}}));
        _server.setReply("POST", kSave, PlatformReply::envelope(nullptr));
    }

private slots:
    // Runs once, before the first init(). Without animations a pushed page is in place at once,
    // and with 20000 for both durations a toast outlasts the 5 seconds a QTRY macro waits by
    // default, so toastShown() cannot miss one between two polls.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(20000, 20000);
        QVERIFY(_dir.isValid());
    }
    // The replies are restored first because a test may have replaced them on the shared server.
    // The request log is emptied before the window exists, so the absolute counts in the tests,
    // such as exactly one case request, include everything this window sends and nothing of the
    // test before.
    void init() {
        restoreReplies();
        _server.clearRequests();
        _app = new MyApp;
        _app->resize(1400, 900);
        _page = new QWidget;
        auto *l = new QVBoxLayout(_page);
        // No margins, so that a list placed in this page has the page's full width; the lists
        // choose their layout by width.
        l->setContentsMargins(0, 0, 0, 0);
        // This makes the stack's depth 1, which is why listCasePageUpdate waits for a depth of 2
        // after opening the case page.
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    // Qt Test calls this after a failed test as well. Picks that a test queued but never used are
    // dropped here; otherwise the next test that opens the file picker would receive them.
    void cleanup() {
        delete _app;
        _app = nullptr;
        KFilePicker::clearTestPicks();
    }

    // List → case page → "提交更新" in the side window with a real upload → the review in its place.
    void listCasePageUpdate() {
        // The company comes from a callback and not as a value, so the page asks for it when it
        // needs it. Role "1" is what lets the "更新" action appear further down.
        auto *list = new ExternalMediateListPage(ExternalMediationCaseStatus::mediating, [] { return QString(); },
                                                 [] { return std::optional(organisation(QStringLiteral("1"))); });
        _page->layout()->addWidget(list);
        // This one wait covers a chain: the packages load, the first package is selected without a
        // click, and its cases are asked for and shown. The checks below then look at each link of
        // it.
        QTRY_VERIFY(casesShown(list, 1));
        QCOMPARE(list->assetPane()->rows().size(), 2);
        QVERIFY(list->assetPane()->rows().at(0)->isChecked());
        QVERIFY(list->assetPane()->rows().at(0)->accessibleName().contains(QStringLiteral("截止调解时间：2024-12-31")));
        const auto actions = list->casePane()->table()->tableModel()->actions(0);
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(1).text, QStringLiteral("更新"));
        // The -20 of the reply is displayed as "0.0". Only the text is raised to zero: the row
        // itself still carries -20, as the route's argument shows further down.
        QCOMPARE(list->casePane()->table()->tableModel()->cells(0),
                 (QStringList{QStringLiteral("AJ-2024-001"), QStringLiteral("王五"), QStringLiteral("0.0"), QStringLiteral("调解中")}));
        const auto cases = _server.requestsTo(kCases);
        // Exactly one request: opening the list must not load the cases twice, once for the page
        // and once for the selected package.
        QCOMPARE(cases.size(), 1);
        QCOMPARE(cases.at(0).json().as_object().at("searchExample").as_object().at("assetPkgId").as_string(), "pkg-1");
        shot(QStringLiteral("extmed_list"));

        // The arrows walk the package rows from the keyboard.
        list->assetPane()->rows().at(0)->setFocus();
        // Each key is sent to the row that has the focus at that moment, and the wait after it
        // makes sure the focus has moved before the next key.
        QTest::keyClick(list->assetPane()->rows().at(0), Qt::Key_Down);
        QTRY_VERIFY(list->assetPane()->rows().at(1)->hasFocus());
        QTest::keyClick(list->assetPane()->rows().at(1), Qt::Key_Up);
        QTRY_VERIFY(list->assetPane()->rows().at(0)->hasFocus());

        // Another package reloads the case pane for it.
        click(list->assetPane()->rows().at(1));
        // The exact count also shows that walking the rows with the arrows loaded nothing. Focus
        // and selection are separate, and only the click selects the second package.
        QTRY_COMPARE(_server.requestsTo(kCases).size(), 2);
        QCOMPARE(_server.requestsTo(kCases).at(1).json().as_object().at("searchExample").as_object().at("assetPkgId").as_string(),
                 "pkg-2");
        // The new package gives the same single case, so this does not prove the reload; the
        // request above did. It waits until the table is on screen again, which clickAction()
        // needs.
        QTRY_VERIFY(casesShown(list, 1));

        // "查看" opens the case page by its route, with the list's row as the argument.
        auto opened = std::make_shared<QList<double>>();
        // Stands in for the real route for one opening: it notes the remaining amount handed over
        // and then builds the same page. The list is held by a shared pointer copied into the
        // function, so it stays valid for as long as the route registry keeps that function.
        routes::add(caseroutes::externalMediationDetail, RouteTransition::slide, [opened](const QVariant &a) -> QWidget * {
            *opened << a.value<ExternalMediationInfo>().remainingAmount;
            return new ExternalMediationDetailPage(a.value<ExternalMediationInfo>());
        });
        clickAction(list->casePane()->table(), 0, 0);
        QTRY_COMPARE(_app->rootStack()->depth(), 2);
        // The registry belongs to the program and not to the window, so cleanup() would not undo
        // the replacement. This may come only after the page has opened, which the wait for depth
        // 2 ensures.
        caseroutes::registerRoutes(); // the real routes again
        QCOMPARE(*opened, QList<double>{-20.0});
        auto *detail = qobject_cast<ExternalMediationDetailPage *>(_app->rootStack()->top()->widget());
        QVERIFY(detail);
        QTRY_COMPARE(detail->menuButtons().size(), 4);
        QTRY_VERIFY(detail->model()->detail());
        // The case's own reply says 4000. The page keeps the amount of the row it was opened with,
        // so both the loading of the detail and the carrying over of the row are covered here.
        QCOMPARE(detail->model()->detail()->remainingAmount, -20.0); // the list row's value
        QTRY_VERIFY(detail->actionButtons().at(0)->isVisible());
        shot(QStringLiteral("extmed_case_page"));
        // The debtor's identity number is shown masked.
        QStringList values;
        // Collects the text of every cell on the page. The first check wants the number with only
        // its first three and last four characters readable; the second makes sure that the full
        // number appears in no other cell either.
        for (auto *cell : detail->findChildren<TextCell *>())
            values << cell->valueText();
        QVERIFY2(values.contains(QStringLiteral("110***********1234")), qPrintable(values.join(u'|')));
        QVERIFY(!values.join(u'|').contains(QStringLiteral("110101199001011234")));
        // The menu buttons are known by position: 3 opens the history and 1 the contacts. Each
        // click replaces content(), so it has to be fetched again after every change and not kept
        // from before.
        click(detail->menuButtons().at(3));
        QTRY_VERIFY(detail->content() && detail->content()->findChildren<QAbstractButton *>().size() >= 2);
        QVERIFY(detail->content()->findChild<CaseStatusTimeline *>());
        QVERIFY(qobject_cast<CaseMenuButton *>(detail->menuButtons().at(3)));
        shot(QStringLiteral("extmed_history"));
        click(detail->menuButtons().at(1));
        QTRY_VERIFY(detail->content() && qobject_cast<MediationContactListPage *>(detail->content()));
        auto *contacts = qobject_cast<MediationContactListPage *>(detail->content());
        QTRY_COMPARE(contacts->cards().size(), 2);
        QVERIFY(contacts->cards().at(0)->accessibleName().contains(QStringLiteral("本人")));
        QVERIFY(!contacts->addButton()); // read-only: no "新增联系人"
        shot(QStringLiteral("extmed_contacts"));

        // The update in the side window.
        click(detail->actionButtons().at(0));
        ExternalMediateUpdatePage *update = nullptr;
        // The assignment inside the macro is repeated on each poll until the page exists, and the
        // inner parentheses mark it as intended. Finding the page is not enough, since its fields
        // come later, hence the second wait before any field is used.
        QTRY_VERIFY((update = _app->findChild<ExternalMediateUpdatePage *>()));
        QTRY_VERIFY(update->field(QStringLiteral("还款金额")));
        update->choosePayee(1);
        // The account field becomes visible only with the bank mode, so the mode has to be chosen
        // before typing into it.
        update->choosePaymentMode(PaymentModeEnum::bank);
        QTRY_VERIFY(update->field(QStringLiteral("还款账户（非必填）"))->isVisible());
        // The field groups the digits in fours while typing, so "62220200" reads "6222 0200". The
        // spaces belong to the display: the submission further down must carry "62220200".
        QTest::keyClicks(update->field(QStringLiteral("还款账户（非必填）"))->field(), QStringLiteral("62220200"));
        QCOMPARE(update->field(QStringLiteral("还款账户（非必填）"))->field()->text(), QStringLiteral("6222 0200"));
        update->chooseInstalments(12);
        // Only the day of the month goes into the submission: 31 March 2024 is sent as an
        // "instalmentDate" of 31.
        update->chooseDate(QDate(2024, 3, 31));
        // Characters that do not fit are refused one by one as they are typed. After "12.34" the
        // third decimal 5 is dropped, not rounded up to 12.35, and so is the letter.
        QTest::keyClicks(update->field(QStringLiteral("还款金额"))->field(), QStringLiteral("12.345a"));
        QCOMPARE(update->field(QStringLiteral("还款金额"))->field()->text(), QStringLiteral("12.34"));
        // All fields needed are filled by now and only the voucher is missing, so the toast must
        // be the one about the voucher, and the check after it shows that nothing was sent.
        click(update->buttons()->rightButton());
        QTRY_VERIFY(toastShown(QStringLiteral("请上传还款凭证")));
        QVERIFY(_server.requestsTo(kSubmit).isEmpty());

        // The name has a semicolon, a comma and Chinese characters. Semicolons separate the
        // parameters of a multipart header, so a name that is not quoted properly would arrive cut
        // short.
        const QString png = _dir.filePath(QStringLiteral("凭证;a,b.png"));
        QVERIFY(filefixtures::writeFile(png, filefixtures::makePng()));
        // Has to be set before the click, because the tile opens the picker at once and the queued
        // name takes the place of the system's file dialog.
        KFilePicker::setNextFileNames({png});
        auto *files = update->findChild<FileBulkUploadWidget *>();
        click(files->addTile());
        // The size is part of the condition so that "complete" refers to the picked file and not
        // to an empty list. The time allowed is longer than the usual 5 seconds because the file
        // really goes through the loopback server.
        QTRY_VERIFY_WITH_TIMEOUT(update->uploads()->isUploadComplete() && update->uploads()->uploadInfoList().size() == 1,
                                 10000);
        QCOMPARE(_server.requestsTo(kUpload).size(), 1);
        shot(QStringLiteral("extmed_update"));

        // A refused update shows the server's text and keeps every value and the voucher.
        _server.setReply("POST", kSubmit, PlatformReply::envelope(nullptr, 500, QStringLiteral("还款金额超过剩余调解额")));
        click(update->buttons()->rightButton());
        QTRY_VERIFY(toastShown(QStringLiteral("还款金额超过剩余调解额")));
        // The retry below clicks this same button, and Qt gives no clicks to a disabled one. So
        // the wait is needed for the next step and not only as a check that the form can be used
        // again.
        QTRY_VERIFY(update->buttons()->rightButton()->isEnabled());
        QCOMPARE(update->field(QStringLiteral("还款金额"))->field()->text(), QStringLiteral("12.34"));
        QCOMPARE(update->uploads()->uploadInfoList().size(), 1);
        _server.setReply("POST", kSubmit, PlatformReply::envelope("review-7"));
        // The refused attempt reached the server too. Without emptying the log, the retry would be
        // the second request and at(0) would return the refused one.
        _server.clearRequests();

        click(update->buttons()->rightButton());
        QTRY_COMPARE(_server.requestsTo(kSubmit).size(), 1);
        const auto body = _server.requestsTo(kSubmit).at(0).json().as_object();
        // Compares the body with what was entered: 12 instalments, day 31, the account without its
        // spaces, and the amount as the number 12.34 and not as text.
        const auto repayment = body.at("repaymentInfoDto").as_object();
        QCOMPARE(repayment.at("instalmentCount").as_int64(), 12);
        QCOMPARE(repayment.at("instalmentDate").as_int64(), 31);
        QCOMPARE(repayment.at("paymentBankCardNo").as_string(), "62220200");
        QCOMPARE(repayment.at("repaymentChannel").as_string(), "2");
        QCOMPARE(repayment.at("repaymentAmount").as_double(), 12.34);
        QCOMPARE(body.at("proveAnnexList").as_array().at(0).as_object().at("fileName").as_string(), "凭证;a,b.png");
        // The review page is looked for below the update page and not below the window, because it
        // appears inside the same side window in place of the form.
        QTRY_VERIFY(update->findChild<CaseReviewDetailPage *>());
        QTRY_VERIFY(toastShown(QStringLiteral("更新成功")));
        shot(QStringLiteral("extmed_update_review"));

        // Closing the window after a submission reloads the case page quietly.
        const int before = _server.requestsTo(QStringLiteral("/order-service/peopleMediate/findByCaseId/case-1")).size();
        // The count before closing is taken first because the log may already hold requests for
        // this case. The expected result is one more, so a second reload on closing would fail
        // here.
        DialogHelper::close(update);
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/order-service/peopleMediate/findByCaseId/case-1")).size(), before + 1);
    }

    // The case tab of an external mediation organisation takes the section's own lists.
    void caseTabSection_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1400x900") << QSize(1400, 900);
        QTest::newRow("667x375") << QSize(667, 375);
    }
    void caseTabSection() {
        QFETCH(QSize, size);
        // Both models live on the stack of this function, while the page that points to them
        // belongs to the window, which is deleted only in cleanup(). They must be filled before
        // the page is built, as it takes its first list from them.
        TabModel tabs([](int) {});
        tabs.changeSelectPage(1);
        CompanySelectModel companies;
        companies.setSelectedCompanies({organisation(QStringLiteral("1"))}, false);
        _app->resize(size);
        auto *page = new CasePage(&tabs, &companies);
        _app->rootStack()->push(page, RouteTransition::none);
        QTRY_VERIFY(qobject_cast<ExternalMediatePendingListPage *>(page->currentListPage()));
        QTRY_COMPARE(qobject_cast<ExternalMediatePendingListPage *>(page->currentListPage())->receiveButtons().size(), 2);
        // Both data rows run the same steps. Without the suffix the pictures of the small window
        // would overwrite those of the large one.
        const QString suffix = size.width() < 1000 ? QStringLiteral("_small") : QString();
        shot(QStringLiteral("extmed_tab_pending") + suffix);
        // The status chips are used by position: 0 is the pending list shown at the start, 1 the
        // cases in mediation and 2 the completed ones.
        click(page->statusTabs()->chips().at(1));
        ExternalMediateListPage *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<ExternalMediateListPage *>(page->currentListPage())));
        QTRY_VERIFY(casesShown(list, 1));
        shot(QStringLiteral("extmed_tab_mediating") + suffix);
        click(page->statusTabs()->chips().at(2));
        QTRY_VERIFY((list = qobject_cast<ExternalMediateListPage *>(page->currentListPage())));
        QTRY_VERIFY(casesShown(list, 1));
        QCOMPARE(list->casePane()->table()->tableModel()->actions(0).size(), 1); // "已完成" offers "查看" only
        shot(QStringLiteral("extmed_tab_completed") + suffix);
        // Takes the case page off the stack before the two local models go out of scope. Leaving
        // it for cleanup() would keep a page alive whose models no longer exist.
        _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
    }

    // The small window: the case page and the update form still fit, the form naming the case's debtor.
    void smallWindow() {
        _app->resize(667, 375);
        // The row holds just an id and an amount, so everything else the page and the form show
        // has to come from the case's own reply.
        ExternalMediationInfo row;
        row.caseId = QStringLiteral("case-1");
        row.remainingAmount = 300;
        auto *detail = new ExternalMediationDetailPage(row, organisation(QStringLiteral("1")));
        _app->rootStack()->push(detail, RouteTransition::none);
        QTRY_COMPARE(detail->menuButtons().size(), 4);
        QTRY_VERIFY(detail->model()->detail());
        shot(QStringLiteral("extmed_case_page_small"));
        click(detail->actionButtons().at(0));
        ExternalMediateUpdatePage *update = nullptr;
        QTRY_VERIFY((update = _app->findChild<ExternalMediateUpdatePage *>()));
        QTRY_VERIFY(update->field(QStringLiteral("还款金额")));
        shot(QStringLiteral("extmed_update_small"));
        // The row named no debtor and the detail's reply lists him only: the form names him as the case page does.
        QStringList cells;
        // The first cell grid of the form is the case card. The name is looked for among its cells
        // only, so the same name elsewhere on the form would not count.
        for (TextCell *cell : update->findChildren<CellGrid *>().value(0)->findChildren<TextCell *>())
            cells << cell->valueText();
        QVERIFY2(cells.contains(QStringLiteral("王五")), qPrintable(cells.join(u'|')));
    }

    // Every section of "案件信息", the repayment agreement's as well, lays as many columns as whole 320-wide
    // slots fit into the section's width.
    void caseInfoSectionColumns_data() {
        // The widths stand on both sides of each step: 640 / 320 = 2 while 630 still gives 1, and
        // 960 / 320 = 3 while 959 still gives 2. An error of one pixel in the rule shows up at
        // 640, 959 or 960.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("630") << 630 << 1;
        QTest::newRow("640") << 640 << 2;
        QTest::newRow("959") << 959 << 2;
        QTest::newRow("960") << 960 << 3;
    }
    void caseInfoSectionColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // This reply adds "repaymentInfo", which the standard one lacks. It brings the agreement's
        // section onto the page, so that four grids can be expected below. It stays in force until
        // the next init() restores the replies.
        _server.setReply("GET", QStringLiteral("/order-service/peopleMediate/findByCaseId/*"),
                         PlatformReply::envelope(json::object{
                             {"caseId", "case-1"}, {"caseNo", "AJ-2024-001"}, {"delegationAmount", 5000},
                             {"mediationStatus", "381"}, {"creditorName", "某某银行"},
                             {"repaymentInfo", json::object{{"repaymentCompanyName", "甲方资产"}, {"agreedRepaymentAmount", 3000},
                                                            {"repaymentMode", "2"}, {"instalmentCount", 6},
                                                            {"agreedRepaymentDate", "2024-10-01 00:00:00"}}},
                             {"debtorDtoList", json::array{json::object{{"debtorName", "王五"}}}}}));
        // Tall enough that the sections need no scroll bar: their width is the content's whole width.
        _app->resize(1200, 1800);
        ExternalMediationInfo row;
        row.caseId = QStringLiteral("case-1");
        auto *detail = new ExternalMediationDetailPage(row, organisation(QStringLiteral("1")));
        _app->rootStack()->push(detail, RouteTransition::none);
        QTRY_COMPARE(detail->findChildren<CellGrid *>().size(), 4);
        const QList<CellGrid *> grids = detail->findChildren<CellGrid *>();
        // The widths are read from laid-out widgets, so the layout must have settled first. A
        // width from before that would send the loop below off with a wrong difference.
        QVERIFY(testsupport::laidOutAt(_app, QSize(1200, 1800)));
        // The sections stand a fixed distance from the window's edges.
        for (int i = 0; i < 3 && grids.first()->width() != width; ++i) {
            // The window grows or shrinks by what the grid lacks. If a grid were 900 wide in a
            // window of 1200 and 960 were wanted, the new window would be 1200 + 960 - 900 = 1260.
            // With fixed distances one pass is enough; the limit of three keeps a layout that
            // never gets there from looping on, and the comparison of widths below then fails.
            const QSize size(_app->width() + width - grids.first()->width(), 1800);
            _app->resize(size);
            QVERIFY(testsupport::laidOutAt(_app, size));
        }
        // Climbs from the grid to the nearest scroll area around it. A visible scroll bar there
        // would take some of the width, and the columns would be counted for a narrower section
        // than the data row names.
        auto *area = qobject_cast<QAbstractScrollArea *>(grids.first()->parentWidget());
        for (QWidget *p = grids.first(); p && !area; p = p->parentWidget())
            area = qobject_cast<QAbstractScrollArea *>(p);
        QVERIFY(area);
        QVERIFY(!area->verticalScrollBar()->isVisible());
        // All four grids have to agree, both in width and in columns. The width is compared at
        // once because it is settled by now, while the columns may follow a moment later and are
        // waited for.
        for (CellGrid *grid : grids) {
            QCOMPARE(grid->width(), width);
            QTRY_COMPARE(grid->columns(), columns);
        }
    }

    // The case card of the update form lays as many columns as whole 240-wide slots fit into the page's
    // width; the cells share what the card leaves inside and stay within the page.
    void updateCaseCardColumns_data() {
        // Again both sides of a step: 479 / 240 gives 1 and 480 / 240 gives 2. The widths 541 and
        // 720 or 740 lie within or at the start of a range. The division uses the page's width, so
        // at 480 there are two columns although the card inside is narrower.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("479") << 479 << 1;
        QTest::newRow("480") << 480 << 2;
        QTest::newRow("541") << 541 << 2;
        QTest::newRow("720") << 720 << 3;
        QTest::newRow("740") << 740 << 3;
    }
    void updateCaseCardColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        ExternalMediationInfo info;
        info.caseId = QStringLiteral("case-1");
        info.caseNo = QStringLiteral("AJ-2024-001");
        info.debtorName = QStringLiteral("王五");
        // Stands on its own as a window and not in the page stack, so its width is exactly the one
        // under test. It is a local object and goes away at the end of the function, before
        // cleanup().
        ExternalMediateUpdatePage page(info, organisation(QStringLiteral("1")));
        page.resize(width, 1200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.field(QStringLiteral("还款金额")));
        QVERIFY(testsupport::laidOutAt(&page, QSize(width, 1200)));
        auto *grid = page.findChild<CellGrid *>();
        QVERIFY(grid);
        QTRY_COMPARE(grid->columns(), columns);
        const QList<TextCell *> cells = grid->findChildren<TextCell *>();
        QCOMPARE(cells.size(), 5);
        for (TextCell *cell : cells) {
            // Cell positions are turned into page coordinates because each cell is placed relative
            // to its parent. QRect::right() is the last pixel inside, left + width - 1, so "less
            // than the width" allows a cell to end exactly at the page's edge.
            const QRect r(cell->mapTo(&page, QPoint()), cell->size());
            QVERIFY2(r.left() >= 0 && r.right() < width,
                     qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
        }
    }

    // The section fits every window: "待接单" lays as many 280-wide columns as fit, each card whole;
    // below a page width of 760 the package pane gives way to a chooser above the case table, which
    // leaves out the tab's own status; wider, the pane keeps its 280.
    void layoutsByWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("minimum window") << QSize(667, 375) << true;
        QTest::newRow("default window") << QSize(1152, 646) << false;
        QTest::newRow("wide window") << QSize(1400, 900) << false;
    }
    void layoutsByWindow() {
        QFETCH(QSize, window);
        QFETCH(bool, narrow);
        TabModel tabs([](int) {});
        tabs.changeSelectPage(1);
        CompanySelectModel companies;
        companies.setSelectedCompanies({organisation(QStringLiteral("1"))}, false);
        _app->resize(window);
        auto *page = new CasePage(&tabs, &companies);
        _app->rootStack()->push(page, RouteTransition::none);
        ExternalMediatePendingListPage *pending = nullptr;
        QTRY_VERIFY((pending = qobject_cast<ExternalMediatePendingListPage *>(page->currentListPage())));
        QTRY_COMPARE(pending->receiveButtons().size(), 2);
        QVERIFY(testsupport::laidOutAt(_app, window));
        // The columns of the list area's whole width; the cards keep the scroll bar's room whether it shows
        // or not.
        const int area = pending->list()->contentsRect().width();
        // For example, a list area of 600 holds 600 / 280 = 2 columns. An area under 280 divides
        // to 0 and is raised to 1, so there is always a column to put the cards in.
        QCOMPARE(pending->columns(), std::max(1, area / 280));
        const int gridWidth = area - pending->list()->verticalScrollBar()->sizeHint().width();
        for (QWidget *card : pending->cards()) {
            const QRect r(card->mapTo(pending->list()->viewport(), QPoint()), card->size());
            // With a grid width of 580, a margin of 20 on the right puts the last pixel of a card
            // at 559. The check lets it be at most 560, which leaves one pixel for the rounding of
            // column widths.
            QVERIFY2(r.left() >= 20 && r.right() < gridWidth - 19, qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(gridWidth)));
            QVERIFY(r.width() >= 200);
        }
        shot(QStringLiteral("extmed_pending_%1x%2").arg(window.width()).arg(window.height()));

        click(page->statusTabs()->chips().at(1));
        ExternalMediateListPage *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<ExternalMediateListPage *>(page->currentListPage())));
        QTRY_VERIFY(casesShown(list, 1));
        QVERIFY(testsupport::laidOutAt(_app, window));
        QCOMPARE(list->isNarrow(), narrow);
        QCOMPARE(list->packageChooser()->isVisible(), narrow);
        QCOMPARE(list->assetPane()->isVisible(), !narrow);
        CaseTableView *table = list->casePane()->table();
        // The row rectangle only needs the viewport's width; its height of 40 has no influence on
        // the widths checked. Column 3 is the status: in the narrow layout it is left out with a
        // width of 0, so the minimum of 70 does not apply to it.
        const QList<QRect> columns = table->columnRects(QRect(0, 0, table->viewport()->width(), 40));
        for (int i = 0; i < columns.size(); ++i)
            if (!(narrow && i == 3))
                QVERIFY2(columns[i].width() >= 70, qPrintable(QStringLiteral("column %1: %2").arg(i).arg(columns[i].width())));
        shot(QStringLiteral("extmed_mediating_%1x%2").arg(window.width()).arg(window.height()));
        if (narrow) {
            QCOMPARE(columns[3].width(), 0);
            QCOMPARE(list->packageChooser()->count(), 2);
            QCOMPARE(list->packageChooser()->itemText(0), QStringLiteral("二季度信用卡包(2件)"));
            QCOMPARE(list->packageChooser()->currentIndex(), 0);
            // The chooser picks another package from the keyboard; the cases follow.
            _server.clearRequests();
            list->packageChooser()->setFocus();
            // On a closed combo box Down changes the current entry directly, without opening its
            // list, so this one key is a complete selection.
            QTest::keyClick(list->packageChooser(), Qt::Key_Down);
            QTRY_COMPARE(_server.requestsTo(kCases).size(), 1);
            QCOMPARE(_server.requestsTo(kCases).at(0).json().as_object().at("searchExample").as_object().at("assetPkgId").as_string(),
                     "pkg-2");
            // The hidden package pane has to follow the chooser. Both show one selection, so
            // widening the window later would not bring back the old package.
            QTRY_VERIFY(list->assetPane()->rows().size() == 2 && list->assetPane()->rows().at(1)->isChecked());
            QCOMPARE(list->packageChooser()->currentIndex(), 1);
        } else {
            // The 280 belongs to the holder around the pane, so it is the parent's width that is
            // compared and not the pane's own.
            QCOMPARE(list->assetPane()->parentWidget()->width(), 280);
        }
        _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
    }

    // Every list of the section reloads by its pull-down and by F5, and a full page of cases opens
    // the "more" footer, which loads the next page when scrolled to. "待接单" can be pulled even while
    // it shows its empty view. The contacts reload the same way and have no "more".
    void pullDownF5AndMore() {
        // Page 1 has 20 cases and every later page 3. The full page makes the list offer more; the
        // short one ends it, giving 23 rows and the noMore footer. The ids contain page and index,
        // such as "case-2-0", so no row of one page equals a row of another.
        _server.setHandler("POST", kCases, [](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").to_number<int>();
            json::array records;
            for (int i = 0; i < (page == 1 ? 20 : 3); ++i)
                records.push_back(json::object{{"caseId", QStringLiteral("case-%1-%2").arg(page).arg(i).toStdString()},
                                               {"caseNo", QStringLiteral("AJ-%1-%2").arg(page).arg(i).toStdString()},
                                               {"debtorName", "王五"}, {"remainingAmount", 100}});
            return PlatformReply::envelope(json::object{{"records", records}});
        });
        _app->resize(900, 600); // a page of cases, and of package cards, is taller than its list
        auto *list = new ExternalMediateListPage(ExternalMediationCaseStatus::mediating, [] { return QString(); },
                                                 [] { return std::optional(organisation(QStringLiteral("1"))); });
        _page->layout()->addWidget(list);
        QTRY_VERIFY(casesShown(list, 20));
        CaseTableView *table = list->casePane()->table();
        QTRY_VERIFY(table->footerShown());
        // Scrolled to the end as a hand does: again while the rows are still being measured and the end moves.
        const auto scrolledToTheEnd = [table, list] {
            QScrollBar *bar = table->verticalScrollBar();
            bar->setValue(bar->maximum());
            return casesShown(list, 23);
        };
        QTRY_VERIFY(scrolledToTheEnd());
        QCOMPARE(_server.requestsTo(kCases).last().json().as_object().at("pageNumber").to_number<int>(), 2);
        QTRY_COMPARE(table->footerState(), RefreshListView::FooterState::noMore);

        _server.clearRequests();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_F5);
        // F5 starts over with page 1 and replaces the rows. The table must go from 23 back to 20;
        // appending would give 43.
        QTRY_COMPARE(_server.requestsTo(kCases).size(), 1);
        QCOMPARE(_server.requestsTo(kCases).at(0).json().as_object().at("pageNumber").to_number<int>(), 1);
        QTRY_VERIFY(casesShown(list, 20));
        QTRY_VERIFY(table->headerState() != RefreshListView::HeaderState::refreshing);

        // The package pane's pull-down reloads the packages, whose first page reloads the cases.
        _server.clearRequests();
        list->assetPane()->list()->requestRefresh();
        QTRY_COMPARE(_server.requestsTo(kPackages).size(), 1);
        QTRY_COMPARE(_server.requestsTo(kCases).size(), 1);
        QTRY_VERIFY(list->assetPane()->list()->headerState() != RefreshListView::HeaderState::refreshing);
        // The next list uses the same host page and also asks for packages. If this one stayed, it
        // would share the space and its requests could be counted with those of the new list.
        delete list;

        // "待接单": a full page opens the footer; the next page is appended where the list stands.
        _server.setHandler("POST", kPackages, [](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").to_number<int>();
            json::array content;
            for (int i = 0; i < (page == 1 ? 20 : 2); ++i)
                content.push_back(json::object{{"id", QStringLiteral("pkg-%1-%2").arg(page).arg(i).toStdString()},
                                               {"pkgName", QStringLiteral("资产包%1-%2").arg(page).arg(i).toStdString()},
                                               {"pkgSize", 3}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        auto *pending = new ExternalMediatePendingListPage({}, [] { return std::optional(organisation(QStringLiteral("1"))); });
        _page->layout()->addWidget(pending);
        QTRY_COMPARE(pending->receiveButtons().size(), 20);
        QTRY_VERIFY(pending->list()->footerShown());
        QScrollBar *scroll = pending->list()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        // The first page's "刷新成功" closes first, and the list takes the viewport's new height (the
        // header's more) as its range: a list at its end rightly stands that much higher.
        QTRY_COMPARE(pending->list()->headerState(), RefreshListView::HeaderState::idle);
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        scroll->setValue(scroll->maximum()); // the footer's space included
        // Remembered after scrolling to the end and before the second page arrives. The appended
        // cards make the list longer, so a position that drops below this value means the list
        // jumped back.
        const int before = scroll->value();
        QCOMPARE(before, scroll->maximum());
        QTRY_COMPARE(pending->receiveButtons().size(), 22);
        QCOMPARE(_server.requestsTo(kPackages).last().json().as_object().at("pageNumber").to_number<int>(), 2);
        QTest::qWait(50); // the list may not jump back within 50 ms of the new page
        QVERIFY2(scroll->value() >= before, qPrintable(QStringLiteral("%1 after %2").arg(scroll->value()).arg(before)));
        // From here on the server has no packages at all, which takes the list from 22 cards to
        // its empty view on the next reload.
        _server.setReply("POST", kPackages, PlatformReply::envelope(json::object{{"content", json::array{}}}));
        _server.clearRequests();
        // F5 on a card's "接单" reaches the list.
        pending->receiveButtons().at(0)->setFocus();
        QTest::keyClick(pending->receiveButtons().at(0), Qt::Key_F5);
        QTRY_COMPARE(_server.requestsTo(kPackages).size(), 1);
        QTRY_VERIFY(pending->receiveButtons().isEmpty() && pending->findChild<ViewStateEmptyWidget *>());
        QVERIFY(pending->list()->focusPolicy() & Qt::TabFocus); // the keyboard reaches the empty list
        // The log was emptied before the F5 above, so the count of 2 is that reload plus this one,
        // made while the empty view is showing.
        pending->list()->requestRefresh();
        QTRY_COMPARE(_server.requestsTo(kPackages).size(), 2);
        delete pending;

        auto *contacts = new MediationContactListPage(QStringLiteral("110101199001011234"), true, organisation(QStringLiteral("1")));
        _page->layout()->addWidget(contacts);
        QTRY_COMPARE(contacts->cards().size(), 2);
        QVERIFY(contacts->list());
        QVERIFY(!contacts->list()->footerShown());
        // Counts by the start of the path, because the debtor's identity number follows at the end
        // of it.
        const auto contactLoads = [this] {
            int n = 0;
            for (const auto &r : _server.requests())
                n += r.path.startsWith(QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/")) ? 1 : 0;
            return n;
        };
        _server.clearRequests();
        QVERIFY(contacts->list()->focusPolicy() & Qt::TabFocus); // read-only cards take no focus; the list does
        QTest::keyClick(contacts->list(), Qt::Key_F5);
        QTRY_COMPARE(contactLoads(), 1);
        // The first reload must be over before the next one is asked for, so that the second load
        // counted below can come only from the pull-down.
        QTRY_COMPARE(contacts->list()->headerState(), RefreshListView::HeaderState::completed);
        contacts->list()->requestRefresh();
        QTRY_COMPARE(contactLoads(), 2);
        QTRY_COMPARE(contacts->cards().size(), 2);
        delete contacts;
    }

    // In a narrow window the package chooser offers the next page of packages itself while one may
    // follow, since the pane's footer is not on screen.
    void narrowChooserLoadsMore() {
        // A full first page of 20 packages followed by one of 2, so the chooser has exactly one
        // more page to offer and then none.
        _server.setHandler("POST", kPackages, [](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").to_number<int>();
            json::array content;
            for (int i = 0; i < (page == 1 ? 20 : 2); ++i)
                content.push_back(json::object{{"id", QStringLiteral("pkg-%1-%2").arg(page).arg(i).toStdString()},
                                               {"pkgName", QStringLiteral("资产包%1-%2").arg(page).arg(i).toStdString()},
                                               {"pkgSize", 3}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        _app->resize(667, 375);
        auto *list = new ExternalMediateListPage(ExternalMediationCaseStatus::mediating, [] { return QString(); },
                                                 [] { return std::optional(organisation(QStringLiteral("1"))); });
        _page->layout()->addWidget(list);
        QTRY_VERIFY(casesShown(list, 1));
        QTRY_VERIFY(list->packageChooser()->isVisible());
        QComboBox *chooser = list->packageChooser();
        // 20 packages and one extra entry at index 20, which is no package but the offer to load
        // more.
        QCOMPARE(chooser->count(), 21);
        QCOMPARE(chooser->itemText(20), QStringLiteral("加载更多资产包"));
        _server.clearRequests();
        chooser->setFocus();
        // End makes the last entry current, which is the offer itself. Choosing it has to ask for
        // page 2 and then return to the package that was selected, as the index 0 below shows.
        QTest::keyClick(chooser, Qt::Key_End);
        QTRY_COMPARE(_server.requestsTo(kPackages).size(), 1);
        QCOMPARE(_server.requestsTo(kPackages).at(0).json().as_object().at("pageNumber").to_number<int>(), 2);
        // 20 + 2 packages, with the offer gone because the second page was not full. Index 21 is
        // the second package of page 2, counted from zero: "资产包2-1".
        QTRY_COMPARE(chooser->count(), 22); // the last page: nothing more to offer
        QCOMPARE(chooser->itemText(21), QStringLiteral("资产包2-1(3件)"));
        QCOMPARE(chooser->currentIndex(), 0); // the selection stays
        QVERIFY(_server.requestsTo(kCases).isEmpty()); // a later page reloads no cases
    }

    // "联系人管理" in the side window: at the minimum window the cards put the number and badge under
    // the name, so names, relations and numbers all stay whole; wide, one line as before.
    void contactsInTheSideWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("twoLines");
        QTest::newRow("minimum window") << QSize(667, 375) << true;
        QTest::newRow("wide window") << QSize(1400, 900) << false;
    }
    void contactsInTheSideWindow() {
        QFETCH(QSize, window);
        QFETCH(bool, twoLines);
        _app->resize(window);
        ExternalMediationInfo row;
        row.caseId = QStringLiteral("case-1");
        auto *detail = new ExternalMediationDetailPage(row, organisation(QStringLiteral("1")));
        _app->rootStack()->push(detail, RouteTransition::none);
        QTRY_COMPARE(detail->actionButtons().size(), 3);
        QTRY_VERIFY(detail->model()->detail());
        // The third action button opens the contacts for editing. That is why the wait below also
        // asks for an add button, which the read-only list in the page's own tab does not have.
        click(detail->actionButtons().at(2));
        MediationContactListPage *contacts = nullptr;
        QTRY_VERIFY((contacts = _app->findChild<MediationContactListPage *>()) && contacts->addButton());
        QTRY_COMPARE(contacts->cards().size(), 2);
        // The list's first cards are made before the side window has laid it out (a narrow list at
        // first, whatever the window): they are laid out again once it has its width and is shown.
        QVERIFY(testsupport::laidOutAt(_app, window));
        QTRY_COMPARE(contacts->twoLineCards(), twoLines);
        QCOMPARE(contacts->twoLineCards(), twoLines);
        shot(QStringLiteral("extmed_contacts_side_%1x%2").arg(window.width()).arg(window.height()));
        for (QAbstractButton *card : contacts->cards()) {
            QTRY_VERIFY(card->isVisible()); // laid out on screen, not a card waiting for its layout
            // A label narrower than the advance of its text would cut the text off. The check of
            // the right edge is needed as well: a label could be wide enough and still reach
            // beyond its card.
            for (const char *name : {"contactName", "contactPhone"}) {
                auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
                QVERIFY(label);
                QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(label->text() + QStringLiteral(" %1").arg(label->width())));
                QVERIFY(label->geometry().right() < card->width());
            }
        }
        // Tab reaches the cards and Down walks them.
        contacts->cards().at(0)->setFocus();
        QTest::keyClick(contacts->cards().at(0), Qt::Key_Down);
        QTRY_VERIFY(contacts->cards().at(1)->hasFocus());
    }

    // A staff member cannot receive: the toast, and no agreement window.
    void staffCannotReceive() {
        // The cards and their buttons are there for role "3" too; the refusal comes on the click.
        // A test that only looked for missing buttons would not cover this rule.
        auto *pending = new ExternalMediatePendingListPage({}, [] { return std::optional(organisation(QStringLiteral("3"))); });
        _page->layout()->addWidget(pending);
        QTRY_COMPARE(pending->receiveButtons().size(), 2);
        shot(QStringLiteral("extmed_pending"));
        // Compared again after the toast, so a page pushed in spite of the refusal would be
        // noticed, as would a side window by the check that follows it.
        const int depth = _app->rootStack()->depth();
        click(pending->receiveButtons().at(0));
        QTRY_VERIFY(toastShown(QStringLiteral("只有管理员才能接单")));
        QCOMPARE(_app->rootStack()->depth(), depth);
        QVERIFY(!_app->findChild<SideWindow *>());
    }

    // A case without the debtor's identity number has no contacts to load: the list says why, asks
    // nothing and offers neither "重试" nor "新增联系人".
    void contactsWithoutADebtorId_data() {
        // An empty and a blank number must be treated alike, in the read-only list and in the one
        // that could otherwise add contacts.
        QTest::addColumn<QString>("idCard");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("empty, the tab") << QString() << true;
        QTest::newRow("blank, the side window") << QStringLiteral("  ") << false;
    }
    void contactsWithoutADebtorId() {
        QFETCH(QString, idCard);
        QFETCH(bool, readOnly);
        _server.clearRequests();
        auto *list = new MediationContactListPage(idCard, readOnly, organisation(QStringLiteral("1")));
        _page->layout()->addWidget(list);
        QTest::qWait(100); // nothing may be sent within 100 ms
        QCOMPARE(_server.requestsTo(QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/")).size(), 0);
        QVERIFY(!list->findChild<ViewStateErrorWidget *>());
        auto *empty = list->findChild<ViewStateEmptyWidget *>();
        QVERIFY(empty);
        // The reason may stand in any label of the empty view, so all of them are searched and the
        // text only has to contain the phrase.
        bool says = false;
        for (QLabel *l : empty->findChildren<QLabel *>())
            says = says || l->text().contains(QStringLiteral("没有债务人身份证号"));
        QVERIFY(says);
        QVERIFY(!list->addButton());
        // A reload by hand must not get round the missing number: F5 goes through the same rule as
        // the first load.
        QTest::keyClick(list, Qt::Key_F5);
        QTest::qWait(50); // nothing may be sent within 50 ms
        QCOMPARE(_server.requestsTo(QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/")).size(), 0);
        delete list;
    }

    // Adding a contact: without touching "是否可联" it goes as "0" with id null, then "新增成功".
    void addContact() {
        auto *list = new MediationContactListPage(QStringLiteral("110101199001011234"), false,
                                                  organisation(QStringLiteral("1")));
        _page->layout()->addWidget(list);
        QTRY_COMPARE(list->cards().size(), 2);
        QVERIFY(list->addButton());
        click(list->addButton());
        MediationContactModifyPage *form = nullptr;
        QTRY_VERIFY((form = _app->findChild<MediationContactModifyPage *>()));
        QVERIFY(form->isAdd());
        // Tried with an empty form first. The name is the first thing asked for, and since exactly
        // one save request is expected after the valid attempt, this also shows that the refused
        // one sent nothing.
        click(form->addButton()->button());
        QTRY_VERIFY(toastShown(QStringLiteral("请输入联系人姓名")));
        // The name is inserted as text because QTest::keyClicks plays single keys, and Chinese
        // characters have none. The phone number is plain digits and can be typed as a user would.
        form->nameField()->insert(QStringLiteral("李梅"));
        QTest::keyClicks(form->phoneField(), QStringLiteral("13700000000"));
        form->chooseRelation(QStringLiteral("妻子"));
        click(form->sexBoxes().at(1));
        // The choice has not been touched, so it must read "未验证" here and go out as "0", not as
        // null or left out.
        QCOMPARE(form->connectLabel(), QStringLiteral("未验证"));
        shot(QStringLiteral("extmed_contact_form"));
        click(form->addButton()->button());
        QTRY_COMPARE(_server.requestsTo(kSave).size(), 1);
        const auto body = _server.requestsTo(kSave).at(0).json().as_object();
        // A null id is how the request says that this is a new contact and not a change to an
        // existing one. The key must still be present, as at() throws on a missing key.
        QVERIFY(body.at("id").is_null());
        QCOMPARE(body.at("isConnect").as_string(), "0");
        QCOMPARE(body.at("sex").as_string(), "女");
        QCOMPARE(body.at("relationship").as_string(), "妻子");
        QTRY_VERIFY(toastShown(QStringLiteral("新增成功")));
        // After a successful save the form closes by itself, so nothing here closes it.
        QTRY_VERIFY(!_app->findChild<MediationContactModifyPage *>());
    }
};

// The test class is declared in this source file and not in a header, so the moc output has to be
// included after it; without that the class's meta-object code would be missing at link time.
QTEST_MAIN(TestExternalMediationPages)
#include "tst_external_mediation_pages.moc"
