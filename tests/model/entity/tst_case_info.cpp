#include <QtTest>

#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_index_info.h"
#include "model/entity/case_info.h"
#include "model/entity/case_asset_package_rows.h"
#include "model/entity/case_info_rows.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

Q_DECLARE_METATYPE(std::optional<CaseApplyStatus>)

class TestCaseInfo : public QObject {
    Q_OBJECT
private slots:
    void caseRowReads_data() { caserows::add(); }
    void caseRowReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(bool, isRepayment);
        QFETCH(double, sueAmount);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseInfo::fromJson(o));
            return;
        }
        const CaseInfo c = CaseInfo::fromJson(o);
        QCOMPARE(c.isRepayment, isRepayment);
        QCOMPARE(c.sueAmount, sueAmount);
        if (c.caseId) {
            QCOMPARE(c.litigationStatus, LitigationStatus::inCourt);
            QCOMPARE(c.partyACoName, QString("银行"));
            QCOMPARE(c.disposalLawyerId, QString("D"));
        } else {
            QCOMPARE(c.litigationStatus, LitigationStatus::pending);
        }
    }

    void detailReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<std::optional<qint64>>("judgeNumber");
        QTest::addColumn<std::optional<double>>("sueAmount");
        QTest::newRow("closed '1'") << QByteArray("{'closeCaseStatus':'1'}") << true << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("closed number 1") << QByteArray("{'closeCaseStatus':1}") << false << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("closed '0'") << QByteArray("{'closeCaseStatus':'0'}") << false << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("closed null") << QByteArray("{'closeCaseStatus':null}") << false << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("judge number text") << QByteArray("{'judgeNumber':'2'}") << false << std::optional<qint64>(2) << std::optional<double>();
        QTest::newRow("judge number letters") << QByteArray("{'judgeNumber':'two'}") << false << std::optional<qint64>(0) << std::optional<double>();
        QTest::newRow("judge number boolean") << QByteArray("{'judgeNumber':true}") << false << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("amount letters is none") << QByteArray("{'sueAmount':'abc'}") << false << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("amount integer") << QByteArray("{'sueAmount':120}") << false << std::optional<qint64>() << std::optional<double>(120.0);
    }
    void detailReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, closed);
        QFETCH(std::optional<qint64>, judgeNumber);
        QFETCH(std::optional<double>, sueAmount);
        const CaseInfoDetail d = CaseInfoDetail::fromJson(obj(input.constData()));
        QCOMPARE(d.closeCaseStatus, closed);
        QCOMPARE(d.judgeNumber, judgeNumber);
        QCOMPARE(d.sueAmount, sueAmount);
        QCOMPARE(d.caseStage, LitigationStatus::pending);
    }

    void detailNested() {
        const CaseInfoDetail d = CaseInfoDetail::fromJson(
            obj("{'caseId':'C','caseStage':'498_3','detailEleInfos':{'k':'v'},'debtorDtoList':[{'debtorName':'甲'},{'debtorName':'乙'}],"
                "'guarantorIdCard':'110','creditorLegalPersonTel':'010','isReviewing':true,'isOver':true,"
                "'repaymentInfo':{'repaymentAmount':5},'subCases':[{'caseId':'S1'},{'caseId':'S2','litigationStatus':'412'}]}"));
        QCOMPARE(d.caseStage, LitigationStatus::compromiseBecauseExecute);
        QVERIFY(d.detailEleInfos);
        QCOMPARE(d.debtorDtoList.size(), 2);
        QCOMPARE(d.debtorDtoList[1].debtorName, QString("乙"));
        QCOMPARE(d.guarantorIdCard, QString("110"));
        QCOMPARE(d.creditorLegalPersonTel, QString("010"));
        QVERIFY(d.isReviewing && d.isOver && !d.isComplete && !d.startExecution);
        QVERIFY(d.repaymentInfo);
        QCOMPARE(recordjson::toDouble(d.repaymentInfo->repaymentAmount), 5.0);
        QCOMPARE(d.subCases.size(), 2);
        QCOMPARE(d.subCases[1].litigationStatus, LitigationStatus::register_);

        const CaseInfoDetail empty;
        QVERIFY(!empty.sueAmount && !empty.detailEleInfos && !empty.repaymentInfo && !empty.judgeNumber && !empty.caseId);
        QCOMPARE(empty.caseStage, LitigationStatus::pending);
    }

    void detailFails_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("detail elements as list") << QByteArray("{'detailEleInfos':[]}");
        QTest::newRow("debtor element as text") << QByteArray("{'debtorDtoList':['甲']}");
        QTest::newRow("dropped guaranteeName number") << QByteArray("{'guaranteeName':1}");
        QTest::newRow("dropped forumCompetent object") << QByteArray("{'forumCompetent':{}}");
        QTest::newRow("isComplete as text") << QByteArray("{'isComplete':'true'}");
        QTest::newRow("repayment as text") << QByteArray("{'repaymentInfo':'x'}");
        QTest::newRow("debtor phone as number") << QByteArray("{'debtorDtoList':[{'debtorPhone':138}]}");
        QTest::newRow("bad sub-case") << QByteArray("{'subCases':[{'isRepayment':'1'}]}");
    }
    void detailFails() {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseInfoDetail::fromJson(obj(input.constData())));
    }

    void applyStatusCodes_data() {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<CaseApplyStatus>>("status");
        const std::optional<CaseApplyStatus> none;
        QTest::newRow("1") << std::optional<QString>("1") << std::optional(CaseApplyStatus::submit);
        QTest::newRow("2") << std::optional<QString>("2") << std::optional(CaseApplyStatus::cancel);
        QTest::newRow("3") << std::optional<QString>("3") << std::optional(CaseApplyStatus::reject);
        QTest::newRow("4") << std::optional<QString>("4") << std::optional(CaseApplyStatus::waitingToSign);
        QTest::newRow("5") << std::optional<QString>("5") << std::optional(CaseApplyStatus::waitingToConfirm);
        QTest::newRow("6") << std::optional<QString>("6") << std::optional(CaseApplyStatus::confirmed);
        QTest::newRow("0") << std::optional<QString>("0") << none;
        QTest::newRow("7") << std::optional<QString>("7") << none;
        QTest::newRow("empty") << std::optional<QString>("") << none;
        QTest::newRow("null") << std::optional<QString>() << none;
        QTest::newRow("padded") << std::optional<QString>(" 1") << none;
    }
    void applyStatusCodes() {
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<CaseApplyStatus>, status);
        QCOMPARE(getCaseApplyStatus(code), status);
        if (status)
            QCOMPARE(getCaseApplyStatusCode(status), code);
    }

    void packageReads_data() { packagerows::add(); }
    void packageReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseAssetPackageInfo::fromJson(o));
            return;
        }
        const auto p = CaseAssetPackageInfo::fromJson(o);
        QCOMPARE(p.pkgMaxSize, 50);
        QCOMPARE(p.pkgSize, 12);
        QCOMPARE(p.averageDisposalAmount, 3000.5);
        QCOMPARE(p.amountOfAppointment, 10.0);
        QCOMPARE(p.jurisdictions, QString("北京-朝阳"));
        QVERIFY(p.claimableFlag);
        QCOMPARE(p.caseInfoList.size(), 1);
        QVERIFY(p.projectEvidenceSampleFile);
        QCOMPARE(p.projectEvidenceSampleFile->sampleFileName, QString("样本"));
        QCOMPARE(p.applyStatus, CaseApplyStatus::waitingToSign);
        QVERIFY(!p.applyRecordId);
    }

    void applicationReads() {
        const auto d = CaseApplyReceiveDetail::fromJson(
            obj("{'applyRecordId':'R','applyTimeLine':[{'operationName':'提交申请','operationTime':'t','operationCode':'1'},"
                "{'operationCode':'9'}],'applyStatus':'3','contractTemplateFileId':'CT','contractTemplateFileUrl':'u',"
                "'rejectionReason':'资质不足','assetPackageInfo':{'id':'P'}}"));
        QCOMPARE(d.applyTimeLine.size(), 2);
        QCOMPARE(d.applyTimeLine[0].operationCode, CaseApplyStatus::submit);
        QCOMPARE(d.applyTimeLine[1].operationCode, std::nullopt);
        QCOMPARE(d.applyStatus, CaseApplyStatus::reject);
        QVERIFY(d.assetPackageInfo);
        QCOMPARE(d.assetPackageInfo->id, QString("P"));
        QVERIFY(!d.realOrderNum);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseApplyReceiveDetail::fromJson(obj("{'contractTemplateFileUrl':0}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseApplyReceiveDetail::fromJson(obj("{'applyTimeLine':[1]}")));
    }

    void caseIndexReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<std::optional<bool>>("onlineCase");
        QTest::newRow("no onlineCase is null") << QByteArray("{'reportYear':'2024','reportMonth':5}") << false << std::optional<bool>();
        QTest::newRow("onlineCase false") << QByteArray("{'onlineCase':false}") << false << std::optional<bool>(false);
        QTest::newRow("onlineCase text fails") << QByteArray("{'onlineCase':'false'}") << true << std::optional<bool>();
        QTest::newRow("disabled number fails") << QByteArray("{'disabled':0}") << true << std::optional<bool>();
        QTest::newRow("editable text fails") << QByteArray("{'editable':'1'}") << true << std::optional<bool>();
    }
    void caseIndexReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(std::optional<bool>, onlineCase);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseIndexInfo::fromJson(o));
            return;
        }
        const auto c = CaseIndexInfo::fromJson(o);
        QCOMPARE(c.onlineCase, onlineCase);
        const auto n = CaseIndexNotify::fromJson(o);
        QCOMPARE(n.reportYear, c.reportYear);
    }

    void countersKeepTheirNumbers_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("written"); // empty: the reader must fail
        QTest::newRow("integers") << QByteArray("{'end':4,'division':3,'mediation':2,'waitReceive':1}")
                                  << "{'waitReceive':1,'mediation':2,'division':3,'end':4}";
        QTest::newRow("fractions stay fractions") << QByteArray("{'waitReceive':1.5,'mediation':2,'division':0.25,'end':4}")
                                                  << "{'waitReceive':1.5,'mediation':2,'division':0.25,'end':4}";
        QTest::newRow("end missing") << QByteArray("{'waitReceive':1,'mediation':2,'division':3}") << QString();
        QTest::newRow("end null") << QByteArray("{'waitReceive':1,'mediation':2,'division':3,'end':null}") << QString();
        QTest::newRow("text counter") << QByteArray("{'waitReceive':'1','mediation':2,'division':3,'end':4}") << QString();
    }
    void countersKeepTheirNumbers() {
        QFETCH(QByteArray, input);
        QFETCH(QString, written);
        const json::object o = obj(input.constData());
        if (written.isEmpty())
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, MediationDistributionInfo::fromJson(o));
        else
            QCOMPARE(dump(MediationDistributionInfo::fromJson(o).toJson()), written);
    }
};

QTEST_GUILESS_MAIN(TestCaseInfo)
#include "tst_case_info.moc"
