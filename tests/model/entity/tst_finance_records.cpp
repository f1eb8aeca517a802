#include <QtTest>
#include "model/entity/bank_card_info.h"
#include "model/entity/bill_info.h"
#include "record_fixture.h"

using fixture::str;

namespace {
QString describe(const ExpenditureBill &b) {
    return QStringList{b.debtorName, b.billType, b.subBillType, b.costCode, str(b.payableAmount), b.status}.join(u',');
}
QString describeBills(const QList<ExpenditureBill> &bills) {
    QStringList out;
    for (const auto &b : bills)
        out << u'[' + describe(b) + u']';
    return out.join(QString());
}
} // namespace

class TestFinanceRecords : public QObject {
    Q_OBJECT
private slots:
    void payableBill_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // amount|invoiceStatus|invoiceType|billType|payer
        QTest::newRow("defaults") << QByteArray("{}") << "0|0|1|1|";
        QTest::newRow("fractional amount") << QByteArray("{'applyAmount':120.5,'invoiceStatus':'2','billType':'2','payerCoName':'平台'}")
                                           << "120.5|2|1|2|平台";
        // Widened: the same amount written as a JSON integer is read, not refused.
        QTest::newRow("integer amount read") << QByteArray("{'applyAmount':120}") << "120|0|1|1|";
        QTest::newRow("nulls take defaults") << QByteArray("{'invoiceStatus':null,'invoiceType':null,'billType':null}") << "0|0|1|1|";
        QTest::newRow("amount as text fails") << QByteArray("{'applyAmount':'120.5'}") << "TypeError";
        QTest::newRow("amount as boolean fails") << QByteArray("{'applyAmount':true}") << "TypeError";
        QTest::newRow("invoice type as number fails") << QByteArray("{'invoiceType':2}") << "TypeError";
        QTest::newRow("id as number fails") << QByteArray("{'id':1}") << "TypeError";
    }
    void payableBill() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto b = PayAbleBill::fromJson(fixture::obj(input));
                     return QStringList{str(b.applyAmount), b.invoiceStatus, b.invoiceType, b.billType, b.payerCoName}.join(u'|');
                 }),
                 expected);
    }

    void writers() {
        const auto bill = PayAbleBill::fromJson(fixture::obj("{'applyTime':'t','id':'b','applyAmount':100.0,'invoice':'f1,f2'}"));
        QCOMPARE(fixture::dump(bill.toJson()),
                 "{'id':'b','applyAmount':100.0,'invoiceStatus':'0','invoiceType':'1','billType':'1','payerCoId':'','payerCoName':'',"
                 "'linkPhone':'','linkName':'','courierNote':'','address':'','invoice':'f1,f2','applyTime':'t'}");
        const auto card = BankCardInfo::fromJson(fixture::obj("{'isDefault':true,'bankCardNo':'6222','bankName':'工行','bankAccountName':'张',"
                                                         "'employeeId':'e','type':'1','id':'k'}"));
        QCOMPARE(fixture::dump(card.toJson()),
                 "{'id':'k','type':'1','employeeId':'e','bankAccountName':'张','bankName':'工行','bankCardNo':'6222','mobile':null,"
                 "'companyId':null,'companyName':null,'isDefault':true}");
        const auto annex = BillAnnexInfo::fromJson(fixture::obj("{'fileSize':35,'fileUrl':'u','fileSuffix':'pdf','fileName':'n','fileId':'f',"
                                                           "'billId':'b','id':'a'}"));
        QCOMPARE(fixture::dump(annex.toJson()),
                 "{'id':'a','billId':'b','fileId':'f','fileName':'n','fileSuffix':'pdf','fileUrl':'u','fileSize':35}");
    }

    void expenditureBill_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        const char *annex = "{'id':'a','billId':'b','fileId':'f','fileName':'n','fileSuffix':'s','fileUrl':'u'";
        QTest::newRow("absent amount and status") << QByteArray("{'debtorName':'甲'}") << "甲,,,,0,";
        QTest::newRow("full") << QByteArray("{'billType':'1','subBillType':'2','costCode':'412','payableAmount':88.8,'status':'3',"
                                            "'batchNo':'x','costNote':'y','createTime':'z','areaIdAndName':[]}")
                              << ",1,2,412,88.8,3";
        QTest::newRow("complete annex") << QByteArray("{'areaIdAndName':[") + annex + ",'fileSize':1}]}" << ",,,,0,";
        QTest::newRow("annex without size fails") << QByteArray("{'areaIdAndName':[") + annex + "}]}" << "TypeError";
        QTest::newRow("annex size fractional fails") << QByteArray("{'areaIdAndName':[") + annex + ",'fileSize':1.5}]}" << "TypeError";
        QTest::newRow("dropped batch number as number fails") << QByteArray("{'batchNo':1}") << "TypeError";
        QTest::newRow("amount as text fails") << QByteArray("{'payableAmount':'8'}") << "TypeError";
    }
    void expenditureBill() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] { return describe(ExpenditureBill::fromJson(fixture::obj(input))); }), expected);
    }

    void statusTexts() {
        QCOMPARE(billStatusText(QStringLiteral("3")), QStringLiteral("已审核"));
        QCOMPARE(billStatusText(QStringLiteral("8")), QStringLiteral("已支付"));
        QCOMPARE(billStatusText(QStringLiteral("-1")), QStringLiteral("已作废"));
        QCOMPARE(billStatusText(QString()), QStringLiteral("待审核"));
        QCOMPARE(billTypeText(QStringLiteral("1")), QStringLiteral("法院费用"));
        QCOMPARE(billTypeText(QStringLiteral("2")), QStringLiteral("代理费用"));
    }

    void withdrawals_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bill list first") << QByteArray("{'applyAmount':10.5,'status':'8','billList':[{'status':'a'}],"
                                                       "'expenditureBillList':[{'status':'b'}]}")
                                         << "10.5|8|[,,,,0,a]";
        QTest::newRow("null bill list falls back") << QByteArray("{'billList':null,'expenditureBillList':[{'status':'b'}]}")
                                                   << "0||[,,,,0,b]";
        QTest::newRow("absent bill list falls back") << QByteArray("{'expenditureBillList':[{'status':'b'}]}") << "0||[,,,,0,b]";
        QTest::newRow("dropped fee party as number fails") << QByteArray("{'feeParty':1}") << "TypeError";
        QTest::newRow("bill element not an object fails") << QByteArray("{'billList':[1]}") << "TypeError";
    }
    void withdrawals() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto w = WithdrawalBillInfo::fromJson(fixture::obj(input));
                     return QStringList{str(w.applyAmount), w.status, describeBills(w.expenditureBillList)}.join(u'|');
                 }),
                 expected);
    }

    void otherWithdrawalItems_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page of bills") << QByteArray("{'amount':'5','time':'t','billList':{'content':[{'status':'3'}]}}") << "5|t|[,,,,0,3]";
        QTest::newRow("page without content") << QByteArray("{'billList':{}}") << "0|null|";
        QTest::newRow("null bill list") << QByteArray("{'billList':null}") << "0|null|";
        QTest::newRow("bill list as list fails") << QByteArray("{'billList':[]}") << "TypeError";
        QTest::newRow("time as number fails") << QByteArray("{'time':1}") << "TypeError";
    }
    void otherWithdrawalItems() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto w = WithdrawBillOtherInfo::fromJson(fixture::obj(input));
                     return QStringList{str(w.amount), str(w.time), describeBills(w.billList)}.join(u'|');
                 }),
                 expected);
    }

    void ranking_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("totals of every kind")
            << QByteArray("{'companyId':null,'companyName':'所','list':[{'employeeName':'a','totalAmount':'12.5'},"
                          "{'employeeName':'b','totalAmount':8},{'employeeName':'c','totalAmount':true},{'employeeName':'d'},"
                          "{'employeeName':'e','totalAmount':'abc'},{'employeeName':'f','totalAmount':[1]}]}")
            << "所|a=12.5,b=8,c=0,d=0,e=0,f=0";
        QTest::newRow("no company name fails") << QByteArray("{'list':[]}") << "TypeError";
        QTest::newRow("no member name fails") << QByteArray("{'companyName':'所','list':[{}]}") << "TypeError";
        QTest::newRow("dropped company id as number fails") << QByteArray("{'companyId':1,'companyName':'所'}") << "TypeError";
        QTest::newRow("dropped member id as number fails") << QByteArray("{'companyName':'所','list':[{'id':1,'employeeName':'a'}]}") << "TypeError";
    }
    void ranking() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto r = OrganBillRankInfo::fromJson(fixture::obj(input));
                     QStringList members;
                     for (const auto &m : r.list)
                         members << m.employeeName + u'=' + str(m.totalAmount);
                     return r.companyName + u'|' + members.join(u',');
                 }),
                 expected);
    }

    void totals_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty map gives integer zeros") << QByteArray("{}") << "0|0|0";
        QTest::newRow("numbers as sent") << QByteArray("{'settle':5,'repaymentAmount':2.5,'applyAmount':null}") << "5|2.5|0";
        QTest::newRow("settle as text fails") << QByteArray("{'settle':'5'}") << "TypeError";
    }
    void totals() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto t = IncomeExpensesStatistics::fromJson(fixture::obj(input));
                     return QStringList{str(t.settle), str(t.repaymentAmount), str(t.applyAmount)}.join(u'|');
                 }),
                 expected);
    }

    void bankCards_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        const char *card = "'id':'k','type':'2','employeeId':'e','bankAccountName':'张','bankName':'工行'";
        QTest::newRow("without mobile") << QByteArray("{") + card + ",'bankCardNo':'6222'}" << "6222|null|false|机构账户";
        QTest::newRow("without card number fails") << QByteArray("{") + card + "}" << "TypeError";
        QTest::newRow("default as text fails") << QByteArray("{") + card + ",'bankCardNo':'6','isDefault':'true'}" << "TypeError";
        QTest::newRow("bank without code fails") << QByteArray("{'bankName':'工行'}") << "TypeError";
    }
    void bankCards() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(fixture::outcome([&] {
                     const auto o = fixture::obj(input);
                     if (!o.contains("id"))
                         return BankOrgan::fromJson(o).bankName;
                     const auto c = BankCardInfo::fromJson(o);
                     return QStringList{c.bankCardNo, str(c.mobile), str(c.isDefault), convertBankCardTypeLabel(c.type)}.join(u'|');
                 }),
                 expected);
    }

    void cardTypes_data() {
        QTest::addColumn<QVariant>("type"); // invalid: null
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("1") << QVariant("1") << int(BankCardType::person) << "个人账户" << "assets/images/icon_bank_person.svg";
        QTest::newRow("2") << QVariant("2") << int(BankCardType::company) << "机构账户" << "assets/images/icon_bank_company.svg";
        QTest::newRow("empty") << QVariant("") << int(BankCardType::company) << "机构账户" << "assets/images/icon_bank_company.svg";
        QTest::newRow("null") << QVariant() << int(BankCardType::company) << "机构账户" << "assets/images/icon_bank_company.svg";
    }
    void cardTypes() {
        QFETCH(QVariant, type);
        QFETCH(int, expected);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        const auto t = type.isValid() ? std::optional<QString>(type.toString()) : std::nullopt;
        QCOMPARE(int(convertBankCardType(t)), expected);
        QCOMPARE(convertBankCardTypeLabel(t), label);
        QCOMPARE(convertBankCardTypeIcon(t), icon);
        QCOMPARE(bankCardTypeCode(BankCardType::person), QStringLiteral("1"));
        QCOMPARE(bankCardTypeCode(BankCardType::company), QStringLiteral("2"));
    }

    void feeBillsOfCase() {
        const auto item = BillDetailListItem::fromJson(
            fixture::obj("{'id':'i','debtorName':'甲','caseStatus':null,'costName':'受理费','billList':[{'status':'8'}]}"));
        QCOMPARE(item.debtorName, QStringLiteral("甲"));
        QCOMPARE(item.caseStatus, std::nullopt);
        QCOMPARE(str(item.costName), QStringLiteral("受理费"));
        QCOMPARE(item.caseNo, QString());
        QCOMPARE(describeBills(item.billList), QStringLiteral("[,,,,0,8]"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BillDetailListItem::fromJson(fixture::obj("{'id':5}")));
    }
};

QTEST_GUILESS_MAIN(TestFinanceRecords)
#include "tst_finance_records.moc"
