// The judgment, execution, settlement, repayment and withdrawal forms of the litigation update page,
// over the loopback platform: each form filled as a user does (typing, the date picker, the yes/no
// sheet, the instalment dialog, real uploads with recognition) and the exact request it sends; the
// order of each form's checks; a case's agreed plan shown and sent as it stands; a failed report
// that leaves the form as it was.
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/dialog/installment_method_dialog.h"
#include "ui/pages/case/litigation/litigation_update_complete_widget.h"
#include "ui/pages/case/litigation/litigation_update_page.h"
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"

#include "../../../widgets/file_fixtures.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Both this path and kAmount end in the case id, so a test that opens the page for another case
// would miss the replies set for them. The task list path carries no id.
const QString kDetail = u"/order-service/orderCase/findByCaseId/c1001"_s;
const QString kTasks = u"/order-service/caseInfoI/getUserTaskList"_s;
const QString kAmount = u"/order-service/litigation/getJudgmentAmount/c1001"_s;
const QString kUpload = u"/file-service/file/upload"_s;
const QString kOcr = u"/msg-service/ocr/pdfIdentify"_s;

// Lets replies be written with single quotes, which keeps JSON readable inside C++ literals. The
// text goes through UTF-8 because the case data holds Chinese names and numbers.
json::value q(const QString &singleQuoted) { return testsupport::parseQuotedJson(singleQuoted.toUtf8().constData()); }

// The method matters as much as the path: the page's GET of the judgment amount also lives under
// /order-service/litigation/, and without the POST test it would count as a report.
bool isReport(const RecordedRequest &r) {
    return r.method == "POST" && (r.path.startsWith(u"/order-service/litigation/"_s) ||
                                  r.path.startsWith(u"/order-service/assetExecution/"_s));
}

// The working record as a form sends it, from its varying part; everything else is at its start.
QString record(const char *head, const char *mode) {
    // The head is pasted right after the opening brace, so it must be a bare run of members with
    // no braces and no trailing comma. Bodies are compared byte for byte, so the order of keys,
    // null against '' and 0.0 against 0 are all part of the expectation.
    return u"{"_s + QString::fromUtf8(head) +
           u",'settleCertificateUrl':'','creditorName':'','repaymentAmount':0.0,'repaymentDate':null,"
           "'paymentBankCardNo':null,'paymentMode':null,'repaymentMode':'"_s +
           QString::fromUtf8(mode) + u"','repaymentCompanyId':null,'repaymentCompanyName':null,'repaymentChannel':null}"_s;
}
// The untouched amount is written 0, while an amount the user has entered is written as a decimal,
// such as 8000.0 for a typed 8000. The mode of an untouched record is already '1', so that value
// alone does not show that a mode was chosen.
const QString kFreshRecord = record("'instalmentCount':0,'instalmentDate':0,'agreedRepaymentAmount':0,"
                                    "'agreedRepaymentDate':null",
                                    "1");

} // namespace

