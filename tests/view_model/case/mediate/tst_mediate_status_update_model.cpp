// The mediation progress update: the detail load, the checks of both forms in their order, the exact
// report of each outcome with real uploads, one report per click, and what a refusal leaves behind.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/case/mediate/mediate_status_update_model.h"
#include "view_model/model_test_support.h"

#include <QTemporaryDir>

namespace {
// The expected bodies are written with single quotes to stay readable. They are later compared
// with the recorded request as bytes, so key order and number form (50000.0, not 50000) are part
// of what the tests pin down.
QByteArray j(const char *text) { return testsupport::unquoteJson(text); }
json::value jv(const char *text) { return testsupport::parseQuotedJson(text); }

// These paths serve twice: to install a reply and to look up the recorded requests. kDetail ends
// in m1, so a model built with another id would not hit the reply installed for it.
const QString kUpload = QStringLiteral("/file-service/file/upload");
const QString kRegister = QStringLiteral("/order-service/mediate/mediateRegister");
const QString kDetail = QStringLiteral("/order-service/mediate/findById/m1");
} // namespace

// One platform server serves all cases, and init() resets its routes and requests. A form test
// fills the form, puts real files through the upload route, runs submit() and then reads the
// recorded register request. The folder and the id counter live as long as the test object, so
// stored files keep distinct ids from one case to the next.
class TestMediateStatusUpdateModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the picked files on disk, since the uploads read real files. The folder is removed
    // together with the test object.
    QTemporaryDir _dir;
    // Not reset in init(): the ids run on as f1, f2, f3 across cases, so an id found in a report
    // belongs to a file of that very case.
    int _nextId = 0;

    // Writes 2000 bytes, the same size the upload reply reports as fileSize. Using a name again
    // overwrites the earlier file, which is why cases can share names such as a.pdf.
    KFile file(const QString &name) {
        const QString path = _dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(2000, 'p'));
        return {path, name};
    }
    // Adds one file to the list and waits until it is stored.
    FileUploadProgressItemController *upload(FileBulkUploadWidgetController *files, const QString &name,
                                             bool wait = true) {
        // The returned pointer is used after the item has been handed to the list, so it is good
        // only while the form still holds the item; select() empties both lists.
        auto *item = new FileUploadProgressItemController(file(name));
        // Adding the item is also what sets its upload going; no separate start call is made.
        files->addItemControllers({item});
        // With wait == false the item comes back while its upload is still under way. A timeout
        // only warns, because QVERIFY returns without a value and so cannot be used in a function
        // that returns a pointer.
        if (wait && !QTest::qWaitFor([item] { return item->isFinished(); }, 5000))
            qWarning("upload did not finish");
        return item;
    }
    // Builds the expected annex from the upload info the client holds, because the file id is only
    // known at run time. It goes through CaseAnnex::toJson(), so a comparison with it proves which
    // files are sent, their type, subtype and order, but not the JSON layout of an annex. The item
    // must be stored first, since uploadInfo() is dereferenced.
    static QByteArray annex(const FileUploadProgressItemController *item, CaseAnnexType type, CaseAnnexSubtype sub) {
        return jsonutil::serialize(CaseAnnex(*item->uploadInfo(), type, sub).toJson());
    }
    // The mediated form, filled but for the files.
    static void fillMediated(MediateUpdateForm &form, int count, const QDate &agreed) {
        form.setMediationDate(QDate(2025, 1, 15));
        // Also fills form.second with the text of the method: 1 gives "一次性还款/1期", 12 gives
        // "分期还款/12期".
        form.setInstalments(count);
        form.amount = QStringLiteral("50000");
        form.setAgreedDate(agreed);
    }

