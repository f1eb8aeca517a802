#include <QtTest>
#include "model/entity/case_mediate_status.h"
#include "model/entity/mediate_info.h"
#include "record_fixture.h"

using fixture::str;

class TestCaseMediateStatus : public QObject {
    Q_OBJECT
private slots:
    void statusCodes_data() {
        QTest::addColumn<QVariant>("code"); // invalid: null
        QTest::addColumn<int>("status");
        QTest::newRow("null") << QVariant() << int(MediateStatus::pending);
        QTest::newRow("empty") << QVariant("") << int(MediateStatus::pending);
        QTest::newRow("unknown") << QVariant("301") << int(MediateStatus::pending);
        QTest::newRow("blank before") << QVariant(" 392") << int(MediateStatus::pending);
        QTest::newRow("blank behind") << QVariant("392 ") << int(MediateStatus::pending);
        QTest::newRow("392") << QVariant("392") << int(MediateStatus::compromise);
        QTest::newRow("391") << QVariant("391") << int(MediateStatus::mediated);
        QTest::newRow("399") << QVariant("399") << int(MediateStatus::litigationIsOver);
        QTest::newRow("310") << QVariant("310") << int(MediateStatus::inProgress);
    }
    void statusCodes() {
        QFETCH(QVariant, code);
        QFETCH(int, status);
        const auto c = code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt;
        QCOMPARE(int(getMediateStatus(c)), status);
    }

    void tableRoundTripAndTexts() {
        for (const auto &row : kMediateStatusTable)
            QCOMPARE(getMediateStatus(getMediateStatusCode(row.value)), row.value);
        QCOMPARE(getMediateStatusCode(MediateStatus::compromise), QStringLiteral("392"));
        QCOMPARE(getMediateStatusCode(std::nullopt), QString());
        QCOMPARE(getMediateStatusDescription(MediateStatus::mediated), QStringLiteral("已调解"));
        QCOMPARE(getMediateStatusDescription(MediateStatus::compromise), QStringLiteral("已调解"));
        QCOMPARE(getMediateStatusOperateDescription(MediateStatus::mediated), QStringLiteral("达成调解"));
        QCOMPARE(getMediateStatusOperateDescription(MediateStatus::compromise), QStringLiteral("达成调解"));
        QCOMPARE(getMediateStatusOperateDescription(MediateStatus::noResult), QStringLiteral("调解未果"));
        QCOMPARE(getMediateStatusDescription(std::nullopt), QString());
        QCOMPARE(getMediateStatusOperateDescription(std::nullopt), QString());
    }

