// The creation model over the loopback platform: the form's checks in their order (nothing sent while
// one fails), the duplicate credit code, the recognitions, the application under review and the exact
// body of the submission, new and resubmitted.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/address_list/create/company_create_model.h"

using namespace modeltest;

namespace {
// The star stands for the rest of the path, here the credit code. The paths leave out the "/api"
// that the recorded requests carry in front.
const QString kDuplicate = QStringLiteral("/user-service/todoCompany/checkDuplicate/*");
const QString kSave = QStringLiteral("/user-service/todoCompany/saveInfo");
const QString kUnderReview = QStringLiteral("/user-service/todoCompany/getTodoCompanyByPhone");
const QString kRealName = QStringLiteral("/user-service/employeeI/judgeRealNameAuthentication");
const QString kLicence = QStringLiteral("/user-service/companyI/getBusinessLicenseInfoById/*");
// The star covers more than one segment: the requests end in the file id and then the side, as in
// f2/1.
const QString kIdCard = QStringLiteral("/user-service/companyI/getIdCardInfoById/*");

// Name and address follow from the id: "lic1" gives lic1.png and /f/lic1. The expected save bodies
// below spell these values out, so a change here must be made there too. In those bodies the id
// appears as fileId and createTime as modifyTime.
FileUploadInfo upload(const QString &id) {
    FileUploadInfo f;
    f.id = id;
    f.fileName = id + QStringLiteral(".png");
    f.fileSuffix = QStringLiteral("png");
    f.fileUrl = QStringLiteral("/f/") + id;
    f.fileSize = 1024;
    f.createTime = QStringLiteral("2024-05-01 10:00:00");
    return f;
}

// A law firm's form that passes every check.
CompanyCreateForm goodForm() {
    // The baseline for the tests below. Keep it valid: the check table breaks one part of it at a
    // time, and a second flaw here would hide the one a row is about. The credit code has exactly
    // the 18 characters asked for, and the area text is what the area check reads, while the two
    // fields after it go into the body.
    CompanyCreateForm f;
    f.companyType = CompanyType::lawFirm;
    f.businessLicense = upload(QStringLiteral("lic1"));
    f.socialCreditCode = QStringLiteral("91330100MA2B3C4D5E");
    f.companyName = QStringLiteral("杭州明衡律师事务所");
    f.nickName = QStringLiteral("明衡");
    f.corporateName = QStringLiteral("王明");
    f.serviceAreaText = QStringLiteral("杭州市");
    f.serviceAreas = QStringLiteral("330100");
    f.serviceAreasName = QStringLiteral("杭州市");
    return f;
}

} // namespace

