/*
 * Checks the reading of an external mediation case with its nested records, the mapping between
 * status codes and statuses, and the contact records with their writer. A case is read by
 * ExternalMediationInfo::fromJson and reduced to one line with nine parts split by "|", so a row
 * can state the whole result or just "TypeError". Nested records follow two rules: a value of the
 * wrong shape is ignored where a single record is expected, but fails inside a list. Contacts are
 * checked field by field and through their JSON.
 */
#include <QtTest>
#include "model/entity/external_mediation_info.h"
#include "record_fixture.h"

using fixture::str;

class TestExternalMediationInfo : public QObject {
    Q_OBJECT
private slots:
    void statusCodes_data() {
        // An invalid QVariant stands for a missing code, which keeps it apart from a code that is
        // present but unknown. Statuses travel as int, so the enum needs no meta type declaration.
        QTest::addColumn<QVariant>("code"); // invalid: null
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("writtenBack"); // invalid: null
        QTest::newRow("381") << QVariant("381") << int(ExternalMediationStatus::repaymentAgreement) << QVariant("381");
        QTest::newRow("383") << QVariant("383") << int(ExternalMediationStatus::repayment) << QVariant("383");
        QTest::newRow("385") << QVariant("385") << int(ExternalMediationStatus::delay) << QVariant("385");
        QTest::newRow("391") << QVariant("391") << int(ExternalMediationStatus::completed) << QVariant("391");
        QTest::newRow("392") << QVariant("392") << int(ExternalMediationStatus::closed) << QVariant("392");
        // Codes without a status of their own fall back to the default, and the default has no
        // code to write. Reading 380 and writing it back therefore gives nothing: the original
        // code is lost.
        QTest::newRow("380") << QVariant("380") << int(ExternalMediationStatus::defaultStatus) << QVariant();
        QTest::newRow("300") << QVariant("300") << int(ExternalMediationStatus::defaultStatus) << QVariant();
        QTest::newRow("empty") << QVariant("") << int(ExternalMediationStatus::defaultStatus) << QVariant();
        QTest::newRow("null") << QVariant() << int(ExternalMediationStatus::defaultStatus) << QVariant();
    }
    void statusCodes() {
        QFETCH(QVariant, code);
        QFETCH(int, status);
        QFETCH(QVariant, writtenBack);
        const auto s = getExternalMediationStatus(code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt);
        QCOMPARE(int(s), status);
        const auto back = getExternalMediationStatusCode(s);
        QCOMPARE(back.has_value(), writtenBack.isValid());
        if (back)
            QCOMPARE(*back, writtenBack.toString());
        // A missing status is a separate case from the default status, yet both give no code.
        QCOMPARE(getExternalMediationStatusCode(std::nullopt), std::nullopt);
    }

