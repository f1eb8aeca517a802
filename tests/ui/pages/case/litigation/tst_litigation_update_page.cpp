// The litigation update page in its side window over the loopback platform: the step chooser for
// the platform's tasks (announcement prompt included), a filing reported with three uploaded
// documents and its exact request, the checks of the filing and trial forms, a failed report that
// keeps everything, one report per click, and "启动执行".
#include "support/demo_platform.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/litigation/litigation_update_complete_widget.h"
#include "ui/pages/case/litigation/litigation_update_page.h"
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "ui/pages/case/widget/case_facts_card.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "util/string_utils.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

#include "../../../widgets/file_fixtures.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets completionView_data hold std::optional<LitigationStatus> in a test column and QFETCH it
// back. The macro specialises a Qt template, so it stands outside the anonymous namespace below.
Q_DECLARE_METATYPE(std::optional<LitigationStatus>)

namespace {
// The case id c1001 is part of the detail, amount and execution paths here, so these replies are
// found only while open() asks for that same case.
const QString kDetail = u"/order-service/orderCase/findByCaseId/c1001"_s;
const QString kTasks = u"/order-service/caseInfoI/getUserTaskList"_s;
const QString kAmount = u"/order-service/litigation/getJudgmentAmount/c1001"_s;
const QString kUpload = u"/file-service/file/upload"_s;
const QString kOcr = u"/msg-service/ocr/pdfIdentify"_s;
const QString kRegister = u"/order-service/litigation/caseReceived"_s;
const QString kStart = u"/order-service/assetExecution/startExecution/c1001"_s;

// Takes JSON written with single quotes, which keeps the replies in the tests free of escaped
// double quotes.
json::value q(const char *singleQuoted) { return testsupport::parseQuotedJson(singleQuoted); }

} // namespace

