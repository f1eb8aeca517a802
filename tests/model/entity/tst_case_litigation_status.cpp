#include <QtTest>

#include "model/entity/case_litigation_status.h"
#include "model/entity/record_fixture.h"

using fixture::obj;

Q_DECLARE_METATYPE(LitigationStatus)
Q_DECLARE_METATYPE(std::optional<CaseReviewStatus>)

namespace {
QStringList codesOf(const QList<LitigationStatus> &list) {
    QStringList out;
    for (LitigationStatus s : list)
        out << getLitigationStatusCode(s);
    return out;
}
} // namespace

class TestCaseLitigationStatus : public QObject {
    Q_OBJECT
private slots:
    // The whole table: code, status text and operation text of every value in declaration order.
    void table_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("operation");
        const char *rows[][3] = {
            {"0", "已接单", ""},           {"410", "立案申请", ""},           {"411", "先调立案", "先调立案"},
            {"412", "已立案", "立案"},     {"413", "立案公告", "立案公告"},   {"432", "判决公告", "判决公告"},
            {"420", "开庭通知", "开庭通知"}, {"421", "已开庭", "开庭"},       {"430", "判决", "判决"},
            {"431", "胜诉判决", "判决（胜诉）"}, {"440", "判决生效", "判决生效"}, {"491", "不予立案", "不予立案"},
            {"492", "驳回起诉", "驳回起诉"}, {"493", "非还款撤诉", "非还款撤诉"}, {"494", "还款撤诉", "还款撤诉"},
            {"495", "败诉判决", "判决（败诉）"}, {"496", "履行还款", "判决履行"}, {"500", "待执行", "待执行"},
            {"520", "执行立案", "执行立案"}, {"591", "不予执行", "不予执行"}, {"592", "执行终本", "执行终本"},
            {"593", "执行结案", "执行结案"}, {"498", "已和解", "达成和解"},   {"498_1", "立案前和解", "立案前和解"},
            {"498_2", "立案和解", "立案和解"}, {"498_3", "执行和解", "执行和解"}, {"391", "已调解", "达成调解"},
            {"991", "已终止", ""},         {"993", "提前还款", ""},
        };
        int i = 0;
        for (const auto &r : rows) {
            QTest::newRow(r[0]) << i << QString(r[0]) << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]);
            ++i;
        }
        QCOMPARE(i, 29);
    }
    void table() {
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, operation);
        const auto status = LitigationStatus(index);
        QCOMPARE(getLitigationStatusCode(status), code);
        QCOMPARE(getLitigationStatusDescription(status), text);
        QCOMPARE(disPlayDesc(status), text);
        QCOMPARE(getLitigationStatusOperationDescription(status), operation);
        QCOMPARE(getLitigationStatus(code), status);
    }

    void unknownCodesArePending_data() {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::newRow("null") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>("");
        QTest::newRow("zero") << std::optional<QString>("0");
        QTest::newRow("unknown three digits") << std::optional<QString>("414");
        QTest::newRow("blank before") << std::optional<QString>(" 412");
        QTest::newRow("blank behind") << std::optional<QString>("412 ");
        QTest::newRow("settlement without digit") << std::optional<QString>("498_");
        QTest::newRow("settlement out of range") << std::optional<QString>("498_4");
    }
    void unknownCodesArePending() {
        QFETCH(std::optional<QString>, code);
        QCOMPARE(getLitigationStatus(code), LitigationStatus::pending);
    }

    void nullAndOutOfRange() {
        QCOMPARE(getLitigationStatusCode(std::nullopt), QString(""));
        QCOMPARE(getLitigationStatusDescription(std::nullopt), QString(""));
        QCOMPARE(getLitigationStatusOperationDescription(std::nullopt), QString(""));
        QCOMPARE(getLitigationStatusCode(LitigationStatus(29)), QString(""));
        QCOMPARE(getLitigationStatusDescription(LitigationStatus(-1)), QString(""));
    }

    void parse_data() {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("null") << std::optional<QString>() << QStringList();
        QTest::newRow("empty is one pending") << std::optional<QString>("") << QStringList{"0"};
        QTest::newRow("two steps") << std::optional<QString>("412,420") << QStringList{"412", "420"};
        QTest::newRow("trailing comma") << std::optional<QString>("412,") << QStringList{"412", "0"};
        QTest::newRow("no trimming") << std::optional<QString>("412, 420") << QStringList{"412", "0"};
        QTest::newRow("settlement sub-stage") << std::optional<QString>("498_2") << QStringList{"498_2"};
    }
    void parse() {
        QFETCH(std::optional<QString>, key);
        QFETCH(QStringList, codes);
        QCOMPARE(codesOf(CaseDealProcess::parse(key)), codes);
    }

    // A hostile step list is read up to a bound far above any real task, quickly, whatever its length.
    void parseIsBounded_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        const QStringList bound = QStringList(64, QStringLiteral("412"));
        QTest::newRow("exactly the bound") << QStringList(64, QStringLiteral("412")).join(u',') << bound;
        QTest::newRow("one past the bound") << QStringList(65, QStringLiteral("412")).join(u',') << bound;
        QTest::newRow("ten million commas") << QString(10'000'000, u',') << QStringList(64, QStringLiteral("0"));
    }
    void parseIsBounded() {
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        QElapsedTimer clock;
        clock.start();
        const auto stages = CaseDealProcess::parse(key);
        const qint64 took = clock.elapsed();
        QCOMPARE(codesOf(stages), codes);
        QVERIFY2(took < 1000, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        const auto process = CaseDealProcess::fromJson(
            json::object{{"taskId", "T1"}, {"taskDefinitionKey", jsonutil::fromQString(key)}});
        QCOMPARE(process.taskDefinitionKey.size(), codes.size());
    }

    void dealProcessReads() {
        const auto p = CaseDealProcess::fromJson(obj("{'taskId':'T9','taskDefinitionKey':'430,493'}"));
        QCOMPARE(p.taskId, QString("T9"));
        QCOMPARE(codesOf(p.taskDefinitionKey), (QStringList{"430", "493"}));
        QVERIFY(!p.title);
        QVERIFY(CaseDealProcess::fromJson(obj("{}")).taskDefinitionKey.isEmpty());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseDealProcess::fromJson(obj("{'taskId':7}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseDealProcess::fromJson(obj("{'taskDefinitionKey':['412']}")));
    }

    void timeLineDescribesJudgment_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("desc");
        QTest::newRow("won") << QByteArray("{'operateCode':'430','litigationEntity':{'judgmentResult':'1'}}") << "胜诉判决";
        QTest::newRow("number 1 is won, as its text") << QByteArray("{'operateCode':'430','litigationEntity':{'judgmentResult':1}}") << "胜诉判决";
        QTest::newRow("'2' is lost") << QByteArray("{'operateCode':'430','litigationEntity':{'judgmentResult':'2'}}") << "败诉判决";
        QTest::newRow("no litigation data") << QByteArray("{'operateCode':'430'}") << "判决";
        QTest::newRow("litigation data null") << QByteArray("{'operateCode':'430','litigationEntity':null}") << "判决";
    }
    void timeLineDescribesJudgment() {
        QFETCH(QByteArray, input);
        QFETCH(QString, desc);
        const auto t = CaseLitigationDealTimeLine::fromJson(obj(input.constData()));
        QCOMPARE(t.getStatusDesc(), desc);
        QCOMPARE(t.getStatusOperationDesc(), QString("判决"));
    }

    void timeLineReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<std::optional<CaseReviewStatus>>("review");
        QTest::addColumn<int>("files");
        QTest::newRow("passed with files")
            << QByteArray("{'id':'1','operateCode':'412','operator':'张律师','operateNote':{'any':1},'createTime':'t',"
                          "'fileIds':[{'fileId':'a'},{'id':'b'}],'caseReviewStatus':'1','caseReviewDate':'d'}")
            << false << std::optional<CaseReviewStatus>(CaseReviewStatus::passed) << 2;
        QTest::newRow("review 4 is none") << QByteArray("{'caseReviewStatus':'4'}") << false << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("review absent is none") << QByteArray("{}") << false << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("fileIds as text is empty") << QByteArray("{'fileIds':'a,b'}") << false << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("review as number fails") << QByteArray("{'caseReviewStatus':1}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("dropped caseNo number fails") << QByteArray("{'caseNo':12}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("dropped operatorId object fails") << QByteArray("{'operatorId':{}}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("litigation data as text fails") << QByteArray("{'litigationEntity':'x'}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("execution data as list fails") << QByteArray("{'caseExecutionEntity':[]}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("repayment data as number fails") << QByteArray("{'repaymentInfoEntity':5}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("file element text fails") << QByteArray("{'fileIds':['a']}") << true << std::optional<CaseReviewStatus>() << 0;
        QTest::newRow("nested failure fails the step")
            << QByteArray("{'caseExecutionEntity':{'courtName':1}}") << true << std::optional<CaseReviewStatus>() << 0;
    }
    void timeLineReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(std::optional<CaseReviewStatus>, review);
        QFETCH(int, files);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseLitigationDealTimeLine::fromJson(o));
            return;
        }
        const auto t = CaseLitigationDealTimeLine::fromJson(o);
        QCOMPARE(t.caseReviewStatus, review);
        QCOMPARE(t.fileIds.size(), files);
        QVERIFY(!t.expanded);
    }

    void timeLineKeepsNestedRecords() {
        const auto t = CaseLitigationDealTimeLine::fromJson(
            obj("{'operateCode':'520','operator':'李','caseExecutionEntity':{'caseExecutionNo':'E1'},"
                "'repaymentInfoEntity':{'repaymentAmount':10}}"));
        QCOMPARE(t.operateCode, LitigationStatus::executeCase);
        QCOMPARE(t.operator_, QString("李"));
        QVERIFY(t.caseExecutionEntity);
        QCOMPARE(t.caseExecutionEntity->caseExecutionNo, QString("E1"));
        QVERIFY(t.repaymentInfoEntity);
        QVERIFY(!t.litigationEntity);
        QCOMPARE(t.getStatusDesc(), QString("执行立案"));
    }
};

QTEST_GUILESS_MAIN(TestCaseLitigationStatus)
#include "tst_case_litigation_status.moc"