    void caseReading_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // id|stage code|amounts|settled|debtors|record|repayment|annexes|package
        // Amounts may come as text or number: '1000' and -5 give "1000,-5". The repayment mode '2'
        // is printed as true, and an annex's fileId ends up in its id. caseReviewRecord is given
        // here but is not part of the compared line.
        QTest::newRow("full case")
            << QByteArray("{'caseId':'c','caseNo':'N','debtorName':'王','delegationAmount':'1000','remainingAmount':-5,"
                          "'mediatorName':'x','mediationStatus':'381','isReviewing':true,'preTermSettlement':true,"
                          "'debtorDtoList':[{'debtorName':'王'},{'debtorName':'赵'}],"
                          "'caseReviewRecord':{'id':'r','caseStage':'391'},'mediateRecord':{'id':'mr','content':'谈妥'},"
                          "'repaymentInfo':{'agreedRepaymentAmount':800,'repaymentMode':'2'},"
                          "'annexes':[{'fileId':'f1'}],'assetPackageId':'p','projectEvidenceId':'e'}")
            << "c|381|1000,-5|true|王,赵|mr:谈妥|true|f1|p,e";
        // Absent amounts become 0 and the flag false, while texts stay null. The two empty parts
        // between the bars are the debtor list and the annex list.
        QTest::newRow("empty case") << QByteArray("{}") << "null|null|0,0|false||none|none||null,null";
        // For a single nested record, a value that is no object counts as absent. This row and the
        // next three show it for text, a list, null and a number.
        QTest::newRow("repayment as text ignored") << QByteArray("{'repaymentInfo':'x'}") << "null|null|0,0|false||none|none||null,null";
        QTest::newRow("repayment as list ignored") << QByteArray("{'repaymentInfo':[1]}") << "null|null|0,0|false||none|none||null,null";
        QTest::newRow("record null ignored") << QByteArray("{'mediateRecord':null}") << "null|null|0,0|false||none|none||null,null";
        QTest::newRow("review record not an object ignored") << QByteArray("{'caseReviewRecord':5}") << "null|null|0,0|false||none|none||null,null";
        // Once the value is an object the leniency ends: a field of the wrong type inside it fails
        // the entire case.
        QTest::newRow("repayment map read strictly") << QByteArray("{'repaymentInfo':{'caseNo':5}}") << "TypeError";
        QTest::newRow("record map read strictly") << QByteArray("{'mediateRecord':{'content':1}}") << "TypeError";
        QTest::newRow("reviewing flag as text fails") << QByteArray("{'isReviewing':'true'}") << "TypeError";
        // This key must still be text, even though its value is not kept.
        QTest::newRow("dropped position as number fails") << QByteArray("{'creditorLegalPersonPosition':1}") << "TypeError";
        QTest::newRow("review record rejected") << QByteArray("{'caseReviewRecord':{'reviewStatus':1}}") << "TypeError";
        // List elements get no such leniency. A text among the debtors fails, and so does a null
        // among the annexes, although mediateRecord may be null.
        QTest::newRow("debtor element not an object fails") << QByteArray("{'debtorDtoList':['王']}") << "TypeError";
        QTest::newRow("debtor phone as number fails") << QByteArray("{'debtorDtoList':[{'debtorPhone':138}]}") << "TypeError";
        QTest::newRow("annex element not an object fails") << QByteArray("{'annexes':[null]}") << "TypeError";
    }
    void caseReading() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = ExternalMediationInfo::fromJson(fixture::obj(input));
                     QStringList debtors, annexes;
                     for (const auto &d : r.debtorDtoList)
                         debtors << str(d.debtorName);
                     for (const auto &f : r.annexes)
                         annexes << str(f.id);
                     // The order of the parts has to follow the legend at the "expected" column.
                     // The two optional records are tested before they are dereferenced and print
                     // "none" when absent.
                     return QStringList{str(r.caseId), str(getExternalMediationStatusCode(r.mediationStatus)),
                                        str(r.delegationAmount) + u',' + str(r.remainingAmount), str(r.preTermSettlement),
                                        debtors.join(u','),
                                        r.mediateRecord ? str(r.mediateRecord->id) + u':' + str(r.mediateRecord->content)
                                                        : QStringLiteral("none"),
                                        r.repaymentInfo ? str(r.repaymentInfo->repaymentMode) : QStringLiteral("none"),
                                        annexes.join(u','), str(r.assetPackageId) + u',' + str(r.projectEvidenceId)}
                         .join(u'|');
                 }),
                 expected);
    }

    void contacts_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("isConnect");
        QTest::addColumn<int>("connectType");
        QTest::addColumn<bool>("isMan");
        // An absent or null isConnect is filled with "0", so the field is not null after reading.
        // The type stays unknown, because only "1" and "2" have a meaning here.
        QTest::newRow("no connect key") << QByteArray("{'name':'甲'}") << "0" << int(ContactConnectType::unknown) << false;
        QTest::newRow("connect null") << QByteArray("{'isConnect':null,'sex':'女'}") << "0" << int(ContactConnectType::unknown) << false;
        QTest::newRow("reachable man") << QByteArray("{'isConnect':'1','sex':'男'}") << "1" << int(ContactConnectType::yes) << true;
        QTest::newRow("not reachable") << QByteArray("{'isConnect':'2'}") << "2" << int(ContactConnectType::no) << false;
        // The raw text "3" is kept although its type is unknown, so a reader of the field still
        // sees what was sent.
        QTest::newRow("3 is unknown") << QByteArray("{'isConnect':'3'}") << "3" << int(ContactConnectType::unknown) << false;
    }
    void contacts() {
        QFETCH(QByteArray, input);
        QFETCH(QString, isConnect);
        QFETCH(int, connectType);
        QFETCH(bool, isMan);
        const auto c = MediationContactInfo::fromJson(fixture::obj(input));
        QCOMPARE(str(c.isConnect), isConnect);
        QCOMPARE(int(c.connectType()), connectType);
        QCOMPARE(c.isMan(), isMan);
    }

    void contactWriterOrderAndFailures() {
        // The input order differs from the written one, so the comparison fixes the writer's key
        // order. Keys that were not sent are written as null, apart from isConnect, which shows
        // its default '0'.
        const auto c = MediationContactInfo::fromJson(
            fixture::obj("{'isSelf':true,'idCard':'110','name':'甲','createCoId':'co','relatedIdCard':'220','phone':'138'}"));
        QCOMPARE(fixture::dump(c.toJson()),
                 "{'id':null,'name':'甲','phone':'138','relationship':null,'sex':null,'isConnect':'0','createCoId':'co',"
                 "'createCoName':null,'relatedIdCard':'220','idCard':'110','isSelf':true}");
        // A new contact from the page's own map reads like any other.
        const auto fresh = MediationContactInfo::fromJson(fixture::obj("{'createCoId':'co','createCoName':'机构','relatedIdCard':'220'}"));
        QCOMPARE(fresh.isSelf, false);
        QCOMPARE(str(fresh.isConnect), "0");
        // One wrong type per literal: a number for the connect code, text for the flag, a number
        // for the phone and an object for the sex. None of them is converted.
        for (const char *bad : {"{'isConnect':1}", "{'isSelf':'true'}", "{'phone':13800000000}", "{'sex':{}}"})
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, MediationContactInfo::fromJson(fixture::obj(bad)));
    }
};

QTEST_GUILESS_MAIN(TestExternalMediationInfo)
#include "tst_external_mediation_info.moc"
