#include <QtTest>

#include "model/entity/account_info.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

Q_DECLARE_METATYPE(QuestionType)

class TestAccountInfo : public QObject {
    Q_OBJECT
private slots:
    void questionTypes_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QuestionType>("expected");
        QTest::newRow("0") << QByteArray("'0'") << QuestionType::title;
        QTest::newRow("1") << QByteArray("'1'") << QuestionType::singleChoice;
        QTest::newRow("2") << QByteArray("'2'") << QuestionType::multipleChoice;
        QTest::newRow("3") << QByteArray("'3'") << QuestionType::judge;
        QTest::newRow("4") << QByteArray("'4'") << QuestionType::answer;
        QTest::newRow("5") << QByteArray("'5'") << QuestionType::title;
        QTest::newRow("padded") << QByteArray("' 1'") << QuestionType::title;
        QTest::newRow("null") << QByteArray("null") << QuestionType::title;
    }
    void questionTypes() {
        QFETCH(QByteArray, type);
        QFETCH(QuestionType, expected);
        const QByteArray input = "{'id':'Q','type':" + type + "}";
        QCOMPARE(QuestionnaireInfo::fromJson(obj(input.constData())).type, expected);
    }

    void questionnaireTree() {
        const auto q = QuestionnaireInfo::fromJson(
            obj("{'id':'Q','qnrId':'N','parentId':null,'title':'办案能力','level':'1','sort':2.5,'type':'2','isUpload':false,"
                "'isRequire':true,'answer':'a,b','child':[{'id':'Q1','child':[{'id':'Q11'}]}],"
                "'options':[{'id':'a','queId':'Q','code':'A','name':'选项一','sort':'1','score':true}]}"));
        QCOMPARE(q.type, QuestionType::multipleChoice);
        QCOMPARE(q.child.size(), 1);
        QCOMPARE(q.child[0].child[0].id, QString("Q11"));
        QCOMPARE(q.options.size(), 1);
        QCOMPARE(q.options[0].name, QString("选项一"));
        QCOMPARE(q.answerDesc(), QString("a，b"));
        QVERIFY(q.fileInfoList().isEmpty()); // not an upload item
        QCOMPARE(QuestionnaireInfo::fromJson(obj("{'id':'Q'}")).answerDesc(), std::nullopt);
    }

    void questionnaireFails_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("no id") << QByteArray("{'title':'x'}");
        QTest::newRow("upload flag as text") << QByteArray("{'id':'Q','isUpload':'1'}");
        QTest::newRow("isRequire as number") << QByteArray("{'id':'Q','isRequire':1}");
        QTest::newRow("dropped parentId number") << QByteArray("{'id':'Q','parentId':1}");
        QTest::newRow("child without id") << QByteArray("{'id':'Q','child':[{}]}");
        QTest::newRow("option element text") << QByteArray("{'id':'Q','options':['a']}");
        QTest::newRow("option code number") << QByteArray("{'id':'Q','options':[{'code':1}]}");
    }
    void questionnaireFails() {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, QuestionnaireInfo::fromJson(obj(input.constData())));
    }

    void fileAnswer_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("suffixes");
        QTest::newRow("two files")
            << QByteArray("{'id':'Q','isUpload':true,'answer':'F1^*^执业证.jpg,F2^*^身份证.pdf'}")
            << QStringList{"F1", "F2"} << QStringList{"jpg", "pdf"};
        QTest::newRow("several dots take the last")
            << QByteArray("{'id':'Q','isUpload':true,'answer':'F1^*^my.scan.v2.png'}") << QStringList{"F1"} << QStringList{"png"};
        QTest::newRow("entry without marker")
            << QByteArray("{'id':'Q','isUpload':true,'answer':'F1.doc'}") << QStringList{"F1.doc"} << QStringList{"doc"};
        QTest::newRow("entry without marker or dot")
            << QByteArray("{'id':'Q','isUpload':true,'answer':'F1'}") << QStringList{"F1"} << QStringList{"F1"};
        QTest::newRow("upload without answer") << QByteArray("{'id':'Q','isUpload':true}") << QStringList() << QStringList();
        QTest::newRow("upload with empty answer") << QByteArray("{'id':'Q','isUpload':true,'answer':''}") << QStringList() << QStringList();
        QTest::newRow("not an upload item")
            << QByteArray("{'id':'Q','isUpload':false,'answer':'F1^*^a.jpg'}") << QStringList() << QStringList();
        // A hostile answer of a million commas makes a bounded list, not a million entries.
        QTest::newRow("hostile answer is bounded")
            << "{'id':'Q','isUpload':true,'answer':'" + QByteArray(1000 * 1000, ',') + "'}"
            << QStringList(200, QString()) << QStringList(200, QString());
    }
    void fileAnswer() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, suffixes);
        QStringList gotIds, gotSuffixes;
        for (const FileUploadInfo &f : QuestionnaireInfo::fromJson(obj(input.constData())).fileInfoList()) {
            gotIds << f.id.value_or("?");
            gotSuffixes << f.fileSuffix.value_or("?");
            QVERIFY(!f.fileName && !f.fileUrl && !f.fileSize && !f.createTime);
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotSuffixes, suffixes);
    }

    void answerWriter() {
        AnswerInfo a;
        a.qnrId = "N";
        a.queId = "Q";
        a.options = "a,b";
        QCOMPARE(dump(a.toJson()), QString("{'qnrId':'N','queId':'Q','options':'a,b','content':null}"));
    }

    void versionAnswer_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("fractional size") << QByteArray("{'path':'u','hasUpdate':true,'fileSize':35.5,'content':'c','isForce':true}") << false;
        QTest::newRow("whole size is the same size") << QByteArray("{'path':'u','hasUpdate':true,'fileSize':35,'content':'c','isForce':true}") << false;
        QTest::newRow("no size") << QByteArray("{'path':'u','hasUpdate':true,'content':'c','isForce':true}") << false;
        QTest::newRow("size as text fails") << QByteArray("{'fileSize':'35.5'}") << true;
        QTest::newRow("size as boolean fails") << QByteArray("{'fileSize':true}") << true;
        QTest::newRow("version as number fails") << QByteArray("{'version':2}") << true;
        QTest::newRow("hasUpdate as text fails") << QByteArray("{'hasUpdate':'true'}") << true;
    }
    void versionAnswer() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, AppRemoteVersionInfo::fromJson(o));
            return;
        }
        const auto v = AppRemoteVersionInfo::fromJson(o);
        QCOMPARE(v.path, QString("u"));
        QVERIFY(v.hasUpdate && v.isForce);
        QCOMPARE(v.content, QString("c"));
        const auto empty = AppRemoteVersionInfo::fromJson(obj("{}"));
        QVERIFY(!empty.path && !empty.hasUpdate && !empty.isForce);
        QCOMPARE(empty.content, QString(""));
    }

    void certification_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing") << QByteArray("null") << false << "";
        QTest::newRow("empty map") << QByteArray("{}") << false << "";
        QTest::newRow("passed") << QByteArray("{'id':'C','status':'2','lawyerCoName':'律所','cardImageFrontUrl':'f'}") << false << "2";
        QTest::newRow("list fails") << QByteArray("[]") << true << "";
        QTest::newRow("dropped id number fails") << QByteArray("{'id':1}") << true << "";
        QTest::newRow("dropped image url number fails") << QByteArray("{'certificationImageUrl':1}") << true << "";
        QTest::newRow("refuse reason number fails") << QByteArray("{'refuseReason':1}") << true << "";
    }
    void certification() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(QString, status);
        const json::value v = fixture::value(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CertificationInfo::fromJson(v));
            return;
        }
        const auto c = CertificationInfo::fromJson(v);
        QCOMPARE(c.status, status);
        QCOMPARE(c.authorTime, QString(""));
        QVERIFY(!c.authorTime.isNull());
        QVERIFY(!c.refuseReason);
    }

    void smallReaders() {
        const auto code = ImageCodeInfo::fromJson(obj("{'codeImage':'iVBOR','imgCode':'ab12','id':'I'}"));
        QCOMPARE(dump(code.toJson()), QString("{'codeImage':'iVBOR','imgCode':'ab12','id':'I'}"));
        for (const char *bad : {"{'imgCode':'a','id':'I'}", "{'codeImage':'x','imgCode':1,'id':'I'}", "{'codeImage':'x','imgCode':'a'}"})
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, ImageCodeInfo::fromJson(obj(bad)));

        const auto device = RecentLoginDevice::fromJson(obj("{'id':'D','model':'ThinkPad','deviceId':'dev'}"));
        QCOMPARE(device.loginTime, QString(""));
        QVERIFY(!device.loginTime.isNull());
        QVERIFY(!device.isCurrentDevice);
        QCOMPARE(dump(device.toJson()),
                 QString("{'id':'D','model':'ThinkPad','devicePlatform':'','brand':'','deviceId':'dev','loginTime':''}"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, RecentLoginDevice::fromJson(obj("{'loginTime':1}")));

        const auto help = HelpItemInfo::fromJson(obj("{'title':'如何接单'}"));
        QCOMPARE(dump(help.toJson()), QString("{'id':'0','title':'如何接单','content':''}"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, HelpItemInfo::fromJson(obj("{'id':'1'}")));

        const auto feedback = HelpFeedbackInfo::fromJson(obj("{'reply':null,'advice':'建议'}"));
        QCOMPARE(dump(feedback.toJson()), QString("{'advice':'建议','reply':null}"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, HelpFeedbackInfo::fromJson(obj("{'reply':'好'}")));

        const auto licence = BusinessLicenseInfo::fromJson(obj("{'address':'a','registCode':'91','sellerFullName':'公司','legalPerson':'法人'}"));
        QCOMPARE(licence.registCode, QString("91"));
        QCOMPARE(licence.legalPerson, QString("法人"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BusinessLicenseInfo::fromJson(obj("{'establishmentDate':20200101}")));

        const auto card = IDCardInfo::fromJson(obj("{'birthday':'1990','address':'地','nation':'汉','sex':'男','name':'张','id':'110','expiryDate':'2030','issAuthority':'局','issDate':'2020'}"));
        QCOMPARE(card.id, QString("110"));
        QCOMPARE(card.sex, QString("男"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, IDCardInfo::fromJson(obj("{'name':1}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, IDCardInfo::fromJson(obj("{'issDate':[]}")));
    }
};

QTEST_GUILESS_MAIN(TestAccountInfo)
#include "tst_account_info.moc"
