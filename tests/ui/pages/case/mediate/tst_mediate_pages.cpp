// The court-mediation pages over the loopback platform: the lists of each tab with their cards and
// the batch receipt, a card to the case page, the approved-steps time line in the side window, and
// the progress update with a real upload, sent once however often "提交" is clicked.
#include <QtTest>
#include "ui/pages/case/widget/case_menu_button.h"
#include "ui/pages/case/widget/case_status_timeline.h"

#include "../../../../view_model/case/case_fixture.h"
#include "support/demo_platform.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/quoted_json.h"
#include "support/ui_waits.h"
#include "../../../widgets/file_fixtures.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/case/litigation/case_status_process.h"
#include "ui/pages/case/mediate/mediate_card_list.h"
#include "ui/pages/case/mediate/mediate_info_page.h"
#include "ui/pages/case/mediate/mediate_info_process_widget.h"
#include "ui/pages/case/mediate/mediate_list_page.h"
#include "ui/pages/case/mediate/mediate_update_page.h"
#include "ui/pages/case/mediate/mediate_update_widget.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_search_widget.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/root/tab_model.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace casefixture;

namespace {
// Fixtures are written with single quotes, which spares the escapes. This one gives a parsed value
// for a reply, while j gives the bytes for comparing a request body.
json::value jv(const char *text) { return testsupport::parseQuotedJson(text); }
QByteArray j(const char *text) { return testsupport::unquoteJson(text); }
// The same path serves the lists of all three tabs, so a test that wants one particular request
// clears the recorded ones first.
const QString kPage = QStringLiteral("/order-service/mediate/search/findPage");
const QString kReceive = QStringLiteral("/order-service/mediate/batch/mediateReceiving");
const QString kRegister = QStringLiteral("/order-service/mediate/mediateRegister");
// The path ends in the id m1, so only the first card's case has a detail reply here. Tests that
// need a loaded case page or update form therefore work on m1.
const QString kDetail = QStringLiteral("/order-service/mediate/findById/m1");

// Commits the text in one piece, as an input method does, because Chinese characters have no key
// of their own that QTest could press. The widget takes the focus first. Fields whose rule acts
// key by key, such as the amount, are typed with keyClicks instead.
void typeText(QWidget *w, const QString &text) {
    w->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

// One MyApp window and one loopback server live for the whole run. What differs between tests is
// rebuilt around each of them: init() resets the server's routes and recorded requests, open()
// builds fresh models and a fresh case page, and cleanup() takes the page away even after a failed
// check. A test that needs another reply sets it before it opens the page that asks for it.
class TestMediatePages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the file that the upload test writes; the directory and its contents go when the test
    // object is destroyed.
    QTemporaryDir _dir;
    // Created in initTestCase and deleted in cleanupTestCase, so it exists only while the
    // QApplication does.
    MyApp *_app = nullptr;
    // The two models are owned here, and the case page gets them as plain pointers. They may be
    // replaced only once the old page is gone, which is why open() starts with closePage().
    std::unique_ptr<TabModel> _tabs;
    std::unique_ptr<CompanySelectModel> _companies;
    // Guarded, since the page stack may delete the page first; closePage() asks it whether a page
    // is still there.
    QPointer<CasePage> _page;
    // Number of uploads answered so far. It is not reset between tests, so a check must build the
    // expected id from it and not assume f1.
    int _nextFile = 0;

    // Saves a picture of the whole window for looking at by eye, and does nothing unless
    // MEDIATE_SHOTS names a directory. The directory must exist already, as saving does not create
    // it, and a failed save does not fail the test.
    void shot(const QString &name) {
        const QString dir = qEnvironmentVariable("MEDIATE_SHOTS");
        if (dir.isEmpty())
            return;
        // Waiting is needed only for a picture, so ordinary runs skip it. No check may rely on
        // shot() having let the window settle.
        testsupport::settleForPicture();
        _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Brings up a case page of the given size for the mediation company. The reference it returns
    // is valid until the next closePage(), so a test must not keep it across a second open().
    CasePage &open(QSize size = {1400, 900}) {
        closePage();
        _tabs = std::make_unique<TabModel>([](int) {});
        _companies = std::make_unique<CompanySelectModel>();
        // The id med and this name come back in the receipt's body, which pendingReceive compares
        // byte for byte; change them in both places.
        _companies->setSelectedCompanies({company(QStringLiteral("med"), QStringLiteral("1"), QStringLiteral("西湖调解中心"))},
                                         false);
        _tabs->changeSelectPage(1);
        // The window is resized before the page is pushed, so the page is first laid out at the
        // wanted size. The results of the two waits below are dropped: a size that was not reached
        // shows only in a test's own geometry checks.
        _app->resize(size);
        _page = new CasePage(_tabs.get(), _companies.get());
        _app->rootStack()->push(_page, RouteTransition::none);
        (void)QTest::qWaitFor([&] { return _app->size() == size; }, 3000);
        (void)testsupport::laidOutAt(_app, size);
        return *_page;
    }
    // Returns the window to a bare base route, whatever a test left open. It is safe to call twice
    // in a row: with nothing above the base and no page it only flushes pending deletions.
    void closePage() {
        // Side windows, dialogs and pages are popped one by one down to the base route, which
        // stays so that the stack is not emptied.
        while (_app->rootStack()->depth() > 1)
            _app->rootStack()->pop();
        // If the page outlived the pops, the stack's whole content is replaced by an empty widget,
        // so that no route holds the page any longer.
        if (_page)
            _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
        // Runs the deletions queued by deleteLater at once, without waiting for the event loop.
        // Otherwise an old page could still be alive when open() destroys the models it points to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _page.clear();
    }
    // Looks at the uppermost route as a T. Pages such as the update form and the time line sit
    // inside a SideWindow, so that frame is looked through first. The answer is null for another
    // type as well as for an empty stack, so a test can poll it until a page opens, or negate it
    // to see that one has closed.
    template <class T>
    T *top() const {
        Route *r = _app->rootStack()->top();
        if (!r)
            return nullptr;
        if (auto *w = qobject_cast<SideWindow *>(r->widget()))
            return qobject_cast<T *>(w->page());
        return qobject_cast<T *>(r->widget());
    }
    QStringList toasts(Toast::Kind kind) const { return pagekit::toastTexts(_app, kind); }
    // Selects a tab by clicking its chip, as a user would, and waits up to five seconds for the
    // cards. It returns null if the page is of another type or the cards do not come, so callers
    // check the result before using it. The wait ends as soon as a card list exists; a test that
    // depends on its layout must wait for that itself.
    MediateListPage *listOf(CasePage &page, int tab) {
        QTest::mouseClick(page.statusTabs()->chips()[tab], Qt::LeftButton);
        auto *list = qobject_cast<MediateListPage *>(page.listPage(tab));
        if (list && !QTest::qWaitFor([list] { return list->cardList() != nullptr; }, 5000))
            return nullptr;
        return list;
    }
    // Clicks the middle of the area, given in viewport coordinates like cardRect(), or the middle
    // of the whole card if there is no area. An invalid area also means the whole card: a button
    // rectangle that came back empty would turn into a click on the card.
    void clickCard(MediateCardList *cards, int card, QRect area = {}) {
        const QRect r = area.isValid() ? area : cards->cardRect(card);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Picks a day in the date dialog that the field opened.
    void pickDay(TitleTextFieldItem *item, const QDate &day) {
        // A click on the field opens the dialog. A failing check in this helper ends the helper
        // only, so the calling test goes on and should check the field's text itself.
        QTest::mouseClick(item->field(), Qt::LeftButton);
        CenterDialog *dlg = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (dlg = top<CenterDialog>()) != nullptr; }, 3000));
        auto *content = dlg->findChild<DatePickerContent *>();
        QVERIFY(content);
        // Setting the date only marks the day in the calendar; the field gets it when the right
        // button confirms the dialog.
        content->calendar()->setSelectedDate(day);
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        // Waits until the dialog has gone, so that the caller's next click reaches the form and
        // not the dialog.
        QTRY_VERIFY(!top<CenterDialog>());
    }

private slots:
    void initTestCase() {
        // The server comes first, so that it already answers when the window and its models are
        // created.
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(_dir.isValid());
        // Without transitions a pushed or popped route takes its final place at once, so clicks
        // and geometry checks do not meet a page that is still sliding.
        PageStack::setAnimationsEnabled(false);
        // Toasts stay for a minute, much longer than a QTRY check waits, so a message cannot
        // vanish between its appearance and the check for it.
        ToastLayer::setDurations(60000, 60000);
        freshStore();
        _app = new MyApp;
        // The base route that closePage() pops down to; the pages under test are pushed above it.
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void init() {
        // Starting from no routes keeps a reply that one test replaced, like the case detail in
        // startLitigation, from reaching the next test.
        _server.clearRoutes();
        _server.clearRequests();
        installLists(_server);
        _server.replyEnvelope("POST", QStringLiteral("/order-service/mediate/search/findCondition"),
                              jv("{'mediateCaseNumber':3,'processNumber':{'310':2,'391':1}}"));
        // The reply does not depend on the request, so every tab and every search shows these
        // three cases. They differ on purpose: m1 has a rate and can be updated, m2 has
        // reviewStatus 0 and a grey "更新", m3 has status 391, no address and a grey "更新" too.
        _server.replyEnvelope(
            "POST", kPage,
            jv("{'content':[{'caseId':'c1','mediateId':'m1','debtorName':'王五','creditorName':'招商银行',"
               "'jurisdictions':'杭州市西湖区','disposalAmount':12000,'mediationStatus':'310','incentiveAmount':0.07},"
               "{'caseId':'c2','mediateId':'m2','debtorName':'李四','creditorName':'平安普惠','jurisdictions':'宁波',"
               "'disposalAmount':800.5,'mediationStatus':'310','reviewStatus':'0'},"
               "{'caseId':'c3','mediateId':'m3','debtorName':'赵六','creditorName':'浙商银行','disposalAmount':300,"
               "'mediationStatus':'391'}]}"));
        _server.replyEnvelope("POST", kReceive, nullptr);
        // Stage 310 without litigation is what gives the case page its enabled "更新案件状态" button;
        // startLitigation replaces this reply to get another one.
        _server.replyEnvelope("GET", kDetail,
                              jv("{'mediateId':'m1','caseId':'c1','caseNo':'(2026)浙0106民诉前调1024号','creditorName':'招商银行',"
                                 "'debtorName':'王五','sueAmount':12000,'mediateStage':'310','reviewStatus':'1',"
                                 "'isLitigation':false,'isComplete':false,'contractFileId':'doc1'}"));
        // Two steps make the two history entries on the case page. The newer one, first in the
        // reply, is the refused step with a note and a review date, and it is the one shown open.
        _server.replyEnvelope("GET", QStringLiteral("/order-service/mediate/getTimeLine/c1"),
                              jv("[{'mediationStatus':'380','mediatorName':'张调解','createTime':'2026-11-20 15:32:10',"
                                 "'note':'拒绝调解','approved':'2','reviewDate':'2026-11-21 09:10:00'},"
                                 "{'mediationStatus':'398','createTime':'2026-10-28 09:00:00','approved':'1'}]"));
        // Three approved steps, which become three MyStep widgets in the side window; code 410
        // with its date is read there as "2026-09-01 立案申请".
        _server.replyEnvelope("GET", QStringLiteral("/order-service/caseLog/getTimelinePass/c1"),
                              jv("[{'operateCode':'410','caseReviewDate':'2026-09-01'},"
                                 "{'operateCode':'412','caseReviewDate':'2026-10-08'},"
                                 "{'operateCode':'420','caseReviewDate':'2026-10-30'}]"));
        // Each upload gets the next id, f1, f2 and so on, while the other values are fixed
        // whatever was sent. The id is thus what ties a registered attachment to its upload.
        _server.setHandler("POST", QStringLiteral("/file-service/file/upload"), [this](const RecordedRequest &) {
            const std::string id = "f" + std::to_string(++_nextFile);
            return PlatformReply::envelope(json::object{{"fileId", id}, {"fileName", "记录.png"}, {"fileSuffix", "png"},
                                                        {"fileSize", 68}, {"createTime", "2026-12-01 10:00:00"}});
        });
        // The answer is held back for 300 ms, so that a second click on "提交" falls while the first
        // request is still under way. With an immediate reply the test for double sending would
        // show little.
        _server.setReply("POST", kRegister, PlatformReply::envelope(nullptr).delayed(300));
    }
    void cleanup() { closePage(); }
    void cleanupTestCase() {
        closePage();
        // The window has to go before main() ends, because a widget must not outlive the
        // QApplication; its pages and their models are closed before it.
        delete _app;
        StorageManager::resetForTesting();
    }

    // "待接单": checking shows "接单"; the receipt sends the checked rows in card order, moves the case
    // tab to "处置中" and reloads.
    void pendingReceive() {
        CasePage &page = open();
        auto *list = listOf(page, 0);
        QVERIFY(list);
        MediateCardList *cards = list->cardList();
        // As many columns as 260 fits into the list's width W (the scroll bar's room not taken off).
        QTRY_VERIFY(cards->width() > 1300);
        // At 260 per column a width from 1300 to 1559 gives five columns, so the three cards lie
        // in a single row. The wait above lets the list reach its final width first.
        QTRY_COMPARE(cards->columns(), cards->contentsRect().width() / 260);
        QCOMPARE(cards->columns(), 5);
        QVERIFY(list->receiveButton()->isHidden());
        // Card 2 is checked, then card 0, then card 2 is unchecked and checked again. That leaves
        // cards 0 and 2 checked, with card 2 touched both first and last, so the order of clicks
        // differs from the order of cards.
        clickCard(cards, 2);
        QTRY_VERIFY(list->receiveButton()->isVisible());
        // The list is asked for again at each click and not kept in the variable, as checking a
        // card may have changed it.
        clickCard(list->cardList(), 0);
        clickCard(list->cardList(), 2);
        clickCard(list->cardList(), 2);
        QVERIFY(list->model()->hasChecked());
        shot(QStringLiteral("mediate_pending"));
        QTest::mouseClick(list->receiveButton()->button(), Qt::LeftButton);
        CenterAlert *alert = nullptr;
        // The assignment sits inside the condition, so each poll looks at the stack's top afresh
        // until the alert is there. The base route guarantees that there is a top.
        QTRY_VERIFY((alert = qobject_cast<CenterAlert *>(_app->rootStack()->top()->widget())));
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(kReceive).size(), 1);
        // Compared as bytes, so the order of keys counts as well as the values. m1 stands before
        // m3 although m3 was checked first, and the unchecked m2 is absent.
        QCOMPARE(_server.requestsTo(kReceive).last().body,
                 j("[{'id':'m1','mediatorCoId':'med','mediatorCoName':'西湖调解中心'},"
                   "{'id':'m3','mediatorCoId':'med','mediatorCoName':'西湖调解中心'}]"));
        QTRY_VERIFY(toasts(Toast::Kind::success).contains(QStringLiteral("接单成功")));
        // Index 1 is "处置中". The move follows the server's answer, hence the polling check.
        QTRY_COMPARE(page.model()->statusIndex(), 1);
    }

