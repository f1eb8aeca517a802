#include <QtTest>
#include "model/entity/case_repayment_info.h"
#include "model/entity/repayment_info.h"
#include "record_fixture.h"

using fixture::str;

namespace {
QString describe(const RepaymentInfo &r) {
    return QStringList{r.caseNo, r.settleCertificateUrl, str(r.repaymentAmount), str(r.instalmentCount),
                       str(r.instalmentDate), str(r.agreedRepaymentAmount), str(r.agreedRepaymentDate),
                       str(r.repaymentMode), r.creditorName, str(r.repaymentCompanyName),
                       str(getPaymentModeEnumCode(r.paymentMode)), str(r.paymentBankCardNo), str(r.repaymentDate)}
        .join(u'|');
}
QString describe(const CaseRepaymentInfo &r) {
    return QStringList{str(r.caseId), str(getCaseRepaymentStatusCode(r.repaymentStatus)), str(r.creditorName),
                       str(r.debtorName), str(r.agreedRepaymentAmount), str(r.agreedRepaymentDate), str(r.isInvalid),
                       getRepaymentSourceTypeDesc(r.sourceType)}
        .join(u'|');
}
QString describe(const CaseRepaymentSearchCondition &r) {
    QStringList out{str(r.totalElements)};
    for (const auto &[status, count] : r.processNumber)
        out << getCaseRepaymentStatusDesc(status) + u'=' + str(count);
    return out.join(u'|');
}
QString describe(const CaseRepaymentInfoDetail &r) {
    QStringList out{str(r.caseId), str(r.caseNo), str(r.disposalAmount), str(r.agreedRepaymentAmount),
                    str(r.agreedRepaymentDate), getCaseRepaymentStatusDesc(r.repaymentStatus), str(r.repaymentAmount),
                    str(r.remainingAmount), str(r.repaymentMode), str(r.instalmentCount)};
    for (const auto &rec : r.repaymentRecordList)
        out << u'[' + QStringList{str(rec.repaymentAmount), str(rec.repaymentDate), str(rec.certificateUrl),
                                  str(rec.certificateName), getCaseRepaymentReviewStatusDesc(rec.reviewStatus)}
                          .join(u',') + u']';
    return out.join(u'|');
}
QString describe(const CaseTodoRepaymentInfo &r) {
    return QStringList{str(r.creditorName), str(r.debtorName), str(r.agreedRepaymentAmount), str(r.agreedRepaymentDate),
                       str(r.alreadyRepaymentAmount), r.repaymentDateStr()}
        .join(u'|');
}
} // namespace

class TestRepaymentInfo : public QObject {
    Q_OBJECT
private slots:
    void codeTables() {
        // Every code reads back to its value, and the texts stay with their values.
        for (const auto &row : kPaymentModeTable)
            QCOMPARE(getPaymentModeEnumCode(row.value), QString::fromLatin1(row.code));
        QCOMPARE(getPaymentModeEnumDesc(PaymentModeEnum::alipay), QStringLiteral("支付宝"));
        QCOMPARE(getPaymentModeEnumDesc(std::nullopt), QString());
        QCOMPARE(getPaymentModeEnumCode(std::nullopt), std::nullopt);

        for (const auto &row : kCaseRepaymentStatusTable)
            QCOMPARE(getCaseRepaymentStatus(getCaseRepaymentStatusCode(row.value)), row.value);
        QCOMPARE(getCaseRepaymentStatus(QStringLiteral("5")), CaseRepaymentStatus::abolished);
        QCOMPARE(getCaseRepaymentStatusDesc(CaseRepaymentStatus::abolished), QStringLiteral("已作废"));
        QCOMPARE(getCaseRepaymentStatusCode(CaseRepaymentStatus::abolished), QStringLiteral("5"));
        for (const char *code : {"4", "", " 1", "01"})
            QCOMPARE(getCaseRepaymentStatus(QString::fromLatin1(code)), std::nullopt);
        QCOMPARE(getCaseRepaymentStatus(std::nullopt), std::nullopt);
        QCOMPARE(getCaseRepaymentStatusDesc(std::nullopt), QString());
        QCOMPARE(getCaseRepaymentStatusCode(std::nullopt), std::nullopt);

        QCOMPARE(getRepaymentSourceType(QStringLiteral("4")), RepaymentSourceType::prepayment);
        QCOMPARE(getRepaymentSourceType(QStringLiteral("5")), RepaymentSourceType::prepayment);
        QCOMPARE(getRepaymentSourceType(QStringLiteral("6")), RepaymentSourceType::execution);
        QCOMPARE(getRepaymentSourceType(QStringLiteral("1")), std::nullopt);
        QCOMPARE(getRepaymentSourceType(std::nullopt), std::nullopt);
        QCOMPARE(getRepaymentSourceTypeDesc(RepaymentSourceType::prepayment), QStringLiteral("提前还款"));
        QCOMPARE(getCaseRepaymentReviewStatusDesc(CaseRepaymentReviewStatus::fail), QStringLiteral("审核不通过"));
    }

