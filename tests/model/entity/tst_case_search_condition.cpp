#include <QtTest>
#include "model/entity/case_search_condition.h"
#include "record_fixture.h"

using fixture::str;

namespace {
// areas;creditors;stages;projects;count, each option as name or id with * when ticked.
QString describe(const CaseSearchCondition &c) {
    QStringList areas, creditors, stages, projects;
    const auto tick = [](bool s) { return s ? QStringLiteral("*") : QString(); };
    for (const auto &a : c.areas)
        areas << str(a.partyACoId) + u':' + str(a.partyACoName) + tick(a.selected);
    for (const auto &cr : c.creditors)
        creditors << str(cr.partyACoId) + tick(cr.selected);
    for (const auto &s : c.litigationStatusList)
        stages << getLitigationStatusCode(s.status) + u'=' + str(s.number) + tick(s.selected);
    for (const auto &s : c.mediateStatusList)
        stages << getMediateStatusCode(s.status) + u'=' + str(s.number) + tick(s.selected);
    for (const auto &p : c.projectList)
        projects << str(p.projectId) + tick(p.selected);
    return QStringList{str(c.isLitigation), areas.join(u','), creditors.join(u','), stages.join(u','), projects.join(u','),
                       str(c.caseCount)}
        .join(u';');
}
QByteArray quoted(QByteArray input) { return input.replace("\\'", "\\\""); }
} // namespace

class TestCaseSearchCondition : public QObject {
    Q_OBJECT
private slots:
    void plainConstructor() {
        const CaseSearchCondition c;
        QCOMPARE(describe(c), QStringLiteral("true;;;;;0"));
        QCOMPARE(fixture::dump(c.toLitigationJson()),
                 "{'status':'','lawyerCoId':null,'likeStr':null,'maxSueAmount':null,'minSueAmount':null,'minAgencyFee':null,"
                 "'maxAgencyFee':null,'maxAverageBidAmount':null,'minAverageBidAmount':null,'areaNames':[],"
                 "'partyACoIdAndName':[],'processNumber':{},'projectIdAndName':[]}");
        QCOMPARE(fixture::dump(c.toMediateJson()),
                 "{'mediateStatus':'','likeSearchStr':null,'lawyerCoId':null,'maxSueAmount':null,'minSueAmount':null,"
                 "'debtorDomicileAreas':[],'creditorIds':[],'processNumber':{},'projectIdAndName':[]}");
    }

