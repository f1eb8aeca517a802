#include <QtTest>

#include "model/entity/address_info.h"
#include "model/entity/company_review_info.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

Q_DECLARE_METATYPE(std::optional<CompanyReviewStatus>)

namespace {
const char *const kMember = "{'employeeName':'王','id':'E1','role':'0','mobile':'138','status':'1','headImgUrl':'h',"
                            "'ecId':'EC1','isHideMobile':'0','orderReceivingStatus':'2','isQualificationCertification':'1',"
                            "'isRealNameAuthentication':'1','description':'简介'}";
}

class TestAddressInfo : public QObject {
    Q_OBJECT
private slots:
    void memberFlags_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("certified");
        QTest::newRow("'1'") << QByteArray("'1'") << true;
        QTest::newRow("'0'") << QByteArray("'0'") << false;
        QTest::newRow("number 1") << QByteArray("1") << false;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("list") << QByteArray("['1']") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void memberFlags() {
        QFETCH(QByteArray, value);
        QFETCH(bool, certified);
        const QByteArray input = "{'id':'E','role':'1','ecId':'C','isQualificationCertification':" + value +
                                 ",'isRealNameAuthentication':" + value + "}";
        const Emp e = Emp::fromJson(obj(input.constData()));
        QCOMPARE(e.isQualificationCertification, certified);
        QCOMPARE(e.isRealNameAuthentication, certified);
    }

    void memberDefaultsAndWriter() {
        const Emp bare = Emp::fromJson(obj("{'id':'E','role':'-1','ecId':'C'}"));
        QCOMPARE(bare.orderReceivingStatus, QString("1"));
        QCOMPARE(bare.description, QString(""));
        QVERIFY(!bare.myRole);
        const Emp full = Emp::fromJson(obj(kMember));
        QCOMPARE(dump(full.toJson()),
                 QString("{'employeeName':'王','id':'E1','role':'0','mobile':'138','status':'1','headImgUrl':'h','ecId':'EC1',"
                         "'orderReceivingStatus':'2','isQualificationCertification':true,'isRealNameAuthentication':true,"
                         "'isHideMobile':'0'}"));
    }

