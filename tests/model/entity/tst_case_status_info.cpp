/*
 * Checks how the server's counters for case stages become the three groups pending, process and
 * completed. JSON goes through CaseStatusInfo::fromJson and then convertPageCaseStatus, and
 * describe() flattens a group into one line of text, so a single comparison covers its name, its
 * total, and the order, counts and stage codes of its leaves. The tests cover the tree without
 * input, the path from key to leaf, the strictness of number reading, and the tree's independence
 * from its source.
 */
#include <QtTest>
#include "model/entity/case_status_info.h"
#include "record_fixture.h"

namespace {
// "group=count:leaf=count(stage code),..."
QString describe(const PageCaseStatus &g) {
    QStringList leaves;
    // A leaf without a status prints "-", which keeps it apart from a leaf whose status has code
    // 0: 待接单=0(-) has no status, 已接单=0(0) has one.
    for (const auto &c : g.children)
        leaves << c.name + u'=' + QString::number(c.count) + u'(' +
                      (c.status ? getLitigationStatusCode(c.status) : QStringLiteral("-")) + u')';
    return g.name + u'=' + QString::number(g.count) + u':' + leaves.join(u',');
}
} // namespace

class TestCaseStatusInfo : public QObject {
    Q_OBJECT
private slots:
    void emptyTree() {
        // Without an argument the tree still has its full set of groups and leaves, with every
        // count at 0, so names, order and codes do not depend on any input.
        const auto tree = convertPageCaseStatus();
        QCOMPARE(describe(tree.pending), QStringLiteral("待处置=0:待接单=0(-)"));
        QCOMPARE(describe(tree.process),
                 QStringLiteral("处置中=0:已接单=0(0),先调立案=0(411),已立案=0(412),开庭通知=0(420),已开庭=0(421),"
                                "胜诉判决=0(431),判决生效=0(440),执行立案=0(520),待执行=0(500)"));
        QCOMPARE(describe(tree.completed),
                 QStringLiteral("已完成=0:已和解=0(498),还款撤诉=0(494),履行还款=0(496),执行结案=0(593),不予立案=0(491),"
                                "驳回起诉=0(492),非还款撤诉=0(493),败诉判决=0(495),不予执行=0(591),执行终本=0(592)"));
        // The tree is two levels deep: a group has no status of its own and a leaf has no
        // children. describe() prints neither a group's status nor anything below a leaf, so both
        // rules need their own checks.
        for (const auto *g : {&tree.pending, &tree.process, &tree.completed}) {
            QCOMPARE(g->status, std::nullopt);
            for (const auto &leaf : g->children)
                QVERIFY(leaf.children.isEmpty());
        }
    }

    void everyCounterReachesItsLeaf() {
        // Each counter gets a distinct value; every leaf must show the one of its own key.
        const char *keys[] = {"beforeDisposal", "disposal", "afterDisposal", "caseSendStatus", "litigation411", "litigation412",
                              "litigation420", "litigation421", "litigation431", "litigation440", "execution520", "mediation",
                              "litigation494", "litigation496", "litigation491", "litigation492", "litigation493",
                              "litigation495", "execution593", "execution592", "caseSendStatus290", "execution591",
                              "execution500"};
        json::object o;
        qint64 n = 1;
        // A counter's value is its position in the list, counted from 1. caseSendStatus is fourth,
        // so 待接单 must show 4, and execution500 is last of 23, so 待执行 must show 23. Moving a key in
        // the list therefore changes the expected texts below.
        for (const char *k : keys)
            o[k] = n++;
        // This counter is accepted but feeds no leaf, so 99 must not turn up in any of the three
        // groups.
        o["mediation391"] = 99;
        const auto tree = convertPageCaseStatus(CaseStatusInfo::fromJson(o));
        QCOMPARE(describe(tree.pending), QStringLiteral("待处置=1:待接单=4(-)"));
        QCOMPARE(describe(tree.process),
                 QStringLiteral("处置中=2:已接单=21(0),先调立案=5(411),已立案=6(412),开庭通知=7(420),已开庭=8(421),"
                                "胜诉判决=9(431),判决生效=10(440),执行立案=11(520),待执行=23(500)"));
        QCOMPARE(describe(tree.completed),
                 QStringLiteral("已完成=3:已和解=12(498),还款撤诉=13(494),履行还款=14(496),执行结案=19(593),不予立案=15(491),"
                                "驳回起诉=16(492),非还款撤诉=17(493),败诉判决=18(495),不予执行=22(591),执行终本=20(592)"));
    }

    void counters_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // process group, or the failure
        // The group count is taken from its own key and not summed from the leaves: here it is 12
        // although the only non-zero leaf holds 5.
        QTest::newRow("group total is the server's") << QByteArray("{'disposal':12,'litigation412':5}")
                                                     << "处置中=12:已接单=0(0),先调立案=0(411),已立案=5(412),开庭通知=0(420),"
                                                        "已开庭=0(421),胜诉判决=0(431),判决生效=0(440),执行立案=0(520),待执行=0(500)";
        QTest::newRow("nulls are 0") << QByteArray("{'disposal':null,'mediation391':null}")
                                     << "处置中=0:已接单=0(0),先调立案=0(411),已立案=0(412),开庭通知=0(420),"
                                        "已开庭=0(421),胜诉判决=0(431),判决生效=0(440),执行立案=0(520),待执行=0(500)";
        // Widened: a whole count written as 2.0 is the same count.
        QTest::newRow("whole floating count read") << QByteArray("{'litigation420':2.0}")
                                                   << "处置中=0:已接单=0(0),先调立案=0(411),已立案=0(412),开庭通知=2(420),"
                                                      "已开庭=0(421),胜诉判决=0(431),判决生效=0(440),执行立案=0(520),待执行=0(500)";
        // 2.0 above passes because it is whole; 2.5 must fail instead of being cut to 2.
        QTest::newRow("fractional count fails") << QByteArray("{'litigation420':2.5}") << "TypeError";
        QTest::newRow("count as text fails") << QByteArray("{'litigation420':'2'}") << "TypeError";
        QTest::newRow("count as boolean fails") << QByteArray("{'disposal':true}") << "TypeError";
        QTest::newRow("dropped counter as text fails") << QByteArray("{'mediation391':'4'}") << "TypeError";
        QTest::newRow("dropped counter as list fails") << QByteArray("{'caseSendStatus210':[]}") << "TypeError";
        // The value is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807, so it
        // must be refused and not wrap to -1.
        QTest::newRow("count beyond 64 bits fails") << QByteArray("{'disposal':18446744073709551615}") << "TypeError";
    }
    void counters() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(convertPageCaseStatus(CaseStatusInfo::fromJson(fixture::obj(input))).process); }),
                 expected);
    }

    void treeCopiesCounters() {
        auto info = CaseStatusInfo::fromJson(fixture::obj("{'disposal':3}"));
        const auto tree = convertPageCaseStatus(info);
        // Changing the source after the conversion shows that the tree holds its own numbers: it
        // stays at 3, not 50.
        info.disposal = 50;
        QCOMPARE(tree.process.count, 3);
    }
};

QTEST_GUILESS_MAIN(TestCaseStatusInfo)
#include "tst_case_status_info.moc"
