/*
 * Tests the repayment form and its model for an external mediation case, with a loopback server
 * that records the requests it gets. The form side needs no network: checks, settlement text and
 * the payee list are computed from values and compared directly. The model side loads with
 * initData() and sends with submit(), and the tests then look at the recorded requests, the
 * model's state and the error toasts. Server and stored user are set up once for the whole run,
 * while init() puts the default replies back before each row, so a test may replace a reply
 * without touching the next one.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "extmed_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "manager/storage_manager.h"
#include "manager/sp_helper.h"
#include "view_model/case/external_mediation/external_mediate_update_model.h"

using namespace modeltest;
using namespace extmedtest;

namespace {
const QString kSubmit = QStringLiteral("/order-service/peopleMediate/submit");
// The trailing * takes the place of the case id when a reply is installed. The tests look requests
// up under the full path, ending in case-1, and so check the id as well.
const QString kPrevious = QStringLiteral("/order-service/repaymentInfo/findSimpleByCaseId/*");
const QString kPayees = QStringLiteral("/order-service/project/findByCaseId/*");


// A file record as it stands after an upload. Its id comes back as fileId and its createTime as
// modifyTime in the submitted annex, which submitBody() checks.
FileUploadInfo voucher(const QString &id, const QString &name) {
    FileUploadInfo f;
    f.id = id;
    f.fileName = name;
    f.fileSuffix = QStringLiteral("jpg");
    f.fileUrl = QStringLiteral("/files/") + id;
    f.fileSize = 2048;
    f.createTime = QStringLiteral("2024-03-31 10:00:00");
    return f;
}

// A form that passes every check, so a test only has to remove or change the field it is about.
// uploadsComplete is left at its default, which has to count as complete or the last row of
// checks() would fail.
ExternalMediateUpdateForm fullForm() {
    ExternalMediateUpdateForm form;
    form.payee = PayeeInfo{QStringLiteral("co-a"), QStringLiteral("甲方资产"), QStringLiteral("1")};
    form.paymentMode = PaymentModeEnum::bank;
    // The spaces matter: submitBody() expects the number to be sent without them.
    form.bankAccount = QStringLiteral("6222 0200 1234 5678");
    form.instalments = 12;
    // A month's last day, from which the expected body takes both the full date and the instalment
    // day 31.
    form.repaymentDate = QDate(2024, 3, 31);
    // An amount that ends in a bare point must still be read as a number; the expected body has
    // 12.0.
    form.amount = QStringLiteral("12.");
    form.vouchers = {voucher(QStringLiteral("f1"), QStringLiteral("a;b,c.jpg"))};
    return form;
}

} // namespace

// The server lives as long as the test object, so its request log would grow from row to row.
// Tests that count requests or read the one at index 0 rely on init() having emptied it.
class TestExternalMediateUpdateModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    // submit() is never handed the user, yet its body must name u-1 and 李四, so a user has to be
    // stored before any test submits. The session store is started first, and reading the id back
    // proves that the save took effect.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        UserInfo user;
        user.id = QStringLiteral("u-1");
        user.employeeName = QStringLiteral("李四");
        QVERIFY(testsupport::runTask(SpHelper::saveUser(user)).finished);
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u-1"));
    }
    // Runs before every data row as well, which undoes the failing replies that loadFailure() and
    // submitOutcome() install.
    void init() {
        _server.clearRequests();
        _server.setReply("GET", kPrevious, PlatformReply::envelope(json::object{}));
        _server.setReply("GET", kPayees,
                         PlatformReply::envelope(json::object{{"partyACoId", "co-a"},
                                                              {"partyACoName", "甲方资产"},
                                                              {"partyBCoId", "co-b"},
                                                              {"partyBCoName", ""}}));
        // The data of this reply is the id that reviewId() holds after a successful submit.
        _server.setReply("POST", kSubmit, PlatformReply::envelope("review-7"));
    }

    // Party B without a name is no payee; both requests go out for the case.
    void loadsPayees() {
        ExternalMediateUpdateModel model(QStringLiteral("case-1"), organisation());
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QVERIFY(model.isIdle());
        QCOMPARE(model.payeeInfoList(),
                 (QList<PayeeInfo>{{QStringLiteral("co-a"), QStringLiteral("甲方资产"), QStringLiteral("1")}}));
        const auto previous = _server.requestsTo(QStringLiteral("/order-service/repaymentInfo/findSimpleByCaseId/case-1"));
        QCOMPARE(previous.size(), 1);
        // The id of the organisation given to the constructor goes out as lawyerCoId.
        QCOMPARE(previous.at(0).query, QByteArray("lawyerCoId=co-9"));
        QCOMPARE(_server.requestsTo(QStringLiteral("/order-service/project/findByCaseId/case-1")).size(), 1);
    }

    // Either request failing fails the load with the error toast.
    void loadFailure() {
        // Only this request is made to fail. The payees still answer normally, so one good answer
        // must not be enough to leave the model idle.
        _server.setReply("GET", kPrevious, PlatformReply::envelope(nullptr, 500, QStringLiteral("案件不存在")));
        RecordingToastSink sink;
        ExternalMediateUpdateModel model(QStringLiteral("case-1"), organisation());
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QVERIFY(model.isError());
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("案件不存在")});
    }

    // A party counts as payee only with both an id and a name. In "only B" party A lacks the id,
    // and in "neither" A lacks the name and B the id. Channel "1" stands for party A and "2" for
    // party B, with A listed first.
    void payees_data() {
        QTest::addColumn<QString>("aId");
        QTest::addColumn<QString>("aName");
        QTest::addColumn<QString>("bId");
        QTest::addColumn<QString>("bName");
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("both") << "a" << "A" << "b" << "B" << QStringList{"1", "2"};
        QTest::newRow("only B") << "" << "A" << "b" << "B" << QStringList{"2"};
        QTest::newRow("neither") << "a" << "" << "" << "B" << QStringList{};
    }
    void payees() {
        QFETCH(QString, aId);
        QFETCH(QString, aName);
        QFETCH(QString, bId);
        QFETCH(QString, bName);
        QFETCH(QStringList, channels);
        RepaymentChannel c;
        c.partyACoId = aId;
        c.partyACoName = aName;
        c.partyBCoId = bId;
        c.partyBCoName = bName;
        QStringList got;
        for (const auto &p : payeesOf(c))
            got << p.repaymentChannel;
        QCOMPARE(got, channels);
    }

    // The checks in their fixed order: the first failing one is shown.
    void checks_data() {
        // strip is the index of the first field that is missing: 0 takes away the payee and what
        // follows it, 3 keeps payee, mode and instalments, and 7 leaves the form whole.
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("info");
        QTest::newRow("payee") << 0 << "请选择还款方向" << false;
        QTest::newRow("mode") << 1 << "请选择还款方式" << false;
        QTest::newRow("settlement") << 2 << "请选择结算形式" << false;
        QTest::newRow("date") << 3 << "请选择还款时间" << false;
        QTest::newRow("amount") << 4 << "请输入还款金额" << false;
        // From here on the failure is marked as info, unlike the missing fields above, so the flag
        // is compared along with the text.
        QTest::newRow("uploading") << 5 << "正在上传还款凭证，请稍后再试" << true;
        QTest::newRow("no voucher") << 6 << "请上传还款凭证" << true;
        QTest::newRow("complete") << 7 << "" << false;
    }
    void checks() {
        QFETCH(int, strip);
        QFETCH(QString, text);
        QFETCH(bool, info);
        ExternalMediateUpdateForm form = fullForm();
        // Everything from `strip` on is missing, so each row also proves the later checks wait.
        if (strip <= 0) form.payee.reset();
        if (strip <= 1) form.paymentMode.reset();
        if (strip <= 2) form.instalments.reset();
        if (strip <= 3) form.repaymentDate.reset();
        if (strip <= 4) form.amount.clear();
        if (strip <= 5) form.uploadsComplete = false;
        // Row 5 keeps its voucher, so the notice there can only come from the unfinished upload.
        // Row 6 is the reverse: uploads count as complete and the list is empty.
        if (strip <= 6 && strip != 5) form.vouchers.clear();
        const auto failure = form.check();
        // A complete form gives no failure at all; it is mapped to an empty text and false so that
        // it fits the same two columns.
        QCOMPARE(failure ? failure->text : QString(), text);
        QCOMPARE(failure ? failure->info : false, info);
    }

    // The count alone decides the wording and the repaymentMode sent: 1 gives mode "1", and 12
    // gives mode "2" with the count written into the text.
    void settlementText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mode");
        QTest::newRow("one") << 1 << "一次性还款/1期" << "1";
        QTest::newRow("twelve") << 12 << "分期还款/12期" << "2";
    }
    void settlementText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, mode);
        ExternalMediateUpdateForm form = fullForm();
        form.instalments = count;
        QCOMPARE(form.settlementText(), text);
        const auto json = form.repaymentInfo().toJson();
        QCOMPARE(json.at("repaymentMode").as_string(), jsonutil::fromQString(mode));
        QCOMPARE(json.at("instalmentCount").as_int64(), count);
    }

    // The exact body of an update: 12 instalments on the 31st, a bank transfer, one voucher whose
    // name holds ";" and ",". A bank account typed before choosing another way of paying stays home.
    void submitBody_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("repayment");
        // The part of the body that both rows share. It is compared as text, so the order of the
        // keys and the form of the numbers count too: instalmentDate is the number 31, and the
        // amount keeps its decimal as 12.0.
        const QString head = QStringLiteral(
            R"({"instalmentCount":12,"instalmentDate":31,"agreedRepaymentAmount":0,"agreedRepaymentDate":"2024-03-31",)"
            R"("settleCertificateUrl":"","creditorName":"","repaymentAmount":12.0,"repaymentDate":"2024-03-31",)");
        // The payment mode travels as an int and is cast back to the enum in submitBody().
        QTest::newRow("bank transfer") << int(PaymentModeEnum::bank)
                                       << head + R"("paymentBankCardNo":"6222020012345678","paymentMode":"1",)"
                                                 R"("repaymentMode":"2","repaymentCompanyId":"co-a",)"
                                                 R"("repaymentCompanyName":"甲方资产","repaymentChannel":"1"})";
        QTest::newRow("WeChat after typing an account") << int(PaymentModeEnum::weChat)
                                       << head + R"("paymentBankCardNo":"","paymentMode":"2",)"
                                                 R"("repaymentMode":"2","repaymentCompanyId":"co-a",)"
                                                 R"("repaymentCompanyName":"甲方资产","repaymentChannel":"1"})";
    }
    void submitBody() {
        QFETCH(int, mode);
        QFETCH(QString, repayment);
        ExternalMediateUpdateForm form = fullForm();
        form.paymentMode = PaymentModeEnum(mode);
        ExternalMediateUpdateModel model(QStringLiteral("case-1"), organisation());
        const auto done = testsupport::runTask(model.submit(form.annexes(), QStringLiteral("AJ-1"), form.repaymentInfo()));
        // A task that gave no value counts as false here, so the row fails at this line instead of
        // throwing on an empty optional.
        QVERIFY(done.value.value_or(false));
        QCOMPARE(model.reviewId().value(), QStringLiteral("review-7"));
        const QByteArray body = _server.requestsTo(kSubmit).at(0).body;
        // The outer fields come from four places: the case id and the organisation from the
        // constructor, the case number from the call, and the user from the session store.
        const QByteArray head =
            QStringLiteral(R"({"caseId":"case-1","caseNo":"AJ-1","lawyerId":"u-1","lawyerName":"李四",)"
                           R"("lawyerCoId":"co-9","lawyerCoName":"东方调解中心","submitType":2,"repaymentInfoDto":)")
                .toUtf8();
        // Everything up to the opening bracket of the annex list must match byte for byte; the
        // annexes are then checked field by field.
        QVERIFY2(body.startsWith(head + repayment.toUtf8() + ",\"proveAnnexList\":["), body.constData());
        const auto annexes = _server.requestsTo(kSubmit).at(0).json().as_object().at("proveAnnexList").as_array();
        QCOMPARE(annexes.size(), 1u);
        const auto annex = annexes.at(0).as_object();
        QCOMPARE(annex.at("fileId").as_string(), "f1");
        // The separators in the name must neither split the voucher into several entries nor be
        // changed on the way.
        QCOMPARE(annex.at("fileName").as_string(), "a;b,c.jpg");
        // voucher() sets neither type nor subtype, so both codes are added when the form turns its
        // vouchers into annexes.
        QCOMPARE(annex.at("type").as_string(), "3");
        QCOMPARE(annex.at("subtype").as_string(), "302");
        QCOMPARE(annex.at("modifyTime").as_string(), "2024-03-31 10:00:00");
    }

    // Code 200 is success also without data; any other code is a failure with the server's text.
    void submitOutcome_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("errorToasts");
        QTest::newRow("200 without data") << 200 << true << QStringList{};
        QTest::newRow("refused") << 500 << false << QStringList{QStringLiteral("还款金额有误")};
    }
    void submitOutcome() {
        QFETCH(int, code);
        QFETCH(bool, ok);
        QFETCH(QStringList, errorToasts);
        // The message text is sent in both rows. With code 200 it must not become a toast, so the
        // code decides and not the presence of a text.
        _server.setReply("POST", kSubmit, PlatformReply::envelope(nullptr, code, QStringLiteral("还款金额有误")));
        RecordingToastSink sink;
        ExternalMediateUpdateModel model(QStringLiteral("case-1"), organisation());
        const ExternalMediateUpdateForm form = fullForm();
        QCOMPARE(testsupport::runTask(model.submit(form.annexes(), QStringLiteral("AJ-1"), form.repaymentInfo())).value.value(),
                 ok);
        QCOMPARE(model.submitted(), ok);
        // Neither reply carries data, so there is no review id even after success; submitted() is
        // what tells the two outcomes apart.
        QVERIFY(!model.reviewId());
        QCOMPARE(sink.errorToasts, errorToasts);
    }
};

// Runs on a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in a
// .cpp file, which is why its moc file has to be included at the end.
QTEST_GUILESS_MAIN(TestExternalMediateUpdateModel)
#include "tst_external_mediate_update_model.moc"