private slots:
    // Started once for the whole run. If a check fails here, Qt Test runs none of the test
    // functions.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(_dir.isValid());
    }
    // Runs before each test function and each data row. Clearing the routes first keeps a refusal
    // or a delay set by one case from reaching the next.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        // Answers with a fresh id per upload, so two files of one report can be told apart: the
        // first stored file is f1 with the name f1.pdf, the next f2.
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &) {
            const std::string id = "f" + std::to_string(++_nextId);
            return PlatformReply::envelope(json::object{{"fileId", id}, {"fileName", id + ".pdf"}, {"fileSuffix", "pdf"},
                                                        {"fileUrl", "/files/" + id}, {"fileSize", 2000},
                                                        {"createTime", "2025-01-15 10:00:00"}});
        });
        // An envelope without data counts as success here; submit() then yields true. Cases that
        // need a refusal or a slow answer replace this route.
        _server.replyEnvelope("POST", kRegister, nullptr);
        // The stage code '310' is what loadsTheDetail expects to read back as
        // MediateStatus::inProgress.
        _server.replyEnvelope("GET", kDetail,
                              jv("{'mediateId':'m1','caseId':'c1','caseNo':'(2024)浙0106民初1号','creditorName':'招商银行',"
                                 "'debtorName':'王五','sueAmount':12000,'mediateStage':'310'}"));
    }

    void loadsTheDetail() {
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        // Has to listen before initData() runs, or the change to busy would be missed and the
        // joined text would not be "busy idle".
        modeltest::Listener states(&m);
        QVERIFY(testsupport::runTask(m.initData()).finished);
        QCOMPARE(states.joined(), QStringLiteral("busy idle"));
        QVERIFY(m.detail());
        QCOMPARE(m.detail()->debtorName, std::optional<QString>(QStringLiteral("王五")));
        QCOMPARE(m.detail()->mediateStage, MediateStatus::inProgress);
    }

    // A failed detail: the error toast and the error state; a retry that succeeds shows the detail.
    void detailFailsThenRetry() {
        // Replaces the good detail that init() installed for the same path.
        _server.replyEnvelope("GET", kDetail, nullptr, 500, QStringLiteral("案件不存在"));
        modeltest::RecordingToastSink toasts;
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        // The task finishes even though the platform refused: the failure shows in the model's
        // state and in the toast, not as a task that breaks off. That is why isError() is checked
        // separately.
        QVERIFY(testsupport::runTask(m.initData()).finished);
        QVERIFY(m.isError());
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("案件不存在")});
        // Carries the id alone, so this also shows that a detail lacking its other fields still
        // loads.
        _server.replyEnvelope("GET", kDetail, jv("{'mediateId':'m1'}"));
        QVERIFY(testsupport::runTask(m.initData()).finished);
        QVERIFY(m.isIdle() && m.detail());
    }

    // The exact report of "达成调解": instalments or one-off, the day of the agreed date, the
    // mediation agreements before the repayment agreements.
    void mediatedReport_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("agreed");
        QTest::addColumn<bool>("withRepaymentFile");
        QTest::addColumn<QByteArray>("repayment");
        // Two values are derived: instalmentDate is the day of the agreed date (2025-03-31 gives
        // 31), and repaymentMode is '2' for the 12 instalments.
        QTest::newRow("12 instalments on the 31st")
            << 12 << QDate(2025, 3, 31) << true
            << j("{'instalmentCount':12,'instalmentDate':31,'agreedRepaymentAmount':50000.0,'agreedRepaymentDate':"
                 "'2025-03-31','settleCertificateUrl':'','creditorName':'','repaymentAmount':0.0,'repaymentDate':null,"
                 "'paymentBankCardNo':null,'paymentMode':null,'repaymentMode':'2','repaymentCompanyId':null,"
                 "'repaymentCompanyName':null,'repaymentChannel':null}");
        // The counterpart: one instalment gives repaymentMode '1', and 2025-02-01 gives day 1.
        // Leaving out the second file also shows that a repayment agreement is optional.
        QTest::newRow("one-off, no repayment agreement")
            << 1 << QDate(2025, 2, 1) << false
            << j("{'instalmentCount':1,'instalmentDate':1,'agreedRepaymentAmount':50000.0,'agreedRepaymentDate':"
                 "'2025-02-01','settleCertificateUrl':'','creditorName':'','repaymentAmount':0.0,'repaymentDate':null,"
                 "'paymentBankCardNo':null,'paymentMode':null,'repaymentMode':'1','repaymentCompanyId':null,"
                 "'repaymentCompanyName':null,'repaymentChannel':null}");
    }
    void mediatedReport() {
        QFETCH(int, count);
        QFETCH(QDate, agreed);
        QFETCH(bool, withRepaymentFile);
        QFETCH(QByteArray, repayment);
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        // No select() is needed before this, as a new form starts on the mediated choice.
        fillMediated(form, count, agreed);
        QCOMPARE(form.second, count == 1 ? QStringLiteral("一次性还款/1期") : QStringLiteral("分期还款/12期"));
        auto *doc = upload(form.firstFiles(), QStringLiteral("调解书.pdf"));
        // Stays null for the row without a repayment agreement, and the expected list below then
        // has one entry.
        auto *proof = withRepaymentFile ? upload(form.secondFiles(), QStringLiteral("还款协议.pdf")) : nullptr;
        // The two optionals answer different questions. The outer one belongs to runTask() and
        // holds whatever the task returned; the inner one is the result of submit(): true for an
        // accepted report, false for one refused or already on its way, empty when a check stopped
        // it.
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>(true)));
        // Joined by hand in the order the form must send: "[doc]" with one file, "[doc,proof]"
        // with both.
        QByteArray annexes = "[" + annex(doc, CaseAnnexType::mediated, CaseAnnexSubtype::mediatedDoc);
        if (proof)
            annexes += "," + annex(proof, CaseAnnexType::mediated, CaseAnnexSubtype::mediatedRepaymentCertificate);
        annexes += "]";
        // initData() is not called in this case: the id is the one given to the model's
        // constructor, and caseId goes out as null.
        const QByteArray expected = j("{'id':'m1','caseId':null,'mediationStatus':'391','mediationDate':'2025-01-15',"
                                      "'note':null,'repaymentInfo':") +
                                    repayment + j(",'proveAnnexList':") + annexes + "}";
        QCOMPARE(_server.requestsTo(kRegister).last().body, expected);
        QStringList labels;
        for (const auto &e : form.summary())
            labels << e.label;
        QCOMPARE(labels, (QStringList{"调解时间", "还款方式", "约定还款总金额", "约定还款时间",
                                      "附件上传（调解书、还款协议或凭证）"}));
        // The fifth entry gathers the files of both lists, so two stored files count as 2 there
        // although they were picked in separate places.
        QCOMPARE(form.summary()[4].annexes->size(), withRepaymentFile ? 2 : 1);
    }

    // The exact report of "调解未果", with and without attachments.
    void noResultReport_data() {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no attachment") << false;
        QTest::newRow("one attachment") << true;
    }
    void noResultReport() {
        QFETCH(bool, withFile);
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        // Must come before the fields are filled, because select() empties the form.
        form.select(MediateUpdateForm::noResult);
        form.setMediationDate(QDate(2025, 1, 15));
        // On this choice the field holds the typed result and goes out as the note. The blanks
        // around it are deliberate: the expected body has them too, so the text must not be
        // trimmed.
        form.second = QStringLiteral("  被申请人拒绝调解 ");
        auto *item = withFile ? upload(form.firstFiles(), QStringLiteral("记录.png")) : nullptr;
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>(true)));
        // Without a file the list is sent as "[]", not as null, while repaymentInfo is null on
        // this choice.
        const QByteArray annexes =
            item ? "[" + annex(item, CaseAnnexType::mediationFailed, CaseAnnexSubtype::mediationFailed) + "]" : "[]";
        QCOMPARE(_server.requestsTo(kRegister).last().body,
                 j("{'id':'m1','caseId':null,'mediationStatus':'380','mediationDate':'2025-01-15',"
                   "'note':'  被申请人拒绝调解 ','repaymentInfo':null,'proveAnnexList':") +
                     annexes + "}");
    }

    // Each check in its order: the first failing one is told and nothing is sent.
    void checks_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("step"); // how many fields are filled, in form order
        QTest::addColumn<QString>("message");
        // The step is both the number of filled fields and the position of the first missing one.
        // Step 3, for example, fills date, method and amount, so the agreed date is the one asked
        // for.
        QTest::newRow("mediated: date") << 0 << 0 << QStringLiteral("请选择调解时间");
        QTest::newRow("mediated: method") << 0 << 1 << QStringLiteral("请选择还款方式");
        QTest::newRow("mediated: amount") << 0 << 2 << QStringLiteral("请输入约定还款总金额");
        QTest::newRow("mediated: agreed date") << 0 << 3 << QStringLiteral("请选择约定还款时间");
        // All four fields are filled and only the file is missing. The other choice has no such
        // row, since its attachment is optional.
        QTest::newRow("mediated: no agreement") << 0 << 4 << QStringLiteral("请上传调解书");
        QTest::newRow("no result: date") << 1 << 0 << QStringLiteral("请选择调解时间");
        QTest::newRow("no result: result") << 1 << 1 << QStringLiteral("请输入调解结果");
    }
    void checks() {
        QFETCH(int, choice);
        QFETCH(int, step);
        QFETCH(QString, message);
        modeltest::RecordingToastSink toasts;
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        // The number in the row is cast straight to the enum: 0 is the mediated form, 1 the one
        // without a result. Reordering the enum would silently swap the rows.
        form.select(MediateUpdateForm::Choice(choice));
        if (step > 0)
            form.setMediationDate(QDate(2025, 1, 15));
        if (step > 1) {
            if (choice == 0)
                form.setInstalments(3);
            else
                form.second = QStringLiteral("结果");
        }
        if (step > 2)
            form.amount = QStringLiteral("100");
        if (step > 3)
            form.setAgreedDate(QDate(2025, 6, 1));
        // The outer optional is set and the inner one is empty: the task ran to its end, but a
        // check stopped the report. A plain empty outer optional would not compare equal.
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>()));
        // The overlay's information message, not the plain toast.
        QCOMPARE(toasts.infoToasts, QStringList{message});
        QVERIFY(toasts.toasts.isEmpty());
        QVERIFY(_server.requestsTo(kRegister).isEmpty());
    }

    // A file still uploading holds the report back on both forms, so no picked file is dropped;
    // once stored it is sent.
    void uploadingBlocks_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("message");
        // The message names the list that is still busy, so each row expects its own text.
        QTest::newRow("mediated: agreement") << 0 << false << QStringLiteral("正在上传调解书，请稍后再试");
        QTest::newRow("mediated: repayment") << 0 << true << QStringLiteral("正在上传还款协议或还款凭证，请稍后再试。");
        QTest::newRow("no result") << 1 << false << QStringLiteral("正在上传附件，请稍后再试");
    }
    void uploadingBlocks() {
        QFETCH(int, choice);
        QFETCH(bool, second);
        QFETCH(QString, message);
        modeltest::RecordingToastSink toasts;
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        form.select(MediateUpdateForm::Choice(choice));
        if (choice == 0) {
            fillMediated(form, 3, QDate(2025, 6, 1));
            // The mediation agreement is stored first, so the repayment file is the only one still
            // uploading and the message can only be about that.
            if (second)
                upload(form.firstFiles(), QStringLiteral("调解书.pdf"));
        } else {
            form.setMediationDate(QDate(2025, 1, 15));
            form.second = QStringLiteral("未果");
        }
        // Set only after the upload above has finished; set earlier, that upload would wait in
        // vain until its 5 s limit.
        _server.setStallReading(true);
        auto *slow = upload(second ? form.secondFiles() : form.firstFiles(), QStringLiteral("slow.pdf"), false);
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>()));
        // The overlay's information message, not the plain toast.
        QCOMPARE(toasts.infoToasts, QStringList{message});
        QVERIFY(toasts.toasts.isEmpty());
        QVERIFY(_server.requestsTo(kRegister).isEmpty());
        // Lets the held upload run to its end. The same form is then submitted again without being
        // filled anew, which shows that the blocked attempt changed nothing in it.
        _server.setStallReading(false);
        QTRY_VERIFY(slow->isFinished());
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>(true)));
        // A stored id in the body proves that the late file itself was sent, not just that some
        // report went out.
        QVERIFY(_server.requestsTo(kRegister).last().body.contains(slow->uploadInfo()->id->toUtf8()));
    }

    // A refused report shows the platform's message and keeps every value and file.
    void refusedReportIsShown() {
        // Takes the place of the success reply from init(), for this case only.
        _server.replyEnvelope("POST", kRegister, nullptr, 500, QStringLiteral("案件状态已变更"));
        modeltest::RecordingToastSink toasts;
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        form.select(MediateUpdateForm::noResult);
        form.setMediationDate(QDate(2025, 1, 15));
        form.second = QStringLiteral("未果");
        upload(form.firstFiles(), QStringLiteral("a.pdf"));
        // A refusal is false, unlike the empty result of a failed check: here the request did
        // reach the platform.
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>(false)));
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("案件状态已变更")});
        QCOMPARE(form.second, QStringLiteral("未果"));
        QCOMPARE(form.firstFiles()->uploadInfoList().size(), 1);
        // An accepted report fills the summary, as mediatedReport shows; after a refusal it has to
        // stay empty.
        QVERIFY(form.summary().isEmpty());
    }

    // Two clicks while the first report is on its way send one report.
    void oneReportPerClick() {
        // The 300 ms keep the first report under way long enough for the second click to meet it.
        _server.setReply("POST", kRegister, PlatformReply::envelope(nullptr).delayed(300));
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        form.select(MediateUpdateForm::noResult);
        form.setMediationDate(QDate(2025, 1, 15));
        form.second = QStringLiteral("未果");
        // The task is kept instead of being run to its end. It has already begun when submit()
        // returns, so the next line sees isSubmitting() before any event loop has turned.
        auto first = form.submit();
        QVERIFY(m.isSubmitting());
        // The second call ends at once with false and sends nothing; it does not wait for the
        // first report or share its result.
        QCOMPARE(testsupport::runTask(form.submit()).value, std::optional<std::optional<bool>>(std::optional<bool>(false)));
        QCOMPARE(testsupport::runTask(std::move(first)).value, std::optional<std::optional<bool>>(std::optional<bool>(true)));
        // Counted after both tasks have ended, so a late second request could not slip past.
        QCOMPARE(_server.requestsTo(kRegister).size(), 1);
        QVERIFY(!m.isSubmitting());
    }

    // Switching choices, or tapping the chosen one, empties the form and forgets the picks.
    void switchingStartsOver() {
        MediateStatusUpdateModel m(QStringLiteral("m1"));
        MediateUpdateForm form(&m);
        fillMediated(form, 12, QDate(2025, 3, 31));
        upload(form.firstFiles(), QStringLiteral("a.pdf"));
        upload(form.secondFiles(), QStringLiteral("b.pdf"));
        // The mediated choice is already the chosen one, so this is the tap on the same choice,
        // which must clear just as a switch does.
        form.select(MediateUpdateForm::mediated);
        QVERIFY(form.mediationDate.isEmpty() && form.second.isEmpty() && form.amount.isEmpty() && form.agreedDate.isEmpty());
        QVERIFY(form.firstFiles()->items().isEmpty() && form.secondFiles()->items().isEmpty());
        // The repayment values are kept beside the visible texts and need their own reset: a count
        // of 12 left behind would go out with a form that looks empty.
        QCOMPARE(form.repayment().instalmentCount, 0);
        QVERIFY(!form.repayment().agreedRepaymentDate);
        QVERIFY(!form.repayment().repaymentMode);
        form.select(MediateUpdateForm::noResult);
        QCOMPARE(form.choice(), MediateUpdateForm::noResult);
    }
};

// Runs on a QCoreApplication: the tests need an event loop for the network and the waits, but no
// display.
QTEST_GUILESS_MAIN(TestMediateStatusUpdateModel)
#include "tst_mediate_status_update_model.moc"
