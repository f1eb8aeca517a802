// The parties of a case that a repayment form offers as receivers.
#include <QtTest>

#include "model/entity/payee_info.h"

class TestPayeeInfo : public QObject {
    Q_OBJECT
private slots:
    void partiesOfAChannel_data() {
        QTest::addColumn<QStringList>("channel"); // partyACoId, partyACoName, partyBCoId, partyBCoName
        QTest::addColumn<QStringList>("payees");  // "id name channel" each
        QTest::newRow("both") << QStringList{"a", "甲", "b", "乙"} << QStringList{"a 甲 1", "b 乙 2"};
        QTest::newRow("party A without a name") << QStringList{"a", "", "b", "乙"} << QStringList{"b 乙 2"};
        QTest::newRow("party B without an id") << QStringList{"a", "甲", "", "乙"} << QStringList{"a 甲 1"};
        QTest::newRow("nobody") << QStringList{"", "", "", ""} << QStringList{};
    }
    void partiesOfAChannel() {
        QFETCH(QStringList, channel);
        QFETCH(QStringList, payees);
        RepaymentChannel c;
        c.partyACoId = channel.at(0);
        c.partyACoName = channel.at(1);
        c.partyBCoId = channel.at(2);
        c.partyBCoName = channel.at(3);
        QStringList shown;
        for (const PayeeInfo &p : payeeInfosOf(c))
            shown << p.id + QLatin1Char(' ') + p.name + QLatin1Char(' ') + p.repaymentChannel;
        QCOMPARE(shown, payees);
    }
};

QTEST_GUILESS_MAIN(TestPayeeInfo)
#include "tst_payee_info.moc"
