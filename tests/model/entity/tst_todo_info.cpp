#include <QtTest>
#include "model/entity/case_todo_info.h"
#include "model/entity/todo_info.h"
#include "model/entity/todo_type.h"
#include "record_fixture.h"

using fixture::str;

class TestTodoInfo : public QObject {
    Q_OBJECT
private slots:
    void todoTypes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type"); // -1: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("color");
        QTest::newRow("pay") << "CL0101" << int(TodoType::pay) << "法院缴费" << 0xFFB67BDEu;
        QTest::newRow("open court") << "CL0201" << int(TodoType::openCourt) << "案件开庭" << 0xFF5494F8u;
        QTest::newRow("judgment") << "CL0301" << int(TodoType::judgment) << "判决生效" << 0xFF7DD477u;
        QTest::newRow("repayment") << "CL0401" << int(TodoType::repayment) << "被告还款" << 0xFFF3AF53u;
        QTest::newRow("update") << "CL0501" << int(TodoType::update) << "更新超时" << 0xFFED7065u;
        QTest::newRow("lower case") << "cl0101" << -1 << "" << 0xFF62B9F6u;
        QTest::newRow("unknown") << "CL0601" << -1 << "" << 0xFF62B9F6u;
        QTest::newRow("empty") << "" << -1 << "" << 0xFF62B9F6u;
    }
    void todoTypes() {
        QFETCH(QString, code);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(uint, color);
        const auto t = getTodoType(code);
        QCOMPARE(t ? int(*t) : -1, type);
        QCOMPARE(getTodoTypeDesc(t), text);
        QCOMPARE(getTodoTypeColor(t), color);
        QCOMPARE(getTodoTypeCode(t), t ? code : QString());
    }

    void calendarEntry_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // code|kind text
        QTest::newRow("update kind") << QByteArray("{'msgTypeCode':'CL0501','title':'x'}") << "CL0501|更新超时";
        QTest::newRow("no kind") << QByteArray("{'msgTypeCode':'XX'}") << "XX|";
        QTest::newRow("absent code") << QByteArray("{}") << "null|";
        QTest::newRow("code as number fails") << QByteArray("{'msgTypeCode':101}") << "TypeError";
        QTest::newRow("title as number fails") << QByteArray("{'msgTypeCode':'CL0101','title':1}") << "TypeError";
    }
    void calendarEntry() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto t = TodoInfo::fromJson(fixture::obj(input));
                     return str(t.msgTypeCode) + u'|' + getTodoTypeDesc(t.todoType);
                 }),
                 expected);
    }

    void caseRow_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // stage|amounts|counts|wait
        QTest::newRow("stage code wins") << QByteArray("{'caseStage':'412','stageName':'别的','disposalAmount':'12.5','paymentAmount':3}")
                                         << "已立案|12.5|3||null";
        QTest::newRow("unknown stage code") << QByteArray("{'caseStage':'777','stageName':'别的'}") << "已接单|0|0||null";
        QTest::newRow("stage code as number") << QByteArray("{'caseStage':412,'stageName':'别的'}") << "别的|0|0||null";
        QTest::newRow("empty stage code") << QByteArray("{'caseStage':'','stageName':'别的'}") << "别的|0|0||null";
        QTest::newRow("null stage code") << QByteArray("{'caseStage':null,'stageName':'别的'}") << "别的|0|0||null";
        QTest::newRow("stage name not read when code given") << QByteArray("{'caseStage':'412','stageName':5}") << "已立案|0|0||null";
        QTest::newRow("counts in order, unknown stage left out") << QByteArray("{'processNumber':{'420':2,'999':null,'412':5},'waitTime':'3天'}")
                                         << "null|0|0|420=2,412=5|3天";
        QTest::newRow("counts as JSON text") << QByteArray("{'processNumber':'{\\'412\\':1}'}") << "null|0|0|412=1|null";
        QTest::newRow("stage name as number fails") << QByteArray("{'stageName':5}") << "TypeError";
        QTest::newRow("count as text fails") << QByteArray("{'processNumber':{'412':'5'}}") << "TypeError";
        QTest::newRow("count fractional fails") << QByteArray("{'processNumber':{'412':2.5}}") << "TypeError";
        QTest::newRow("counts text not JSON fails") << QByteArray("{'processNumber':'oops'}") << "FormatError";
        QTest::newRow("case number as list fails") << QByteArray("{'caseNo':[]}") << "TypeError";
    }
    void caseRow() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        input.replace("\\'", "\\\"");
        QCOMPARE(fixture::outcome([&] {
                     const auto r = CaseTodoInfo::fromJson(fixture::obj(input));
                     QStringList counts;
                     for (const auto &e : r.processNumber)
                         counts << getLitigationStatusCode(e.status) + u'=' + str(e.number);
                     return QStringList{str(r.stageName), str(r.disposalAmount), str(r.paymentAmount), counts.join(u','),
                                        str(r.waitTime)}
                         .join(u'|');
                 }),
                 expected);
    }

    void waitTimeNumber_data() {
        QTest::addColumn<QVariant>("waitTime"); // invalid: null
        QTest::addColumn<qint64>("expected");
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("days") << QVariant("5天") << qint64(5);
        QTest::newRow("more text after") << QVariant("5天12小时") << qint64(5);
        QTest::newRow("blanks around") << QVariant(" 7 天") << qint64(7);
        QTest::newRow("negative") << QVariant("-3天") << qint64(-3);
        QTest::newRow("no day sign") << QVariant("12") << qint64(12);
        QTest::newRow("text before the number") << QVariant("超时3天") << qint64(0);
        QTest::newRow("empty") << QVariant("") << qint64(0);
    }
    void waitTimeNumber() {
        QFETCH(QVariant, waitTime);
        QFETCH(qint64, expected);
        CaseTodoInfo r;
        if (waitTime.isValid())
            r.waitTime = waitTime.toString();
        QCOMPARE(r.waitTimeNumber(), expected);
    }
};

QTEST_GUILESS_MAIN(TestTodoInfo)
#include "tst_todo_info.moc"
