// The case-index pages offscreen over the loopback platform: the registration page with its months,
// year choice, cards and add row; the form filled by keyboard and saved (and a failed save keeping
// everything); the form's other openers, the home page's alert and the case-index notice.
#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QStackedWidget>

#include "../../../../view_model/home/home_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/pages/mine/case_index/case_index_edit_page.h"
#include "ui/pages/mine/case_index/case_index_register_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/address_list.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/wheel_picker.h"
#include "manager/sp_helper.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"
#include "view_model/message/notice_action.h"
#include "view_model/root/tab_model.h"

using namespace homefixture;
using testsupport::parseQuotedJson;
using testsupport::unquoteJson;

namespace {
const QString kFindPage = QStringLiteral("/order-service/caseIndexReport/findPage");
const QString kSave = QStringLiteral("/order-service/caseIndexReport/save");
const QString kOwnArea = QStringLiteral("/user-service/area/findAreaByEmployeeId/u1");
const QDate kToday(2026, 3, 15);

json::value registrations(int year, int month) {
    // Two per month: the first editable with a county, the second closed without one.
    return parseQuotedJson(QStringLiteral("{'content':["
                                          "{'id':'%1-%2-a','province':'浙江省','provinceId':'330000','city':'杭州市','cityId':'330100',"
                                          "'county':'西湖区','countyId':'330106','reportYear':%1,'reportMonth':%2,'reportNum':120,"
                                          "'assignedNum':86,'editable':true,'createTime':'%1-%2-02 10:15:00','sendCaseTime':'1',"
                                          "'batchCase':'0','onlineCase':false,'batchTrial':'4'},"
                                          "{'id':'%1-%2-b','province':'浙江省','provinceId':'330000','city':'宁波市','cityId':'330200',"
                                          "'reportYear':%1,'reportMonth':%2,'reportNum':40,'assignedNum':40,'editable':false,"
                                          "'createTime':'%1-%2-03 14:20:00'}]}")
                                .arg(year)
                                .arg(month)
                                .toUtf8()
                                .constData());
}

QList<Toast *> toasts() { return MyApp::instance() ? MyApp::instance()->toasts()->visibleToasts() : QList<Toast *>(); }
bool toastShown(const QString &text) {
    for (Toast *t : toasts())
        if (t->text() == text)
            return true;
    return false;
}
} // namespace

class TestCaseIndexPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;
    QList<QPair<int, int>> _asked; // year, month of every list request
    QSet<int> _slowMonths;
    QSet<int> _emptyMonths;

    PageStack *stack() const { return _app->rootStack(); }

    SideWindow *sideWindow() const {
        Route *top = stack()->top();
        return top ? qobject_cast<SideWindow *>(top->widget()) : nullptr;
    }

    template <class T>
    T *topOverlay() const {
        Route *top = stack()->top();
        return top ? qobject_cast<T *>(top->widget()) : nullptr;
    }

    CaseIndexRegisterPage *openPage(QSize size = {1400, 900}) {
        _app->resize(size);
        auto *page = new CaseIndexRegisterPage([] { return kToday; });
        stack()->push(page, RouteTransition::none);
        (void)QTest::qWaitFor([page] { return page->cardList() || page->model()->isEmpty(); }, 5000);
        (void)testsupport::laidOutAt(_app, size);
        return page;
    }

    void shot(QWidget *w, const QString &name) {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        testsupport::settleForPicture();
        w->window()->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        PageStack::setAnimationsEnabled(false);
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404); });
        UserInfo user;
        user.id = QStringLiteral("u1");
        user.mobile = QStringLiteral("13800000000");
        user.accessToken = QStringLiteral("t");
        QVERIFY(testsupport::runTask(SpHelper::saveUser(user)).finished);
    }

    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _asked.clear();
        _slowMonths.clear();
        _emptyMonths.clear();
        _server.setHandler("POST", kFindPage, [this](const RecordedRequest &r) {
            const json::value body = r.json();
            const auto &search = body.as_object().at("searchExample").as_object();
            const int year = int(search.at("reportYear").as_int64());
            const int month = int(search.at("reportMonth").as_int64());
            _asked << qMakePair(year, month);
            if (_emptyMonths.contains(month) || body.as_object().at("pageNumber").as_int64() > 1)
                return PlatformReply::envelope(parseQuotedJson("{'content':[]}"));
            auto reply = PlatformReply::envelope(registrations(year, month));
            return _slowMonths.contains(month) ? reply.delayed(400) : reply;
        });
        _server.replyEnvelope("GET", kOwnArea,
                              parseQuotedJson("[{'id':'330000','text':'浙江省','nodes':["
                                              "{'id':'330100','text':'杭州市','nodes':[{'id':'330106','text':'西湖区'},"
                                              "{'id':'330105','text':'拱墅区'}]},"
                                              "{'id':'330200','text':'宁波市','nodes':[]}]}]"));
        _server.replyEnvelope("POST", kSave, nullptr);
        select({company("c1", "2")});
        CaseIndexRegisterNotifyModel::instance().resetForTesting();
        _app = new MyApp;
        _app->resize(1400, 900);
        stack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }

    void cleanup() {
        delete _app;
        _app = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The mine tab's entry builds this page.
    void installedForTheMineTab() {
        AppRouter::registerAll(); // as start-up does
        std::unique_ptr<QWidget> page(MinePage::makePage(MinePage::PageKind::caseIndexRegister));
        QVERIFY(qobject_cast<CaseIndexRegisterPage *>(page.get()));
        // It asks for this month at once (and its answer must not reach the next test).
        QTRY_COMPARE(_asked.size(), 1);
        QCOMPARE(_asked.first(), qMakePair(QDate::currentDate().year(), QDate::currentDate().month()));
    }

    // The page opens on this month; other months and years load when chosen (the same one does not
    // reload); the add row works for this month and later only.
    void pageWithMonths() {
        CaseIndexRegisterPage *page = openPage();
        QCOMPARE(page->selectedYear(), 2026);
        QCOMPARE(page->selectedMonth(), 3);
        QCOMPARE(_asked, (QList<QPair<int, int>>{{2026, 3}}));
        QVERIFY(page->cardList());
        QCOMPARE(page->cardList()->model()->rowCount(), 2);
        QCOMPARE(page->cardList()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("浙江省-杭州市-西湖区 登记件数 120 已使用 86 申报时间 2026-3-02 10:15:00 编辑"));
        // A closed registration offers no "编辑" that would do nothing.
        QCOMPARE(page->cardList()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("浙江省-宁波市 登记件数 40 已使用 40 申报时间 2026-3-03 14:20:00"));
        QVERIFY(page->monthCell(3)->chosen());
        QCOMPARE(page->yearButton()->accessibleName(), QStringLiteral("2026年"));
        QVERIFY(page->canAdd());
        shot(page, QStringLiteral("case_index_page_1400x900"));

        // The same month again: nothing is sent.
        QTest::mouseClick(page->monthCell(3), Qt::LeftButton);
        QTest::qWait(100); // nothing may be sent within 100 ms
        QCOMPARE(_asked.size(), 1);

        // By keyboard: from March to May.
        page->monthCell(3)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), page->monthCell(5));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(_asked.last(), qMakePair(2026, 5));
        QTRY_VERIFY(page->cardList() && page->cardList()->model()->index(0, 0).data().toString().contains(u"2026-5-02"));
        QVERIFY(page->monthCell(5)->chosen() && !page->monthCell(3)->chosen());

        // February is past: the add row ignores a tap.
        QTest::mouseClick(page->monthCell(2), Qt::LeftButton);
        QTRY_COMPARE(_asked.last(), qMakePair(2026, 2));
        QVERIFY(!page->canAdd());
        QTest::mouseClick(page->addRow(), Qt::LeftButton);
        QTest::qWait(100); // nothing may open within 100 ms
        QVERIFY(!sideWindow());

        // The year: eleven years, newest first; the month stays.
        QTest::mouseClick(page->yearButton(), Qt::LeftButton);
        ActionSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = topOverlay<ActionSheet>()));
        QStringList years;
        for (ActionSheetRow *row : sheet->rows())
            years << row->text();
        QCOMPARE(years.size(), 11);
        QCOMPARE(years.first(), QStringLiteral("2027"));
        QCOMPARE(years.last(), QStringLiteral("2017"));
        QTest::mouseClick(sheet->rows().first(), Qt::LeftButton);
        QTRY_COMPARE(_asked.last(), qMakePair(2027, 2));
        QCOMPARE(page->yearButton()->accessibleName(), QStringLiteral("2027年"));
        QVERIFY(page->canAdd());
        // The same year again: nothing is sent.
        const auto before = _asked.size();
        QTest::mouseClick(page->yearButton(), Qt::LeftButton);
        QTRY_VERIFY((sheet = topOverlay<ActionSheet>()));
        QTest::mouseClick(sheet->rows().first(), Qt::LeftButton);
        QTest::qWait(150); // nothing may be sent within 150 ms
        QCOMPARE(_asked.size(), before);
    }

    // March answers slowly; the user has already moved to April: April's cards stay.
    void lateMonthReplyDropped() {
        _slowMonths = {3};
        auto *page = new CaseIndexRegisterPage([] { return kToday; });
        stack()->push(page, RouteTransition::none);
        QTRY_COMPARE(_asked.size(), 1);
        QTest::mouseClick(page->monthCell(4), Qt::LeftButton);
        QTRY_VERIFY(page->cardList());
        QVERIFY(_server.waitUntilAnswered()); // March's late answer has been sent
        QTest::qWait(50); // ... and may change nothing within 50 ms
        QVERIFY(page->cardList());
        QVERIFY(page->cardList()->model()->index(0, 0).data().toString().contains(u"2026-4-02"));
        QCOMPARE(page->cardList()->model()->rowCount(), 2);
    }

    void emptyMonth() {
        _emptyMonths = {3};
        CaseIndexRegisterPage *page = openPage({667, 375});
        QVERIFY(!page->cardList());
        auto *empty = qobject_cast<ViewStateEmptyWidget *>(page->content());
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("暂无数据"));
        shot(page, QStringLiteral("case_index_empty_667x375"));
    }

    // A list area W wide shows ⌊W ÷ 296⌋ columns, its scroll bar shown or not, once the size has settled.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("bar");
        for (const bool bar : {false, true}) {
            QTest::addRow("295%s", bar ? ", bar" : "") << 295 << 1 << bar;
            QTest::addRow("592%s", bar ? ", bar" : "") << 592 << 2 << bar;
            QTest::addRow("900%s", bar ? ", bar" : "") << 900 << 3 << bar;
        }
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, bar);
        CaseIndexRegisterPage *page = openPage();
        CaseIndexCardList *list = page->cardList();
        QVERIFY(list);
        if (bar)
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setFixedWidth(width + (list->width() - list->contentsRect().width()));
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        QCOMPARE(list->contentsRect().width(), width);
        QCOMPARE(list->verticalScrollBar()->isVisible(), bar);
        QTRY_COMPARE(list->columns(), columns);
        // Cards of one row side by side when there is room for two.
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTRY_COMPARE(list->visualRect(list->model()->index(1, 0)).top() == first.top(), columns > 1);
    }

    // Cards: an editable one opens the form filled with its values; closing without saving reloads
    // nothing; a closed one opens nothing. The add row opens a fresh form and reloads on close.
    void cardsAndAddRowOpenTheForm() {
        CaseIndexRegisterPage *page = openPage();
        CaseIndexCardList *list = page->cardList();
        QVERIFY(list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QTest::qWait(100); // nothing may open within 100 ms
        QVERIFY(!sideWindow());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        SideWindow *window = nullptr;
        QTRY_VERIFY((window = sideWindow()));
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("立案指标登记"));
        auto *form = qobject_cast<CaseIndexEditPage *>(window->page());
        QVERIFY(form);
        QCOMPARE(form->areaField()->text(), QStringLiteral("浙江省-杭州市-西湖区"));
        QCOMPARE(form->countField()->text(), QStringLiteral("120"));
        QCOMPARE(form->sendCaseTimeField()->text(), QStringLiteral("10-15号"));
        QCOMPARE(form->batchCaseField()->text(), QStringLiteral("否"));
        QCOMPARE(form->onlineCaseField()->text(), QStringLiteral("否"));
        QCOMPARE(form->batchTrialField()->text(), QStringLiteral("100件以上"));
        shot(page, QStringLiteral("case_index_form_1400x900"));
        QTest::mouseClick(window->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());
        QTest::qWait(100); // nothing may be reloaded within 100 ms
        QCOMPARE(_asked.size(), 1);

        // Saved unchanged: the same codes go back and the list reloads.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_VERIFY((window = sideWindow()));
        form = qobject_cast<CaseIndexEditPage *>(window->page());
        QTest::mouseClick(form->confirmButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());
        QCOMPARE(_server.requestsTo(kSave).size(), 1);
        QCOMPARE(_server.requestsTo(kSave).first().body,
                 unquoteJson("{'id':'2026-3-a','province':'浙江省','provinceId':'330000','city':'杭州市','cityId':'330100',"
                             "'county':'西湖区','countyId':'330106','reportMonth':3,'reportNum':120,'reportYear':2026,"
                             "'sendCaseTime':'1','batchCase':'0','onlineCase':false,'batchTrial':'4'}"));
        QTRY_COMPARE(_asked.size(), 2);

        // The add row: a fresh form for the chosen month; closing it reloads even without a save.
        QTest::mouseClick(page->addRow(), Qt::LeftButton);
        QTRY_VERIFY((window = sideWindow()));
        form = qobject_cast<CaseIndexEditPage *>(window->page());
        QVERIFY(form);
        QCOMPARE(form->record().reportMonth, 3);
        QVERIFY(!form->record().id);
        for (auto *f : {form->areaField(), form->countField(), form->sendCaseTimeField(), form->batchCaseField(),
                        form->onlineCaseField(), form->batchTrialField()})
            QVERIFY(f->text().isEmpty());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!sideWindow());
        QTRY_COMPARE(_asked.size(), 3);
    }

    // A fresh form filled by keyboard alone and saved with Enter: the body, the reminder reloaded
    // (the platform now answers no month, so it clears) and the window closing with true.
    void formFilledByKeyboardAndSaved() {
        _server.replyEnvelope("GET", kCaseIndexPush, parseQuotedJson("{'reportYear':2026,'reportMonth':4}"));
        auto &reminder = CaseIndexRegisterNotifyModel::instance();
        QVERIFY(testsupport::runTask([&]() -> QCoro::Task<int> {
                    co_await reminder.loadNotifyAddCaseIndex();
                    co_return 0;
                }()).finished);
        QVERIFY(reminder.caseIndexNotify());
        _server.replyEnvelope("GET", kCaseIndexPush, nullptr);

        Route *route = CaseIndexEditPage::open(stack()->top()->widget(), CaseIndexInfo::fresh(2026, 4));
        auto *window = qobject_cast<SideWindow *>(route->widget());
        QVERIFY(window);
        auto *form = qobject_cast<CaseIndexEditPage *>(window->page());
        QSignalSpy finished(route, &Route::finished);

        // "确认" at once: the first check.
        QTest::mouseClick(form->confirmButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(toastShown(QStringLiteral("请选择接单地址")));

        // The area: Enter on the field, then the wheels' "确认" by keyboard.
        form->areaField()->field()->setFocus();
        QTest::keyClick(form->areaField()->field(), Qt::Key_Return);
        CenterDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = topOverlay<CenterDialog>()));
        auto *wheels = dialog->findChild<AddressListWidget *>();
        QVERIFY(wheels);
        wheels->districtWheel()->setFocus();
        QTest::keyClick(wheels->districtWheel(), Qt::Key_Down);
        QTRY_VERIFY(!wheels->districtWheel()->isMoving());
        dialog->buttons()->rightButton()->setFocus();
        QTest::keyClick(dialog->buttons()->rightButton(), Qt::Key_Space);
        QTRY_COMPARE(form->areaField()->text(), QStringLiteral("浙江省-杭州市-拱墅区"));

        // The count: digits only, five at most.
        form->countField()->field()->setFocus();
        QTest::keyClicks(form->countField()->field(), QStringLiteral("12a34567"));
        QCOMPARE(form->countField()->text(), QStringLiteral("12345"));

        // The four choices, each by Tab, Enter, arrows and Enter; "取消" (Escape) keeps the field.
        const auto pick = [&](TitleTextFieldItem *field, int downs) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), field->field());
            QTest::keyClick(field->field(), Qt::Key_Return);
            ActionSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = topOverlay<ActionSheet>()));
            QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!topOverlay<ActionSheet>());
            field->field()->setFocus();
        };
        pick(form->sendCaseTimeField(), 2);
        QTRY_COMPARE(form->sendCaseTimeField()->text(), QStringLiteral("15-20号"));
        pick(form->batchCaseField(), 4);
        QTRY_COMPARE(form->batchCaseField()->text(), QStringLiteral("100件以上"));
        pick(form->onlineCaseField(), 0);
        QTRY_COMPARE(form->onlineCaseField()->text(), QStringLiteral("是"));
        // Escape in the sheet keeps the choice.
        QTest::keyClick(form->onlineCaseField()->field(), Qt::Key_Return);
        QTRY_VERIFY(topOverlay<ActionSheet>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!topOverlay<ActionSheet>());
        QCOMPARE(form->onlineCaseField()->text(), QStringLiteral("是"));
        form->onlineCaseField()->field()->setFocus();
        pick(form->batchTrialField(), 1);
        QTRY_COMPARE(form->batchTrialField()->text(), QStringLiteral("25件以内"));
        shot(form, QStringLiteral("case_index_form_filled_1400x900"));

        // Enter in the count saves.
        form->countField()->field()->setFocus();
        QTest::keyClick(form->countField()->field(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        const auto saves = _server.requestsTo(kSave);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.first().body,
                 unquoteJson("{'id':null,'province':'浙江省','provinceId':'330000','city':'杭州市','cityId':'330100',"
                             "'county':'拱墅区','countyId':'330105','reportMonth':4,'reportNum':12345,'reportYear':2026,"
                             "'sendCaseTime':'2','batchCase':'4','onlineCase':true,'batchTrial':'1'}"));
        QTRY_VERIFY(toastShown(QStringLiteral("登记成功")));
        QTRY_VERIFY(!reminder.caseIndexNotify());
    }

    // A refused save keeps the form open with everything in it and names the platform's reason; one
    // save runs per click.
    void failedSaveKeepsTheForm() {
        _server.setReply("POST", kSave,
                         PlatformReply::envelope(nullptr, 500, QStringLiteral("本月已登记")).delayed(200));
        CaseIndexInfo info = CaseIndexInfo::fromJson(
            parseQuotedJson("{'id':'r9','province':'浙江省','provinceId':'330000','city':'宁波市','cityId':'330200',"
                            "'reportYear':2026,'reportMonth':3,'reportNum':8,'sendCaseTime':'0','batchCase':'1',"
                            "'onlineCase':true,'batchTrial':'2','editable':true}")
                .as_object());
        Route *route = CaseIndexEditPage::open(stack()->top()->widget(), info);
        auto *window = qobject_cast<SideWindow *>(route->widget());
        auto *form = qobject_cast<CaseIndexEditPage *>(window->page());
        form->countField()->field()->setText(QStringLiteral("0"));
        QTest::mouseClick(form->confirmButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(toastShown(QStringLiteral("可立案件数不能为0")));
        QCOMPARE(_server.requestsTo(kSave).size(), 0);
        form->countField()->field()->setText(QStringLiteral("9"));
        QTest::mouseClick(form->confirmButton()->button(), Qt::LeftButton);
        QVERIFY(!form->confirmButton()->button()->isEnabled());
        QTest::mouseClick(form->confirmButton()->button(), Qt::LeftButton);
        (void)form->save(); // a second press while the first runs sends nothing
        QTRY_VERIFY(toastShown(QStringLiteral("登记失败")));
        QVERIFY(toastShown(QStringLiteral("本月已登记")));
        QCOMPARE(_server.requestsTo(kSave).size(), 1);
        QVERIFY(!route->isFinished());
        QVERIFY(form->confirmButton()->button()->isEnabled());
        QCOMPARE(form->areaField()->text(), QStringLiteral("浙江省-宁波市"));
        QCOMPARE(form->countField()->text(), QStringLiteral("9"));
        QCOMPARE(form->batchTrialField()->text(), QStringLiteral("25-50件"));
    }

    // No own region: the error toast, no picker.
    void noOwnRegion() {
        _server.replyEnvelope("GET", kOwnArea, json::array{});
        Route *route = CaseIndexEditPage::open(stack()->top()->widget(), CaseIndexInfo::fresh(2026, 3));
        auto *form = qobject_cast<CaseIndexEditPage *>(qobject_cast<SideWindow *>(route->widget())->page());
        QTest::mouseClick(form->areaField()->field(), Qt::LeftButton);
        QTRY_VERIFY(toastShown(QStringLiteral("未查询到机构服务区域")));
        QVERIFY(!topOverlay<CenterDialog>());
    }

    // The home page's alert: "去填写" opens the form for the pending month in its side window.
    void homeAlertOpensTheForm() {
        answerAll(_server);
        _server.replyEnvelope("GET", QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg"),
                              json::array{company("c1", "2").toJson()});
        _server.replyEnvelope("GET", kCaseIndexPush, parseQuotedJson("{'reportYear':2026,'reportMonth':5}"));
        CompanySelectModel::instance().upSelectedCompany(company("c1", "2"), false);
        TabModel tabs([](int) {});
        auto *home = new HomePage(&tabs);
        stack()->push(home, RouteTransition::none);
        CenterAlert *alert = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((alert = _app->findChild<CenterAlert *>()), 5000);
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        SideWindow *window = nullptr;
        QTRY_VERIFY((window = sideWindow()));
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("立案指标登记"));
        auto *form = qobject_cast<CaseIndexEditPage *>(window->page());
        QVERIFY(form);
        QCOMPARE(form->record().reportYear, 2026);
        QCOMPARE(form->record().reportMonth, 5);
        QVERIFY(form->record().editable);
        QVERIFY(form->areaField()->text().isEmpty());
    }

    // The case-index notice opens the same form for the month its extras name.
    void noticeOpensTheForm() {
        json::object content;
        content["extras"] = json::object{{"reportYear", 2026}, {"reportMonth", 7}};
        json::object m;
        m["id"] = "m1";
        m["command"] = "1030501";
        m["title"] = "立案指标登记";
        m["content"] = content;
        const MessageInfo message = MessageInfo::fromJson(m);
        ServiceNoticeListPage::openAction(noticeActionFor(message), stack()->top()->widget());
        SideWindow *window = nullptr;
        QTRY_VERIFY((window = sideWindow()));
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("立案指标登记"));
        auto *form = qobject_cast<CaseIndexEditPage *>(window->page());
        QVERIFY(form);
        QCOMPARE(form->record().reportYear, 2026);
        QCOMPARE(form->record().reportMonth, 7);
        QVERIFY(!form->record().id);
    }

    // Whatever the month, the strip shows the chosen one: where the page is made before the panel that holds
    // it is laid out (the mine tab's panel beside its column, in the least window), and where it was opened in
    // a large window that is then made low. Arrows at its ends tell that more months lie beyond, and move it.
    void chosenMonthInView_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("where");
        for (int month : {1, 7, 12})
            for (const char *where : {"alone", "in the panel", "opened wide"})
                QTest::addRow("%d %s", month, where) << month << QString::fromLatin1(where);
    }
    void chosenMonthInView() {
        QFETCH(int, month);
        QFETCH(QString, where);
        const QDate today(2026, month, 15);
        const QSize low(667, 375);
        _app->resize(where == u"opened wide" ? QSize(1400, 900) : low);
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        auto *page = new CaseIndexRegisterPage([today] { return today; });
        if (where == u"in the panel") {
            // As the mine tab shows it: the rail and the page's column at the left, the panel at the right.
            auto *host = new QWidget;
            auto *row = new QHBoxLayout(host);
            row->setContentsMargins(114 + 236, 12, 10, 12);
            auto *panel = new QStackedWidget;
            row->addWidget(panel);
            stack()->push(host, RouteTransition::none);
            QVERIFY(testsupport::laidOutAt(_app, low));
            panel->addWidget(page);
            panel->setCurrentWidget(page);
        } else {
            stack()->push(page, RouteTransition::none);
        }
        QTRY_VERIFY(page->isVisible() && (page->cardList() || page->model()->isEmpty()));
        if (where == u"opened wide") {
            QTRY_VERIFY(page->monthInView(month));
            _app->resize(low);
            QVERIFY(testsupport::laidOutAt(_app, low));
        }
        QScrollArea *strip = page->monthStrip();
        QScrollBar *bar = strip->horizontalScrollBar();
        QTRY_VERIFY2(page->monthInView(month),
                     qPrintable(QStringLiteral("strip %1 wide, at %2").arg(strip->viewport()->width()).arg(bar->value())));
        QVERIFY(bar->maximum() > 0); // the strip does scroll here

        // The arrows: one at each end beyond which months lie, and none at an end the strip has reached.
        const auto arrowsTell = [&] {
            return page->stripArrow(false)->isVisible() == (bar->value() > 0) &&
                   page->stripArrow(true)->isVisible() == (bar->value() < bar->maximum());
        };
        QTRY_VERIFY(arrowsTell());
        QVERIFY(page->stripArrow(false)->isVisible() || page->stripArrow(true)->isVisible());
        // An arrow covers no part of a month the strip shows, the end months included.
        const auto shownPart = [strip](QWidget *cell) {
            const QRect view(strip->viewport()->mapToGlobal(QPoint(0, 0)), strip->viewport()->size());
            return QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size()).intersected(view);
        };
        for (bool end : {false, true}) {
            QAbstractButton *a = page->stripArrow(end);
            if (!a->isVisible())
                continue;
            const QRect covered(a->mapToGlobal(QPoint(0, 0)), a->size());
            for (int m = 1; m <= 12; ++m)
                QVERIFY2(!shownPart(page->monthCell(m)).intersects(covered), qPrintable(QString::number(m)));
        }
        // The strip comes to rest with every month it shows whole: none cut at its ends (a month "1" whose
        // "1" lies out of view reads as another).
        const auto cutMonths = [&] {
            QStringList cut;
            for (int m = 1; m <= 12; ++m) {
                const QRect part = shownPart(page->monthCell(m));
                if (!part.isEmpty() && part.size() != page->monthCell(m)->size())
                    cut << QStringLiteral("%1 (%2 of %3 px)").arg(m).arg(part.width()).arg(page->monthCell(m)->width());
            }
            return cut.join(QStringLiteral(", "));
        };
        QVERIFY2(cutMonths().isEmpty(), qPrintable(cutMonths()));
        shot(page, QStringLiteral("case_index_month_%1_%2").arg(month).arg(where).replace(QLatin1Char(' '), QLatin1Char('_')));
        const bool later = page->stripArrow(true)->isVisible();
        QAbstractButton *arrow = page->stripArrow(later);
        QCOMPARE(arrow->accessibleName(), later ? QStringLiteral("更晚的月份") : QStringLiteral("更早的月份"));
        // Over the strip's end, and where a screen reader finds it (a scroll area shows it only its view and bars).
        QVERIFY(QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size())
                    .contains(QRect(arrow->mapToGlobal(QPoint(0, 0)), arrow->size())));
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(arrow);
        QVERIFY(reader && reader->parent() && reader->parent()->indexOfChild(reader) >= 0);
        const int before = bar->value();
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTRY_VERIFY(later ? bar->value() > before : bar->value() < before);
        QTRY_VERIFY(arrowsTell());
        QTRY_VERIFY2(cutMonths().isEmpty(), qPrintable(cutMonths()));
        QCOMPARE(page->selectedMonth(), month); // scrolling chooses nothing
    }

    // The page and the form at the smallest window.
    void smallWindow() {
        CaseIndexRegisterPage *page = openPage({667, 375});
        QVERIFY(page->cardList());
        QCOMPARE(page->cardList()->columns(), 2);
        shot(page, QStringLiteral("case_index_page_667x375"));
        // The chosen month lies within the strip's view.
        const QRect cell = page->monthCell(3)->geometry().translated(-page->monthStrip()->horizontalScrollBar()->value(), 0);
        QVERIFY(page->monthStrip()->viewport()->rect().contains(cell));
        QTest::mouseClick(page->addRow(), Qt::LeftButton);
        SideWindow *window = nullptr;
        QTRY_VERIFY((window = sideWindow()));
        shot(page, QStringLiteral("case_index_form_667x375"));
        auto *form = qobject_cast<CaseIndexEditPage *>(window->page());
        QVERIFY(form->confirmButton()->isVisible());
        QVERIFY(form->confirmButton()->geometry().bottom() <= form->height());
    }
};

QTEST_MAIN(TestCaseIndexPages)
#include "tst_case_index_pages.moc"