    // "处置中": the cards' fee lines and update buttons; "查看" opens the case page, its time line and
    // its update with a real upload.
    void doingToCasePageAndUpdate() {
        CasePage &page = open();
        auto *list = listOf(page, 1);
        QVERIFY(list);
        MediateCardList *cards = list->cardList();
        QCOMPARE(cards->cardModel()->cards().size(), 3);
        // index(0) is a row of the list, not one card. At this width the row holds all three
        // cards, so its text carries the first card's rate, 0.07 shown as 7.0%, and below also the
        // greyed "更新" of another card.
        QVERIFY(cards->cardModel()->data(cards->cardModel()->index(0), Qt::AccessibleTextRole).toString().contains(
            QStringLiteral("风险提成比例：7.0%")));
        QVERIFY(cards->cardModel()->data(cards->cardModel()->index(0), Qt::AccessibleTextRole).toString().contains(
            QStringLiteral("更新（不可用）"))); // the second card's report is under review
        shot(QStringLiteral("mediate_doing"));
        // A grey "更新" does nothing.
        clickCard(cards, 1, cards->updateRect(1));
        QTest::qWait(50); // nothing may open within 50 ms
        QVERIFY(!top<MediateUpdatePage>());

        // "查看" opens the case page by its route, with the card's case as the argument.
        auto opened = std::make_shared<QStringList>();
        // The route is replaced by one that notes the id it was given and still builds the real
        // page. The list of ids is shared by value with the builder, because the registry keeps
        // the builder and may hold it after this test has returned early.
        routes::add(caseroutes::mediateCaseDetail, RouteTransition::slide, [opened](const QVariant &a) -> QWidget * {
            *opened << a.value<MediateInfo>().mediateId;
            return new MediateCaseInfoPage(a.value<MediateInfo>());
        });
        // Taken before the click, so the expected id does not depend on what the list holds once
        // the case page is open.
        const QString viewed = cards->cardModel()->cards().at(0).mediateId;
        clickCard(cards, 0, cards->viewRect(0));
        MediateCaseInfoPage *info = nullptr;
        QTRY_VERIFY((info = top<MediateCaseInfoPage>()));
        caseroutes::registerRoutes(); // the real routes again
        // Comparing the whole list shows two things at once: the right case was passed, and the
        // route was opened exactly once.
        QCOMPARE(*opened, QStringList{viewed});
        // The button is waited for separately, since the page can be on the stack before its case
        // detail has arrived.
        QTRY_VERIFY(info->actionButton());
        QCOMPARE(info->actionButton()->button()->text(), QStringLiteral("更新案件状态"));
        QVERIFY(info->actionButton()->button()->isEnabled());
        shot(QStringLiteral("mediate_case_overview"));

        // The history: the first step open, the abolished step's line when opened.
        QTest::mouseClick(info->menuButtons()[2], Qt::LeftButton);
        QTRY_COMPARE(info->menuIndex(), 2);
        QTRY_VERIFY(qobject_cast<MediateInfoProcessPage *>(info->contentView()));
        // One entry for each of the two steps in the getTimeLine reply; the first, the refused
        // one, starts expanded.
        QCOMPARE(info->model()->history().size(), 2);
        QVERIFY(info->model()->history()[0].expanded);
        QVERIFY(info->contentView()->findChild<CaseStatusTimeline *>());
        QVERIFY(qobject_cast<CaseMenuButton *>(info->menuButtons()[2]));
        shot(QStringLiteral("mediate_case_history"));

        // The time line of approved steps, in the side window.
        QTest::mouseClick(info->menuButtons()[0], Qt::LeftButton);
        QTRY_COMPARE(info->menuIndex(), 0);
        (void)info->openStatusTimeline();
        CaseStatusProcessPage *timeline = nullptr;
        QTRY_VERIFY((timeline = top<CaseStatusProcessPage>()));
        // Waits for the load to end before the steps are counted, so that a half-filled page is
        // not judged.
        QTRY_VERIFY(timeline->model()->isIdle());
        QTRY_COMPARE(timeline->findChildren<MyStep *>().size(), 3);
        QCOMPARE(timeline->findChildren<MyStep *>()[0]->accessibleName(), QStringLiteral("2026-09-01 立案申请"));
        shot(QStringLiteral("mediate_timeline"));
        // Closes by the page inside the side window; the case page below must then be on top again
        // before its button can be clicked.
        DialogHelper::close(timeline);
        QTRY_VERIFY(top<MediateCaseInfoPage>());

        // The update: "调解未果" with a real upload, "提交" clicked twice.
        _server.clearRequests();
        QTest::mouseClick(info->actionButton()->button(), Qt::LeftButton);
        MediateUpdatePage *update = nullptr;
        QTRY_VERIFY((update = top<MediateUpdatePage>()));
        // The window opens before its form exists, so the form needs a wait of its own.
        QTRY_VERIFY(update->updateWidget());
        MediateUpdateWidget *form = update->updateWidget();
        shot(QStringLiteral("mediate_update_mediated"));
        QTest::mouseClick(form->choiceButtons()[1], Qt::LeftButton);
        QTRY_COMPARE(form->form()->choice(), MediateUpdateForm::noResult);
        // "调解结果" belongs to the choice just made. Its presence shows that the fields were rebuilt,
        // and only then are fields looked up by title.
        QTRY_VERIFY(form->field(QStringLiteral("调解结果")));
        pickDay(form->field(QStringLiteral("调解时间")), QDate(2026, 11, 20));
        QTRY_COMPARE(form->field(QStringLiteral("调解时间"))->field()->text(), QStringLiteral("2026-11-20"));
        typeText(form->field(QStringLiteral("调解结果"))->field(), QStringLiteral("被申请人拒绝调解"));
        const QString path = _dir.filePath(QStringLiteral("记录.png"));
        // A real image on disk, since the upload reads the file itself.
        QVERIFY(filefixtures::writeFile(path, filefixtures::makePng()));
        // The names are laid down before the click, so that the picker which the add tile opens
        // answers with them and shows no system dialog.
        KFilePicker::setNextFileNames({path});
        QTest::mouseClick(form->attachmentLists()[0]->addTile(), Qt::LeftButton);
        // Both conditions are needed: a list that has not yet received the file might count as
        // complete, so it must first be seen to hold something.
        QTRY_VERIFY(!form->form()->firstFiles()->items().isEmpty() && form->form()->firstFiles()->isUploadComplete());
        shot(QStringLiteral("mediate_update_no_result"));
        MyButton *submit = form->buttons()->rightButton();
        // Two clicks with no wait between them. The register reply takes 300 ms, so the second
        // click arrives while the first submission is pending, and exactly one request may have
        // been sent when the page reports completion.
        QTest::mouseClick(submit, Qt::LeftButton);
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(update->completed());
        QCOMPARE(_server.requestsTo(kRegister).size(), 1);
        const auto body = _server.requestsTo(kRegister).last().json().as_object();
        QCOMPARE(body.at("id").as_string(), "m1");
        // The choice "调解未果" travels as status 380, the picked day as year-month-day, and the typed
        // result as the note.
        QCOMPARE(body.at("mediationStatus").as_string(), "380");
        QCOMPARE(body.at("mediationDate").as_string(), "2026-11-20");
        QCOMPARE(body.at("note").as_string(), "被申请人拒绝调解");
        QCOMPARE(body.at("proveAnnexList").as_array().size(), 1u);
        // The attachment must carry the id that the server gave to the latest upload, for example
        // f1 if this run has uploaded one file.
        QCOMPARE(body.at("proveAnnexList").as_array()[0].as_object().at("fileId").as_string(), "f" + std::to_string(_nextFile));
        shot(QStringLiteral("mediate_update_done"));

        // Closing the window reloads the case page quietly.
        DialogHelper::close(update);
        QTRY_VERIFY(_server.requestsTo(kDetail).size() >= 1);
        QVERIFY(top<MediateCaseInfoPage>());
    }

