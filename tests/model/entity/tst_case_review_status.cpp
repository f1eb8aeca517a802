#include <QtTest>
#include "model/entity/case_review_item_data.h"
#include "model/entity/case_review_status.h"
#include "record_fixture.h"

using fixture::str;

class TestCaseReviewStatus : public QObject {
    Q_OBJECT
private slots:
    void codes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected"); // the text form, or "none"
        QTest::newRow("0") << "0" << "CaseReviewStatus.underReview";
        QTest::newRow("1") << "1" << "CaseReviewStatus.passed";
        QTest::newRow("2") << "2" << "CaseReviewStatus.rejected";
        QTest::newRow("3") << "3" << "CaseReviewStatus.cancelled";
        QTest::newRow("4") << "4" << "none";
        QTest::newRow("leading zero") << "01" << "none";
        QTest::newRow("leading blank") << " 1" << "none";
        QTest::newRow("empty") << "" << "none";
    }
    void codes() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const auto status = caseReviewStatusFromCode(code);
        QCOMPARE(status ? caseReviewStatusToString(*status) : QStringLiteral("none"), expected);
        if (status)
            QCOMPARE(caseReviewStatusCode(status), code);
    }

    void textsAndNone() {
        QCOMPARE(caseReviewStatusFromCode(std::nullopt), std::nullopt);
        QCOMPARE(caseReviewStatusCode(std::nullopt), std::nullopt);
        QCOMPARE(caseReviewStatusText(std::nullopt), QString());
        const QStringList texts{"审核中", "审核通过", "审核驳回", "已取消"};
        for (const auto &row : kCaseReviewStatusTable)
            QCOMPARE(caseReviewStatusText(row.value), texts.at(qsizetype(row.value)));
    }

    void reviewRow_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // id|debtor|stage text|review code
        QTest::newRow("completed stage 391") << QByteArray("{'id':'r1','caseId':'c','debtorName':'张三','reviewStatus':'1','caseStage':'391'}")
                                             << "r1|张三|已完成|1";
        QTest::newRow("closed stage 392") << QByteArray("{'caseStage':'392','reviewStatus':'3'}") << "null|null|已完成|3";
        QTest::newRow("other stage") << QByteArray("{'caseStage':'381','reviewStatus':'9'}") << "null|null|调解中|null";
        QTest::newRow("no stage, no state") << QByteArray("{}") << "null|null|调解中|null";
        QTest::newRow("review state as number fails") << QByteArray("{'reviewStatus':1}") << "TypeError";
        QTest::newRow("dropped case id as number fails") << QByteArray("{'caseId':7}") << "TypeError";
        QTest::newRow("stage as number fails") << QByteArray("{'caseStage':391}") << "TypeError";
        QTest::newRow("dropped cancel time as object fails") << QByteArray("{'cancelTime':{}}") << "TypeError";
        QTest::newRow("dropped review time as boolean fails") << QByteArray("{'reviewTime':true}") << "TypeError";
    }
    void reviewRow() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = CaseReviewItemData::fromJson(fixture::obj(input));
                     return QStringList{str(r.id), str(r.debtorName), str(r.stageText), str(caseReviewStatusCode(r.reviewStatus))}
                         .join(u'|');
                 }),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestCaseReviewStatus)
#include "tst_case_review_status.moc"
