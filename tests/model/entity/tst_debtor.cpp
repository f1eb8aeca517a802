/*
 * Checks that Debtor::fromJson puts nine optional texts into the right fields and refuses other
 * JSON types, by joining the fields into one line and comparing it with the row's text.
 */
#include <QtTest>
#include "model/entity/debtor.h"
#include "record_fixture.h"

using fixture::str;

class TestDebtor : public QObject {
    Q_OBJECT
private slots:
    void reading_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // An absent key and an explicit null give the same result, printed as "null".
        QTest::newRow("only the name") << QByteArray("{'debtorName':'王五'}") << "王五|null|null|null|null|null|null|null|null";
        // The keys come in reverse order with a different letter each, so a swapped pair of fields
        // would change the line.
        QTest::newRow("all nine, in order")
            << QByteArray("{'debtorAddressIdCard':'i','debtorAddress':'h','debtorPhone':'g','debtorDomicile':'f','debtorIdCard':'e',"
                          "'debtorBirthday':'d','debtorNation':'c','debtorSex':'b','debtorName':'a'}")
            << "a|b|c|d|e|f|g|h|i";
        QTest::newRow("nulls") << QByteArray("{'debtorName':null,'debtorPhone':null}") << "null|null|null|null|null|null|null|null|null";
        // Numbers are not converted to text, even where a phone number would look the same.
        QTest::newRow("phone as number fails") << QByteArray("{'debtorPhone':13800000000}") << "TypeError";
        QTest::newRow("sex as boolean fails") << QByteArray("{'debtorSex':true}") << "TypeError";
        QTest::newRow("address as list fails") << QByteArray("{'debtorAddressIdCard':[]}") << "TypeError";
        QTest::newRow("birthday as object fails") << QByteArray("{'debtorBirthday':{}}") << "TypeError";
    }
    void reading() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto d = Debtor::fromJson(fixture::obj(input));
                     // This order must match the letters a to i in the row with all nine keys.
                     return QStringList{str(d.debtorName), str(d.debtorSex), str(d.debtorNation), str(d.debtorBirthday),
                                        str(d.debtorIdCard), str(d.debtorDomicile), str(d.debtorPhone), str(d.debtorAddress),
                                        str(d.debtorAddressIdCard)}
                         .join(u'|');
                 }),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestDebtor)
#include "tst_debtor.moc"
