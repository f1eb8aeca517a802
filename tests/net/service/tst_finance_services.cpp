// Finance services: fee bills, other fee items, payable bills and invoices, cash-out records, the
// bill ranking, banks and bank cards.
#include "net/service/bank_card_service.h"
#include "net/service/withdrawal_apply_service.h"
#include "service_case.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
QString dataText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }

const std::vector<Case> &table() {
    static const std::vector<Case> cases = [] {
        auto bills = [](std::optional<QString> name) {
            return [name] { return show(withdrawalApplyService().getBillDetailList(name, 3), count<QList<BillDetailListItem>>); };
        };
        const char *billsPath = "/order-service/expenditureBill/findDetailBill";
        auto other = [] {
            return show(withdrawalApplyService().getOtherCashLog(1, 1),
                        [](const WithdrawBillOtherInfo &i) { return QString::number(i.amount); });
        };
        const char *otherPath = "/order-service/expenditureBill/findOtherExpenditureBills";
        auto payable = [] { return show(withdrawalApplyService().getPayAbleList(2), count<QList<PayAbleBill>>); };
        const char *payablePath = "/order-service/withdrawalApply/findWaitWithdrawalApply";
        auto cash = [] { return show(withdrawalApplyService().getCashLog(1), count<QList<WithdrawalBillInfo>>); };
        const char *cashPath = "/order-service/withdrawalApply/getWithdrawalApplyByStatus";
        auto rank = [] { return show(withdrawalApplyService().getOrganBillRank(), count<QList<OrganBillRankInfo>>); };
        const char *rankPath = "/order-service/withdrawalApply/getCompanyBill";
        auto banks = [] {
            return show(bankCardService().bankOrganList(),
                        [](const QList<BankOrgan> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].bankName); });
        };
        auto cards = [] { return show(bankCardService().bankCardList(), count<QList<BankCardInfo>>); };
        const char *cardsPath = "/user-service/bankCard/getBankCard";
        auto invoice = [] {
            return show(withdrawalApplyService().openInvoice({.courierNote = std::nullopt,
                                                              .id = QStringLiteral("w1"),
                                                              .invoice = QStringLiteral("f9"),
                                                              .invoiceName = QStringLiteral("发票.pdf"),
                                                              .invoiceType = QStringLiteral("2")}),
                        [](const HttpResponse &r) { return QString::number(r.statusCode); });
        };
        auto addCard = [] {
            return show(bankCardService().addBankCard({.bankAccountName = QStringLiteral("李四"),
                                                       .bankCardNo = QStringLiteral("6222000011112222"),
                                                       .bankId = QStringLiteral("102"),
                                                       .bankName = QStringLiteral("工商银行"),
                                                       .city = QStringLiteral("杭州"),
                                                       .cityId = QStringLiteral("3301"),
                                                       .companyId = std::nullopt,
                                                       .idCard = QStringLiteral("330102199001010011"),
                                                       .mobile = QStringLiteral("13800000000"),
                                                       .openBank = QStringLiteral("西湖支行"),
                                                       .province = QStringLiteral("浙江"),
                                                       .provinceId = QStringLiteral("33"),
                                                       .type = QStringLiteral("1")}),
                        dataText);
        };
        return std::vector<Case>{
            {"bills put the search first", bills(QStringLiteral("王")), env("{'content':[{'debtorName':'王五','caseNo':'1'}]}"),
             "POST", billsPath, "-", "{'searchExample':{'debtorName':'王'},'pageNumber':3,'pageSize':20}", "ok 1"},
            {"bills without search text", bills(std::nullopt), env("{'content':null}"), "POST", billsPath, "-",
             "{'searchExample':{'debtorName':null},'pageNumber':3,'pageSize':20}", "ok 0"},
            {"bills null data", bills(std::nullopt), env("null"), "POST", billsPath, "-",
             "{'searchExample':{'debtorName':null},'pageNumber':3,'pageSize':20}", "error type"},
            {"bills text element", bills(std::nullopt), env("{'content':['x']}"), "POST", billsPath, "-",
             "{'searchExample':{'debtorName':null},'pageNumber':3,'pageSize':20}", "error type"},
            {"other fee items", other, env("{'amount':8.5,'content':[]}"), "POST", otherPath, "-",
             "{'pageNumber':1,'pageSize':1}", "ok 8.5"},
            {"other fee items null data", other, env("null"), "POST", otherPath, "-", "{'pageNumber':1,'pageSize':1}",
             "error type"},
            {"payable bills", payable, env("{'content':[{'id':'p1'},{'id':'p2'}]}"), "POST", payablePath, "-",
             "{'pageNumber':2,'pageSize':20}", "ok 2"},
            {"payable bills null content", payable, env("{'content':null}"), "POST", payablePath, "-",
             "{'pageNumber':2,'pageSize':20}", "ok 0"},
            {"payable bills null data", payable, env("null"), "POST", payablePath, "-", "{'pageNumber':2,'pageSize':20}",
             "error type"},
            {"invoice", invoice, env("null"), "PUT", "/order-service/withdrawalApply/updateInvoice", "-",
             "{'id':'w1','invoice':'f9','invoiceName':'发票.pdf','invoiceType':'2','courierNote':null}", "ok 200"},
            {"invoice refused", invoice, envError("开票信息有误"), "PUT", "/order-service/withdrawalApply/updateInvoice", "-",
             "{'id':'w1','invoice':'f9','invoiceName':'发票.pdf','invoiceType':'2','courierNote':null}",
             "error envelope 开票信息有误"},
            {"cash-out records", cash, env("{'content':[{'applyTime':'t'}]}"), "POST", cashPath, "-",
             "{'pageNumber':1,'pageSize':20}", "ok 1"},
            {"cash-out records list data", cash, env("[]"), "POST", cashPath, "-", "{'pageNumber':1,'pageSize':20}",
             "error type"},
            {"bill ranking", rank, env("[{'companyName':'甲','list':[]}]"), "GET", rankPath, "-", "", "ok 1"},
            {"bill ranking null data", rank, env("null"), "GET", rankPath, "-", "", "ok 0"},
            {"bill ranking text element", rank, env("['甲']"), "GET", rankPath, "-", "", "error type"},
            {"banks", banks, env("[{'bankCodeId':'102','bankName':'工商银行'}]"), "GET", "/transfer-service/bankInfo/all",
             "-", "", "ok 1 工商银行"},
            {"banks map data", banks, env("{}"), "GET", "/transfer-service/bankInfo/all", "-", "", "error type"},
            {"bank cards", cards, env("[{'id':'b1','type':'1','employeeId':'e1','bankAccountName':'李四','bankName':'工商银行','bankCardNo':'6222','isDefault':true},"
                                   "{'id':'b2','type':'1','employeeId':'e1','bankAccountName':'李四','bankName':'农业银行','bankCardNo':'6228','isDefault':false}]"), "GET", cardsPath, "-", "", "ok 2"},
            {"bank cards null data", cards, env("null"), "GET", cardsPath, "-", "", "error type"},
            {"bank cards envelope error", cards, envError("未登录"), "GET", cardsPath, "-", "", "error envelope 未登录"},
            {"add bank card sends every key", addCard, env("'card-1'"), "POST", "/user-service/bankCard/addBankCard", "-",
             "{'type':'1','bankAccountName':'李四','bankId':'102','bankName':'工商银行','openBank':'西湖支行',"
             "'bankCardNo':'6222000011112222','province':'浙江','provinceId':'33','city':'杭州','cityId':'3301',"
             "'idCard':'330102199001010011','mobile':'13800000000','msgId':null,'msgCode':null,'companyId':null,"
             "'isDefault':false}",
             "ok \"card-1\""},
            {"unbind bank card", [] { return show(bankCardService().deleteBank(QStringLiteral("b1")), dataText); },
             env("true"), "GET", "/user-service/bankCard/cancelBankCard/b1", "-", "", "ok true"},
            {"unbind bank card without id sends nothing",
             [] { return show(bankCardService().deleteBank(std::nullopt), dataText); }, {}, {}, {}, "-", "", "error invalid"},
        };
    }();
    return cases;
}
} // namespace

class TestFinanceServices : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() { QVERIFY(startPlatform(_server)); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        run(_server, table()[size_t(row)]);
    }

    void overlappingPagesKeepTheirReplies() {
        _server.clearRoutes();
        _server.setHandler("POST", "/order-service/withdrawalApply/findWaitWithdrawalApply", [](const RecordedRequest &r) {
            const bool first = r.body.contains("\"pageNumber\":1");
            return PlatformReply::envelope(js(first ? "{'content':[{'id':'a'}]}" : "{'content':[{'id':'b'},{'id':'c'}]}"))
                .delayed(first ? 150 : 0);
        });
        std::optional<QList<PayAbleBill>> one, two;
        auto first = [&]() -> QCoro::Task<void> { one = co_await withdrawalApplyService().getPayAbleList(1); };
        auto second = [&]() -> QCoro::Task<void> { two = co_await withdrawalApplyService().getPayAbleList(2); };
        auto a = first();
        auto b = second();
        QTRY_VERIFY(one && two);
        QCOMPARE(one->size(), 1);
        QCOMPARE(one->first().id, QStringLiteral("a"));
        QCOMPARE(two->size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFinanceServices)
#include "tst_finance_services.moc"