// Drives the update page as a user would, against a local server that records each request. The
// server lives for the whole run, while init() builds a new MyApp and sets default replies for
// every test. A test first replaces the replies it needs, then calls open() and chooser() to wait
// for the page and its form, and finds inputs with field() and list() by their visible titles. The
// order matters: the page asks for the case as it opens, so replies set later reach only a reload.
class TestLitigationUpdatePage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the files that upload() picks; the directory is removed with the test object at the
    // end of the run.
    QTemporaryDir _dir;
    MyApp *_app = nullptr;
    // The page under the dialog: init() pushes it on the root stack and open() passes it as the
    // place to open from. cleanup() deletes only _app.
    QWidget *_page = nullptr;
    // Number behind the last file id given out by the upload handler. init() sets it back to 0, so
    // the first upload of a test is f1 again.
    int _nextFile = 0;

    // Saves a picture of the whole app only when SCREENSHOT_DIR is set. Otherwise it returns at
    // once, without the time that settling the window takes.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + u".png"_s);
        }
    }
    // Texts of all toasts on screen. Tests ask whether the list contains a message, not whether it
    // equals one, because the long durations set in initTestCase() let earlier toasts stay beside
    // the new one.
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    // Replaces the case detail and the task list together, since the choices depend on both. The
    // texts are parsed during the call, so a pointer into a temporary QByteArray is fine as an
    // argument.
    void serveCase(const char *detail, const char *tasks) {
        _server.setReply("GET", kDetail, PlatformReply::envelope(q(detail)));
        _server.setReply("GET", kTasks, PlatformReply::envelope(q(tasks)));
    }
    // Opens the update dialog for c1001 and waits until its page exists somewhere below the app.
    // The form itself comes later, when the case has loaded; chooser() waits for that.
    LitigationUpdatePage *open(std::optional<QList<LitigationStatus>> list = std::nullopt) {
        showLitigationUpdateDialog(u"c1001"_s, _page, list);
        LitigationUpdatePage *page = nullptr;
        // QTRY_VERIFY leaves its function with a bare return when it times out, which a function
        // with a result can't do. The void lambda takes that return; the failure is recorded and
        // open() goes on with a null page.
        [&] { QTRY_VERIFY((page = _app->findChild<LitigationUpdatePage *>())); }();
        return page;
    }
    // Waits for the step form, which the page creates only once its data has arrived. It shares
    // its name with the test slot chooser(), but takes an argument and isn't a slot, so Qt Test
    // doesn't run it as a test.
    LitigationUpdateWidget *chooser(LitigationUpdatePage *page) {
        LitigationUpdateWidget *w = nullptr;
        [&] { QTRY_VERIFY((w = page->updateWidget())); }();
        return w;
    }
    // Button texts in the order shown, the same order that selectedIndex() counts in.
    static QStringList labels(LitigationUpdateWidget *w) {
        QStringList out;
        for (QAbstractButton *cell : w->choiceCells())
            out << cell->text();
        return out;
    }
    // Finds an input by its exact title and returns null when the current form has none. Look it
    // up again after a change of step, since another step shows other fields.
    TitleTextFieldItem *field(LitigationUpdateWidget *w, const QString &title) {
        for (TitleTextFieldItem *item : w->findChildren<TitleTextFieldItem *>())
            if (item->title()->title() == title)
                return item;
        return nullptr;
    }
    // Upload lists are told apart by their accessible name, which equals the title shown, optional
    // mark included.
    FileBulkUploadWidget *list(LitigationUpdateWidget *w, const QString &title) {
        for (FileBulkUploadWidget *l : w->findChildren<FileBulkUploadWidget *>())
            if (l->accessibleName() == title)
                return l;
        return nullptr;
    }
    // The ending decides the content: ".pdf" gets a one-page PDF, any other name a PNG. A failed
    // write gives an empty path.
    QString makeFile(const QString &name) {
        const QString path = _dir.filePath(name);
        return filefixtures::writeFile(path, name.endsWith(u".pdf"_s) ? filefixtures::makePdf(1)
                                                                       : filefixtures::makePng())
                   ? path
                   : QString();
    }
    // Picks one file through the list's add tile and waits until it is uploaded. A failed check
    // here ends only this helper, and the calling test goes on with its next line.
    void upload(FileBulkUploadWidget *l, const QString &name) {
        QVERIFY(l && l->addTile());
        const int before = int(l->controller()->items().size());
        // The pick has to be waiting before the click, because the click is what asks the file
        // picker for names.
        KFilePicker::setNextFileNames({makeFile(name)});
        QTest::mouseClick(l->addTile(), Qt::LeftButton);
        // Waits for the new item first. Before it arrives, isUploadComplete() would judge the list
        // as it was without this file.
        QTRY_COMPARE(l->controller()->items().size(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(l->controller()->isUploadComplete(), 10000);
    }
    // Opens the date picker of a field and takes the day it opens on (the test clock's today).
    void pickToday(TitleTextFieldItem *item) {
        // field() returns null for a title the form doesn't have; this stops the helper before the
        // click would use it.
        QVERIFY(item);
        QTest::mouseClick(item->field(), Qt::LeftButton);
        CenterDialog *dlg = nullptr;
        // The cast gives null as long as something other than the dialog is on top, so the loop
        // also waits for the dialog to open.
        QTRY_VERIFY((dlg = qobject_cast<CenterDialog *>(_app->rootStack()->top()->widget())));
        // The right button confirms. Nothing was changed in the picker, so the day it opened on
        // goes into the field.
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(!item->field()->text().isEmpty());
    }
    // Insists on an enabled button first: a click on a disabled one does nothing, and the test
    // would fail much later on a missing answer.
    void submit(LitigationUpdateWidget *w) {
        QVERIFY(w->submitButton()->isEnabled());
        QTest::mouseClick(w->submitButton(), Qt::LeftButton);
    }
    // The alert on top of the root stack, or null if the top is another kind of page or the stack
    // is empty. Tests poll it both ways, for an alert to appear and for it to go.
    CenterAlert *alert() const {
        Route *r = _app->rootStack()->top();
        return r ? qobject_cast<CenterAlert *>(r->widget()) : nullptr;
    }
    // Sets up the two file services. Uploads are answered with a record made from the sent file
    // name, and recognition goes by the name alone, so a test chooses the recognised values by how
    // it names its file.
    void answerUploads() {
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &r) {
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            json::object o;
            // The counter goes up here and is read again for fileUrl, so id and address carry the
            // same number: the first upload is f1 at /files/f1.
            o["fileId"] = QStringLiteral("f%1").arg(++_nextFile).toStdString();
            o["fileName"] = name.toStdString();
            // Takes what follows the last dot, so "受理通知书.pdf" gives "pdf".
            o["fileSuffix"] = name.section(u'.', -1).toStdString();
            o["fileSize"] = 100;
            o["fileUrl"] = QStringLiteral("/files/f%1").arg(_nextFile).toStdString();
            o["createTime"] = "2024-05-20 10:00:00";
            return PlatformReply::envelope(o);
        });
        // Recognition: the acceptance notice names the case number, the payment notice the fee.
        _server.setHandler("POST", kOcr, [](const RecordedRequest &r) {
            // The name decides the answer: one with "受理" yields a case number, one with "缴费" the
            // amount 1500, and others, such as "票据.png" or "a.png", an empty object that fills
            // nothing.
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            if (name.contains(u"受理"_s))
                return PlatformReply::envelope(q("{'caseNo':'(2024)京0105民初123号','amount':null}"));
            if (name.contains(u"缴费"_s))
                return PlatformReply::envelope(q("{'amount':1500}"));
            return PlatformReply::envelope(q("{}"));
        });
    }
    // Fills the filing form completely: three documents, recognised number and fee, today's date.
    void fillRegister(LitigationUpdateWidget *w) {
        // The order of these uploads is part of the result: they become f1, f2 and f3, and
        // fullReportThroughTheSideWindow() expects exactly these ids in this order.
        upload(list(w, u"立案受理通知书"_s), u"受理通知书.pdf"_s);
        upload(list(w, u"立案缴费通知书"_s), u"缴费通知书.png"_s);
        upload(list(w, u"法院收款票据（选填）"_s), u"票据.png"_s);
        // Number and fee come from the recognition, which answers separately from the upload, so
        // both are awaited before the form counts as filled. The 1500 of the answer shows as
        // "1500.0".
        QTRY_COMPARE(field(w, u"案号"_s)->field()->text(), u"(2024)京0105民初123号"_s);
        QTRY_COMPARE(field(w, u"立案费"_s)->field()->text(), u"1500.0"_s);
        pickToday(field(w, u"立案时间"_s));
    }