// One platform serves the whole run, while the application window is built in init and destroyed
// in cleanup for each test row. Replies set on the platform therefore outlive a row unless init or
// cleanup sets them again, and file numbers start over with each row.
class TestLitigationStepForms : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the files the picker hands out. It lasts as long as the test object, so a file stays
    // readable during an upload, and rows that use the same name, such as a.png, write to the same
    // path again.
    QTemporaryDir _dir;
    // Owned by this class: init creates it and cleanup deletes it. Pointers to the page, its form
    // or its fields must not be kept beyond that.
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;
    // Counts upload requests from 1 in the order they reach the platform. Expected bodies refer to
    // files by this number, so the order of the upload steps in a row decides which number stands
    // in which list.
    int _nextFile = 0;
    QMap<int, QString> _uploaded; // file number → name

    // Does nothing unless SCREENSHOT_DIR is set, so ordinary runs write no pictures. The directory
    // has to exist beforehand, because saving a pixmap does not create it.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + u".png"_s);
        }
    }
    // Reads only what is visible at this moment. Since initTestCase sets the durations to 60000
    // ms, a toast stays long enough to be counted, and a second, unexpected one would still be
    // found.
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    // Call this before the page is opened: the page asks for the detail and the tasks while it
    // loads, and the form it builds depends on both.
    void serveCase(const QString &detail, const QString &tasks) {
        _server.setReply("GET", kDetail, PlatformReply::envelope(q(detail)));
        _server.setReply("GET", kTasks, PlatformReply::envelope(q(tasks)));
    }
    // Serves a case whose one open step is `code` and opens its update page.
    LitigationUpdateWidget *openStep(const QString &code, const QString &detail) {
        serveCase(detail, u"[{'taskId':'t1','taskDefinitionKey':'"_s + code + u"'}]"_s);
        showLitigationUpdateDialog(u"c1001"_s, _page);
        LitigationUpdatePage *page = nullptr;
        LitigationUpdateWidget *w = nullptr;
        // The QTRY macros leave the enclosing function with a plain return, which does not compile
        // in a function that returns a pointer, so they run inside a void lambda. After a failed
        // wait the lambda ends early, w is still null, and the caller sees that as nullptr.
        [&] {
            QTRY_VERIFY((page = _app->findChild<LitigationUpdatePage *>()));
            QTRY_VERIFY((w = page->updateWidget()));
        }();
        return w;
    }
    // Looked up anew on each call, so it gives null until the page has been opened and cannot go
    // stale when the application is replaced between rows.
    LitigationUpdatePage *page() const { return _app->findChild<LitigationUpdatePage *>(); }
    // Returns the first field with this title that is not hidden inside the form, or null. Null is
    // a useful answer too: a test uses it to show that the amount field has gone. A form that
    // changes shape builds new fields, so fetch the pointer again after such a step.
    static TitleTextFieldItem *field(LitigationUpdateWidget *w, const QString &title) {
        for (TitleTextFieldItem *item : w->findChildren<TitleTextFieldItem *>())
            if (item->title()->title() == title && item->isVisibleTo(w))
                return item;
        return nullptr;
    }
    // The lists are told apart by their accessible name, which carries the full heading, including
    // the quotation marks in the settlement document's label. A label that differs by one
    // character finds nothing.
    static FileBulkUploadWidget *list(LitigationUpdateWidget *w, const QString &title) {
        for (FileBulkUploadWidget *l : w->findChildren<FileBulkUploadWidget *>())
            if (l->accessibleName() == title && l->isVisibleTo(w))
                return l;
        return nullptr;
    }
    // The suffix decides the content: a name ending in .pdf gets a one-page PDF, any other name a
    // PNG. An empty path is returned when the file could not be written.
    QString makeFile(const QString &name) {
        const QString path = _dir.filePath(name);
        const QByteArray bytes = name.endsWith(u".pdf"_s) ? filefixtures::makePdf(1) : filefixtures::makePng();
        return filefixtures::writeFile(path, bytes) ? path : QString();
    }
    // Looks only at the top route of the root stack, first at its widget and then at that widget's
    // descendants. A dialog covered by another is therefore not found, and a null result after a
    // click means that the dialog has closed. For the instalment dialog, both the CenterDialog and
    // the picker inside it come from the same top route.
    template <class T>
    T *topOf() const {
        Route *r = _app->rootStack()->top();
        if (!r)
            return nullptr;
        if (auto *direct = qobject_cast<T *>(r->widget()))
            return direct;
        return r->widget()->findChild<T *>();
    }
    void answerUploads() {
        // Every file is stored under the next number; a name with "slow" takes its time.
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &r) {
            // Only the first part is read for the file name. A request without parts, or a part
            // without a file name, is answered with an empty name instead of failing inside the
            // handler.
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            // The number is taken on arrival, not when the file was picked. The two agree because
            // an upload step waits for its file before the next step begins.
            const int n = ++_nextFile;
            _uploaded[n] = name;
            json::object o;
            o["fileId"] = u"f%1"_s.arg(n).toStdString();
            o["fileName"] = name.toStdString();
            o["fileSuffix"] = name.section(u'.', -1).toStdString();
            o["fileSize"] = 100;
            o["fileUrl"] = u"/files/f%1"_s.arg(n).toStdString();
            // This time comes back in the report as the file's modifyTime, while its createTime is
            // sent as null, so the value has to match the one in expectedBody.
            o["createTime"] = "2024-05-20 10:00:00";
            // Five seconds keeps the file in its uploading state while the form is submitted,
            // which is what the "still uploading" rows rely on. The other files are answered
            // without delay.
            return PlatformReply::envelope(o).delayed(name.contains(u"slow"_s) ? 5000 : 0);
        });
        // Recognition: a judgment names its amount, an execution notice its case number.
        _server.setHandler("POST", kOcr, [](const RecordedRequest &r) {
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            // This test must stand before the shorter one: 判决书0.pdf begins with both prefixes and
            // would otherwise be given 52000, and the row about a recognised 0 would no longer
            // test it.
            if (name.startsWith(u"判决书0"_s))
                return PlatformReply::envelope(q(u"{'amount':0}"_s));
            if (name.startsWith(u"判决书"_s))
                return PlatformReply::envelope(q(u"{'amount':52000}"_s));
            if (name.startsWith(u"执行立案"_s))
                return PlatformReply::envelope(q(u"{'caseNo':'(2024)京0105执123号'}"_s));
            // Any other name recognises nothing. A file called a.png or 通知.png therefore leaves
            // the amount or case number empty, and the row has to type it or expect the check for
            // it.
            return PlatformReply::envelope(q(u"{}"_s));
        });
    }

    // One step of filling a form, "kind:label:value":
    //   type:<label>:<text>   replaces the field's text as typed
    //   today:<label>          the date picker, confirmed on the day it opens on
    //   yesno:<label>:<是|否>  the yes/no sheet
    //   mode:<label>:<count>   the instalment dialog (1: one payment)
    //   upload:<list>:<name>   a file picked and uploaded to the platform (waits for it)
    //   start:<list>:<name>    a file picked whose upload is still running
    //   expect:<label>:<text>  the field shows the text
    void act(LitigationUpdateWidget *w, const QString &step) {
        // The value is everything after the second colon, so it may contain colons itself, but a
        // label may not. An empty value is allowed: "expect:还款时间:" asks for a field that shows
        // nothing.
        const QString kind = step.section(u':', 0, 0);
        const QString label = step.section(u':', 1, 1);
        const QString value = step.section(u':', 2);
        if (kind == u"upload"_s || kind == u"start"_s) {
            FileBulkUploadWidget *l = nullptr;
            QTRY_VERIFY2((l = list(w, label)), qPrintable(label));
            // The form may be rebuilt meanwhile; the list's controller, which the form state owns, stays.
            FileBulkUploadWidgetController *files = l->controller();
            // The size before the click is kept because a list may already hold files. Waiting for
            // exactly one more shows that this pick was taken, whatever was there before.
            const int before = int(files->items().size());
            // The next answer of the file picker has to be in place before the tile is clicked,
            // since the click is what asks for a file.
            KFilePicker::setNextFileNames({makeFile(value)});
            QTest::mouseClick(l->addTile(), Qt::LeftButton);
            QTRY_COMPARE(files->items().size(), before + 1);
            // Both kinds have waited until the file is listed. Only "upload" also waits for the
            // list to be complete, with a longer limit, so "start" returns while the platform is
            // still holding its answer.
            if (kind == u"upload"_s)
                QTRY_VERIFY_WITH_TIMEOUT(files->isUploadComplete(), 10000);
            return;
        }
        TitleTextFieldItem *item = nullptr;
        // Waits instead of looking once, because the previous step may have caused the form to be
        // rebuilt and the field may not be there yet. The label is printed on failure, as the line
        // number alone would not tell which step it was.
        QTRY_VERIFY2((item = field(w, label)), qPrintable(label));
        if (kind == u"type"_s) {
            item->field()->setFocus();
            // With the whole text selected, the insertion replaces it instead of adding to it,
            // which matters for a prefilled amount. The comparison afterwards catches a field that
            // refuses or alters part of the input.
            item->field()->selectAll();
            item->field()->insert(value);
            QCOMPARE(item->field()->text(), value);
        } else if (kind == u"expect"_s) {
            QTRY_COMPARE(item->field()->text(), value);
        } else if (kind == u"today"_s) {
            // The picker opens on the day given by the test clock, so confirming it at once enters
            // 2024-05-20. The wait for a non-empty text proves something only for a field that was
            // empty before.
            QTest::mouseClick(item->field(), Qt::LeftButton);
            CenterDialog *dlg = nullptr;
            QTRY_VERIFY((dlg = topOf<CenterDialog>()));
            QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
            QTRY_VERIFY(!item->field()->text().isEmpty());
        } else if (kind == u"yesno"_s) {
            // A QPointer turns null when its object is destroyed, so it can tell that the old form
            // has really gone. Without that wait the next step could find a field of the old form
            // and type into something about to be deleted.
            QPointer<TitleTextFieldItem> old(item);
            QTest::mouseClick(item->field(), Qt::LeftButton);
            ActionSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = topOf<ActionSheet>()));
            // Row 0 is 是 and row 1 is 否. A value other than 是 chooses the second row, so a
            // misspelt step would silently mean 否.
            ActionSheetRow *row = sheet->rows().at(value == u"是"_s ? 0 : 1);
            QTest::mouseClick(row, Qt::LeftButton);
            QTRY_VERIFY(!topOf<ActionSheet>());
            QTRY_VERIFY(!old); // the form takes its new shape: built anew
        } else if (kind == u"mode"_s) {
            // The count stands for both choices of the dialog: 1 means one payment, and 2 or more
            // means instalments.
            const int count = value.toInt();
            QTest::mouseClick(item->field(), Qt::LeftButton);
            InstallmentMethodWidget *picker = nullptr;
            QTRY_VERIFY((picker = topOf<InstallmentMethodWidget>()));
            // The rectangle of an item is in viewport coordinates and the clicks of a list view
            // arrive at its viewport, so the row is scrolled into view first. Otherwise a row far
            // down, such as the one for 12 instalments, could lie outside the clickable area.
            auto tap = [](QListWidget *l, int row) {
                l->scrollToItem(l->item(row));
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
            };
            // The mode is tapped before the count, because what a row of the count list stands for
            // depends on the mode. Row 0 is 1 for one payment but 2 for instalments.
            tap(picker->modes(), count == 1 ? 0 : 1);
            // The instalment counts begin at 2, so the row is the count less 2: 12 instalments are
            // row 10, 3 are row 1 and 2 are row 0.
            tap(picker->counts(), count == 1 ? 0 : count - 2);
            // Checked before confirming, so a wrong tap fails here with both numbers shown and not
            // later as a differing request body.
            QCOMPARE(picker->recorded(), std::optional<int>(count));
            QTest::mouseClick(topOf<CenterDialog>()->buttons()->rightButton(), Qt::LeftButton);
            QTRY_VERIFY(!topOf<InstallmentMethodWidget>());
            QTRY_VERIFY(!item->field()->text().isEmpty());
        } else {
            // The field is looked up before the kind is examined, so a step with a misspelt kind
            // reaches this line only if its label exists.
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }
    // A failed check inside act ends only act itself. The state of the test is therefore asked
    // after each step, so that the remaining steps do not run on a form that is already wrong.
    // Callers that go on to submit ask once more for the same reason.
    void fill(LitigationUpdateWidget *w, const QStringList &steps) {
        for (const QString &s : steps) {
            act(w, s);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // The expected body: "<n|subtype|type>" stands for the record of uploaded file n.
    QByteArray expectedBody(const QString &quoted) const {
        // The quotes are converted before the file records are put in, because those records are
        // written with proper double quotes already.
        QByteArray out = testsupport::unquoteJson(quoted.toUtf8().constData());
        static const QRegularExpression annex(u"<(\\d+)\\|(\\d+)\\|(\\d+)>"_s);
        QString text = QString::fromUtf8(out);
        QRegularExpressionMatch m;
        // Matches again from the start after each replacement, since the text has changed length
        // and earlier offsets no longer hold. It ends because an inserted record contains no
        // placeholder of its own. For example, <1|601|6> becomes the record of file f1 with
        // subtype "601" and type "6".
        while ((m = annex.match(text)).hasMatch()) {
            const int n = m.captured(1).toInt();
            // An unknown number gives an empty name, so a row that refers to a file never uploaded
            // fails on the comparison of bodies.
            const QString name = _uploaded.value(n);
            // The first arg call fills both places of %1. The remaining four are filled together
            // in one call, so text inside a file name is not taken for a placeholder.
            const QString json =
                uR"({"caseId":null,"createTime":null,"fileId":"f%1","fileName":"%2","fileSize":100,"fileSuffix":"%3",)"
                uR"("fileUrl":"/files/f%1","id":null,"modifyTime":"2024-05-20 10:00:00","modifyUserId":null,)"
                uR"("modifyUserName":null,"subtype":"%4","type":"%5"})"_s.arg(n)
                    .arg(name, name.section(u'.', -1), m.captured(2), m.captured(3));
            text.replace(m.capturedStart(), m.capturedLength(), json);
        }
        return text.toUtf8();
    }
    // Gives the reports received since the requests were last cleared, in the order they are held.
    // The page's reads, uploads and recognition calls are left out, so tests can count reports
    // without knowing what else the page asks for.
    QList<RecordedRequest> reports() const {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : _server.requests())
            if (isReport(r))
                out << r;
        return out;
    }
    // A click on a disabled button is ignored and would look like a form that sends nothing, so
    // the button has to be enabled first.
    void submit(LitigationUpdateWidget *w) {
        QTRY_VERIFY(w->submitButton()->isEnabled());
        QTest::mouseClick(w->submitButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Without animations a pushed or closed dialog reaches its final place at once, so clicks
        // computed from geometry land where they should.
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        LitigationUpdateWidget::setMinimumBusyMs(50);
        LitigationUpdateCompleteWidget::setReminderDelayMs(20);
        // Pins "today" for each date picker and so for the expected bodies: the date 2024-05-20
        // and, where a plan is agreed on that day, the instalment day 20. A test that needs
        // another day must put this clock back.
        pickers::setClock([] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); });
        QVERIFY(_dir.isValid());
        // Answers the previews of uploaded files, whatever their id, with a real picture, so that
        // file tiles have something to show.
        _server.setReply("GET", "/file-service/file/preview/*",
                         PlatformReply::raw(200, "image/png", filefixtures::makePng()));
        // By default each report succeeds with empty data. A test that wants a failure sets its
        // own reply for the exact path.
        for (const char *path : {"/order-service/litigation/*", "/order-service/assetExecution/*"})
            _server.setReply("POST", QString::fromLatin1(path), PlatformReply::envelope(nullptr));
    }
    void init() {
        // An amount of 0 leaves the judgment amount for the user to type, as several rows do. It
        // is set again before each test because one of them serves 52000, which makes that field
        // read-only.
        _server.setReply("GET", kAmount, PlatformReply::envelope(0));
        _nextFile = 0;
        _uploaded.clear();
        answerUploads();
        // Requests and picks left by the previous row are dropped before the new window exists, so
        // nothing it asks for can be lost and no old file can answer a new click.
        _server.clearRequests();
        KFilePicker::clearTestPicks();
        _app = new MyApp;
        _app->resize(1400, 900);
        _page = new QWidget;
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        // Mouse events and visibility checks need a window that is really on screen, so the test
        // body does not start before that.
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        for (const char *path : {"/order-service/litigation/*", "/order-service/assetExecution/*"})
            _server.setReply("POST", QString::fromLatin1(path), PlatformReply::envelope(nullptr));
        // The pointer is cleared after the deletion, so a further call finds null and deletes
        // nothing. The screenshot test calls this function by hand in the middle of a row.
        delete _app;
        _app = nullptr;
    }

    void requests_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // The judge number of the case detail is not an input of the form. It is here so that the
        // judgment rows can show it being passed on unchanged as 'judgeNumber':1.
        const QString stage421 = u"{'caseId':'c1001','caseStage':'421','judgeNumber':1}"_s;
        const QString stage440 = u"{'caseId':'c1001','caseStage':'440'}"_s;

        // The recognised 52000 appears in the field as 52000.0, and that text is what is sent, as
        // a string. The later rows with a repayment record send their agreed amount as a number
        // instead.
        QTest::newRow("judgment won: the recognised amount")
            << "431" << stage421
            << QStringList{u"upload:判决书:判决书.pdf"_s, u"expect:判决金额:52000.0"_s, u"today:判决时间"_s,
                           u"type:法官姓名:孙法官"_s}
            << u"/order-service/litigation/judgment"_s
            << u"{'caseId':'c1001','taskId':'t1','judgmentResult':'1','judgmentAmount':'52000.0',"
               "'judgmentDate':'2024-05-20','judgeNumber':1,'loseTheLawsuitReason':null,'judgeName':'孙法官',"
               "'litigationAnnexList':[<1|601|6>]}"_s;
        QTest::newRow("judgment won: a recognised amount of 0 leaves the typed one")
            << "431" << stage421
            << QStringList{u"type:判决金额:1234.5"_s, u"upload:判决书:判决书0.pdf"_s, u"today:判决时间"_s}
            << u"/order-service/litigation/judgment"_s
            << u"{'caseId':'c1001','taskId':'t1','judgmentResult':'1','judgmentAmount':'1234.5',"
               "'judgmentDate':'2024-05-20','judgeNumber':1,'loseTheLawsuitReason':null,'judgeName':'',"
               "'litigationAnnexList':[<1|601|6>]}"_s;
        // Won and lost judgments go to the same path. They differ in the result, '1' or '2', in
        // the fields left null and in the file codes: 601 under 6 when won, 701 under 7 when lost.
        QTest::newRow("judgment lost: no judge, no date, no amount")
            << "495" << stage421
            << QStringList{u"type:败诉原因:证据不足"_s, u"upload:附件上传（判决书）:败诉判决.pdf"_s}
            << u"/order-service/litigation/judgment"_s
            << u"{'caseId':'c1001','taskId':'t1','judgmentResult':'2','judgmentAmount':null,'judgmentDate':null,"
               "'judgeNumber':1,'loseTheLawsuitReason':'证据不足','judgeName':'',"
               "'litigationAnnexList':[<1|701|7>]}"_s;
        // The certificate is optional, and with none the list is sent empty instead of being left
        // out or null.
        QTest::newRow("judgment takes effect without a certificate")
            << "440" << u"{'caseId':'c1001','caseStage':'431'}"_s << QStringList{u"today:生效时间"_s}
            << u"/order-service/litigation/validCertificate"_s
            << u"{'caseId':'c1001','taskId':'t1','judgmentEffectiveDate':'2024-05-20','litigationAnnexList':[]}"_s;
        QTest::newRow("execution filed: the recognised number, no fee")
            << "520" << stage440
            << QStringList{u"upload:执行立案受理通知书:执行立案通知.pdf"_s,
                           u"expect:执行立案案号:(2024)京0105执123号"_s, u"today:执行立案时间"_s}
            << u"/order-service/assetExecution/executionCase"_s
            << u"{'caseId':'c1001','taskId':'t1','caseExecutionNo':'(2024)京0105执123号',"
               "'settlementDate':'2024-05-20','executionFilingFee':'','litigationAnnexList':[<1|1201|12>]}"_s;
        // It is the stage of the case, 592, that changes the path and drops the task id. The step
        // is the same 520 as above, and the platform still offers the task t1.
        QTest::newRow("execution resumed after it ended: no task id")
            << "520" << u"{'caseId':'c1001','caseStage':'592'}"_s
            << QStringList{u"upload:执行立案受理通知书:通知.png"_s, u"type:执行立案案号:(2024)京0105执9号"_s,
                           u"today:执行立案时间"_s, u"type:执行立案费（选填）:320"_s}
            << u"/order-service/assetExecution/resumeExecution"_s
            << u"{'caseId':'c1001','caseExecutionNo':'(2024)京0105执9号','settlementDate':'2024-05-20',"
               "'executionFilingFee':'320','litigationAnnexList':[<1|1201|12>]}"_s;
        QTest::newRow("execution refused")
            << "591" << stage440 << QStringList{u"type:原因:无可执行财产"_s, u"upload:附件上传:裁定.png"_s}
            << u"/order-service/assetExecution/refuseExecute"_s
            << u"{'caseId':'c1001','taskId':'t1','refuseExecuteReason':'无可执行财产',"
               "'litigationAnnexList':[<1|1101|11>]}"_s;
        // Without a repayment the record is null here. The withdrawal without repayment, further
        // down, sends a whole record at its starting values, so the two steps cannot share one
        // rule for "not repaid".
        QTest::newRow("execution ended, nothing repaid: no record")
            << "592" << stage440 << QStringList{u"today:终本日期"_s, u"upload:附件上传（裁定书）:终本裁定.pdf"_s}
            << u"/order-service/assetExecution/executionEnd"_s
            << u"{'caseId':'c1001','taskId':'t1','executionEndDate':'2024-05-20','isRepayment':false,"
               "'repaymentInfo':null,'judgeName':'','litigationAnnexList':[<1|1401|14>]}"_s;
        // Only the amount is taken over. The count and day stay 0 and the date null, because this
        // step asks for no plan.
        QTest::newRow("execution ended with a repayment: a record of that amount alone")
            << "592" << stage440
            << QStringList{u"today:终本日期"_s, u"yesno:是否有还款:是"_s, u"type:本次执行金额:3000.5"_s,
                           u"type:法官姓名:周法官"_s, u"upload:附件上传（裁定书）:终本裁定.pdf"_s}
            << u"/order-service/assetExecution/executionEnd"_s
            << u"{'caseId':'c1001','taskId':'t1','executionEndDate':'2024-05-20','isRepayment':true,'repaymentInfo':"_s +
                   record("'instalmentCount':0,'instalmentDate':0,'agreedRepaymentAmount':3000.5,"
                          "'agreedRepaymentDate':null",
                          "1") +
                   u",'judgeName':'周法官','litigationAnnexList':[<1|1401|14>]}"_s;
        // Going from 是 to 否 rebuilds the form without the amount field. The 800 may not survive in
        // the record that is sent, so the expected body equals that of the row in which nothing
        // was repaid.
        QTest::newRow("execution ended: an amount typed before choosing 否 is not sent")
            << "592" << stage440
            << QStringList{u"today:终本日期"_s, u"yesno:是否有还款:是"_s, u"type:本次执行金额:800"_s,
                           u"yesno:是否有还款:否"_s, u"upload:附件上传（裁定书）:终本裁定.pdf"_s}
            << u"/order-service/assetExecution/executionEnd"_s
            << u"{'caseId':'c1001','taskId':'t1','executionEndDate':'2024-05-20','isRepayment':false,"
               "'repaymentInfo':null,'judgeName':'','litigationAnnexList':[<1|1401|14>]}"_s;
        // The typed total travels twice: as the text '8000' in mediationAmount and as the number
        // 8000.0 in the record. The instalment day 20 comes from the agreed date. The files are
        // numbered in upload order, so the settlement document is file 1 with 901 and the voucher
        // file 2 with 903.
        QTest::newRow("settlement in 12 instalments, both lists")
            << "498" << u"{'caseId':'c1001','caseStage':'421'}"_s
            << QStringList{u"today:调解时间"_s,
                           u"mode:还款方式:12"_s,
                           u"expect:还款方式:分期还款/12期"_s,
                           u"type:约定还款总金额:8000"_s,
                           u"today:约定还款时间"_s,
                           u"type:法官姓名:孙法官"_s,
                           u"upload:附件上传（调解书或\"民特\"案号文书）:调解书.pdf"_s,
                           u"upload:附件上传（还款协议或还款凭证）:还款协议.png"_s}
            << u"/order-service/litigation/reconciliation"_s
            << u"{'caseId':'c1001','taskId':'t1','mediationAmount':'8000','mediationDate':'2024-05-20',"
               "'judgeName':'孙法官','repaymentInfo':"_s +
                   record("'instalmentCount':12,'instalmentDate':20,'agreedRepaymentAmount':8000.0,"
                          "'agreedRepaymentDate':'2024-05-20'",
                          "2") +
                   u",'litigationAnnexList':[<1|901|9>,<2|903|9>]}"_s;
        // This form has a single date, the day of performance, and it is sent as the agreed date
        // of the record. One payment is recorded as a count of 1 with mode '1'.
        QTest::newRow("judgment performed in one payment")
            << "496" << u"{'caseId':'c1001','caseStage':'440'}"_s
            << QStringList{u"type:判决金额:52000"_s, u"today:履行还款时间"_s, u"mode:还款方式:1"_s,
                           u"expect:还款方式:一次性还款/1期"_s, u"type:还款金额:52000"_s,
                           u"upload:附件上传（还款协议或还款凭证）:还款凭证.png"_s}
            << u"/order-service/litigation/judgeExecution"_s
            << u"{'caseId':'c1001','taskId':'t1','judgmentAmount':'52000','repaymentInfo':"_s +
                   record("'instalmentCount':1,'instalmentDate':20,'agreedRepaymentAmount':52000.0,"
                          "'agreedRepaymentDate':'2024-05-20'",
                          "1") +
                   u",'litigationAnnexList':[<1|1001|10>]}"_s;
        // Shares its path with the withdrawal without repayment. Here isRepayment is true and the
        // reason null, and neither of the two document lists has to be filled.
        QTest::newRow("withdrawn on repayment without any document")
            << "494" << u"{'caseId':'c1001','caseStage':'412'}"_s
            << QStringList{u"today:撤诉时间"_s, u"mode:还款方式:3"_s, u"type:约定还款总金额:6000"_s,
                           u"today:约定还款时间"_s}
            << u"/order-service/litigation/nolleProsequi"_s
            << u"{'caseId':'c1001','taskId':'t1','isRepayment':true,'nolleProsequiReason':null,"
               "'nolleProsequiDate':'2024-05-20','repaymentInfo':"_s +
                   record("'instalmentCount':3,'instalmentDate':20,'agreedRepaymentAmount':6000.0,"
                          "'agreedRepaymentDate':'2024-05-20'",
                          "2") +
                   u",'litigationAnnexList':[]}"_s;
        QTest::newRow("withdrawn without repayment: the record at its start")
            << "493" << u"{'caseId':'c1001','caseStage':'412'}"_s
            << QStringList{u"type:原因:债权人申请撤诉"_s, u"today:撤诉时间"_s,
                           u"upload:附件上传（撤诉文书）:撤诉裁定.pdf"_s}
            << u"/order-service/litigation/nolleProsequi"_s
            << u"{'caseId':'c1001','taskId':'t1','isRepayment':false,'nolleProsequiReason':'债权人申请撤诉',"
               "'nolleProsequiDate':'2024-05-20','repaymentInfo':"_s +
                   kFreshRecord + u",'litigationAnnexList':[<1|1601|16>]}"_s;
        // The ruling and the voucher go into one annex list and are told apart by their subtypes
        // alone, 1301 and 1303 under type 13.
        QTest::newRow("execution closed with repayment")
            << "593" << u"{'caseId':'c1001','caseStage':'520'}"_s
            << QStringList{u"today:执结日期"_s,
                           u"mode:还款方式:1"_s,
                           u"type:还款金额:15000"_s,
                           u"today:还款时间"_s,
                           u"type:法官姓名:周法官"_s,
                           u"upload:附件上传（裁定书）:结案裁定.pdf"_s,
                           u"upload:附件上传（还款协议或还款凭证）:凭证.png"_s}
            << u"/order-service/assetExecution/executionRepayment"_s
            << u"{'caseId':'c1001','taskId':'t1','repaymentInfo':"_s +
                   record("'instalmentCount':1,'instalmentDate':20,'agreedRepaymentAmount':15000.0,"
                          "'agreedRepaymentDate':'2024-05-20'",
                          "1") +
                   u",'executionRepaymentDate':'2024-05-20','judgeName':'周法官',"
                   "'litigationAnnexList':[<1|1301|13>,<2|1303|13>]}"_s;
    }
    void requests() {
        QFETCH(QString, code);
        QFETCH(QString, detail);
        QFETCH(QStringList, steps);
        QFETCH(QString, path);
        QFETCH(QString, body);
        LitigationUpdateWidget *w = openStep(code, detail);
        QVERIFY(w);
        fill(w, steps);
        if (QTest::currentTestFailed())
            return;
        // Leaves only what submitting causes, so a report sent by mistake while the form was being
        // filled is not what this comparison covers.
        _server.clearRequests();
        submit(w);
        // The completion view appears once the report has been answered, so from here on the list
        // of requests holds the finished report and the comparison does not race with it.
        QTRY_VERIFY(page()->completeWidget());
        const QList<RecordedRequest> sent = reports();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QCOMPARE(sent.first().path, path);
        QCOMPARE(sent.first().query, QByteArray());
        // A comparison of bytes, not of parsed JSON: a change in key order or in how a number is
        // written fails the row even if the meaning is the same.
        QCOMPARE(sent.first().body, expectedBody(body));
        // The completion view moves on to the reported step; a lost judgment leaves the case where it was.
        const std::optional<LitigationStatus> next =
            code == u"495"_s ? std::nullopt : std::optional(getLitigationStatus(code));
        QCOMPARE(page()->completeWidget()->nextStatus(), next);
    }

    // The yes/no of the end of an execution belongs to that step: another step and back starts from "否".
    void repaidChoiceStartsAgainAfterAStepChange() {
        // One task offering two steps gives the page two choice cells in the order of the codes:
        // cell 0 is the end of the execution, cell 1 its refusal.
        serveCase(u"{'caseId':'c1001','caseStage':'520'}"_s,
                  u"[{'taskId':'t1','taskDefinitionKey':'592,591'}]"_s);
        showLitigationUpdateDialog(u"c1001"_s, _page);
        LitigationUpdateWidget *w = nullptr;
        QTRY_VERIFY(page() && (w = page()->updateWidget()));
        fill(w, {u"expect:是否有还款:否"_s, u"yesno:是否有还款:是"_s, u"type:本次执行金额:500"_s});
        QTest::mouseClick(w->choiceCells().at(1), Qt::LeftButton);
        // The reason field belongs to the refusal form only, so its appearance shows that the step
        // has really changed before the test goes back.
        QTRY_VERIFY(field(w, u"原因"_s));
        QTest::mouseClick(w->choiceCells().at(0), Qt::LeftButton);
        fill(w, {u"expect:是否有还款:否"_s});
        // The answer has returned to 否, and the amount that depended on 是 is gone with it. If the
        // choice were kept across steps, this field would still be there.
        QVERIFY(!field(w, u"本次执行金额"_s));
    }

    // Which check speaks first, for what is missing. Uploads named "slow" are still running.
    void checks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        // Has no repayment plan, so the form starts empty and each row can leave out exactly what
        // it wants to be told about.
        const QString plain = u"{'caseId':'c1001','caseStage':'421'}"_s;
        // A plan of 5000 of which 1200 are repaid, due on 15 June in 6 instalments.
        const QString plan = u"{'caseId':'c1001','caseStage':'421','repaymentInfo':{'agreedRepaymentAmount':5000,"
                             "'agreedRepaymentDate':'2024-06-15 00:00:00','repaymentMode':'2','instalmentCount':6,"
                             "'repaymentAmount':1200}}"_s;
        // The message is the text of the one toast expected after submitting. Codes and names are
        // plain ASCII and come in as C strings, while labels and messages are Chinese and come in
        // as QString.
        auto row = [&](const char *name, const char *code, const QString &detail, QStringList steps,
                       const QString &message) {
            QTest::newRow(name) << QString::fromLatin1(code) << detail << steps << message;
        };
        // 胜诉判决
        row("win: nothing yet", "431", plain, {}, u"请上传判决书"_s);
        // A file that is picked but not yet stored gets a message of its own, different from the
        // one for no file at all, so the user is told to wait and not to pick again.
        row("win: judgment still uploading", "431", plain, {u"start:判决书:slow.png"_s}, u"正在上传判决书，请稍后再试"_s);
        row("win: no date", "431", plain, {u"upload:判决书:a.png"_s, u"type:判决金额:100"_s}, u"请选择判决时间"_s);
        // The picture a.png recognises no amount, so the field stays empty although a judgment was
        // uploaded.
        row("win: no amount", "431", plain, {u"upload:判决书:a.png"_s, u"today:判决时间"_s}, u"请输入判决金额"_s);
        // 败诉判决
        row("lost: nothing yet", "495", plain, {u"upload:附件上传（判决书）:a.png"_s}, u"请输入败诉原因"_s);
        // The reason is not trimmed: two spaces pass that check, and the next one, for the missing
        // judgment, speaks.
        row("lost: blanks are a reason", "495", plain, {u"type:败诉原因:  "_s}, u"请上传判决书"_s);
        row("lost: judgment still uploading", "495", plain,
            {u"type:败诉原因:x"_s, u"start:附件上传（判决书）:slow.png"_s}, u"正在上传判决书，请稍后再试"_s);
        // 判决生效
        row("effective: nothing yet", "440", plain, {}, u"请选择生效时间"_s);
        // The certificate may be missing, but once picked it has to finish. Sending earlier would
        // leave the chosen file out of the report.
        row("effective: certificate still uploading", "440", plain,
            {u"today:生效时间"_s, u"start:附件上传（生效凭证）:slow.png"_s}, u"正在上传生效凭证，请稍后再试"_s);
        // 执行立案
        row("execution: nothing yet", "520", plain, {u"type:执行立案案号:x"_s}, u"请上传执行立案受理通知书"_s);
        row("execution: notice still uploading", "520", plain, {u"start:执行立案受理通知书:slow.png"_s},
            u"正在上传执行立案受理通知书，请稍后再试"_s);
        row("execution: no number", "520", plain, {u"upload:执行立案受理通知书:a.png"_s, u"today:执行立案时间"_s},
            u"请输入执行立案号"_s);
        row("execution: no date", "520", plain, {u"upload:执行立案受理通知书:a.png"_s, u"type:执行立案案号:x"_s},
            u"请选择执行立案时间"_s);
        // 不予执行
        row("refused: nothing yet", "591", plain, {u"upload:附件上传:a.png"_s}, u"请输入原因"_s);
        row("refused: still uploading", "591", plain, {u"type:原因:x"_s, u"start:附件上传:slow.png"_s},
            u"正在上传附件，请稍后再试"_s);
        // Here the file is required, in contrast to the certificate of the judgment that takes
        // effect.
        row("refused: no file", "591", plain, {u"type:原因:x"_s}, u"请上传附件"_s);
        // 执行终本
        row("ended: nothing yet", "592", plain, {u"upload:附件上传（裁定书）:a.png"_s}, u"请选择终本日期"_s);
        row("ended: repaid without an amount, before the files", "592", plain,
            {u"today:终本日期"_s, u"yesno:是否有还款:是"_s}, u"请输入本次执行金额"_s);
        row("ended: ruling still uploading", "592", plain, {u"today:终本日期"_s, u"start:附件上传（裁定书）:slow.png"_s},
            u"正在上传裁定书，请稍后再试"_s);
        row("ended: no ruling", "592", plain, {u"today:终本日期"_s}, u"请上传裁定书"_s);
        // 已和解
        const QStringList settlement{u"today:调解时间"_s, u"mode:还款方式:2"_s, u"type:约定还款总金额:8000"_s,
                                     u"today:约定还款时间"_s};
        row("settlement: nothing yet", "498", plain, {}, u"请输入调解时间"_s);
        // Taking the first n steps leaves the next one missing: one step gives only the settlement
        // date, so the mode is asked for, and two steps add the mode, so the amount is asked for.
        // The order of the list is thus the order of the form's checks and must be kept with it.
        row("settlement: no mode", "498", plain, settlement.mid(0, 1), u"请选择还款方式"_s);
        row("settlement: no amount", "498", plain, settlement.mid(0, 2), u"请输入约定还款总金额"_s);
        row("settlement: no agreed date", "498", plain, settlement.mid(0, 3), u"请选择约定还款时间"_s);
        // The mode and the agreed date come from the plan, so only the settlement date and the
        // amount are entered. 1199.99 is less than the 1200 already repaid, and the document is
        // uploaded so that the amount is the one thing wrong.
        row("settlement: below what was repaid", "498", plan,
            {u"today:调解时间"_s, u"type:约定还款总金额:1199.99"_s, u"upload:附件上传（调解书或\"民特\"案号文书）:a.png"_s},
            u"债务方已还款，约定还款总金额不能小于实际还款金额"_s);
        // The limit itself is allowed: 1200 is not less than 1200, so the form goes on to the next
        // check and asks for the document. Together with the row above this pins the comparison to
        // a cent.
        row("settlement: exactly what was repaid passes the rule", "498", plan,
            {u"today:调解时间"_s, u"type:约定还款总金额:1200"_s}, u"请上传调解书"_s);
        row("settlement: document still uploading", "498", plain,
            settlement + QStringList{u"start:附件上传（调解书或\"民特\"案号文书）:slow.png"_s},
            u"正在上传调解书，请稍后再试"_s);
        // The voucher is not required for a settlement, yet a voucher still uploading holds the
        // report back. The document is complete here, so its own check cannot speak first.
        row("settlement: voucher still uploading", "498", plain,
            settlement + QStringList{u"upload:附件上传（调解书或\"民特\"案号文书）:a.png"_s,
                                     u"start:附件上传（还款协议或还款凭证）:slow.png"_s},
            u"正在上传还款协议或还款凭证，请稍后再试"_s);
        // 履行还款
        const QStringList performed{u"type:判决金额:9000"_s, u"today:履行还款时间"_s, u"mode:还款方式:1"_s,
                                    u"type:还款金额:9000"_s};
        row("performed: nothing yet", "496", plain, {}, u"请输入判决金额"_s);
        row("performed: no date", "496", plain, performed.mid(0, 1), u"请选择履行还款时间"_s);
        row("performed: no mode", "496", plain, performed.mid(0, 2), u"请选择还款方式"_s);
        row("performed: no amount", "496", plain, performed.mid(0, 3), u"请输入还款金额"_s);
        // 1000 is below the 1200 already repaid. The judgment amount of 9000 plays no part in this
        // comparison.
        row("performed: below what was repaid", "496", plan,
            {u"type:判决金额:9000"_s, u"today:履行还款时间"_s, u"type:还款金额:1000"_s},
            u"债务方已还款，还款金额不能小于实际还款金额"_s);
        row("performed: voucher still uploading", "496", plain,
            performed + QStringList{u"start:附件上传（还款协议或还款凭证）:slow.png"_s},
            u"正在上传还款协议或还款凭证，请稍后再试"_s);
        // All inputs are complete except the voucher, which this step does require, unlike the
        // settlement.
        row("performed: no voucher", "496", plain, performed, u"请上传还款协议或还款凭证"_s);
        // 还款撤诉
        const QStringList withdrawn{u"today:撤诉时间"_s, u"mode:还款方式:1"_s, u"type:约定还款总金额:3000"_s,
                                    u"today:约定还款时间"_s};
        row("withdrawn: nothing yet", "494", plain, {}, u"请选择撤诉时间"_s);
        row("withdrawn: no mode", "494", plain, withdrawn.mid(0, 1), u"请选择还款方式"_s);
        row("withdrawn: no amount", "494", plain, withdrawn.mid(0, 2), u"请输入约定还款总金额"_s);
        row("withdrawn: no agreed date", "494", plain, withdrawn.mid(0, 3), u"请选择约定还款时间"_s);
        // A typed 0 counts as an amount that was entered: the message is about being below 1200,
        // not about a missing amount.
        row("withdrawn: below what was repaid", "494", plan, {u"today:撤诉时间"_s, u"type:约定还款总金额:0"_s},
            u"债务方已还款，约定还款总金额不能小于实际还款金额"_s);
        // Neither list is required for this withdrawal, so each of the two rows starts a single
        // file, and it is the unfinished upload alone that stops the report.
        row("withdrawn: document still uploading", "494", plain,
            withdrawn + QStringList{u"start:附件上传（撤诉文书）:slow.png"_s}, u"正在上传撤诉文书，请稍后再试"_s);
        row("withdrawn: voucher still uploading", "494", plain,
            withdrawn + QStringList{u"start:附件上传（还款协议或还款凭证）:slow.png"_s},
            u"正在上传还款协议或还款凭证，请稍后再试"_s);
        // 非还款撤诉
        row("not repaid: nothing yet", "493", plain, {u"today:撤诉时间"_s}, u"请输入原因"_s);
        row("not repaid: no date", "493", plain, {u"type:原因:x"_s}, u"请选择撤诉时间"_s);
        row("not repaid: still uploading", "493", plain,
            {u"type:原因:x"_s, u"today:撤诉时间"_s, u"start:附件上传（撤诉文书）:slow.png"_s},
            u"正在上传撤诉文书，请稍后再试"_s);
        // The document is compulsory when nothing was repaid, although the withdrawal on repayment
        // goes through without one. The message here speaks of 附件 in general.
        row("not repaid: no document", "493", plain, {u"type:原因:x"_s, u"today:撤诉时间"_s}, u"请上传附件"_s);
        // 执行结案
        const QStringList closed{u"today:执结日期"_s, u"mode:还款方式:1"_s, u"type:还款金额:3000"_s,
                                 u"today:还款时间"_s};
        row("closed: nothing yet", "593", plain, {}, u"请选择执结日期"_s);
        row("closed: no mode", "593", plain, closed.mid(0, 1), u"请选择还款方式"_s);
        row("closed: no amount", "593", plain, closed.mid(0, 2), u"请输入还款金额"_s);
        row("closed: no repayment date", "593", plain, closed.mid(0, 3), u"请选择还款时间"_s);
        // The amount of 5 is compared with the 1200 of the plan. The mode and repayment date are
        // prefilled, so their checks are already met.
        row("closed: below what was repaid", "593", plan, {u"today:执结日期"_s, u"type:还款金额:5"_s},
            u"债务方已还款，还款金额不能小于实际还款金额"_s);
        row("closed: ruling still uploading", "593", plain,
            closed + QStringList{u"start:附件上传（裁定书）:slow.png"_s}, u"正在上传裁定书，请稍后再试"_s);
        // The ruling is checked before the voucher: both are missing here, and only the ruling is
        // named. The next row uploads it to reach the voucher.
        row("closed: no ruling", "593", plain, closed, u"请上传裁定书"_s);
        row("closed: voucher still uploading", "593", plain,
            closed + QStringList{u"upload:附件上传（裁定书）:a.png"_s, u"start:附件上传（还款协议或还款凭证）:slow.png"_s},
            u"正在上传还款协议或还款凭证，请稍后再试"_s);
    }
    void checks() {
        QFETCH(QString, code);
        QFETCH(QString, detail);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        LitigationUpdateWidget *w = openStep(code, detail);
        QVERIFY(w);
        fill(w, steps);
        if (QTest::currentTestFailed())
            return;
        submit(w);
        // On failure the toasts actually shown are printed, which tells at once whether another
        // check spoke first or none did.
        QTRY_VERIFY2(toasts().contains(message), qPrintable(toasts().join(u" | "_s)));
        QCOMPARE(toasts().size(), 1); // only the first failing check speaks
        // A form that was refused can be submitted again: the button must come back, nothing may
        // have been sent, and the completion view must not be shown. The uploads made while
        // filling do not disturb the last two checks, as they are not reports.
        QTRY_VERIFY(w->submitButton()->isEnabled());
        QVERIFY(reports().isEmpty());
        QVERIFY(!page()->completeWidget());
    }

    // A case's agreed plan fills the repayment inputs, and the record sent says what the form shows.
    void prefilledPlan_data() {
        QTest::addColumn<QString>("planMode");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // The plan gives a count of 0 for one payment, but the form shows 1 and the record sends
        // 1. The day 15 is taken from the agreed date. That date is sent with its time part, as
        // the case gave it, because the user did not pick it anew.
        QTest::newRow("one payment") << "1" << 0 << u"一次性还款/1期"_s
                                     << record("'instalmentCount':1,'instalmentDate':15,'agreedRepaymentAmount':5000.0,"
                                               "'agreedRepaymentDate':'2024-06-15 00:00:00'",
                                               "1");
        QTest::newRow("six instalments") << "2" << 6 << u"分期还款/6期"_s
                                         << record("'instalmentCount':6,'instalmentDate':15,"
                                                   "'agreedRepaymentAmount':5000.0,"
                                                   "'agreedRepaymentDate':'2024-06-15 00:00:00'",
                                                   "2");
    }
    void prefilledPlan() {
        QFETCH(QString, planMode);
        QFETCH(int, count);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        const QString detail = u"{'caseId':'c1001','caseStage':'421','repaymentInfo':{'agreedRepaymentAmount':5000,"
                               "'agreedRepaymentDate':'2024-06-15 00:00:00','repaymentMode':'%1','instalmentCount':%2,"
                               "'repaymentAmount':1200}}"_s.arg(planMode)
                                   .arg(count);
        LitigationUpdateWidget *w = openStep(u"498"_s, detail);
        QVERIFY(w);
        // The prefilled fields are read before anything is entered, so they show the plan alone.
        // The date appears without its time. Only the settlement date and the document are left to
        // add.
        fill(w, {u"expect:约定还款总金额:5000.0"_s, u"expect:约定还款时间:2024-06-15"_s, u"expect:还款方式:"_s + shown,
                 u"today:调解时间"_s, u"upload:附件上传（调解书或\"民特\"案号文书）:调解书.pdf"_s});
        if (QTest::currentTestFailed())
            return;
        shot(u"litigation_form_settlement_prefilled_%1_1400x900"_s.arg(planMode));
        _server.clearRequests();
        submit(w);
        QTRY_VERIFY(page()->completeWidget());
        QCOMPARE(reports().size(), 1);
        // The total is sent as the field shows it, '5000.0', although the plan said 5000. The 1200
        // already repaid serves the check of the amount and is not echoed: the record's own
        // repaymentAmount stays 0.0.
        QCOMPARE(reports().first().body,
                 expectedBody(u"{'caseId':'c1001','taskId':'t1','mediationAmount':'5000.0','mediationDate':'2024-05-20',"
                              "'judgeName':'','repaymentInfo':"_s +
                              sent + u",'litigationAnnexList':[<1|901|9>]}"_s));
    }

    // A plan may hold an amount only. The date and the mode then stay empty instead of failing,
    // and the amount is filled in once. If each rebuild filled it again, the typed 6500 would turn
    // back into 7000.0.
    void planWithoutDateFillsTheAmountOnce() {
        LitigationUpdateWidget *w = openStep(
            u"593"_s, u"{'caseId':'c1001','caseStage':'520','repaymentInfo':{'agreedRepaymentAmount':7000}}"_s);
        fill(w, {u"expect:还款金额:7000.0"_s, u"expect:还款时间:"_s, u"expect:还款方式:"_s});
        // The prefill has run for this step: a rebuild keeps what the user changed.
        fill(w, {u"type:还款金额:6500"_s});
        w->requestRebuild();
        QCoreApplication::sendPostedEvents(); // the rebuild, queued after the current event, runs now
        fill(w, {u"expect:还款金额:6500"_s});
    }

    void knownJudgmentAmountCannotBeChanged() {
        // The case detail comes late, so the amount is known when the form is built.
        _server.setReply("GET", kAmount, PlatformReply::envelope(52000));
        // The delay of 300 ms gives the amount request, which is answered at once, time to finish
        // before the form can be built.
        _server.setReply("GET", kDetail, PlatformReply::envelope(q(u"{'caseId':'c1001','caseStage':'440'}"_s)).delayed(300));
        _server.setReply("GET", kTasks, PlatformReply::envelope(q(u"[{'taskId':'t1','taskDefinitionKey':'496'}]"_s)));
        showLitigationUpdateDialog(u"c1001"_s, _page);
        LitigationUpdateWidget *w = nullptr;
        QTRY_VERIFY(page() && (w = page()->updateWidget()));
        TitleTextFieldItem *amount = field(w, u"判决金额"_s);
        QVERIFY(amount);
        QCOMPARE(amount->field()->text(), u"52000.0"_s);
        QVERIFY(amount->field()->isReadOnly());
        amount->field()->setFocus();
        // Sends real key events, which a read-only field ignores. The typing step used elsewhere
        // inserts text through the program and would not test what a user can do.
        QTest::keyClicks(amount->field(), u"9"_s);
        QCOMPARE(amount->field()->text(), u"52000.0"_s);
    }

    void failedReportKeepsTheForm() {
        // The failure is carried in the reply's envelope, with code 500 and a message, and this
        // message is what the user has to see as a toast.
        _server.setReply("POST", u"/order-service/litigation/reconciliation"_s,
                         PlatformReply::envelope(nullptr, 500, u"调解书不清晰"_s));
        LitigationUpdateWidget *w = openStep(u"498"_s, u"{'caseId':'c1001','caseStage':'421'}"_s);
        const QStringList steps{u"today:调解时间"_s,
                                u"mode:还款方式:6"_s,
                                u"type:约定还款总金额:8000"_s,
                                u"today:约定还款时间"_s,
                                u"type:法官姓名:孙法官"_s,
                                u"upload:附件上传（调解书或\"民特\"案号文书）:调解书.pdf"_s,
                                u"upload:附件上传（还款协议或还款凭证）:还款协议.png"_s};
        fill(w, steps);
        _server.clearRequests();
        submit(w);
        QTRY_VERIFY(toasts().contains(u"调解书不清晰"_s));
        QTRY_VERIFY(w->submitButton()->isEnabled());
        // The busy overlay has to be gone as well as the button enabled, otherwise the form would
        // be kept but out of reach. The toast is looked for once more afterwards, because ending
        // the busy state must not take the message away.
        QTRY_VERIFY(!LoadingOverlay::instance()->isVisible());
        QVERIFY(toasts().contains(u"调解书不清晰"_s));
        QVERIFY(!page()->completeWidget());
        fill(w, {u"expect:调解时间:2024-05-20"_s, u"expect:还款方式:分期还款/6期"_s, u"expect:约定还款总金额:8000"_s,
                 u"expect:约定还款时间:2024-05-20"_s, u"expect:法官姓名:孙法官"_s});
        // The uploaded files survive too, one in each list, so the user need not pick them again
        // after a refusal.
        QCOMPARE(list(w, u"附件上传（调解书或\"民特\"案号文书）"_s)->controller()->uploadInfoList().size(), 1);
        QCOMPARE(list(w, u"附件上传（还款协议或还款凭证）"_s)->controller()->uploadInfoList().size(), 1);
        shot(u"litigation_form_settlement_failed_1400x900"_s);

        // Sent again as it stands, the same report goes through: the record was kept too.
        _server.setReply("POST", u"/order-service/litigation/reconciliation"_s, PlatformReply::envelope(nullptr));
        submit(w);
        QTRY_VERIFY(page()->completeWidget());
        // The requests were cleared before the first attempt, so both reports are still held and
        // can be compared. Equal bytes mean that neither the failure nor the retry changed the
        // inputs, the files or the record.
        QCOMPARE(reports().size(), 2);
        QCOMPARE(reports().at(0).body, reports().at(1).body);
        QVERIFY(reports().at(1).body.contains("\"instalmentCount\":6,\"instalmentDate\":20"));
    }

    void repaymentDayOfTheMonth() {
        // The last day of a long month shows that the instalment day is the plain day of the
        // agreed date, 31, with no cap at 28 or 30.
        pickers::setClock([] { return QDateTime(QDate(2024, 1, 31), QTime(10, 0)); });
        LitigationUpdateWidget *w = openStep(u"494"_s, u"{'caseId':'c1001','caseStage':'412'}"_s);
        fill(w, {u"today:撤诉时间"_s, u"mode:还款方式:1"_s, u"type:约定还款总金额:100"_s, u"today:约定还款时间"_s});
        // Put back before submitting, so later tests see 20 May again. It also shows that the day
        // was fixed when the date was picked: the record still says 31 although the clock now says
        // the 20th.
        pickers::setClock([] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); });
        _server.clearRequests();
        submit(w);
        QTRY_COMPARE(reports().size(), 1);
        // The comma after 31 closes the number, so a longer one beginning with the same digits
        // would not match.
        QVERIFY(reports().first().body.contains("\"instalmentCount\":1,\"instalmentDate\":31,"));
        QVERIFY(reports().first().body.contains("\"agreedRepaymentDate\":\"2024-01-31\""));
    }

    void screenshots_data() { filefixtures::addWindowSizeRows(); }
    void screenshots() {
        QFETCH(QSize, size);
        _app->resize(size);
        // Members without the enclosing braces, so that each form below can add its own stage and
        // plan to the same facts.
        const QString facts = u"'caseId':'c1001','caseNo':'(2024)京0105民初1号','debtorName':'张三','sueAmount':52000"_s;
        LitigationUpdateWidget *w = openStep(u"592"_s, u"{"_s + facts + u",'caseStage':'520'}"_s);
        fill(w, {u"today:终本日期"_s, u"yesno:是否有还款:是"_s, u"type:本次执行金额:3000"_s});
        shot(u"litigation_form_execution_end_%1x%2"_s.arg(size.width()).arg(size.height()));
        // The second form needs a new window, because the first one's page is still open. Calling
        // the two hooks by hand gives it the same start as a separate test, and w dangles from
        // here until openStep assigns it again.
        cleanup();
        init();
        // A new window starts at 1400 by 900, so the size of this row has to be applied again.
        _app->resize(size);
        w = openStep(u"498"_s, u"{"_s + facts +
                                   u",'caseStage':'421','repaymentInfo':{'agreedRepaymentAmount':5000,"
                                   "'agreedRepaymentDate':'2024-06-15','repaymentMode':'2','instalmentCount':6}}"_s);
        // Waits for the plan to be filled in, so the picture does not catch the form half
        // prefilled.
        fill(w, {u"expect:还款方式:分期还款/6期"_s});
        // Scrolled as a user would to the plan's inputs.
        QList<QScrollArea *> areas; // outermost first
        for (QWidget *p = field(w, u"约定还款总金额"_s); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p))
                areas.prepend(area);
        // The outer areas are scrolled first, so that the inner one is in view when its turn
        // comes. Letting the picture settle between them means each step works with the positions
        // the previous one left behind.
        for (QScrollArea *area : areas) {
            area->ensureWidgetVisible(field(w, u"约定还款总金额"_s), 10, 10);
            testsupport::settleForPicture();
        }
        shot(u"litigation_form_settlement_%1x%2"_s.arg(size.width()).arg(size.height()));
        // Every input of the form can be reached in the scrolling card, also in the small window.
        QVERIFY(field(w, u"法官姓名"_s));
        QVERIFY(w->submitButton()->isVisible());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the private slots. The moc
// file has to be included below, because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestLitigationStepForms)
#include "tst_litigation_step_forms.moc"