    void mediateRow_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // caseId|mediateId|disposal|incentive|review|stage|selected
        QTest::newRow("full row") << QByteArray("{'caseId':'c','mediateId':'m','disposalAmount':'12.5','incentiveAmount':3,"
                                                "'adjustmentFee':'x','reviewStatus':'2','mediationStatus':'310','caseOfAction':'借款'}")
                                  << "c|m|12.5|3|2|调解中|false";
        QTest::newRow("unreadable amounts") << QByteArray("{'caseId':'c','mediateId':'m','disposalAmount':'abc','incentiveAmount':'abc'}")
                                            << "c|m|0|null|null|待接单|false";
        QTest::newRow("review outside table") << QByteArray("{'caseId':'c','mediateId':'m','reviewStatus':'4'}") << "c|m|0|null|null|待接单|false";
        QTest::newRow("no mediation id fails") << QByteArray("{'caseId':'c'}") << "TypeError";
        QTest::newRow("null case id fails") << QByteArray("{'caseId':null,'mediateId':'m'}") << "TypeError";
        QTest::newRow("review as number fails") << QByteArray("{'caseId':'c','mediateId':'m','reviewStatus':1}") << "TypeError";
        QTest::newRow("dropped cause as number fails") << QByteArray("{'caseId':'c','mediateId':'m','caseOfAction':1}") << "TypeError";
        QTest::newRow("dropped contract as map fails") << QByteArray("{'caseId':'c','mediateId':'m','contractFileId':{}}") << "TypeError";
    }
    void mediateRow() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = MediateInfo::fromJson(fixture::obj(input));
                     return QStringList{r.caseId, r.mediateId, str(r.disposalAmount), str(r.incentiveAmount),
                                        str(caseReviewStatusCode(r.reviewStatus)), getMediateStatusDescription(r.mediationStatus),
                                        str(r.selected)}
                         .join(u'|');
                 }),
                 expected);
    }

    void page_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two rows") << QByteArray("{'content':[{'caseId':'a','mediateId':'1'},{'caseId':'b','mediateId':'2'}],'totalElements':'2'}") << "a,b";
        QTest::newRow("no content") << QByteArray("{'content':null}") << "";
        QTest::newRow("non-object row fails") << QByteArray("{'content':['x']}") << "TypeError";
        QTest::newRow("total as map fails") << QByteArray("{'content':[],'totalElements':{}}") << "TypeError";
    }
    void page() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     QStringList ids;
                     for (const auto &r : MediateInfoResponse::fromJson(fixture::obj(input)).content)
                         ids << r.caseId;
                     return ids.join(u',');
                 }),
                 expected);
    }

    void detail_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // id|stage|sue|execution|litigation|complete|review|files|repayment
        QTest::newRow("enforcement case")
            << QByteArray("{'mediateId':'m','caseId':'c','disposalMode':'1','mediateStage':'391','sueAmount':'900','isLitigation':true,"
                          "'reviewStatus':'0','fileIds':[{'fileId':'f1','fileName':'a.pdf'}],"
                          "'repaymentInfoEntity':{'repaymentMode':'2','agreedRepaymentAmount':'50'}}")
            << "m|已调解|900|true|true|false|0|f1|true,50";
        QTest::newRow("defaults") << QByteArray("{}") << "null|待接单|0|false|false|false|null||none";
        QTest::newRow("null repayment") << QByteArray("{'repaymentInfoEntity':null}") << "null|待接单|0|false|false|false|null||none";
        QTest::newRow("files not a list") << QByteArray("{'fileIds':'x'}") << "null|待接单|0|false|false|false|null||none";
        QTest::newRow("repayment as text fails") << QByteArray("{'repaymentInfoEntity':'x'}") << "TypeError";
        QTest::newRow("complete as text fails") << QByteArray("{'isComplete':'true'}") << "TypeError";
        QTest::newRow("dropped mediator as number fails") << QByteArray("{'mediatorName':1}") << "TypeError";
        QTest::newRow("file element not an object fails") << QByteArray("{'fileIds':[1]}") << "TypeError";
    }
    void detail() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = MediateInfoDetail::fromJson(fixture::obj(input));
                     QStringList files;
                     for (const auto &f : r.fileIds)
                         files << str(f.id);
                     const QString repayment = r.repaymentInfoEntity
                                                   ? str(r.repaymentInfoEntity->repaymentMode) + u',' +
                                                         str(r.repaymentInfoEntity->agreedRepaymentAmount).remove(QStringLiteral(".0"))
                                                   : QStringLiteral("none");
                     return QStringList{str(r.mediateId), getMediateStatusDescription(r.mediateStage), str(r.sueAmount),
                                        str(r.isExecution()), str(r.isLitigation), str(r.isComplete),
                                        str(caseReviewStatusCode(r.reviewStatus)), files.join(u','), repayment}
                         .join(u'|');
                 }),
                 expected);
    }

    void detailReadsCaseDataFromSameObject() {
        const auto d = MediateInfoDetail::fromJson(fixture::obj("{'mediateId':'m','caseNo':'N','creditorName':'甲','caseStage':'412'}"));
        QCOMPARE(str(d.caseInfo.caseNo), QStringLiteral("N"));
        QCOMPARE(str(d.caseInfo.creditorName), QStringLiteral("甲"));
        QCOMPARE(d.caseInfo.caseStage, LitigationStatus::register_);
        QCOMPARE(str(d.caseNo), QStringLiteral("N"));
        // What the case reader rejects fails the mediation detail too.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, MediateInfoDetail::fromJson(fixture::obj("{'assetPkgId':5}")));
    }

    void timeLine_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // stage|approved|mediator|files|repayment|expanded
        QTest::newRow("rejected step") << QByteArray("{'id':'s','mediationStatus':'380','approved':'2','mediatorName':'李',"
                                                     "'fileIds':[{'id':'f'}]}")
                                       << "调解未果|2|李|f|false|false";
        QTest::newRow("no files") << QByteArray("{}") << "待接单|null|null||false|false";
        QTest::newRow("files as text") << QByteArray("{'fileIds':'f'}") << "待接单|null|null||false|false";
        QTest::newRow("repayment object") << QByteArray("{'repaymentInfoEntity':{}}") << "待接单|null|null||true|false";
        QTest::newRow("dropped case number as number fails") << QByteArray("{'caseNo':1}") << "TypeError";
        QTest::newRow("approved as number fails") << QByteArray("{'approved':2}") << "TypeError";
        QTest::newRow("repayment as list fails") << QByteArray("{'repaymentInfoEntity':[]}") << "TypeError";
    }
    void timeLine() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = CaseMediateDealTimeLine::fromJson(fixture::obj(input));
                     QStringList files;
                     for (const auto &f : r.fileIds)
                         files << str(f.id);
                     return QStringList{getMediateStatusDescription(r.mediationStatus), str(caseReviewStatusCode(r.approved)),
                                        str(r.mediatorName), files.join(u','), str(r.repaymentInfoEntity.has_value()),
                                        str(r.expanded)}
                         .join(u'|');
                 }),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestCaseMediateStatus)
#include "tst_case_mediate_status.moc"
