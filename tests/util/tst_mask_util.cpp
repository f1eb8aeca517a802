#include <QtTest>

#include "util/mask_util.h"

class TestMaskUtil : public QObject {
    Q_OBJECT
private slots:
    // At least four characters hidden whatever the length; never more than three in front and four
    // behind in the clear.
    void mask_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one") << "5" << "****";
        QTest::newRow("four") << "1234" << "****";
        QTest::newRow("five") << "12345" << "****5";
        QTest::newRow("six") << "123456" << "1****6";
        QTest::newRow("seven") << "1234567" << "1****67";
        QTest::newRow("mobile") << "13800138000" << "138****8000";
        QTest::newRow("twelve") << "013800138000" << "013*****8000";
        QTest::newRow("identity card") << "330102198001011234" << "330***********1234";
        QTest::newRow("certificate") << "13301201810123456" << "133**********3456";
        QTest::newRow("identity card with X") << "33010219800101123X" << "330***********123X";
    }
    void mask() {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        QCOMPARE(maskutil::mask(number), shown);
        QCOMPARE(maskutil::mask(number).size(), std::max<qsizetype>(number.isEmpty() ? 0 : 4, number.size()));
    }
};

QTEST_GUILESS_MAIN(TestMaskUtil)
#include "tst_mask_util.moc"
