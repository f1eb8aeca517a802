#include <QtTest>

#include "model/entity/case_review_execution_info.h"
#include "model/entity/case_review_litigation_info.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

namespace {
// The writer's keys in their order, without values.
QStringList keysOf(const json::object &o) {
    QStringList keys;
    for (const auto &kv : o)
        keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
    return keys;
}
} // namespace

class TestCaseReviewLitigationInfo : public QObject {
    Q_OBJECT
private slots:
    void litigationReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("won");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("defendantPresent");
        QTest::newRow("won judgment") << QByteArray("{'judgmentResult':'1'}") << false << true << 0.0 << false;
        QTest::newRow("lost judgment '2'") << QByteArray("{'judgmentResult':'2'}") << false << false << 0.0 << false;
        // A number is read as its text would be: 1 is won (and written back as "1"), 2 lost.
        QTest::newRow("number 1 is won") << QByteArray("{'judgmentResult':1}") << false << true << 0.0 << false;
        QTest::newRow("number 2 is lost") << QByteArray("{'judgmentResult':2}") << false << false << 0.0 << false;
        QTest::newRow("amount NaN text is 0") << QByteArray("{'judgmentAmount':'NaN'}") << false << false << 0.0 << false;
        QTest::newRow("absent is lost") << QByteArray("{}") << false << false << 0.0 << false;
        QTest::newRow("amount numeric text") << QByteArray("{'judgmentAmount':'1200.50'}") << false << false << 1200.5 << false;
        QTest::newRow("amount integer") << QByteArray("{'judgmentAmount':1200}") << false << false << 1200.0 << false;
        QTest::newRow("amount letters is 0") << QByteArray("{'judgmentAmount':'abc'}") << false << false << 0.0 << false;
        QTest::newRow("amount boolean is 0") << QByteArray("{'judgmentAmount':true}") << false << false << 0.0 << false;
        QTest::newRow("defendant present") << QByteArray("{'defendantPresent':true}") << false << false << 0.0 << true;
        QTest::newRow("defendant as text fails") << QByteArray("{'defendantPresent':'true'}") << true << false << 0.0 << false;
        QTest::newRow("isAppeal as number fails") << QByteArray("{'isAppeal':1}") << true << false << 0.0 << false;
        QTest::newRow("annex list as list fails") << QByteArray("{'litigationAnnexList':[]}") << true << false << 0.0 << false;
        QTest::newRow("court name number fails") << QByteArray("{'courtName':3}") << true << false << 0.0 << false;
        QTest::newRow("file element not a map fails") << QByteArray("{'fileIds':['a']}") << true << false << 0.0 << false;
    }
    void litigationReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(bool, won);
        QFETCH(double, amount);
        QFETCH(bool, defendantPresent);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseReviewLitigationInfo::fromJson(o));
            return;
        }
        const auto r = CaseReviewLitigationInfo::fromJson(o);
        QCOMPARE(r.judgmentResult, won);
        QCOMPARE(r.judgmentAmount, amount);
        QCOMPARE(r.defendantPresent, defendantPresent);
        const json::object written = r.toJson();
        QCOMPARE(written.at("judgmentResult"), json::value(won ? "1" : "2"));
        QVERIFY(written.at("judgmentAmount").is_double()); // a number, never the text it came as
        QCOMPARE(written.at("judgmentAmount").as_double(), amount);
        QVERIFY(written.at("litigationAnnexList").is_null());
    }

    void writerKeyOrder() {
        const auto r = CaseReviewLitigationInfo::fromJson(obj(
            "{'id':'1','courtFilingFee':5,'mediationDate':'d','mediationAmount':7,'judgeName':'j','fileIds':[{'fileId':'F'}],"
            "'litigationAnnexList':'a,b','announceFee':'12'}"));
        QCOMPARE(r.fileIds.size(), 1);
        QCOMPARE(r.fileIds[0].id, QString("F"));
        QCOMPARE(r.courtFilingFee, 5.0);
        QCOMPARE(r.mediationAmount, 7.0);
        QCOMPARE(r.judgeName, QString("j"));
        const json::object w = r.toJson();
        QCOMPARE(keysOf(w).join(','),
                 QString("id,caseId,caseNo,lawyerCoId,lawyerCoName,lawyerId,lawyerName,lawyerIdCard,lawyerPhone,courtName,"
                         "courtAddress,caseApplyDate,dismissSuitReason,dismissSuitDate,casePreNo,preMediateDate,caseLitigationNo,"
                         "caseReceivingDate,nolleProsequiReason,nolleProsequiDate,lawsuitRejectedReason,lawsuitRejectedDate,"
                         "trialSessionsDate,trialSessionsResult,defendantPresent,judgmentResult,isAnnounced,announceFee,"
                         "announceTime,announceRemark,judgmentAnnounceFee,judgmentAnnounceTime,judgmentAnnounceRemark,isAppeal,"
                         "judgmentAmount,judgmentDate,judgmentEffectiveDate,createTime,modifyUserId,modifyUserName,modifyTime,"
                         "loseTheLawsuitReason,litigationAnnexList"));
        QCOMPARE(dump(w.at("announceFee")), QString("12.0"));
        QCOMPARE(w.at("litigationAnnexList"), json::value("a,b"));
    }

    void executionReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("full record")
            << QByteArray("{'id':'1','courtName':'c','judgeName':'j','caseExecutionNo':'n','executionFilingFee':'30',"
                          "'executionRepaymentAmount':'lots','isRepayment':true,'fileIds':[{'id':'F'}]}")
            << false;
        QTest::newRow("dropped court name as number fails") << QByteArray("{'courtName':1}") << true;
        QTest::newRow("dropped applyDate as list fails") << QByteArray("{'applyDate':[]}") << true;
        QTest::newRow("dropped modifyTime as object fails") << QByteArray("{'modifyTime':{}}") << true;
        QTest::newRow("repayment flag as text fails") << QByteArray("{'isRepayment':'true'}") << true;
        QTest::newRow("settlement date number fails") << QByteArray("{'settlementDate':20240101}") << true;
    }
    void executionReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseReviewExecutionInfo::fromJson(o));
            return;
        }
        const auto r = CaseReviewExecutionInfo::fromJson(o);
        QCOMPARE(r.judgeName, QString("j"));
        QCOMPARE(r.caseExecutionNo, QString("n"));
        QCOMPARE(r.executionFilingFee, 30.0);
        QVERIFY(r.isRepayment);
        QCOMPARE(r.fileIds.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCaseReviewLitigationInfo)
#include "tst_case_review_litigation_info.moc"