    // At the minimum window the floating "接单" covers no card for good: with a card checked the list
    // leaves room below its last cards, so each can be scrolled clear of the button; the chips and
    // "筛选" stay whole.
    void smallWindowReceive() {
        CasePage &page = open({667, 375});
        auto *list = listOf(page, 0);
        QVERIFY(list);
        MediateCardList *cards = list->cardList();
        QTRY_VERIFY(cards->columns() >= 1);
        cards->setFocus();
        // With no card framed yet, the first arrow key frames card 0 and does not step past it.
        QTest::keyClick(cards, Qt::Key_Right);
        QTest::keyClick(cards, Qt::Key_End); // the list's end; the focus stays on the first card
        // From card 0 two presses reach card 2. The third finds no further card and leaves the
        // frame there, so the loop ends on the last card.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(cards, Qt::Key_Right);
        QCOMPARE(cards->focusedCard(), 2);
        QTest::keyClick(cards, Qt::Key_Space);
        QTRY_VERIFY(list->receiveButton()->isVisible());
        QTRY_VERIFY(list->cardList());
        // Read again after the check, because the pointer taken earlier need not be the list now
        // shown.
        cards = list->cardList();
        QTRY_VERIFY(cards->verticalScrollBar()->maximum() > 0); // laid out
        // At the end of the list (a further page may come in on the way; then to the end again).
        cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum());
        // Reaching the end can start loading a further page. Only when that is over is the end of
        // the list final, so the list is read again and scrolled a second time.
        QTRY_VERIFY(!list->model()->isLoading());
        QTRY_VERIFY(list->cardList());
        cards = list->cardList();
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum());
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        // Counted here and not taken as 2, since a further page may have added cards in the
        // meantime.
        const int lastCard = int(cards->cardModel()->cards().size()) - 1;
        // Both rectangles are brought into the list page's coordinates, because the button and the
        // card's viewport have different origins.
        const QRect button(list->receiveButton()->mapTo(list, QPoint()), list->receiveButton()->size());
        const QRect last(cards->viewport()->mapTo(list, cards->cardRect(lastCard).topLeft()), cards->cardRect(lastCard).size());
        shot(QStringLiteral("mediate_pending_small_checked"));
        // QRect::bottom() is the last row of pixels inside the rectangle, so strictly less means
        // the card and the button share no row. The message gives the scroll state, which tells a
        // list that was not at its end from one with too little room below.
        QVERIFY2(last.bottom() < button.top(),
                 qPrintable(QStringLiteral("card ends at %1, the button starts at %2; scrolled %3 of %4, %5 cards, %6 rows")
                                .arg(last.bottom())
                                .arg(button.top())
                                .arg(cards->verticalScrollBar()->value())
                                .arg(cards->verticalScrollBar()->maximum())
                                .arg(cards->cardModel()->cards().size())
                                .arg(cards->cardModel()->rowCount())));
        QVERIFY(button.right() < list->width() && button.left() >= 0);
        // Unchecked again, the room goes with the button.
        QTest::keyClick(cards, Qt::Key_Space);
        QTRY_VERIFY(list->receiveButton()->isHidden());
        // The tail is the extra room below the last cards. If it stayed after the button had gone,
        // the list would end in an empty strip.
        QTRY_VERIFY(!list->cardList()->cardModel()->hasTail());

        auto *doing = listOf(page, 1);
        QVERIFY(doing);
        QTRY_COMPARE(doing->toolbar()->chips()->chips().size(), 3);
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(doing->toolbar()->chips()->isChipShown(i), qPrintable(QString::number(i)));
        QWidget *filter = nullptr;
        // The button is found by its label; a toolbar without one leaves filter null, which the
        // next check reports.
        for (auto *b : doing->toolbar()->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("筛选"))
                filter = b;
        QVERIFY(filter && filter->isVisible());
        // The mapped point lies one past the button's last pixel, so being equal to the page's
        // width still means that the button is whole.
        QVERIFY(filter->mapTo(doing, QPoint(filter->width(), 0)).x() <= doing->width());
    }

    // The smallest window: the cards fit in one column and the case page keeps its menu and action.
    void smallestWindow() {
        CasePage &page = open({667, 375});
        auto *list = listOf(page, 1);
        QVERIFY(list);
        QVERIFY(list->cardList()->columns() >= 1);
        // QRect::right() is the last column inside the card, so it must stay below the viewport's
        // width for the card not to be cut off.
        QVERIFY(list->cardList()->cardRect(0).right() < list->cardList()->viewport()->width());
        shot(QStringLiteral("mediate_doing_small"));
        clickCard(list->cardList(), 0, list->cardList()->viewRect(0));
        MediateCaseInfoPage *info = nullptr;
        QTRY_VERIFY((info = top<MediateCaseInfoPage>()));
        QTRY_VERIFY(info->actionButton());
        QTRY_VERIFY(info->actionButton() && info->actionButton()->isVisible());
        shot(QStringLiteral("mediate_case_small"));
        QTest::mouseClick(info->actionButton()->button(), Qt::LeftButton);
        MediateUpdatePage *update = nullptr;
        QTRY_VERIFY((update = top<MediateUpdatePage>()));
        QTRY_VERIFY(update->updateWidget());
        shot(QStringLiteral("mediate_update_small"));
    }

    // The demo data set: the mediation organisation's lists fill every tab, and a card opens a case page
    // with its history and time line.
    void demoDataSet() {
        DemoPlatform demo;
        QString error;
        QVERIFY2(demo.load(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        QVERIFY(demo.start(0, &error));
        // From here on requests go to the demo server and not to _server, so the routes set in
        // init() do not apply until the switch back at the end.
        demo.server().installAsPlatform();
        QFile file(QStringLiteral(DEMO_DATA_DIR "/organisations.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json::value orgs = jsonutil::parse(file.readAll());
        std::optional<Company> mediation;
        // The loop does not stop at a match: with several organisations of type 1 the last one is
        // used.
        for (const auto &o : orgs.as_array())
            if (o.as_object().at("businessType").as_string() == "1")
                mediation = Company::fromJson(o.as_object());
        QVERIFY(mediation);
        closePage();
        // The same steps as in open(), which cannot be used here because it selects its own fixed
        // company.
        _tabs = std::make_unique<TabModel>([](int) {});
        _companies = std::make_unique<CompanySelectModel>();
        _companies->setSelectedCompanies({*mediation}, false);
        _tabs->changeSelectPage(1);
        _app->resize(1400, 900);
        _page = new CasePage(_tabs.get(), _companies.get());
        _app->rootStack()->push(_page, RouteTransition::none);
        // Equal ids collapse in the set, so a size of 3 after three tabs proves that their first
        // cards differ. The ordinary fixture could not show this, as it gives each tab the same
        // cases.
        QSet<QString> firstCards; // each tab lists cases of its own
        for (int tab = 0; tab < 3; ++tab) {
            auto *list = listOf(*_page, tab);
            QVERIFY(list);
            QVERIFY(list->cardList()->cardModel()->cards().size() >= 5);
            firstCards.insert(list->model()->list().first().mediateId);
            shot(QStringLiteral("demo_tab_%1").arg(tab));
        }
        QCOMPARE(firstCards.size(), 3);
        auto *list = listOf(*_page, 1);
        // "更新" on the third card opens the form of that card's case.
        const MediateInfo third = list->model()->list().at(2);
        // The third card is used because a button wired to the first card would go unnoticed on
        // card 0.
        clickCard(list->cardList(), 2, list->cardList()->updateRect(2));
        MediateUpdatePage *update = nullptr;
        QTRY_VERIFY((update = top<MediateUpdatePage>()));
        QCOMPARE(update->model()->mediateId(), third.mediateId);
        // The id is known from the start, but the debtor's name comes with the loaded detail, so
        // that has to be waited for.
        QTRY_VERIFY(update->model()->detail());
        QCOMPARE(update->model()->detail()->debtorName, third.debtorName);
        shot(QStringLiteral("demo_update_third_card"));
        DialogHelper::close(update);
        QTRY_VERIFY(!top<MediateUpdatePage>());
        clickCard(list->cardList(), 0, list->cardList()->viewRect(0));
        MediateCaseInfoPage *info = nullptr;
        QTRY_VERIFY((info = top<MediateCaseInfoPage>()));
        QTRY_VERIFY(info->actionButton());
        shot(QStringLiteral("demo_case"));
        QTest::mouseClick(info->menuButtons()[1], Qt::LeftButton);
        QTRY_COMPARE(info->menuIndex(), 1);
        shot(QStringLiteral("demo_case_particulars"));
        QTest::mouseClick(info->menuButtons()[2], Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MediateInfoProcessPage *>(info->contentView()));
        QCOMPARE(info->model()->history().size(), 3);
        shot(QStringLiteral("demo_case_history"));
        (void)info->openStatusTimeline();
        CaseStatusProcessPage *timeline = nullptr;
        QTRY_VERIFY((timeline = top<CaseStatusProcessPage>()));
        QTRY_COMPARE(timeline->findChildren<MyStep *>().size(), 4);
        shot(QStringLiteral("demo_timeline"));
        // The page is closed while the demo server still exists. Then the platform is handed back
        // to _server, before the local demo goes out of scope and the next test starts.
        closePage();
        _server.installAsPlatform();
    }

    // The keyboard: arrows move between cards, Space checks on "待接单", Enter opens a case elsewhere,
    // and the case tab's search reloads "处置中" for the debtor typed.
    void keyboardAndSearch() {
        CasePage &page = open();
        auto *pending = listOf(page, 0);
        QVERIFY(pending);
        MediateCardList *cards = pending->cardList();
        cards->setFocus();
        // The first press frames card 0, the second moves on to card 1.
        QTest::keyClick(cards, Qt::Key_Right);
        QTest::keyClick(cards, Qt::Key_Right);
        QCOMPARE(cards->focusedCard(), 1);
        QTest::keyClick(cards, Qt::Key_Space);
        QTRY_VERIFY(pending->model()->list()[1].selected);
        QTRY_VERIFY(pending->receiveButton()->isVisible());
        // The second Space unchecks the same card; with nothing checked the button hides again.
        QTest::keyClick(pending->cardList(), Qt::Key_Space);
        QTRY_VERIFY(pending->receiveButton()->isHidden());

        auto *doing = listOf(page, 1);
        QVERIFY(doing);
        // Drops the requests made while the tabs were opening, so that the next list request can
        // only come from the search.
        _server.clearRequests();
        typeText(page.searchBox(), QStringLiteral("王五"));
        QTest::keyClick(page.searchBox(), Qt::Key_Return);
        QTRY_VERIFY(!_server.requestsTo(kPage).isEmpty());
        // The typed text must arrive as the search string nested in searchExample, not merely
        // cause a reload.
        QCOMPARE(_server.requestsTo(kPage).last().json().as_object().at("searchExample").as_object().at("likeSearchStr").as_string(),
                 "王五");
        QTRY_VERIFY(doing->cardList());
        doing->cardList()->setFocus();
        // Down frames a card, so that Enter has one to open.
        QTest::keyClick(doing->cardList(), Qt::Key_Down);
        QTest::keyClick(doing->cardList(), Qt::Key_Return);
        QTRY_VERIFY(top<MediateCaseInfoPage>());
    }

    // Tab reaches the framed card's buttons on "处置中": from the card to "查看", then to "更新" (ringed,
    // pressed by Enter), past a grey "更新" out of the list; Shift+Tab comes back to the last button that
    // works. A screen reader hears each button as it gets the keyboard.
    void tabReachesTheCardButtons() {
        CasePage &page = open();
        auto *doing = listOf(page, 1);
        QVERIFY(doing);
        MediateCardList *cards = nullptr;
        QTRY_VERIFY((cards = doing->cardList()) && cards->isVisible() && cards->cardModel()->cards().size() == 3);
        // A widget has the keyboard focus only in an active window; without this step the
        // hasFocus() checks below would fail whatever the code did.
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(cards);
        // Reached by Tab from the search field: the first card is framed whole.
        page.searchBox()->setFocus();
        QTRY_VERIFY(page.searchBox()->hasFocus());
        // The number of stops between the search field and the list is not fixed here, so Tab is
        // pressed until the list has the focus. Thirty presses bound the loop if it cannot be
        // reached.
        for (int i = 0; i < 30 && !cards->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(cards->hasFocus());
        QCOMPARE(cards->focusedCard(), 0);
        // Part 0 is the whole card, 1 is "查看" and 2 is "更新". Tab walks through the parts, while
        // the arrows change the card and return to part 0.
        QCOMPARE(cards->focusedPart(), 0);
        QCOMPARE(list->focusChild(), list->child(0));
        // Name of the button that a screen reader is told has the focus. It is empty while a whole
        // card is framed or nothing is, so it cannot be mistaken for a button's name.
        const auto focusedButton = [&]() -> QString {
            QAccessibleInterface *f = list->focusChild();
            return f && f->role() == QAccessible::Button && f->state().focused ? f->text(QAccessible::Name) : QString();
        };
        QTest::keyClick(cards, Qt::Key_Tab);
        QVERIFY(cards->hasFocus());
        QCOMPARE(cards->focusedPart(), 1);
        QCOMPARE(focusedButton(), QStringLiteral("查看"));
        QTest::keyClick(cards, Qt::Key_Tab);
        QVERIFY(cards->hasFocus());
        QCOMPARE(cards->focusedPart(), 2);
        QCOMPARE(focusedButton(), QStringLiteral("更新"));
        shot(QStringLiteral("mediate_tab_update"));

        // The second card's "更新" is grey: Tab passes from its "查看" out of the list, Shift+Tab comes back
        // to "查看", then to the card.
        QTest::keyClick(cards, Qt::Key_Right);
        QCOMPARE(cards->focusedCard(), 1);
        QCOMPARE(cards->focusedPart(), 0); // another card is framed whole
        QTest::keyClick(cards, Qt::Key_Tab);
        QCOMPARE(cards->focusedPart(), 1);
        QTest::keyClick(cards, Qt::Key_Tab);
        QTRY_VERIFY(!cards->hasFocus());
        // Remembered so that Shift+Tab can be sent from where Tab really led, whichever widget
        // that is.
        QWidget *after = QApplication::focusWidget();
        QVERIFY(after);
        QTest::keyClick(after, Qt::Key_Backtab);
        QTRY_VERIFY(cards->hasFocus());
        QCOMPARE(cards->focusedCard(), 1);
        // Coming back lands on part 1 and not 2, since the grey "更新" is left out in this direction
        // too.
        QCOMPARE(cards->focusedPart(), 1);
        QCOMPARE(focusedButton(), QStringLiteral("查看"));
        QTest::keyClick(cards, Qt::Key_Backtab);
        QCOMPARE(cards->focusedPart(), 0);
        QTest::keyClick(cards, Qt::Key_Backtab);
        QTRY_VERIFY(!cards->hasFocus());

        // Back on the first card: Space presses the button Tab reached, as a button does, "查看" opening
        // the card's case (and nothing else) ...
        const auto reach = [&](const QString &button) {
            cards->setFocus(Qt::OtherFocusReason);
            if (!QTest::qWaitFor([&] { return cards->hasFocus(); }))
                return false;
            // The list still remembers the card framed before, so the frame is set to card 0 as a
            // whole and each call starts from the same place.
            cards->moveFocus(0);
            // Ends at the wanted button, at the last part, or when Tab has left the list. An
            // unknown name therefore gives false and not an endless loop.
            while (cards->hasFocus() && cards->focusedPart() < 2 && focusedButton() != button)
                QTest::keyClick(cards, Qt::Key_Tab);
            return focusedButton() == button;
        };
        auto opened = std::make_shared<QStringList>();
        routes::add(caseroutes::mediateCaseDetail, RouteTransition::slide, [opened](const QVariant &a) -> QWidget * {
            *opened << a.value<MediateInfo>().mediateId;
            return new MediateCaseInfoPage(a.value<MediateInfo>());
        });
        QVERIFY(reach(QStringLiteral("查看")));
        QTest::keyClick(cards, Qt::Key_Space);
        QTRY_VERIFY(top<MediateCaseInfoPage>());
        caseroutes::registerRoutes(); // the real routes again
        // One entry only: Space must not open the case once for the button and once more for the
        // card.
        QCOMPARE(*opened, QStringList{QStringLiteral("m1")});
        QVERIFY(!top<MediateUpdatePage>());
        _app->rootStack()->pop();
        QTRY_VERIFY(!top<MediateCaseInfoPage>());

        // ... and "更新" its update; Enter does the same.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            // Reached anew in each round, because the update window took the focus and the frame
            // need not be where it was.
            QVERIFY(reach(QStringLiteral("更新")));
            QTest::keyClick(cards, key);
            MediateUpdatePage *update = nullptr;
            QTRY_VERIFY((update = top<MediateUpdatePage>()));
            QCOMPARE(update->model()->mediateId(), QStringLiteral("m1"));
            if (key == Qt::Key_Return)
                shot(QStringLiteral("mediate_tab_update_opened"));
            DialogHelper::close(update);
            QTRY_VERIFY(!top<MediateUpdatePage>());
        }
    }

    // "更新" on an open card opens the progress update; an "已完成" card opens its case page on a click
    // anywhere.
    void cardActions() {
        CasePage &page = open();
        auto *doing = listOf(page, 1);
        QVERIFY(doing);
        clickCard(doing->cardList(), 0, doing->cardList()->updateRect(0));
        MediateUpdatePage *update = nullptr;
        QTRY_VERIFY((update = top<MediateUpdatePage>()));
        QCOMPARE(update->model()->mediateId(), QStringLiteral("m1"));
        DialogHelper::close(update);
        QTRY_VERIFY(!top<MediateUpdatePage>());

        auto *completed = listOf(page, 2);
        QVERIFY(completed);
        QVERIFY(completed->receiveButton()->isHidden());
        // No area is given, so the click falls in the middle of the card, where "已完成" expects no
        // particular button to be hit.
        clickCard(completed->cardList(), 2);
        MediateCaseInfoPage *info = nullptr;
        QTRY_VERIFY((info = top<MediateCaseInfoPage>()));
    }

    // A screen reader reads each card on its own: a list item named by its texts, holding its lines as
    // texts and, on "处置中", "查看" and "更新" as buttons (a grey "更新" cannot be pressed); a "待接单"
    // card is checkable and an "已完成" card can be pressed.
    void cardsForScreenReader_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("card");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("buttons"); // the enabled ones
        QTest::addColumn<QStringList>("greyButtons");
        QTest::addColumn<QStringList>("cardActions");
        // Expected texts for the three cases of init(), in reading order. Amounts keep at least
        // one decimal, 12000 as 12000.0 and 800.5 as it is. With a rate the last line is the
        // percentage; without one it is a fee of 0.
        const QStringList first{QStringLiteral("招商银行"), QStringLiteral("债务方：王五"),
                                QStringLiteral("管辖地址：杭州市西湖区"), QStringLiteral("起诉金额：12000.0元"),
                                QStringLiteral("风险提成比例：7.0%")};
        const QStringList second{QStringLiteral("平安普惠"), QStringLiteral("债务方：李四"),
                                 QStringLiteral("管辖地址：宁波"), QStringLiteral("起诉金额：800.5元"),
                                 QStringLiteral("调解费：0元")};
        // The third case has no address in the reply; the label is still read, with nothing after
        // it.
        const QStringList third{QStringLiteral("浙商银行"), QStringLiteral("债务方：赵六"),
                                QStringLiteral("管辖地址："), QStringLiteral("起诉金额：300.0元"),
                                QStringLiteral("调解费：0元")};
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QString focus = QAccessibleActionInterface::setFocusAction();
        // On "处置中" a card as a whole offers only focus, as its buttons do the rest. The action
        // lists are compared in order, so toggle or press stands before focus in the rows below.
        QTest::newRow("处置中") << 1 << 0 << first << QStringList{QStringLiteral("查看"), QStringLiteral("更新")}
                                << QStringList{} << QStringList{focus};
        QTest::newRow("处置中, report under review") << 1 << 1 << second << QStringList{QStringLiteral("查看")}
                                                     << QStringList{QStringLiteral("更新")} << QStringList{focus};
        QTest::newRow("处置中, mediated") << 1 << 2 << third << QStringList{QStringLiteral("查看")}
                                          << QStringList{QStringLiteral("更新")} << QStringList{focus};
        QTest::newRow("待接单") << 0 << 2 << third << QStringList{} << QStringList{} << QStringList{toggle, focus};
        QTest::newRow("已完成") << 2 << 1 << second << QStringList{} << QStringList{} << QStringList{press, focus};
    }
    void cardsForScreenReader() {
        QFETCH(int, tab);
        QFETCH(int, card);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, greyButtons);
        QFETCH(QStringList, cardActions);
        CasePage &page = open();
        auto *list = listOf(page, tab);
        QVERIFY(list);
        MediateCardList *cards = list->cardList();
        QTRY_COMPARE(cards->columns(), 5); // the three cards share one row of the list
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cards);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("案件列表"));
        QAccessibleInterface *item = iface->child(card);
        QVERIFY(item && item->isValid());
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->parent(), iface);
        // Parent, index and child must agree in both directions, or a screen reader moving between
        // neighbouring cards would lose its place.
        QCOMPARE(iface->indexOfChild(item), card);
        QCOMPARE(item->text(QAccessible::Name), lines.join(QLatin1Char(' ')));
        // Accessibility rectangles are in screen coordinates, while cardRect() is relative to the
        // viewport, hence the mapping.
        QCOMPARE(item->rect(),
                 QRect(cards->viewport()->mapToGlobal(cards->cardRect(card).topLeft()), cards->cardRect(card).size()));
        QCOMPARE(iface->childAt(item->rect().center().x(), item->rect().center().y()), item);
        QCOMPARE(item->state().checkable, tab == 0);
        QVERIFY(item->actionInterface());
        QCOMPARE(item->actionInterface()->actionNames(), cardActions);

        // The children are sorted by what they report: texts, buttons that can be pressed, and
        // buttons that cannot. Each group keeps the order of the children, so the comparisons at
        // the end check the reading order too.
        QStringList read, pressable, grey;
        for (int i = 0; i < item->childCount(); ++i) {
            QAccessibleInterface *c = item->child(i);
            QVERIFY(c);
            QCOMPARE(c->parent(), item);
            QCOMPARE(item->indexOfChild(c), i);
            QVERIFY2(item->rect().contains(c->rect()), qPrintable(c->text(QAccessible::Name)));
            QCOMPARE(item->childAt(c->rect().center().x(), c->rect().center().y()), c);
            if (c->role() == QAccessible::StaticText) {
                read << c->text(QAccessible::Name);
                continue;
            }
            QCOMPARE(c->role(), QAccessible::Button);
            QVERIFY(c->actionInterface());
            const bool canPress =
                c->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
            // The disabled state and the missing press action must go together; otherwise a button
            // would be announced as usable and then do nothing, or the reverse.
            QCOMPARE(c->state().disabled, !canPress);
            (canPress ? pressable : grey) << c->text(QAccessible::Name);
        }
        QCOMPARE(read, lines);
        QCOMPARE(pressable, buttons);
        QCOMPARE(grey, greyButtons);
        // The list's own notes (pull, load-more) are still there after the cards.
        QCOMPARE(iface->childCount(), int(cards->cardModel()->cards().size()) +
                                          int(cards->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()));
    }

    // What a screen reader presses does what a click does; the card the arrows frame is the list's
    // focused child; a card keeps its interface while a check flips on it.
    void screenReaderActions() {
        CasePage &page = open();
        auto *doing = listOf(page, 1);
        QVERIFY(doing);
        MediateCardList *cards = doing->cardList();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cards);
        QAccessibleInterface *first = iface->child(0);
        // Nothing is framed yet, and giving the list the keyboard focus does not frame a card
        // either: only the arrow key further down makes the first card the focused child.
        QCOMPARE(iface->focusChild(), nullptr);
        cards->setFocus();
        QTRY_VERIFY(cards->hasFocus());
        QVERIFY(!first->state().focused);
        QTest::keyClick(cards, Qt::Key_Right);
        QCOMPARE(iface->focusChild(), first);
        QVERIFY(first->state().focused);
        QTest::keyClick(cards, Qt::Key_Right);
        QCOMPARE(iface->focusChild(), iface->child(1));
        QVERIFY(!first->state().focused);
        // Framing by the card's own action.
        first->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(cards->focusedCard(), 0);
        QCOMPARE(iface->focusChild(), first);

        // A grey "更新" does nothing; an open one opens the update; "查看" opens the case.
        iface->child(1)->child(6)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A card's children are its five text lines, 0 to 4, then "查看" at 5 and "更新" at 6. A line
        // added to the card shifts both button numbers.
        QAccessibleInterface *update = first->child(6);
        QCOMPARE(update->text(QAccessible::Name), QStringLiteral("更新"));
        update->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        MediateUpdatePage *updatePage = nullptr;
        QTRY_VERIFY((updatePage = top<MediateUpdatePage>()));
        // The id also settles the press on the grey button just before: had that one worked, the
        // page might belong to m2.
        QCOMPARE(updatePage->model()->mediateId(), QStringLiteral("m1"));
        DialogHelper::close(updatePage);
        QTRY_VERIFY(!top<MediateUpdatePage>());
        first->child(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(top<MediateCaseInfoPage>());
        _app->rootStack()->pop();
        QTRY_VERIFY(!top<MediateCaseInfoPage>());

        // "待接单": toggling checks the card; the same interface then reads checked.
        auto *pending = listOf(page, 0);
        QVERIFY(pending);
        QAccessibleInterface *card = QAccessible::queryAccessibleInterface(pending->cardList())->child(1);
        // Assistive software keeps this id, not a pointer. After the check has changed the card,
        // the id must still lead to the same interface, now reading checked.
        const QAccessible::Id id = QAccessible::uniqueId(card);
        QVERIFY(!card->state().checked);
        card->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(pending->receiveButton()->isVisible());
        QCOMPARE(QAccessible::accessibleInterface(id), card);
        QVERIFY(card->state().checked);

        // "已完成": pressing a card opens its case.
        auto *completed = listOf(page, 2);
        QVERIFY(completed);
        QAccessible::queryAccessibleInterface(completed->cardList())
            ->child(2)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(top<MediateCaseInfoPage>());
    }

    // The case card counts whole 240-wide slots of the card's width, its inner room included; the cells stay
    // inside that room.
    void caseCardColumns_data() {
        // Whole slots are counted over the card's full width: 479 / 240 gives 1, 480 gives 2, 720
        // gives 3. At 480 the 12 kept free on each side leave 456 inside, which would make only
        // one column if the inner room were the measure.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("479") << 479 << 1;
        QTest::newRow("480") << 480 << 2;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("720") << 720 << 3;
        QTest::newRow("960") << 960 << 4;
    }
    void caseCardColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The page stands alone as its own window, outside the app's stack, so its width can be
        // set freely.
        MediateUpdatePage page(QStringLiteral("m1"));
        page.resize(1000, 1600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.updateWidget());
        auto *grid = page.findChild<ColumnGrid *>();
        QVERIFY(grid);
        QWidget *card = grid->parentWidget();
        QVERIFY(testsupport::laidOutAt(&page, QSize(1000, 1600)));
        // The page is wider than the card by a constant amount, so the wanted card width is
        // reached by shifting the page's. If the card were 960 wide in a page of 1000, a width of
        // 480 would need a page of 520. The check after the resize confirms it.
        const QSize size(1000 + width - card->width(), 1600);
        page.resize(size);
        QVERIFY(testsupport::laidOutAt(&page, size));
        QCOMPARE(card->width(), width);
        QTRY_COMPARE(grid->columns(), columns);
        for (QWidget *cell : grid->cells()) {
            const QRect r(cell->mapTo(card, QPoint()), cell->size());
            // Since right() is the last pixel inside, a cell in a 480 card may cover columns 12 to
            // 467.
            QVERIFY2(r.left() >= 12 && r.right() < width - 12,
                     qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
        }
    }

    // The amount refuses a seventh digit before the point and a third after it.
    void amountRule() {
        MediateUpdatePage page(QStringLiteral("m1"));
        page.resize(900, 800);
        page.show();
        QTRY_VERIFY(page.updateWidget());
        QLineEdit *amount = page.updateWidget()->field(QStringLiteral("约定还款总金额"))->field();
        amount->setFocus();
        // Typed key by key, because the rule has to refuse the single digit that breaks it: the 7
        // is dropped and 123456 stays. Of ".789" the point, 7 and 8 are taken and the 9 is
        // refused.
        QTest::keyClicks(amount, QStringLiteral("1234567"));
        QCOMPARE(amount->text(), QStringLiteral("123456"));
        QTest::keyClicks(amount, QStringLiteral(".789"));
        QCOMPARE(amount->text(), QStringLiteral("123456.78"));
        // The form's own value must follow the field, as it is the form that is submitted.
        QCOMPARE(page.updateWidget()->form()->amount, QStringLiteral("123456.78"));
        // The date fields take no typing.
        QLineEdit *date = page.updateWidget()->field(QStringLiteral("调解时间"))->field();
        QVERIFY(date->isReadOnly());
        // Enter submits: the first failing check is told and nothing is sent.
        _server.clearRequests();
        QTest::keyClick(amount, Qt::Key_Return);
        // The date is still empty, so its check is the first to fail, although the amount has been
        // filled in. Once this message has appeared the submission has been turned down, and the
        // request list can be judged at once.
        QTRY_VERIFY(toasts(Toast::Kind::info).contains(QStringLiteral("请选择调解时间")));
        QVERIFY(_server.requestsTo(kRegister).isEmpty());
    }

    // A case already with litigation: "启动诉讼" starts it and the page closes.
    void startLitigation() {
        // Replaces the detail from init() before the case page asks for it. With litigation set,
        // stage 380 and disposal mode 1 the action button reads "启动执行" and no longer offers the
        // update.
        _server.replyEnvelope("GET", kDetail,
                              jv("{'mediateId':'m1','caseId':'c1','caseNo':'N1','mediateStage':'380','isLitigation':true,"
                                 "'isComplete':false,'disposalMode':'1'}"));
        _server.replyEnvelope("POST", QStringLiteral("/order-service/mediate/startProcess"), nullptr);
        // Only the two ids are filled in; the rest of what the page shows comes from the detail
        // reply.
        MediateInfo row;
        row.caseId = QStringLiteral("c1");
        row.mediateId = QStringLiteral("m1");
        open();
        auto *info = new MediateCaseInfoPage(row);
        _app->rootStack()->push(info, RouteTransition::none);
        QTRY_VERIFY(info->actionButton());
        QCOMPARE(info->actionButton()->button()->text(), QStringLiteral("启动执行"));
        // The page may be deleted as it closes, so it is watched through a guarded pointer; the
        // final check accepts a deleted page as well as a hidden one.
        QPointer<MediateCaseInfoPage> guard(info);
        QTest::mouseClick(info->actionButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(toasts(Toast::Kind::success).contains(QStringLiteral("启动执行成功")));
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(_server.requestsTo(QStringLiteral("/order-service/mediate/startProcess")).size(), 1);
    }
};

QTEST_MAIN(TestMediatePages)
#include "tst_mediate_pages.moc"