    void litigationAnswer_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no keys") << QByteArray("{}") << "true;;;;;0";
        QTest::newRow("options")
            << QByteArray("{'areaNames':[{'partyACoId':'a1','partyACoName':'北京'},{'partyACoName':'无id'}],"
                          "'partyACoIdAndName':[{'partyACoId':'c1'},{'partyACoId':null}],"
                          "'processNumber':{'412':5,'420':null},'projectIdAndName':[{'projectId':null},{'projectId':'p'}],"
                          "'caseInfoNumber':'40'}")
            << "true;a1:北京;c1;412=5,420=null;null,p;40";
        QTest::newRow("count not numeric") << QByteArray("{'caseInfoNumber':'many'}") << "true;;;;;0";
        QTest::newRow("stages as JSON text") << QByteArray("{'processNumber':'{\\'412\\':5}'}") << "true;;;412=5;;0";
        // An unknown code must not add to the first stage ("0") nor be sent back under its code.
        QTest::newRow("unknown stages are left out")
            << QByteArray("{'processNumber':{'x':1,'412':5,'999':2}}") << "true;;;412=5;;0";
        QTest::newRow("area element not an object fails") << QByteArray("{'areaNames':['北京']}") << "TypeError";
        QTest::newRow("creditor id as number fails") << QByteArray("{'partyACoIdAndName':[{'partyACoId':1}]}") << "TypeError";
        QTest::newRow("project name as number fails") << QByteArray("{'projectIdAndName':[{'projectName':1}]}") << "TypeError";
        QTest::newRow("count as text fails") << QByteArray("{'processNumber':{'412':'5'}}") << "TypeError";
        QTest::newRow("count fractional fails") << QByteArray("{'processNumber':{'412':5.5}}") << "TypeError";
        QTest::newRow("stages text not JSON fails") << QByteArray("{'processNumber':'{'}") << "FormatError";
        QTest::newRow("stages text a list fails") << QByteArray("{'processNumber':'[]'}") << "TypeError";
        QTest::newRow("case count as list fails") << QByteArray("{'caseInfoNumber':[]}") << "TypeError";
    }
    void litigationAnswer() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(CaseSearchCondition::fromLitigationJson(fixture::obj(quoted(input)))); }), expected);
    }

    void mediationAnswer_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("options")
            << QByteArray("{'debtorDomicileAreas':['上海',null,''],'creditorIds':[{'partyACoId':'c1'},{}],"
                          "'processNumber':{'391':2,'999':1},'projectIdAndName':[],'mediateCaseNumber':7}")
            << "false;null:上海,null:;c1;391=2;;7"; // the unknown stage 999 is left out
        QTest::newRow("whole floating count") << QByteArray("{'mediateCaseNumber':7.0}") << "false;;;;;7";
        QTest::newRow("no case count fails") << QByteArray("{}") << "TypeError";
        QTest::newRow("null case count fails") << QByteArray("{'mediateCaseNumber':null}") << "TypeError";
        QTest::newRow("case count as text fails") << QByteArray("{'mediateCaseNumber':'7'}") << "TypeError";
        QTest::newRow("fractional case count fails") << QByteArray("{'mediateCaseNumber':7.5}") << "TypeError";
        QTest::newRow("area as number fails") << QByteArray("{'debtorDomicileAreas':[1],'mediateCaseNumber':1}") << "TypeError";
        QTest::newRow("creditor not an object fails") << QByteArray("{'creditorIds':['c1'],'mediateCaseNumber':1}") << "TypeError";
    }
    void mediationAnswer() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(CaseSearchCondition::fromMediateJson(fixture::obj(quoted(input)))); }), expected);
    }

    void writers() {
        auto c = CaseSearchCondition::fromLitigationJson(
            fixture::obj("{'areaNames':[{'partyACoId':'a1','partyACoName':'北京'}],'partyACoIdAndName':[{'partyACoId':'c1','partyACoName':'银行'}],"
                    "'processNumber':{'x':1,'412':3,'y':2},'projectIdAndName':[{'projectId':'p','projectName':'项目'}]}"));
        c.caseStatus = CaseStatus::doing;
        c.likeStr = QStringLiteral("张");
        c.lawyerCoId = QStringLiteral("co");
        c.minSueAmount = QStringLiteral("100");
        c.maxAgencyFee = QStringLiteral("9");
        // Unknown stages are never sent, least of all under the first stage's code "0".
        QCOMPARE(fixture::dump(c.toLitigationJson()),
                 "{'status':'1','lawyerCoId':'co','likeStr':'张','maxSueAmount':null,'minSueAmount':'100','minAgencyFee':null,"
                 "'maxAgencyFee':'9','maxAverageBidAmount':null,'minAverageBidAmount':null,"
                 "'areaNames':[{'partyACoId':'a1','partyACoName':'北京'}],'partyACoIdAndName':[{'partyACoId':'c1','partyACoName':'银行'}],"
                 "'processNumber':{'412':3},'projectIdAndName':[{'projectId':'p','projectName':'项目'}]}");

        auto m = CaseSearchCondition::fromMediateJson(
            fixture::obj("{'debtorDomicileAreas':['上海'],'creditorIds':[{'partyACoId':'c1'}],'processNumber':{'392':4},'mediateCaseNumber':1}"));
        m.caseStatus = CaseStatus::completed;
        m.likeStr = QStringLiteral("李");
        m.maxAverageBidAmount = QStringLiteral("not sent");
        QCOMPARE(fixture::dump(m.toMediateJson()),
                 "{'mediateStatus':'2','likeSearchStr':'李','lawyerCoId':null,'maxSueAmount':null,'minSueAmount':null,"
                 "'debtorDomicileAreas':['上海'],'creditorIds':[{'partyACoId':'c1','partyACoName':null}],"
                 "'processNumber':{'392':4},'projectIdAndName':[]}");
        QCOMPARE(caseStatusCode(CaseStatus::pending), QStringLiteral("0"));
        QCOMPARE(caseStatusCode(std::nullopt), QString());
    }

    void merge() {
        auto previous = CaseSearchCondition::fromLitigationJson(
            fixture::obj("{'areaNames':[{'partyACoId':'a1','partyACoName':'北京'},{'partyACoId':'a2','partyACoName':'天津'}],"
                    "'partyACoIdAndName':[{'partyACoId':'c1'},{'partyACoId':'c2'}],'processNumber':{'412':1,'420':1},"
                    "'projectIdAndName':[{'projectId':null},{'projectId':'p'}]}"));
        previous.areas[1].selected = true;      // 天津, which will not come back
        previous.creditors[1].selected = true;  // c2
        previous.litigationStatusList[0].selected = true;
        previous.projectList[0].selected = true; // the project without id
        previous.minSueAmount = QStringLiteral("5");
        previous.maxAgencyFee = std::nullopt;
        previous.likeStr = QStringLiteral("old keyword");

        auto fresh = CaseSearchCondition::fromLitigationJson(
            fixture::obj("{'areaNames':[{'partyACoId':'a1','partyACoName':'北京'}],'partyACoIdAndName':[{'partyACoId':'c2'},{'partyACoId':'c3'}],"
                    "'processNumber':{'412':9,'431':2},'projectIdAndName':[{'projectId':'p'},{'projectId':null}],'caseInfoNumber':3}"));
        fresh.maxAgencyFee = QStringLiteral("stale");
        fresh.likeStr = QStringLiteral("new keyword");
        fresh.caseStatus = CaseStatus::doing;

        CaseSearchCondition &same = fresh.merge(&previous);
        QCOMPARE(&same, &fresh);
        QCOMPARE(describe(fresh), QStringLiteral("true;a1:北京;c2*,c3;412=9*,431=2;p,null*;3"));
        QCOMPARE(str(fresh.minSueAmount), QStringLiteral("5"));
        QCOMPARE(fresh.maxAgencyFee, std::nullopt); // copied, null included
        QCOMPARE(str(fresh.likeStr), QStringLiteral("new keyword"));
        QCOMPARE(fresh.caseStatus, CaseStatus::doing);

        const QString before = describe(fresh);
        fresh.merge(nullptr);
        fresh.merge(std::optional<CaseSearchCondition>());
        QCOMPARE(describe(fresh), before);
        QCOMPARE(str(fresh.minSueAmount), QStringLiteral("5"));
    }

    void statusMaps() {
        QList<MediateStatusAndNumber> list{{MediateStatus::mediated, 1, false}, {MediateStatus::pending, std::nullopt, true},
                                           {MediateStatus::mediated, 3, false}};
        QCOMPARE(fixture::dump(CaseSearchCondition::getMediateStatusMap(list)), "{'391':3,'300':null}");
    }
};

QTEST_GUILESS_MAIN(TestCaseSearchCondition)
#include "tst_case_search_condition.moc"