// One server serves the whole class. It is started once, and its routes and recorded requests are
// reset before each test, so a test may count requests from zero and replace a route without
// affecting the next one.
class TestCompanyCreateModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // QtTest calls this before every test function and, for the table-driven ones, before every
    // row.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        // The default answers let a good form through: false means the credit code is not taken,
        // and the save succeeds without data. Tests that need a refusal override one of them.
        _server.replyEnvelope("GET", kDuplicate, false);
        _server.replyEnvelope("POST", kSave, nullptr);
    }

    // Each row breaks one check of a form that passes all; the first failing check is the one shown.
    void checksInTheirOrder_data() {
        // Names of the parts to break, joined by "+". An empty message marks a form that must
        // pass.
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        // This row has no licence either, so it also shows that a running upload is reported
        // before a missing licence.
        QTest::newRow("uploading") << "uploading" << "正在上传照片，请稍后再试";
        QTest::newRow("upload failed") << "failed" << "有照片上传失败，请重新上传或删除后再提交";
        // Two faults at once: the licence message must win over the one for the missing code.
        QTest::newRow("no licence (and no code)") << "licence+code" << "请上传营业执照";
        QTest::newRow("no code") << "code" << "请输入统一社会信用代码";
        QTest::newRow("code too short") << "short" << "统一社会信用代码应为18位数字或大写字母";
        QTest::newRow("code with a slash") << "slash" << "统一社会信用代码应为18位数字或大写字母";
        // Has the right length and differs from the good code in case alone.
        QTest::newRow("code in lower case") << "lower" << "统一社会信用代码应为18位数字或大写字母";
        QTest::newRow("no name, law firm") << "name" << "请输入律所全称";
        QTest::newRow("no name, mediation") << "name+mediation" << "请输入机构名称";
        QTest::newRow("no short name, law firm") << "nick" << "请输入律所简称";
        QTest::newRow("no short name, mediation") << "nick+mediation" << "请输入机构简称";
        QTest::newRow("no person in charge") << "person" << "请输入负责人姓名";
        QTest::newRow("latin person in charge") << "latin" << "请输入负责人中文姓名";
        QTest::newRow("law firm without areas") << "areas" << "请选择服务区域";
        // Areas are required of a law firm; the same gap passes for a mediation organisation.
        QTest::newRow("mediation without areas passes") << "areas+mediation" << "";
        QTest::newRow("one Chinese character is enough") << "mixed" << "";
        // A short name of two blanks passes, since the check does not trim.
        QTest::newRow("blanks are not empty") << "blanks" << "";
    }
    void checksInTheirOrder() {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        CompanyCreateForm f = goodForm();
        const QStringList parts = broken.split(QLatin1Char('+'));
        // The list is searched for whole names, so "name" can't match inside another word. The
        // organisation type is changed on its own because it alters the wording and the area rule
        // without being a fault.
        if (parts.contains(QStringLiteral("mediation")))
            f.companyType = CompanyType::externalMediation;
        // Clears the licence as well, as when the first photo is still on its way and no upload
        // result exists yet.
        if (parts.contains(QStringLiteral("uploading"))) {
            f.uploading = true;
            f.businessLicense.reset();
        }
        if (parts.contains(QStringLiteral("failed")))
            f.uploadFailed = true;
        if (parts.contains(QStringLiteral("licence")))
            f.businessLicense.reset();
        if (parts.contains(QStringLiteral("code")))
            f.socialCreditCode.clear();
        if (parts.contains(QStringLiteral("short")))
            f.socialCreditCode = QStringLiteral("91330100MA2B3C");
        if (parts.contains(QStringLiteral("slash")))
            f.socialCreditCode = QStringLiteral("91330100MA2B3/../");
        if (parts.contains(QStringLiteral("lower")))
            f.socialCreditCode = QStringLiteral("91330100ma2b3c4d5e");
        if (parts.contains(QStringLiteral("name")))
            f.companyName.clear();
        if (parts.contains(QStringLiteral("nick")))
            f.nickName.clear();
        if (parts.contains(QStringLiteral("person")))
            f.corporateName.clear();
        if (parts.contains(QStringLiteral("latin")))
            f.corporateName = QStringLiteral("Wang Ming");
        if (parts.contains(QStringLiteral("mixed")))
            f.corporateName = QStringLiteral("Wang明");
        // Clears the displayed text alone; the area codes stay filled, so the check has to look at
        // the text.
        if (parts.contains(QStringLiteral("areas")))
            f.serviceAreaText.clear();
        if (parts.contains(QStringLiteral("blanks")))
            f.nickName = QStringLiteral("  ");
        // The check gives no value for a good form, which the table writes as an empty message.
        QCOMPARE(CompanyCreateModel::checkForm(f).value_or(QString()), message);

        // The sink stands before the submission starts, so a message shown during it is recorded.
        RecordingToastSink sink;
        CompanyCreateModel model;
        // The same form goes through the real submission, to show that it runs these checks itself
        // and acts on the result.
        const auto outcome = testsupport::runTask(model.createCompany(f));
        // The result is read only after the task is known to have finished.
        QVERIFY(outcome.finished);
        QCOMPARE(*outcome.value, message.isEmpty());
        if (message.isEmpty()) {
            // A passing form is saved once and then held by the model as the application.
            QCOMPARE(_server.requestsTo(kSave).size(), 1);
            QVERIFY(model.createInfo().has_value());
        } else {
            // Compares the whole list, so a second message for a later check would fail too.
            QCOMPARE(sink.toasts, QStringList{message});
            QVERIFY(_server.requests().isEmpty()); // nothing sent, not even the duplicate check
            QVERIFY(!model.createInfo());
        }
    }

    void duplicateCodeStopsBeforeSaving() {
        // Replaces the answer set in init(): true means the code is taken.
        _server.replyEnvelope("GET", kDuplicate, true);
        RecordingToastSink sink;
        CompanyCreateModel model;
        const auto outcome = testsupport::runTask(model.createCompany(goodForm()));
        QVERIFY(outcome.finished);
        QVERIFY(!*outcome.value);
        // Shown as an error, in a different list from the plain messages of the form checks.
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("企业注册号已被占用")});
        QCOMPARE(_server.requests().size(), 1);
        // The code is the last segment of the path, in place of the route's star.
        QCOMPARE(_server.requests().first().rawPath, QByteArray("/api/user-service/todoCompany/checkDuplicate/91330100MA2B3C4D5E"));
        QVERIFY(_server.requestsTo(kSave).isEmpty());
        QVERIFY(!model.createInfo());
    }

    // A refused duplicate check or save shows the platform's message; nothing is kept.
    void failuresShowThePlatformsMessage_data() {
        // The table names the route that fails and the saves expected. A refused duplicate check
        // stops before the save, so 0; a refused save was itself sent, so 1.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("saves");
        QTest::newRow("duplicate check") << kDuplicate << 0;
        QTest::newRow("save") << kSave << 1;
    }
    void failuresShowThePlatformsMessage() {
        QFETCH(QString, failing);
        QFETCH(int, saves);
        // The save is the one POST of the two, so the method follows from the path.
        _server.setReply(failing == kSave ? "POST" : "GET", failing,
                         PlatformReply::envelope(nullptr, 500, QStringLiteral("系统繁忙")));
        RecordingToastSink sink;
        CompanyCreateModel model;
        const auto outcome = testsupport::runTask(model.createCompany(goodForm()));
        QVERIFY(!*outcome.value);
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("系统繁忙")});
        QCOMPARE(_server.requestsTo(kSave).size(), saves);
        QVERIFY(!model.createInfo());
    }

    // The save body, byte for byte: a new application with the licence alone, and a resubmission
    // with both identity-card sides and the recognised portrait side.
    void saveBody_data() {
        // The bodies are compared as bytes, so the order of the keys, the nulls and the spacing
        // all count. An unset field is sent as null and not left out.
        QTest::addColumn<bool>("resubmit");
        QTest::addColumn<QByteArray>("body");
        // A law firm is sent as business type "2". The list holds one annex because neither side
        // of the card was uploaded.
        QTest::newRow("new, licence alone")
            << false
            << QByteArray(R"({"socialCreditCode":"91330100MA2B3C4D5E","companyName":"杭州明衡律师事务所","nickName":"明衡",)"
                          R"("corporateName":"王明","corporatePhone":null,"corporateIdCard":null,"corporateSex":null,)"
                          R"("corporateAddress":null,"corporateBirthday":null,"corporateIdCardExpireDate":null,)"
                          R"("businessType":"2","address":null,"serviceAreas":"330100","serviceAreasName":"杭州市",)"
                          R"("reSubmit":false,"personLimit":-1,"todoCompanyAnnexList":[{"caseId":null,"createTime":null,)"
                          R"("fileId":"lic1","fileName":"lic1.png","fileSize":1024,"fileSuffix":"png","fileUrl":"/f/lic1",)"
                          R"("id":null,"modifyTime":"2024-05-01 10:00:00","modifyUserId":null,"modifyUserName":null,)"
                          R"("typeCode":"1111"}]})");
        // An external mediation is sent as "4.1". Sex, address and birthday come from the
        // recognised card, while the phone and expiry date come from the form. The annexes go in a
        // fixed order, licence, front, back, with type codes 1111, 1211 and 1221.
        QTest::newRow("resubmitted, both sides")
            << true
            << QByteArray(R"({"socialCreditCode":"91330100MA2B3C4D5E","companyName":"杭州明衡律师事务所","nickName":"明衡",)"
                          R"("corporateName":"王明","corporatePhone":"13800001234","corporateIdCard":"330102199001011234",)"
                          R"("corporateSex":"男","corporateAddress":"杭州市西湖区","corporateBirthday":"19900101",)"
                          R"("corporateIdCardExpireDate":"2035-01-01","businessType":"4.1","address":null,)"
                          R"("serviceAreas":"330100","serviceAreasName":"杭州市","reSubmit":true,"personLimit":-1,)"
                          R"("todoCompanyAnnexList":[{"caseId":null,"createTime":null,"fileId":"lic1","fileName":"lic1.png",)"
                          R"("fileSize":1024,"fileSuffix":"png","fileUrl":"/f/lic1","id":null,"modifyTime":"2024-05-01 10:00:00",)"
                          R"("modifyUserId":null,"modifyUserName":null,"typeCode":"1111"},{"caseId":null,"createTime":null,)"
                          R"("fileId":"front1","fileName":"front1.png","fileSize":1024,"fileSuffix":"png","fileUrl":"/f/front1",)"
                          R"("id":null,"modifyTime":"2024-05-01 10:00:00","modifyUserId":null,"modifyUserName":null,)"
                          R"("typeCode":"1211"},{"caseId":null,"createTime":null,"fileId":"back1","fileName":"back1.png",)"
                          R"("fileSize":1024,"fileSuffix":"png","fileUrl":"/f/back1","id":null,)"
                          R"("modifyTime":"2024-05-01 10:00:00","modifyUserId":null,"modifyUserName":null,"typeCode":"1221"}]})");
    }
    void saveBody() {
        QFETCH(bool, resubmit);
        QFETCH(QByteArray, body);
        CompanyCreateForm f = goodForm();
        // The additions to the good form that separate the second body from the first. The form
        // has no sex, address or birthday set directly here; they travel in the card.
        if (resubmit) {
            f.companyType = CompanyType::externalMediation;
            f.reSubmit = true;
            f.corporatePhone = QStringLiteral("13800001234");
            f.corporateIdCard = QStringLiteral("330102199001011234");
            f.corporateIdCardExpireDate = QStringLiteral("2035-01-01");
            IDCardInfo card;
            card.sex = QStringLiteral("男");
            card.address = QStringLiteral("杭州市西湖区");
            card.birthday = QStringLiteral("19900101");
            card.id = QStringLiteral("330102199001011234");
            f.idCardInfo = card;
            f.corporateIdCardFront = upload(QStringLiteral("front1"));
            f.corporateIdCardBack = upload(QStringLiteral("back1"));
        }
        CompanyCreateModel model;
        QVERIFY(*testsupport::runTask(model.createCompany(f)).value);
        const auto saves = _server.requestsTo(kSave);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.first().body, body);
        QVERIFY(!saves.first().hasQuery);
        // The model keeps what was submitted, including whether it was a resubmission and the type
        // that was chosen.
        QCOMPARE(model.createInfo()->reSubmit, resubmit);
        QVERIFY(model.createInfo()->companyType == f.companyType);
        // The duplicate check came first.
        QCOMPARE(_server.requests().first().method, QByteArray("GET"));
    }

    // The application under review: of either type it is kept (the page decides what to show); a
    // data that is no object leaves none; a failed lookup returns to idle at once, without an error view.
    void applicationUnderReview_data() {
        // The code inside the reply's envelope; the data column picks what the envelope carries.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("data"); // "object", "null"
        QTest::addColumn<bool>("held");
        QTest::newRow("an external mediation under review") << 200 << "object" << true;
        QTest::newRow("nothing under review") << 200 << "null" << false;
        // Carries a complete application on purpose: it must be dropped because of the code,
        // although the data could be read.
        QTest::newRow("lookup refused") << 500 << "object" << false;
    }
    void applicationUnderReview() {
        QFETCH(int, code);
        QFETCH(QString, data);
        QFETCH(bool, held);
        _server.replyEnvelope("POST", kRealName, "yes"); // not a yes/no: printed, not used
        // The record has no resubmission flag, yet the kept application is expected to have it
        // set: an application loaded from the platform is one that would be submitted again.
        const json::value app = json::object{{"id", "t1"},
                                             {"socialCreditCode", "91330100MA2B3C4D5E"},
                                             {"companyName", "钱塘商事调解中心"},
                                             {"businessType", "4.1"},
                                             {"status", "0"},
                                             {"serviceAreasName", "杭州市"}};
        // A message goes along only with a refusal; a reply with code 200 has none.
        _server.setReply("GET", kUnderReview,
                         PlatformReply::envelope(data == "object" ? app : json::value(nullptr), code,
                                                 code == 200 ? std::nullopt : std::optional(QStringLiteral("忙"))));
        // Recorder and listener are both set up before the load starts. Created later, they would
        // miss the first state change and the printed line.
        ConsoleRecorder console;
        CompanyCreateModel model;
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.initDate()).finished);
        // Holds for all three rows, the refused one included: no error state is left behind.
        QVERIFY(model.isIdle());
        QCOMPARE(model.createInfo().has_value(), held);
        if (held) {
            QVERIFY(model.createInfo()->companyType == CompanyType::externalMediation);
            QVERIFY(model.createInfo()->reSubmit);
        }
        // The real-name question is asked once in each row, whatever the lookup answers.
        QCOMPARE(_server.requestsTo(kRealName).size(), 1);
        // The first and last states are checked and not the full sequence, so extra notifications
        // in between are allowed.
        QCOMPARE(listener.states.first(), QStringLiteral("busy"));
        QCOMPARE(listener.states.last(), QStringLiteral("idle"));
        // The path's last part must show up in the console, since printing is all that happens
        // with this answer.
        QVERIFY(console.contains(QStringLiteral("judgeRealNameAuthentication")));
    }

    // Each recognition asks its path with the file id percent-encoded, the side last.
    void recognitions() {
        _server.replyEnvelope("GET", kLicence,
                              json::object{{"registCode", "91330100MA2B3C4D5E"}, {"sellerFullName", "甲所"}, {"legalPerson", "王明"}});
        // One reply serves both sides: the front test reads the number from it and the back test
        // the expiry date.
        _server.replyEnvelope("GET", kIdCard, json::object{{"id", "330102199001011234"}, {"expiryDate", "2035.01.01"}});
        CompanyCreateModel model;
        // The id has a slash on purpose. Sent as it is, it would split into two path segments; it
        // has to arrive as f%2F1.
        const auto licence = testsupport::runTask(model.businessLicenseRecognition(QStringLiteral("f/1")));
        QCOMPARE(licence.value->sellerFullName.value(), QStringLiteral("甲所"));
        const auto front = testsupport::runTask(model.frontIDCardRecognition(QStringLiteral("f2")));
        QCOMPARE(front.value->id.value(), QStringLiteral("330102199001011234"));
        const auto back = testsupport::runTask(model.backIDCardRecognition(QStringLiteral("f3")));
        // The date is handed on with the dots the platform sent, not converted to another form.
        QCOMPARE(back.value->expiryDate.value(), QStringLiteral("2035.01.01"));
        const auto sent = _server.requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).rawPath, QByteArray("/api/user-service/companyI/getBusinessLicenseInfoById/f%2F1"));
        // The front side ends in 1 and the back side, on the next line, in 2.
        QCOMPARE(sent.at(1).rawPath, QByteArray("/api/user-service/companyI/getIdCardInfoById/f2/1"));
        QCOMPARE(sent.at(2).rawPath, QByteArray("/api/user-service/companyI/getIdCardInfoById/f3/2"));
        QVERIFY(model.isIdle()); // recognitions set no state
        // A failure reaches the caller.
        _server.setReply("GET", kIdCard, PlatformReply::envelope(nullptr, 500, QStringLiteral("识别失败")));
        // The error is carried in the task's outcome, so the caller has to look for it there; the
        // model itself does not turn it into a state.
        QVERIFY(testsupport::runTask(model.backIDCardRecognition(QStringLiteral("f4"))).error);
    }
};

QTEST_MAIN(TestCompanyCreateModel)
#include "tst_company_create_model.moc"