    void repaymentInfoReading_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty map") << QByteArray("{}") << "||0.0|0|0|0.0|null|false||null|null|null|null";
        QTest::newRow("full") << QByteArray("{'id':'r1','caseNo':'C9','settleCertificateUrl':'u','repaymentAmount':100,"
                                            "'instalmentCount':'3','instalmentDate':15,'agreedRepaymentAmount':'1200.5',"
                                            "'agreedRepaymentDate':'2024-05-01','repaymentMode':'2','creditorName':'银行',"
                                            "'repaymentCompanyName':'甲','paymentMode':'3','paymentBankCardNo':'6222',"
                                            "'repaymentDate':'2024-04-01','remainingAmount':'x','disposalAmount':3.5}")
                              << "C9|u|100|3|15|1200.5|2024-05-01|true|银行|甲|3|6222|2024-04-01";
        QTest::newRow("amount stays fractional") << QByteArray("{'repaymentAmount':99.5}") << "||99.5|0|0|0.0|null|false||null|null|null|null";
        QTest::newRow("instalments as number 2 is one-off") << QByteArray("{'repaymentMode':2}") << "||0.0|0|0|0.0|null|false||null|null|null|null";
        QTest::newRow("payment mode 5 is other") << QByteArray("{'paymentMode':'5'}") << "||0.0|0|0|0.0|null|false||null|5|null|null";
        QTest::newRow("payment mode unknown is other") << QByteArray("{'paymentMode':'9'}") << "||0.0|0|0|0.0|null|false||null|5|null|null";
        QTest::newRow("amount as text fails") << QByteArray("{'repaymentAmount':'100'}") << "TypeError";
        QTest::newRow("dropped id as number fails") << QByteArray("{'id':5}") << "TypeError";
        QTest::newRow("dropped disposal amount as text fails") << QByteArray("{'disposalAmount':'5'}") << "TypeError";
        QTest::newRow("case number as number fails") << QByteArray("{'caseNo':5}") << "TypeError";
        QTest::newRow("instalment count as boolean fails") << QByteArray("{'instalmentCount':true}") << "TypeError";
        QTest::newRow("payment mode as number fails") << QByteArray("{'paymentMode':1}") << "TypeError";
    }
    void repaymentInfoReading() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(RepaymentInfo::fromJson(fixture::obj(input))); }), expected);
    }

    void repaymentInfoWriting_data() {
        QTest::addColumn<QByteArray>("input"); // empty: the plain constructor
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain constructor")
            << QByteArray() << "{'instalmentCount':0,'instalmentDate':0,'agreedRepaymentAmount':0,'agreedRepaymentDate':null,"
                               "'settleCertificateUrl':'','creditorName':'','repaymentAmount':0.0,'repaymentDate':null,"
                               "'paymentBankCardNo':null,'paymentMode':null,'repaymentMode':'1','repaymentCompanyId':null,"
                               "'repaymentCompanyName':null,'repaymentChannel':null}";
        QTest::newRow("read from empty map: no payment mode stays none")
            << QByteArray("{}") << "{'instalmentCount':0,'instalmentDate':0,'agreedRepaymentAmount':0.0,'agreedRepaymentDate':null,"
                                   "'settleCertificateUrl':'','creditorName':'','repaymentAmount':0.0,'repaymentDate':null,"
                                   "'paymentBankCardNo':null,'paymentMode':null,'repaymentMode':'1','repaymentCompanyId':null,"
                                   "'repaymentCompanyName':null,'repaymentChannel':null}";
        QTest::newRow("no NaN or exponent on the wire")
            << QByteArray("{'agreedRepaymentAmount':'NaN','repaymentAmount':6E4,'paymentMode':'5'}")
            << "{'instalmentCount':0,'instalmentDate':0,'agreedRepaymentAmount':0.0,'agreedRepaymentDate':null,"
               "'settleCertificateUrl':'','creditorName':'','repaymentAmount':60000.0,'repaymentDate':null,"
               "'paymentBankCardNo':null,'paymentMode':'5','repaymentMode':'1','repaymentCompanyId':null,"
               "'repaymentCompanyName':null,'repaymentChannel':null}";
        QTest::newRow("integer amount written unchanged, instalments")
            << QByteArray("{'repaymentAmount':100,'repaymentMode':'2','paymentMode':'1','caseNo':'not written'}")
            << "{'instalmentCount':0,'instalmentDate':0,'agreedRepaymentAmount':0.0,'agreedRepaymentDate':null,"
               "'settleCertificateUrl':'','creditorName':'','repaymentAmount':100,'repaymentDate':null,"
               "'paymentBankCardNo':null,'paymentMode':'1','repaymentMode':'2','repaymentCompanyId':null,"
               "'repaymentCompanyName':null,'repaymentChannel':null}";
    }
    void repaymentInfoWriting() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const RepaymentInfo r = input.isEmpty() ? RepaymentInfo() : RepaymentInfo::fromJson(fixture::obj(input));
        QCOMPARE(fixture::dump(r.toJson()), expected);
    }

    void formFilledInfoIsWritten() {
        RepaymentInfo r;
        r.repaymentCompanyId = QStringLiteral("co1");
        r.repaymentChannel = QStringLiteral("1");
        r.paymentMode = PaymentModeEnum::cash;
        r.agreedRepaymentAmount = 300.5;
        const json::object o = r.toJson();
        QCOMPARE(fixture::dump(o.at("repaymentCompanyId")), "'co1'");
        QCOMPARE(fixture::dump(o.at("repaymentChannel")), "'1'");
        QCOMPARE(fixture::dump(o.at("paymentMode")), "'4'");
        QCOMPARE(fixture::dump(o.at("agreedRepaymentAmount")), "300.5");
    }

    void repaymentChannel_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("company");
        const char *ab = "'partyACoId':'A','partyACoName':'甲','partyBCoId':'B','partyBCoName':'乙'";
        QTest::newRow("party A chosen") << QByteArray("{") + ab + ",'repaymentCompanyId':'A'}" << "1" << "甲";
        QTest::newRow("party B chosen") << QByteArray("{") + ab + ",'repaymentCompanyId':'B'}" << "2" << "乙";
        QTest::newRow("no choice goes to B") << QByteArray("{") + ab + "}" << "2" << "乙";
        QTest::newRow("no choice, A without id") << QByteArray("{'partyACoName':'甲','partyBCoId':'B','partyBCoName':'乙'}") << "1" << "甲";
        QTest::newRow("same id: A wins") << QByteArray("{'partyACoId':'X','partyACoName':'甲','partyBCoId':'X','partyBCoName':'乙','repaymentCompanyId':'X'}") << "1" << "甲";
    }
    void repaymentChannel() {
        QFETCH(QByteArray, input);
        QFETCH(QString, value);
        QFETCH(QString, company);
        const auto c = RepaymentChannel::fromJson(fixture::obj(input));
        QCOMPARE(c.repaymentValue(), value);
        QCOMPARE(c.repaymentCompany(), company);
        QCOMPARE(c.repaymentCompanyIds().size(), 2);
        QCOMPARE(c.repaymentCompanyNames(), (QStringList{c.partyACoName, c.partyBCoName}));
    }

    void repaymentChannelWriterAndFailures() {
        const auto c = RepaymentChannel::fromJson(fixture::obj("{'repaymentCompanyId':'B','partyBCoName':'乙','partyACoId':'A'}"));
        QCOMPARE(fixture::dump(c.toJson()),
                 "{'partyACoId':'A','partyACoName':'','partyBCoId':'','partyBCoName':'乙','repaymentCompanyId':'B'}");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, RepaymentChannel::fromJson(fixture::obj("{'partyACoId':1}")));
    }

    void caseRepaymentInfo_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in repayment") << QByteArray("{'caseId':'c','repaymentStatus':'1','agreedRepaymentAmount':'50','sourceType':'5'}")
                                      << "c|1|null|null|50|null|false|提前还款";
        QTest::newRow("invalid overrides the state") << QByteArray("{'repaymentStatus':'1','isInvalid':'1'}")
                                                     << "null|5|null|null|0|null|true|";
        QTest::newRow("invalid as number is ignored") << QByteArray("{'repaymentStatus':'1','isInvalid':1}")
                                                      << "null|1|null|null|0|null|false|";
        QTest::newRow("state 4 unknown") << QByteArray("{'repaymentStatus':'4','sourceType':'1'}") << "null|null|null|null|0|null|false|";
        QTest::newRow("state as number fails") << QByteArray("{'repaymentStatus':1}") << "TypeError";
        QTest::newRow("source as number fails") << QByteArray("{'sourceType':2}") << "TypeError";
    }
    void caseRepaymentInfo() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(CaseRepaymentInfo::fromJson(fixture::obj(input))); }), expected);
    }

    void searchCondition_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object counters")
            << QByteArray("{'totalElements':'12','processNumber':{'0':3,'5':'2','4':9,'x':1}}") << "12|待还款=3|已作废=2";
        QTest::newRow("counters as JSON text")
            << QByteArray("{'processNumber':'{\\'0\\':3,\\'5\\':\\'2\\',\\'4\\':9,\\'x\\':1}'}") << "0|待还款=3|已作废=2";
        QTest::newRow("counters keep the server's order")
            << QByteArray("{'processNumber':{'5':1,'0':4}}") << "0|已作废=1|待还款=4";
        QTest::newRow("counters as list") << QByteArray("{'processNumber':[1,2]}") << "0";
        QTest::newRow("absent") << QByteArray("{}") << "0";
        QTest::newRow("skipped entry is not checked") << QByteArray("{'processNumber':{'9':true}}") << "0";
        QTest::newRow("boolean count fails") << QByteArray("{'processNumber':{'1':true}}") << "TypeError";
        QTest::newRow("text that is no JSON fails") << QByteArray("{'processNumber':'{oops'}") << "FormatError";
        QTest::newRow("JSON text of a list fails") << QByteArray("{'processNumber':'[1]'}") << "TypeError";
        QTest::newRow("total as list fails") << QByteArray("{'totalElements':[]}") << "TypeError";
    }
    void searchCondition() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // The fixture escapes quotes inside the JSON text as \' which must stay a quote after the swap.
        input.replace("\\'", "\\\"");
        QCOMPARE(fixture::outcome([&] { return describe(CaseRepaymentSearchCondition::fromJson(fixture::obj(input))); }), expected);
    }

    void repaymentNote_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("note with payments")
            << QByteArray("{'id':'n','caseId':'c','caseNo':'N','caseStatus':7,'repaymentDate':false,'disposalAmount':'1000',"
                          "'agreedRepaymentAmount':800,'repaymentStatus':'3','repaymentAmount':'200','remainingAmount':600,"
                          "'repaymentMode':'2','instalmentCount':'4','sourceType':'2',"
                          "'repaymentRecordList':[{'repaymentAmount':'100','repaymentDate':'d1','certificateUrl':'a;b',"
                          "'certificateName':'x;y','reviewStatus':'2'},{'reviewStatus':'7'}]}")
            << "c|N|1000|800|null|已超时|200|600|true|4|[100,d1,a;b,x;y,审核不通过]|[0,null,null,null,]";
        QTest::newRow("record list not a list") << QByteArray("{'repaymentRecordList':'x'}") << "null|null|0|0|null||0|0|false|0";
        QTest::newRow("record element not an object fails") << QByteArray("{'repaymentRecordList':[1]}") << "TypeError";
        QTest::newRow("dropped lawyer name as number fails") << QByteArray("{'lawyerName':1}") << "TypeError";
        QTest::newRow("dropped source as number fails") << QByteArray("{'sourceType':1}") << "TypeError";
        QTest::newRow("record review as number fails") << QByteArray("{'repaymentRecordList':[{'reviewStatus':1}]}") << "TypeError";
    }
    void repaymentNote() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(CaseRepaymentInfoDetail::fromJson(fixture::obj(input))); }), expected);
    }

    void todoRepayment_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both counts absent") << QByteArray("{}") << "null|null|0|null|0|0/0期";
        QTest::newRow("second of six")
            << QByteArray("{'repaymentId':'r','creditorName':'甲','debtorName':'乙','agreedRepaymentAmount':'500',"
                          "'agreedRepaymentDate':'2024-06-01','alreadyRepaymentAmount':100.5,'instalmentCount':6,'nowCount':'2'}")
            << "甲|乙|500|2024-06-01|100.5|2/6期";
        QTest::newRow("dropped id card as number fails") << QByteArray("{'debtorIdCard':1}") << "TypeError";
        QTest::newRow("count as object fails") << QByteArray("{'nowCount':{}}") << "TypeError";
    }
    void todoRepayment() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(CaseTodoRepaymentInfo::fromJson(fixture::obj(input))); }), expected);
    }
};

QTEST_GUILESS_MAIN(TestRepaymentInfo)
#include "tst_repayment_info.moc"
