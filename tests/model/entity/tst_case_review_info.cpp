#include <QtTest>
#include "model/entity/case_review_info.h"
#include "record_fixture.h"

using fixture::str;

class TestCaseReviewInfo : public QObject {
    Q_OBJECT
private slots:
    void report_data() {
        QTest::addColumn<QByteArray>("input");
        // id|litigation stage code|external stage code|review|lawyer|description|repayment source
        QTest::addColumn<QString>("expected");
        QTest::newRow("id from reviewer id") << QByteArray("{'id':null,'reviewerId':'rv'}") << "rv|0|null|null|null|已接单|none";
        QTest::newRow("id wins over reviewer id") << QByteArray("{'id':'i','reviewerId':'rv'}") << "i|0|null|null|null|已接单|none";
        QTest::newRow("no id") << QByteArray("{}") << "null|0|null|null|null|已接单|none";
        QTest::newRow("applier when no lawyer") << QByteArray("{'applierName':'代理人'}") << "null|0|null|null|代理人|已接单|none";
        QTest::newRow("lawyer wins") << QByteArray("{'lawyerName':'律师','applierName':'代理人'}") << "null|0|null|null|律师|已接单|none";
        QTest::newRow("won judgment") << QByteArray("{'caseStage':'430','judgmentResult':'1'}") << "null|430|null|null|null|胜诉判决|none";
        QTest::newRow("lost judgment") << QByteArray("{'caseStage':'430','judgmentResult':'0'}") << "null|430|null|null|null|败诉判决|none";
        QTest::newRow("judgment result as number 1 is won") << QByteArray("{'caseStage':'430','judgmentResult':1}") << "null|430|null|null|null|胜诉判决|none";
        QTest::newRow("judgment without result") << QByteArray("{'caseStage':'430'}") << "null|430|null|null|null|败诉判决|none";
        QTest::newRow("391 in both tables") << QByteArray("{'caseStage':'391','reviewStatus':'3'}") << "null|391|391|3|null|已调解|none";
        QTest::newRow("external stage only") << QByteArray("{'caseStage':'383','reviewStatus':'4'}") << "null|0|383|null|null|已接单|none";
        QTest::newRow("repayment entity as fallback")
            << QByteArray("{'repaymentInfo':null,'repaymentInfoEntity':{'caseNo':'fallback'}}") << "null|0|null|null|null|已接单|fallback";
        QTest::newRow("repayment info wins")
            << QByteArray("{'repaymentInfo':{'caseNo':'first'},'repaymentInfoEntity':5}") << "null|0|null|null|null|已接单|first";
        QTest::newRow("review as number fails") << QByteArray("{'reviewStatus':0}") << "TypeError";
        QTest::newRow("dropped task id as number fails") << QByteArray("{'taskId':12}") << "TypeError";
        QTest::newRow("dropped end time as boolean fails") << QByteArray("{'oldDelegationEndTime':false}") << "TypeError";
        QTest::newRow("fallback id as number fails") << QByteArray("{'reviewerId':3}") << "TypeError";
        QTest::newRow("litigation data as text fails") << QByteArray("{'litigationEntity':'x'}") << "TypeError";
        QTest::newRow("repayment record as list fails") << QByteArray("{'repaymentRecord':[]}") << "TypeError";
        QTest::newRow("fallback repayment as text fails") << QByteArray("{'repaymentInfoEntity':'x'}") << "TypeError";
        QTest::newRow("annex element not an object fails") << QByteArray("{'annexEntityList':['f']}") << "TypeError";
    }
    void report() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = CaseReviewInfo::fromJson(fixture::obj(input));
                     const QString unread = r.expanded || r.mediateDetail ? QStringLiteral("|read a view flag") : QString();
                     return QStringList{str(r.id), getLitigationStatusCode(r.caseStage),
                                        str(getExternalMediationStatusCode(r.externalMediationStatus)),
                                        str(caseReviewStatusCode(r.reviewStatus)), str(r.lawyerName), r.getStatusDesc(),
                                        r.repaymentInfo ? r.repaymentInfo->caseNo : QStringLiteral("none")}
                               .join(u'|') + unread;
                 }),
                 expected);
    }

    void nestedRecordsAreRead() {
        const auto r = CaseReviewInfo::fromJson(
            fixture::obj("{'litigationEntity':{'judgmentResult':'1'},'caseExecutionEntity':{},'repaymentRecord':{'paymentMode':'2'},"
                    "'annexEntityList':[{'fileId':'f1'},{'id':'f2'}]}"));
        QVERIFY(r.litigationEntity && r.litigationEntity->judgmentResult);
        QVERIFY(r.caseExecutionEntity.has_value());
        QVERIFY(r.repaymentRecord && r.repaymentRecord->paymentMode == PaymentModeEnum::weChat);
        QCOMPARE(r.annexEntityList.size(), 2);
        QCOMPARE(str(r.annexEntityList.at(1).id), QStringLiteral("f2"));
    }

    void fromMediationDetail() {
        const auto detail = MediateInfoDetail::fromJson(
            fixture::obj("{'mediateId':'m','reviewStatus':'2','reviewTime':'rt','createTime':'ct','reviewExplain':'材料不全','mediateStage':'391',"
                    "'fileIds':[{'fileId':'f'}],'repaymentInfoEntity':{'caseNo':'N'}}"));
        const auto r = CaseReviewInfo::fromMediateDetail(detail);
        QCOMPARE(str(r.id), QStringLiteral("m"));
        QCOMPARE(r.caseStage, LitigationStatus::pending);
        QCOMPARE(r.externalMediationStatus, ExternalMediationStatus::defaultStatus);
        QCOMPARE(r.reviewStatus, CaseReviewStatus::rejected);
        QCOMPARE(str(r.reviewTime) + str(r.createTime) + str(r.reviewExplain), QStringLiteral("rtct材料不全"));
        QVERIFY(r.repaymentInfo && r.repaymentInfo->caseNo == u"N");
        QVERIFY(r.mediateDetail && r.mediateDetail->mediateId == u"m");
        QCOMPARE(r.annexEntityList, detail.fileIds);
        QVERIFY(r.annexEntityList.constData() == detail.fileIds.constData()); // the same list, not a copy
        QCOMPARE(r.caseId, std::nullopt);
        QCOMPARE(r.lawyerName, std::nullopt);
        QVERIFY(!r.judgmentResult && !r.expanded);
    }

    void pageAndCounters_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page") << QByteArray("{'content':[{'id':'a'},{'id':'b'}],'totalElements':2}") << "page:a,b";
        QTest::newRow("page without content") << QByteArray("{}") << "page:";
        QTest::newRow("page total as boolean fails") << QByteArray("{'totalElements':true}") << "TypeError";
        QTest::newRow("page row not an object fails") << QByteArray("{'content':[[]]}") << "TypeError";
        QTest::newRow("counter as text") << QByteArray("{'reviewStatus':'1','number':'7'}") << "count:1=7";
        QTest::newRow("counter absent number") << QByteArray("{'reviewStatus':'0'}") << "count:0=0";
        QTest::newRow("counter unknown state") << QByteArray("{'reviewStatus':'9','number':1}") << "count:null=1";
        QTest::newRow("counter number as boolean fails") << QByteArray("{'number':true}") << "TypeError";
    }
    void pageAndCounters() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const bool counter = QByteArray(QTest::currentDataTag()).startsWith("counter");
        QCOMPARE(fixture::outcome([&] {
                     const auto o = fixture::obj(input);
                     if (counter) {
                         const auto c = CaseReviewCountInfo::fromJson(o);
                         return QStringLiteral("count:") + str(caseReviewStatusCode(c.reviewStatus)) + u'=' + str(c.number);
                     }
                     QStringList ids;
                     for (const auto &r : CaseReviewInfoResponse::fromJson(o).content)
                         ids << str(r.id);
                     return QStringLiteral("page:") + ids.join(u',');
                 }),
                 expected);
        const CaseReviewCountInfo built(CaseReviewStatus::passed, 4);
        QCOMPARE(built.number, 4);
    }
};

QTEST_GUILESS_MAIN(TestCaseReviewInfo)
#include "tst_case_review_info.moc"