private slots:
    // Runs once before all tests and sets the process-wide switches: no page animations, short
    // waits, a fixed picker date. Only the busy time is set again per test, in init().
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        // Toasts stay far longer than a test polls, so a message can't vanish between two looks.
        // failedReportKeepsTheForm() also needs its toast to outlive the overlay.
        ToastLayer::setDurations(60000, 60000);
        LitigationUpdateWidget::setMinimumBusyMs(50);
        LitigationUpdateCompleteWidget::setReminderDelayMs(20);
        // Fixes the day the date pickers open on. Every expected "2024-05-20" in fields and
        // reports rests on this clock.
        pickers::setClock([] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); });
        QVERIFY(_dir.isValid());
        // One PNG answers the preview of any file id, so the tiles of uploaded files have a
        // picture to load.
        _server.setReply("GET", "/file-service/file/preview/*", PlatformReply::raw(200, "image/png", filefixtures::makePng()));
    }
    // Gives each test the same start: a case at stage 410 with the single task 412, which opens
    // the filing form, an empty request log and a new app window. Tests about other steps replace
    // the case before they call open().
    void init() {
        // failedReportKeepsTheForm() raises this to 1000, and a failed check there returns before
        // it is set back. Setting it here keeps that from slowing the tests that follow.
        LitigationUpdateWidget::setMinimumBusyMs(50);
        _server.setReply("GET", kAmount, PlatformReply::envelope(0));
        serveCase("{'caseId':'c1001','caseNo':'(2024)京0105民初1号','caseStage':'410','debtorName':'张三',"
                  "'sueAmount':12000}",
                  "[{'taskId':'t1','taskDefinitionKey':'412'}]");
        _nextFile = 0;
        answerUploads();
        // Counts of requests start from zero for each test.
        _server.clearRequests();
        // Drops picks that an earlier test queued but didn't use; otherwise the next upload could
        // take the wrong file.
        KFilePicker::clearTestPicks();
        _app = new MyApp;
        _app->resize(1400, 900);
        _page = new QWidget;
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        // Qt Test calls cleanup() after a failed test too, so dialogs, alerts and toasts of one
        // test don't reach the next.
        delete _app;
        _app = nullptr;
    }

    // Checks the card made from the default case: stage 410 reads "立案申请", and the amount 12000 is
    // shown with one decimal, "12000.0元".
    void caseCard() {
        auto *page = open();
        chooser(page);
        CaseFactsCard *card = page->factsCard();
        QVERIFY(card);
        QStringList cells;
        for (QLabel *l : card->findChildren<QLabel *>())
            cells << l->accessibleName();
        // The card wraps the case number anywhere; its name reads without the wrapping hints.
        QCOMPARE(cells, (QStringList{u"案件编号：(2024)京0105民初1号"_s,
                                     u"当前状态：立案申请"_s, u"被告姓名：张三"_s, u"起诉金额：12000.0元"_s}));
        // The served case has no startExecution entry, so the page offers no button for it.
        QVERIFY(!page->startExecutionButton());
        shot(u"litigation_update_register_1400x900"_s);
    }

    // The case card counts whole 240-wide slots of its own width, its inner room included; the cells stay
    // inside that room.
    void caseCardColumns_data() {
        // The widths sit on both sides of the steps: 479 / 240 gives 1 and 480 / 240 gives 2. For
        // 200 the division gives 0, and the card still has to use one column.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrower than a slot") << 200 << 1;
        QTest::newRow("479") << 479 << 1;
        QTest::newRow("480") << 480 << 2;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("720") << 720 << 3;
        QTest::newRow("960") << 960 << 4;
    }
    void caseCardColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The card stands alone in a window without margins, so its width is the window's width,
        // as checked below before the columns are counted.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *card = new CaseFactsCard({{u"案件编号："_s, u"N1"_s}, {u"当前状态："_s, u"立案申请"_s},
                                        {u"被告姓名："_s, u"张三"_s}, {u"起诉金额："_s, u"1.0元"_s}},
                                       &window);
        column->addWidget(card);
        column->addStretch(1);
        window.resize(width, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(testsupport::laidOutAt(&window, QSize(width, 400)));
        QCOMPARE(card->width(), width);
        QTRY_COMPARE(card->columnCount(), columns);
        // Distinct left edges count the columns as they are really laid out, apart from what
        // columnCount() says.
        QSet<int> lefts;
        for (QLabel *cell : card->findChildren<QLabel *>()) {
            const QRect r(cell->mapTo(card, QPoint()), cell->size());
            // Leaves 12 free on each side. QRect::right() is the last column inside the cell,
            // hence the strict comparison on the right.
            QVERIFY(r.left() >= 12 && r.right() < width - 12);
            lefts << r.left();
        }
        QCOMPARE(int(lefts.size()), columns);
        // Rows are 4 / columns rounded up, 40 high each, plus 24. With 3 columns that is (4 + 3 -
        // 1) / 3 = 2 rows and 104; with 1 column it is 4 rows and 184.
        QCOMPARE(card->height(), (4 + columns - 1) / columns * 40 + 24);
    }

    // Each row pairs a case and its tasks with the choices expected and the one chosen at the
    // start. A selected value of -1 stands for a page without any form.
    void chooser_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("selected");
        // One task may carry several step codes separated by a comma; "412,413" gives two choices,
        // and the second is the one selected.
        QTest::newRow("filing then its announcement: the announcement is chosen first")
            << "{'caseStage':'410'}" << "[{'taskId':'t1','taskDefinitionKey':'412,413'}]"
            << QStringList{u"立案"_s, u"立案公告"_s} << 1;
        QTest::newRow("judgment: won and lost") << "{'caseStage':'421'}"
                                                << "[{'taskId':'t1','taskDefinitionKey':'430'}]"
                                                << QStringList{u"判决（胜诉）"_s, u"判决（败诉）"_s} << 0;
        // Code 494 alone gives both withdrawal choices. The second task's 420 adds none here,
        // although 420 as the only task opens a form of its own in checksOfTheForms().
        QTest::newRow("withdrawal: with and without repayment")
            << "{'caseStage':'412'}" << "[{'taskId':'t1','taskDefinitionKey':'494'},{'taskDefinitionKey':'420'}]"
            << QStringList{u"还款撤诉"_s, u"非还款撤诉"_s} << 0;
        // Both 413 and 432 are announcements. Only the later one, 432, is listed, after the 440
        // that shares its task, so index 1 is selected.
        QTest::newRow("two announcements: only the last one")
            << "{'caseStage':'431'}"
            << "[{'taskId':'t1','taskDefinitionKey':'413'},{'taskId':'t2','taskDefinitionKey':'440,432'}]"
            << QStringList{u"判决生效"_s, u"判决公告"_s} << 1;
        QTest::newRow("second instance after a lost judgment")
            << "{'caseStage':'495','judgeNumber':2}" << "[{'taskId':'t1','taskDefinitionKey':'496'}]"
            << QStringList{u"判决履行"_s, u"二审判决\n（胜诉）"_s, u"二审判决\n（败诉）"_s} << 0;
        QTest::newRow("no next step: no form and no buttons") << "{'caseStage':'440'}" << "[]" << QStringList{} << -1;
    }
    // Serves the row's case, opens the page and compares the choices and the first selection.
    void chooser() {
        QFETCH(QString, detail);
        QFETCH(QString, tasks);
        QFETCH(QStringList, labels);
        QFETCH(int, selected);
        serveCase(detail.toUtf8().constData(), tasks.toUtf8().constData());
        auto *w = chooser(open());
        // The class name is needed here because the fetched variable labels hides the helper of
        // the same name.
        QCOMPARE(TestLitigationUpdatePage::labels(w), labels);
        // With no choices there is also no submit button, and selectedIndex() is empty rather than
        // 0.
        if (selected < 0) {
            QVERIFY(!w->submitButton());
            QVERIFY(!w->selectedIndex());
            return;
        }
        QCOMPARE(w->selectedIndex(), std::optional<int>(selected));
    }

    void keyboardWalksTheColumnAndEnterSubmits() {
        // Code 430 gives the two judgment choices and 421 the hearing, so two steps down from the
        // first cell reach index 2.
        serveCase("{'caseStage':'421'}", "[{'taskId':'t1','taskDefinitionKey':'430,421'}]");
        auto *w = chooser(open());
        QCOMPARE(labels(w), (QStringList{u"判决（胜诉）"_s, u"判决（败诉）"_s, u"开庭"_s}));
        w->choiceCells().at(0)->setFocus();
        QTest::keyClick(w->choiceCells().at(0), Qt::Key_Down);
        // The key goes to whatever has the focus now, so this second step works only if the first
        // one really moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w->choiceCells().at(2));
        // The arrows moved the focus; Return is what makes the focused cell the chosen step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(w->selectedIndex(), std::optional<int>(2));
        QTRY_COMPARE(QApplication::focusWidget(), w->choiceCells().at(2));
        // Enter in a typed field sends the form through its checks.
        QTest::keyClick(field(w, u"开庭结果"_s)->field(), Qt::Key_Return);
        // The Enter was typed in the result field, yet the message asks for attendance: the whole
        // form is checked, not just the field with the focus.
        QTRY_VERIFY(toasts().contains(u"请输入被告是否出席"_s));
    }

    // Both answers are covered for the filing, and the refusal for the judgment, which has a
    // prompt text of its own.
    void announcementPrompt_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("announce");
        QTest::newRow("filing, not announced") << "[{'taskId':'t1','taskDefinitionKey':'412,413'}]"
                                               << u"该案件立案后是否公告"_s << false;
        QTest::newRow("filing, announced") << "[{'taskId':'t1','taskDefinitionKey':'412,413'}]"
                                           << u"该案件立案后是否公告"_s << true;
        QTest::newRow("judgment, not announced") << "[{'taskId':'t1','taskDefinitionKey':'440,432'}]"
                                                 << u"该案件判决后是否公告"_s << false;
    }
    // Leaving the preselected announcement for the main step raises a question. "公告" keeps the
    // announcement step but empties its form, and "不公告" moves on to the step that was clicked.
    void announcementPrompt() {
        QFETCH(QString, tasks);
        QFETCH(QString, prompt);
        QFETCH(bool, announce);
        serveCase("{'caseStage':'410'}", tasks.toUtf8().constData());
        auto *w = chooser(open());
        QCOMPARE(w->selectedIndex(), std::optional<int>(1));
        // Something typed in the announcement form goes with any answer.
        TitleTextFieldItem *fee = field(w, u"公告费金额"_s);
        QVERIFY(fee);
        QTest::keyClicks(fee->field(), u"300"_s);
        // Cell 0 is the filing or judgment step; clicking it while the announcement at index 1 is
        // selected brings up the prompt.
        QTest::mouseClick(w->choiceCells().at(0), Qt::LeftButton);
        CenterAlert *a = nullptr;
        QTRY_VERIFY((a = alert()));
        bool found = false;
        for (QLabel *l : a->findChildren<QLabel *>())
            found = found || l->text() == prompt;
        QVERIFY(found);
        QCOMPARE(a->confirmButton()->text(), u"公告"_s);
        QCOMPARE(a->cancelButton()->text(), u"不公告"_s);
        shot(u"litigation_update_announcement_prompt"_s);
        QTest::mouseClick(announce ? a->confirmButton() : a->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!alert());
        // Confirming leaves the selection at 1, the announcement; declining lets the click through
        // to 0.
        QCOMPARE(w->selectedIndex(), std::optional<int>(announce ? 1 : 0));
        // The fee field belongs to the announcement form, so it can be looked up only if that step
        // is still selected. The "300" typed before has to be gone.
        if (announce)
            QTRY_COMPARE(field(w, u"公告费金额"_s)->field()->text(), QString());
    }

    // One row per step code with the message for its first missing input. Nothing is filled in, so
    // each row shows which check speaks first.
    void checksOfTheForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("pre-mediation filing") << "411" << u"请选择先调时间"_s;
        QTest::newRow("filing: the first document first") << "412" << u"请上传受理通知书"_s;
        QTest::newRow("filing announcement") << "413" << u"请选择公告时间"_s;
        QTest::newRow("notice of the hearing") << "420" << u"请选择开庭时间"_s;
        QTest::newRow("hearing") << "421" << u"请输入被告是否出席"_s;
        QTest::newRow("filing refused") << "491" << u"请输入原因"_s;
        QTest::newRow("lawsuit rejected") << "492" << u"请输入驳回原因"_s;
    }
    void checksOfTheForms() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QByteArray tasks = "[{'taskId':'t1','taskDefinitionKey':'" + code.toUtf8() + "'}]";
        serveCase("{'caseStage':'410'}", tasks.constData());
        auto *w = chooser(open());
        // Forgets the requests made while the page loaded, so the count of 0 below covers the
        // submission alone.
        _server.clearRequests();
        submit(w);
        QTRY_VERIFY(toasts().contains(message));
        // Waiting for the button to be usable again makes sure the refused submission is over
        // before requests and overlay are looked at.
        QTRY_VERIFY(w->submitButton()->isEnabled());
        QCOMPARE(_server.requests().size(), 0);
        QVERIFY(!LoadingOverlay::instance()->isVisible());
    }

    // The shorter forms end to end: what the user does, and the exact report it sends.
    void shortForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // A picked day without a time means midnight: the field shows "2024-05-20 00:00", and the
        // report carries the same moment down to milliseconds.
        QTest::newRow("hearing notice: the picked time in full")
            << "420" << u"/order-service/litigation/trialSessionsNotice"_s
            << testsupport::unquoteJson("{'caseId':'c1001','taskId':'t1','trialSessionsDate':'2024-05-20 00:00:00.000',"
                                        "'litigationAnnexList':[]}");
        // The three blanks typed as the result are sent untrimmed, and the judge's name that was
        // left out goes as an empty text, not as a missing key.
        QTest::newRow("hearing: defendant absent")
            << "421" << u"/order-service/litigation/trialSessions"_s
            << testsupport::unquoteJson("{'caseId':'c1001','taskId':'t1','defendantPresent':false,"
                                        "'trialSessionsResult':'   ','judgeName':'','litigationAnnexList':[]}");
        // Only the date is entered. The number is sent empty, and preMediateStatus is '1' without
        // any input from the user.
        QTest::newRow("pre-mediation filing without a number")
            << "411" << u"/order-service/litigation/preMediate"_s
            << testsupport::unquoteJson("{'caseId':'c1001','taskId':'t1','preMediateDate':'2024-05-20',"
                                        "'casePreNo':'','preMediateStatus':'1'}");
    }
    // Fills only what each form requires, submits, and compares the single recorded request byte
    // for byte, so the order of the keys counts too.
    void shortForms() {
        QFETCH(QString, code);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const QByteArray tasks = "[{'taskId':'t1','taskDefinitionKey':'" + code.toUtf8() + "'}]";
        serveCase("{'caseStage':'412'}", tasks.constData());
        // The reply has to be in place before submit(), as the completion view appears only after
        // the report is accepted.
        _server.setReply("POST", path, PlatformReply::envelope(nullptr));
        auto *page = open();
        auto *w = chooser(page);
        if (code == u"420"_s) {
            pickToday(field(w, u"开庭时间"_s));
            QCOMPARE(field(w, u"开庭时间"_s)->field()->text(), u"2024-05-20 00:00"_s);
        } else if (code == u"421"_s) {
            // Attendance is chosen from an action sheet; a click on the field opens it as the top
            // page of the root stack.
            QTest::mouseClick(field(w, u"被告是否出席"_s)->field(), Qt::LeftButton);
            ActionSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = qobject_cast<ActionSheet *>(_app->rootStack()->top()->widget())));
            QTest::mouseClick(sheet->rows().at(1), Qt::LeftButton); // "否"
            QTRY_COMPARE(field(w, u"被告是否出席"_s)->field()->text(), u"否"_s);
            QTest::keyClicks(field(w, u"开庭结果"_s)->field(), u"   "_s); // blanks count as filled
        } else {
            pickToday(field(w, u"先调时间"_s));
        }
        submit(w);
        QTRY_VERIFY(page->completeWidget());
        QCOMPARE(_server.requestsTo(path).size(), 1);
        QCOMPARE(_server.requestsTo(path).first().body, body);
    }

    // Both steps report to the same path. The code decides fileACase and the annex codes: 413
    // sends '0' with 4 and 402, 432 sends '1' with 6 and 602.
    void announcementReport_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("codes");
        QTest::newRow("after filing") << "413"
                                      << testsupport::unquoteJson("{'caseId':'c1001','noticeTime':'2024-05-20',"
                                                                  "'announcementFee':'600','remark':'人民法院报',"
                                                                  "'fileACase':'0','annexList':[")
                                      << QByteArray("\"subtype\":\"402\",\"type\":\"4\"");
        QTest::newRow("after judgment") << "432"
                                        << testsupport::unquoteJson("{'caseId':'c1001','noticeTime':'2024-05-20',"
                                                                    "'announcementFee':'600','remark':'人民法院报',"
                                                                    "'fileACase':'1','annexList':[")
                                        << QByteArray("\"subtype\":\"602\",\"type\":\"6\"");
    }
    // The body is compared only up to the opening bracket of annexList. Of the uploaded record
    // that follows, just the type and subtype are checked.
    void announcementReport() {
        QFETCH(QString, code);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, codes);
        const QString path = u"/order-service/litigation/registrationAnnouncementFee"_s;
        const QByteArray tasks = "[{'taskId':'t1','taskDefinitionKey':'" + code.toUtf8() + "'}]";
        serveCase("{'caseStage':'412'}", tasks.constData());
        _server.setReply("POST", path, PlatformReply::envelope(nullptr));
        auto *page = open();
        auto *w = chooser(page);
        pickToday(field(w, u"公告时间"_s));
        QTest::keyClicks(field(w, u"公告费金额"_s)->field(), u"600"_s);
        // insert() puts the Chinese text in directly; keyClicks() plays single key presses and
        // suits plain characters such as the digits above.
        field(w, u"备注"_s)->field()->insert(u"人民法院报"_s);
        upload(list(w, u"附件上传（公告费凭证）"_s), u"公告费.png"_s);
        submit(w);
        QTRY_VERIFY(page->completeWidget());
        const QByteArray body = _server.requestsTo(path).first().body;
        QVERIFY2(body.startsWith(head), body.constData());
        QVERIFY(body.contains(codes));
        QVERIFY(!body.contains("taskId")); // no platform task stands behind an announcement
    }

    // A character that would break the format is refused as it is typed, and what stands before it
    // stays: "12345" loses its 5, "12.345" its third decimal, and "01" remains "0".
    void amountInput_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four digits and two decimals") << "1234.56" << "1234.56";
        QTest::newRow("no fifth digit") << "12345" << "1234";
        QTest::newRow("no third decimal") << "12.345" << "12.34";
        QTest::newRow("no leading zero") << "01" << "0";
    }
    void amountInput() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto *w = chooser(open());
        TitleTextFieldItem *fee = field(w, u"立案费"_s);
        // Typed key by key, since setting the whole text at once would not show which single
        // character is refused.
        QTest::keyClicks(fee->field(), typed);
        QCOMPARE(fee->field()->text(), shown);
    }

    // A case number without a year in brackets must stop the report, even with both required
    // documents uploaded.
    void registerCaseNumberFormat() {
        auto *w = chooser(open());
        // The names a.png and b.png contain neither word the recognition handler looks for, so it
        // fills in no number that would pass the check.
        upload(list(w, u"立案受理通知书"_s), u"a.png"_s);
        upload(list(w, u"立案缴费通知书"_s), u"b.png"_s);
        // The recognition found nothing in these: the fields stay as typed.
        field(w, u"案号"_s)->field()->insert(u"京民初号"_s);
        _server.clearRequests();
        submit(w);
        // The year in this message is the real current one, not the 2024 of the picker clock, so
        // the expected text is built from today's date.
        QTRY_VERIFY(toasts().contains(u"请按\"(%1)...民...号\"格式输入案号"_s.arg(QDate::currentDate().year())));
        QCOMPARE(_server.requestsTo(kRegister).size(), 0);
    }

    // Follows one filing from the filled form through its request to the completion view, and
    // compares the request byte for byte.
    void fullReportThroughTheSideWindow() {
        // The platform answers code 200 without data: that is a success.
        _server.setReply("POST", kRegister, PlatformReply::envelope(nullptr));
        auto *page = open();
        auto *w = chooser(page);
        fillRegister(w);
        shot(u"litigation_update_register_filled"_s);
        submit(w);
        QTRY_VERIFY(page->completeWidget());
        QCOMPARE(_server.requestsTo(kRegister).size(), 1);
        const RecordedRequest r = _server.requestsTo(kRegister).first();
        QByteArray expected = testsupport::unquoteJson(
            "{'caseId':'c1001','taskId':'t1','caseLitigationNo':'(2024)京0105民初123号','caseReceivingDate':'2024-05-20',"
            "'courtFilingFee':'1500.0','litigationAnnexList':[");
        // Rebuilds the annex record the form should send from the values the upload handler
        // answered with: size 100, the numbered address and the fixed time. Any change there has
        // to be repeated here.
        auto record = [](int n, const QString &name, const QString &suffix, const char *sub) {
            FileUploadInfo f;
            f.id = u"f%1"_s.arg(n);
            f.fileName = name;
            f.fileSuffix = suffix;
            f.fileSize = 100;
            f.fileUrl = u"/files/f%1"_s.arg(n);
            f.createTime = u"2024-05-20 10:00:00"_s;
            CaseAnnexSubtype st = QByteArray(sub) == "201"   ? CaseAnnexSubtype::acceptanceNotice
                                  : QByteArray(sub) == "202" ? CaseAnnexSubtype::paymentNotice
                                                             : CaseAnnexSubtype::receipt;
            // Serialised by the same CaseAnnex code the app uses, so a wrong code in toJson()
            // would show on both sides. The literal check for "201" further down guards against
            // that.
            return jsonutil::serialize(CaseAnnex(f, CaseAnnexType::registerCase, st).toJson());
        };
        // The numbers 1 to 3 match the upload order in fillRegister(), and the records stand in
        // the order of the lists on the form.
        expected += record(1, u"受理通知书.pdf"_s, u"pdf"_s, "201") + "," + record(2, u"缴费通知书.png"_s, u"png"_s, "202") +
                    "," + record(3, u"票据.png"_s, u"png"_s, "203") + "]}";
        QCOMPARE(r.body, expected);
        QVERIFY(r.body.contains("\"subtype\":\"201\""));

        // The completion view: the step before and after, and what was reported.
        LitigationUpdateCompleteWidget *done = page->completeWidget();
        QCOMPARE(done->nextStatus(), std::optional(LitigationStatus::register_));
        QStringList texts;
        for (QLabel *l : done->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.contains(u"更新成功，等待审核"_s));
        QVERIFY(texts.contains(u"状态：立案申请"_s));
        QVERIFY(texts.contains(u"已立案"_s));
        QVERIFY(texts.contains(u"附件上传（受理通知书、缴费通知书、立案费收款票据）"_s));
        shot(u"litigation_update_complete"_s);
        // The completion view takes the place of the form, so the same step can't be sent a second
        // time from this page.
        QVERIFY(!page->updateWidget());
    }

    // A refused report must cost the user nothing: the form stays filled, and sending it again
    // gives the same request.
    void failedReportKeepsTheForm() {
        _server.setReply("POST", kRegister, PlatformReply::envelope(nullptr, 500, u"案号重复"_s));
        auto *page = open();
        auto *w = chooser(page);
        fillRegister(w);
        // The answer comes at once; the overlay stays its second, with the message in its place.
        LitigationUpdateWidget::setMinimumBusyMs(1000);
        submit(w);
        QTRY_VERIFY(toasts().contains(u"案号重复"_s));
        // The refusal is already readable while the overlay still covers the form and the button
        // is locked, because the busy time of 1000 has not run out.
        QVERIFY(LoadingOverlay::instance()->isVisible());
        QVERIFY(!w->submitButton()->isEnabled());
        // The limit of 3000 leaves room for the full busy time of 1000 before the button comes
        // back.
        QTRY_VERIFY_WITH_TIMEOUT(w->submitButton()->isEnabled(), 3000);
        LitigationUpdateWidget::setMinimumBusyMs(50);
        QVERIFY(!page->completeWidget());
        // Typed, recognised and picked values are all still there, and below them one uploaded
        // file in each list.
        QCOMPARE(field(w, u"案号"_s)->field()->text(), u"(2024)京0105民初123号"_s);
        QCOMPARE(field(w, u"立案时间"_s)->field()->text(), u"2024-05-20"_s);
        QCOMPARE(field(w, u"立案费"_s)->field()->text(), u"1500.0"_s);
        QCOMPARE(list(w, u"立案受理通知书"_s)->controller()->uploadInfoList().size(), 1);
        QCOMPARE(list(w, u"立案缴费通知书"_s)->controller()->uploadInfoList().size(), 1);
        QCOMPARE(list(w, u"法院收款票据（选填）"_s)->controller()->uploadInfoList().size(), 1);
        // The overlay is gone and its message stays readable.
        QTRY_VERIFY(!LoadingOverlay::instance()->isVisible());
        QVERIFY(toasts().contains(u"案号重复"_s));

        // Sent again as it stands, the report goes through.
        _server.setReply("POST", kRegister, PlatformReply::envelope(nullptr));
        submit(w);
        QTRY_VERIFY(page->completeWidget());
        QCOMPARE(_server.requestsTo(kRegister).size(), 2);
        // Equal bodies also mean equal file ids: the documents were sent from the first upload and
        // not uploaded again.
        QCOMPARE(_server.requestsTo(kRegister).at(0).body, _server.requestsTo(kRegister).at(1).body);
    }

    // Tries a second click and a direct call while the first report is still on its way; only one
    // request may arrive.
    void oneReportPerClick() {
        // The delay of 600 keeps the first report unanswered while the second attempts are made.
        _server.setReply("POST", kRegister, PlatformReply::envelope(nullptr).delayed(600));
        auto *page = open();
        auto *w = chooser(page);
        fillRegister(w);
        QTest::mouseClick(w->submitButton(), Qt::LeftButton);
        // Checked without waiting: the button has to be locked by the time the click returns, or a
        // quick double click could get through.
        QVERIFY(!w->submitButton()->isEnabled());
        QTest::mouseClick(w->submitButton(), Qt::LeftButton);
        w->submit(); // even a second call from elsewhere sends nothing
        QTRY_VERIFY(page->completeWidget());
        QCOMPARE(_server.requestsTo(kRegister).size(), 1);
    }

    void startExecution() {
        // No tasks means no step form; the startExecution flag alone makes the page show the
        // button.
        serveCase("{'caseStage':'498','startExecution':true}", "[]");
        _server.setReply("PUT", kStart, PlatformReply::envelope(nullptr));
        auto *page = open();
        AppBottomButton *button = nullptr;
        QTRY_VERIFY((button = page->startExecutionButton()));
        QTest::mouseClick(button->button(), Qt::LeftButton);
        CenterAlert *a = nullptr;
        QTRY_VERIFY((a = alert()));
        QTest::mouseClick(a->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!alert());
        // Cancelling the question sends nothing. The button remains in place and is used again
        // below.
        QCOMPARE(_server.requestsTo(kStart).size(), 0);

        // Confirmed: started, and the page reloads the case, which no longer offers it.
        serveCase("{'caseStage':'520','startExecution':false}", "[{'taskId':'t9','taskDefinitionKey':'592'}]");
        // Empties the log, so the PUT counted afterwards belongs to the confirmed attempt.
        _server.clearRequests();
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QTRY_VERIFY((a = alert()));
        QTest::mouseClick(a->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(toasts().contains(u"启动成功"_s));
        QTRY_COMPARE(_server.requestsTo(kStart).size(), 1);
        // The form comes from the second load of the case; task 592 of the new reply gives its
        // single choice, "执行终本".
        QTRY_VERIFY(page->updateWidget());
        QCOMPARE(labels(page->updateWidget()), QStringList{u"执行终本"_s});
        QVERIFY(!page->startExecutionButton());
    }

    // An empty reminder text means that no alert may come up. This holds for a filing as well as
    // for a view without a next status.
    void completionView_data() {
        QTest::addColumn<std::optional<LitigationStatus>>("next");
        QTest::addColumn<QString>("reminder");
        QTest::newRow("won judgment: post the papers") << std::optional(LitigationStatus::win)
                                                       << u"您已更新判决流程，若有纸质文书请尽快邮寄给我们，如有特殊情况请联系律管员说明，联系电话：4001357920"_s;
        QTest::newRow("execution closed") << std::optional(LitigationStatus::executionRepayment)
                                          << u"您已更新执行流程，若有纸质文书请尽快邮寄给我们，如有特殊情况请联系律管员说明，联系电话：4001357920"_s;
        QTest::newRow("filing: no reminder") << std::optional(LitigationStatus::register_) << QString();
        QTest::newRow("no next status") << std::optional<LitigationStatus>() << QString();
    }
    // Builds the completion view directly from a summary, without a page or a report, to check
    // what it lists and when it reminds.
    void completionView() {
        QFETCH(std::optional<LitigationStatus>, next);
        QFETCH(QString, reminder);
        auto summary = std::make_shared<UpdateSummary>();
        if (next)
            summary->setNextStatus(*next);
        summary->add(u"判决时间"_s, u"2024-05-20"_s);
        summary->add(u"法官姓名"_s, QString()); // empty texts are left out
        summary->add(u"附件上传（判决书）"_s, QList<CaseAnnex>{}); // lists always shown
        auto *view = new LitigationUpdateCompleteWidget(LitigationStatus::inCourt, summary);
        _app->rootStack()->push(view, RouteTransition::none);
        QCOMPARE(view->nextStatus(), next);
        QStringList texts;
        for (QLabel *l : view->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.contains(u"状态：已开庭"_s));
        QVERIFY(texts.contains(u"附件上传（判决书）"_s));
        // Of the three entries only the date makes a text cell: the judge's name is empty and left
        // out, and the attachment list is shown in another way.
        QCOMPARE(view->findChildren<TextCell *>().size(), 1);
        if (reminder.isEmpty()) {
            // The reminder delay is set to 20 for the tests, so a reminder that was wrongly
            // planned would be up well within this wait.
            QTest::qWait(100); // no reminder may show within 100 ms
            QVERIFY(!alert());
        } else {
            CenterAlert *a = nullptr;
            QTRY_VERIFY((a = alert()));
            bool found = false;
            for (QLabel *l : a->findChildren<QLabel *>())
                found = found || l->text() == reminder;
            QVERIFY(found);
            QCOMPARE(a->confirmButton()->text(), u"知道了"_s);
        }
        // The next status went with the first view: a second view of the summary shows no arrow.
        QVERIFY(!summary->value(UpdateSummary::nextStatusKey()));
    }

    void cancelClosesTheWindow() {
        auto *page = open();
        auto *w = chooser(page);
        // A QPointer turns null when its object is destroyed, so the wait below proves that the
        // page is deleted and not merely hidden.
        QPointer<LitigationUpdatePage> alive(page);
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!alive);
    }

    // Every form fits both window shapes: nothing clipped, the form reachable by scrolling.
    void windowShapes_data() {
        // Each of three forms is tried in a large and a low, wide window, six rows in all.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("code");
        for (const char *code : {"412", "421", "413"}) {
            QTest::newRow(QByteArray("1400x900 ").append(code)) << QSize(1400, 900) << QString::fromLatin1(code);
            QTest::newRow(QByteArray("667x375 ").append(code)) << QSize(667, 375) << QString::fromLatin1(code);
        }
    }
    void windowShapes() {
        QFETCH(QSize, size);
        QFETCH(QString, code);
        // Resized before the dialog opens, so the page is laid out for this shape from the start.
        _app->resize(size);
        const QByteArray tasks = "[{'taskId':'t1','taskDefinitionKey':'" + code.toUtf8() + "'}]";
        serveCase("{'caseNo':'(2024)京0105民初1号','caseStage':'410','debtorName':'张三','sueAmount':12000}",
                  tasks.constData());
        auto *page = open();
        auto *w = chooser(page);
        QVERIFY(!w->formItems().isEmpty());
        // A card lower than its own heightForWidth() would cut off its cells; in the low window
        // this is the first thing to give way.
        QTRY_VERIFY(page->factsCard()->height() >= page->factsCard()->heightForWidth(page->factsCard()->width()));
        // One scroll area for card, steps and form: nothing inside it scrolls on its own; "提交" and
        // "取消" in sight, outside it, without scrolling anything.
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        // A visible bar inside the form would mean a second scroll area within the page's own.
        for (QScrollArea *inside : w->findChildren<QScrollArea *>())
            QVERIFY(!inside->verticalScrollBar()->isVisible());
        // The loop doesn't stop at the first scroll area above the form, so the outermost one is
        // what remains.
        QScrollArea *pageScroll = nullptr;
        for (QWidget *up = w->parentWidget(); up; up = up->parentWidget())
            if (auto *a = qobject_cast<QScrollArea *>(up))
                pageScroll = a;
        QVERIFY(pageScroll);
        for (QAbstractButton *b : {w->submitButton(), w->cancelButton()}) {
            QVERIFY(b->isVisible());
            QVERIFY(!pageScroll->isAncestorOf(b));
            // Positions are turned into app coordinates, because buttons and window have to be
            // compared in the same system. On failure the message gives the button's top and
            // bottom.
            const QRect inApp(b->mapTo(_app, QPoint(0, 0)), b->size());
            QVERIFY2(_app->rect().contains(inApp), qPrintable(u"%1 at %2,%3"_s.arg(b->text()).arg(inApp.top()).arg(inApp.bottom())));
        }
        // The card is never squeezed under the form: the form starts below it.
        QVERIFY(w->mapTo(_app, QPoint(0, 0)).y() >= page->factsCard()->mapTo(_app, QPoint(0, page->factsCard()->height())).y());
        QVERIFY(w->height() >= 150);
        shot(u"litigation_update_%1_%2x%3"_s.arg(code).arg(size.width()).arg(size.height()));
    }

    // The demo's cases open every step form: each case's choices are listed, and each choice, clicked,
    // shows its form with "提交".
    void demoCasesOpenEveryForm_data() {
        // The labels come from the demo data of each case, so a change to that data may call for a
        // change here.
        QTest::addColumn<QString>("caseId");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("filing and judgment")
            << u"c1001"_s << QStringList{u"立案"_s, u"判决（胜诉）"_s, u"判决（败诉）"_s};
        QTest::newRow("judgment carried out, settlement") << u"c1003"_s << QStringList{u"判决履行"_s, u"达成和解"_s};
        QTest::newRow("judgment, withdrawal")
            << u"c1004"_s << QStringList{u"判决（胜诉）"_s, u"判决（败诉）"_s, u"还款撤诉"_s, u"非还款撤诉"_s};
        QTest::newRow("execution filed or refused") << u"c1010"_s << QStringList{u"执行立案"_s, u"不予执行"_s};
        QTest::newRow("execution ended or closed") << u"c1013"_s << QStringList{u"执行终本"_s, u"执行结案"_s};
        QTest::newRow("second instance") << u"c1041"_s
                                         << QStringList{u"判决履行"_s, u"二审判决\n（胜诉）"_s,
                                                        u"二审判决\n（败诉）"_s};
    }
    // Runs on the demo platform instead of _server and clicks through each choice of the case.
    void demoCasesOpenEveryForm() {
        QFETCH(QString, caseId);
        QFETCH(QStringList, labels);
        DemoPlatform demo;
        QString error;
        QVERIFY2(demo.startAsPlatform(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        // Puts _server back for the tests that follow, even if a check returns early. The guard is
        // declared after demo and so runs before demo is destroyed.
        const auto restore = qScopeGuard([this] { _server.installAsPlatform(); });
        // open() is tied to c1001, so the dialog is opened here with the row's own case id.
        showLitigationUpdateDialog(caseId, _page, std::nullopt);
        LitigationUpdatePage *page = nullptr;
        QTRY_VERIFY((page = _app->findChild<LitigationUpdatePage *>()));
        auto *w = chooser(page);
        QCOMPARE(TestLitigationUpdatePage::labels(w), labels);
        for (int i = 0; i < labels.size(); ++i) {
            QTest::mouseClick(w->choiceCells().at(i), Qt::LeftButton);
            // The form is looked at only after the selection has reached the clicked step; until
            // then formItems() could still be those of the step before.
            QTRY_COMPARE(w->selectedIndex(), std::optional<int>(i));
            QVERIFY2(!w->formItems().isEmpty(), qPrintable(labels.at(i)));
            QVERIFY(w->submitButton());
            shot(u"demo_update_"_s + caseId + u'_' + QString::number(i));
        }
    }
};

// Supplies main() with the application object. The class with Q_OBJECT lives in this source file,
// so its generated moc code has to be included after it.
QTEST_MAIN(TestLitigationUpdatePage)
#include "tst_litigation_update_page.moc"