    void memberFails_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("no id") << QByteArray("{'role':'0','ecId':'C'}");
        QTest::newRow("no role") << QByteArray("{'id':'E','ecId':'C'}");
        QTest::newRow("no ecId") << QByteArray("{'id':'E','role':'0'}");
        QTest::newRow("role number") << QByteArray("{'id':'E','role':0,'ecId':'C'}");
        QTest::newRow("id null") << QByteArray("{'id':null,'role':'0','ecId':'C'}");
        QTest::newRow("description number") << QByteArray("{'id':'E','role':'0','ecId':'C','description':1}");
    }
    void memberFails() {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Emp::fromJson(obj(input.constData())));
    }

    void addressBookItem() {
        const QByteArray input = QByteArray("{'companyId':'CO','role':'-1','businessType':'2','status':'1','totalNewEmployee':'3',"
                                            "'company':{'id':'CO','companyName':'律所'},'empList':[") +
                                 kMember + "," + kMember + "]}";
        const AddressListItem item = AddressListItem::fromJson(obj(input.constData()));
        QCOMPARE(item.empList.size(), 2);
        for (const Emp &e : item.empList)
            QCOMPARE(e.myRole, QString("-1"));
        QCOMPARE(item.totalNewEmployee, 3);
        const QString written = dump(item.toJson());
        QVERIFY(written.startsWith("{'companyId':'CO','role':'-1','businessType':'2','status':'1','empList':[{"));
        // The organisation is written in its own five-key form.
        QVERIFY(written.endsWith("'totalNewEmployee':3,'company':{'id':'CO','companyName':'律所','nickName':null,"
                                 "'businessType':null,'role':null}}"));
        QCOMPARE(item.company.id, QString("CO"));

        // A member that cannot be read fails the whole item, as does a missing organisation.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressListItem::fromJson(obj("{'company':{'id':'C'},'empList':[{'id':'E'}]}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressListItem::fromJson(obj("{'empList':[]}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressListItem::fromJson(obj("{'company':'CO'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressListItem::fromJson(obj("{'company':{}}"))); // organisation without id
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressListItem::fromJson(obj("{'company':{'id':'C'},'totalNewEmployee':[]}")));
        QCOMPARE(AddressListItem::fromJson(obj("{'company':{'id':'C'},'empList':'none'}")).empList.size(), 0);
    }

    void smallRecords() {
        const auto apply = EmpApplyItem::fromJson(obj("{'mobile':'139','employeeName':'李','employeeId':'E','headImg':'h','id':'A'}"));
        QCOMPARE(dump(apply.toJson()), QString("{'id':'A','employeeId':'E','employeeName':'李','mobile':'139','headImg':'h'}"));
        const auto hit = OrganizationItem::fromJson(obj("{'businessType':'4.1','id':'O'}"));
        QCOMPARE(dump(hit.toJson()), QString("{'id':'O','companyName':null,'businessType':'4.1'}"));
        const auto handler = CompanyMember::fromJson(obj("{'employeeId':'E','employeeName':'赵'}"));
        QCOMPARE(handler.employeeName, QString("赵"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, OrganizationItem::fromJson(obj("{'companyName':'x'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyMember::fromJson(obj("{'employeeId':'E'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyMember::fromJson(obj("{'employeeName':'赵'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, EmpApplyItem::fromJson(obj("{'headImg':5}")));
    }

    void areaTree() {
        const AddressInfo node = AddressInfo::fromJson(
            obj("{'id':'11','text':'北京','nodes':[{'id':'1101','text':'市辖区','isSelect':true,'nodes':"
                "[{'id':'110101','text':'东城'},{'id':'110102','text':'西城'}]},{'id':'1102','text':'县'}]}"));
        QVERIFY(!node.isSelect);
        QVERIFY(!node.isExpanded);
        QVERIFY(node.nodes[0].isSelect);
        QCOMPARE(dump(node.nodes[0].toJson()),
                 QString("{'id':'1101','text':'市辖区','nodes':[{'id':'110101','text':'东城','nodes':[],'isSelect':false},"
                         "{'id':'110102','text':'西城','nodes':[],'isSelect':false}],'isSelect':true}"));

        const QList<AddressIds> ids = AddressIds::build({node, AddressInfo(QString("31"), QString("上海"), {}, true)});
        QCOMPARE(ids.size(), 2);
        QCOMPARE(dump(ids[0].toJson()), QString("{'provinceId':'11','cityId':'1101','districtId':'110101'}"));
        QCOMPARE(ids[0].addressInfo->text, QString("东城"));
        QCOMPARE(dump(ids[1].toJson()), QString("{'provinceId':'31','cityId':null,'districtId':null}"));
        QCOMPARE(ids[1].addressInfo->text, QString("上海"));

        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressInfo::fromJson(obj("{'isSelect':'true'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressInfo::fromJson(obj("{'nodes':[{'text':1}]}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AddressInfo::fromJson(obj("{'nodes':[3]}")));
    }

    void reviewStates_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<std::optional<CompanyReviewStatus>>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("join judged by approveStatus")
            << QByteArray("{'joinId':'J','status':'1','approveStatus':'2'}") << std::optional(CompanyReviewStatus::rejected) << "审核不通过";
        QTest::newRow("creation judged by status")
            << QByteArray("{'createId':'C','status':'1','approveStatus':'2'}") << std::optional(CompanyReviewStatus::passed) << "审核通过";
        QTest::newRow("join withdrawn") << QByteArray("{'approveStatus':'8'}") << std::optional(CompanyReviewStatus::revoked) << "已取消";
        QTest::newRow("creation cancelled") << QByteArray("{'createId':'C','status':'3'}") << std::optional(CompanyReviewStatus::cancelled) << "已取消";
        QTest::newRow("under review") << QByteArray("{'approveStatus':'0'}") << std::optional(CompanyReviewStatus::underReview) << "审核中";
        QTest::newRow("5 is none, shown under review") << QByteArray("{'approveStatus':'5'}") << std::optional<CompanyReviewStatus>() << "审核中";
        QTest::newRow("absent is none") << QByteArray("{}") << std::optional<CompanyReviewStatus>() << "审核中";
    }
    void reviewStates() {
        QFETCH(QByteArray, input);
        QFETCH(std::optional<CompanyReviewStatus>, state);
        QFETCH(QString, label);
        const auto info = CompanyReviewInfo::fromJson(obj(input.constData()));
        QCOMPARE(info.reviewStatus(), state);
        QCOMPARE(getCompanyReviewStatusLabel(info.reviewStatus()), label);
        if (state)
            QCOMPARE(getCompanyReviewStatus(getCompanyReviewStatusCode(state)), state);
    }

    void joinDetail() {
        const auto d = CompanyJoinReviewInfoDetail::fromJson(
            obj("{'id':'1','companyId':'CO','employeeName':'n','createTime':'t','approveStatus':'8','approveRemark':'r'}"));
        QCOMPARE(d.reviewStatus(), CompanyReviewStatus::revoked);
        QCOMPARE(d.approveRemark, QString("r"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyJoinReviewInfoDetail::fromJson(obj("{'role':0}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyJoinReviewInfoDetail::fromJson(obj("{'applyPersonMobile':[]}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyReviewInfo::fromJson(obj("{'nickName':1}")));
    }

    void creationDetailAndResubmission() {
        const auto d = CompanyReviewInfoDetail::fromJson(
            obj("{'id':'A','companyName':'调解中心','status':'2','cancelTime':'c','businessType':'4.1','personLimit':'20',"
                "'corporateName':'法人','address':'地址','todoCompanyAnnexList':[{'fileId':'F','typeCode':'1111'}],"
                "'areaEntityList':[{'provinceId':'11'},'raw',3],'reSubmit':'0'}"));
        QCOMPARE(d.reviewStatus(), CompanyReviewStatus::rejected);
        QCOMPARE(d.personLimit, 20);
        QCOMPARE(d.areaEntityList.size(), 3u);
        const json::object written = d.toJson();
        QVERIFY(!written.contains("cancelTime"));
        QCOMPARE(written.size(), 42u); // every field but cancelTime
        QCOMPARE(dump(written.at("areaEntityList")), QString("[{'provinceId':'11'},'raw',3]"));
        QCOMPARE(dump(written.at("todoCompanyAnnexList").as_array()[0].at("typeCode")), QString("'1111'"));

        const CompanyCreateInfo again = CompanyCreateInfo::fromCompanyReviewInfo(d);
        QVERIFY(again.reSubmit);
        QCOMPARE(again.todoCompanyAnnexList, d.todoCompanyAnnexList);
        QCOMPARE(again.businessType(), QString("4.1"));
        QCOMPARE(dump(again.toJson()),
                 QString("{'socialCreditCode':null,'companyName':'调解中心','nickName':null,'corporateName':'法人','corporatePhone':null,"
                         "'corporateIdCard':null,'corporateSex':null,'corporateAddress':null,'corporateBirthday':null,"
                         "'corporateIdCardExpireDate':null,'businessType':'4.1','address':'地址','serviceAreas':null,"
                         "'serviceAreasName':null,'reSubmit':true,'personLimit':-1,'todoCompanyAnnexList':[{'caseId':null,"
                         "'createTime':null,'fileId':'F','fileName':null,'fileSize':null,'fileSuffix':null,'fileUrl':null,"
                         "'id':null,'modifyTime':null,'modifyUserId':null,'modifyUserName':null,'typeCode':'1111'}]}"));

        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyReviewInfoDetail::fromJson(obj("{'todoEdit':true}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyReviewInfoDetail::fromJson(obj("{'personLimit':{}}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CompanyReviewInfoDetail::fromJson(obj("{'todoCompanyAnnexList':[[]]}")));
        QCOMPARE(CompanyReviewInfoDetail::fromJson(obj("{'areaEntityList':'x'}")).areaEntityList.size(), 0u);
    }

    void createInfoTypes_data() {
        QTest::addColumn<std::optional<QString>>("businessType");
        QTest::addColumn<QString>("written");
        QTest::newRow("mediation") << std::optional<QString>("1") << "1";
        QTest::newRow("law firm") << std::optional<QString>("2") << "2";
        QTest::newRow("external mediation") << std::optional<QString>("4.1") << "4.1";
        QTest::newRow("4 is no type") << std::optional<QString>("4") << "";
        QTest::newRow("none") << std::optional<QString>() << "";
    }
    void createInfoTypes() {
        QFETCH(std::optional<QString>, businessType);
        QFETCH(QString, written);
        CompanyReviewInfoDetail d;
        d.businessType = businessType;
        const CompanyCreateInfo c = CompanyCreateInfo::fromCompanyReviewInfo(d);
        QCOMPARE(c.businessType(), written);
        QCOMPARE(c.toJson().at("businessType"), json::value(written.toStdString()));
        QCOMPARE(c.toJson().at("personLimit"), json::value(-1));
        const CompanyCreateInfo fresh;
        QVERIFY(!fresh.reSubmit);
        QCOMPARE(fresh.businessType(), QString(""));
    }
};

QTEST_GUILESS_MAIN(TestAddressInfo)
#include "tst_address_info.moc"
