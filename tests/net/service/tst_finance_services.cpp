// Finance services: fee bills, other fee items, payable bills and invoices, cash-out records, the
// bill ranking, banks and bank cards.
#include "net/service/bank_card_service.h"
#include "net/service/withdrawal_apply_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// Shows reply data as JSON, so the type stays visible: a text keeps its quotes, as in "card-1",
// while a boolean prints as a bare true.
QString dataText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }

const std::vector<Row> &table() {
    // The helpers return callables that the rows run later. The paths are string literals, so the
    // pointers kept in the rows remain valid after this lambda ends.
    static const std::vector<Row> cases = [] {
        // Page 3 is fixed and the name varies. The expected body puts searchExample before the
        // paging keys, and a missing name is sent as debtorName null. The result is the number of
        // bills, so content null counts as 0, while null data or a text element is a TypeError.
        auto bills = [](std::optional<QString> name) {
            return [name] { return show(withdrawalApplyService().getBillDetailList(name, 3), count<QList<BillDetailListItem>>); };
        };
        const char *billsPath = "/order-service/expenditureBill/findDetailBill";
        // Passes a page size of its own, 1, where the other lists send 20. The amount comes from
        // the top level of the data and not from content, so 8.5 is found although the list is
        // empty.
        auto other = [] {
            return show(withdrawalApplyService().getOtherCashLog(1, 1),
                        [](const WithdrawBillOtherInfo &i) { return QString::number(i.amount); });
        };
        const char *otherPath = "/order-service/expenditureBill/findOtherExpenditureBills";
        // Page 2 shows that the argument reaches the body. Null content means no bills, but null
        // data is a TypeError, so a broken reply is not mistaken for an empty page.
        auto payable = [] { return show(withdrawalApplyService().getPayAbleList(2), count<QList<PayAbleBill>>); };
        const char *payablePath = "/order-service/withdrawalApply/findWaitWithdrawalApply";
        // The body holds just the page and its size, with no status, although the path ends in
        // ByStatus. Data that is a bare list is a TypeError, since the records are expected under
        // content.
        auto cash = [] { return show(withdrawalApplyService().getCashLog(1), count<QList<WithdrawalBillInfo>>); };
        const char *cashPath = "/order-service/withdrawalApply/getWithdrawalApplyByStatus";
        // Here null data means an empty ranking and counts as 0, unlike the paged lists. The data
        // is the list itself, without a content key, and an element that isn't an object is still
        // a TypeError.
        auto rank = [] { return show(withdrawalApplyService().getOrganBillRank(), count<QList<OrganBillRankInfo>>); };
        const char *rankPath = "/order-service/withdrawalApply/getCompanyBill";
        // Prints the count and the first bank's name, as in "1 工商银行", so the row also proves that
        // the name was read. The test for an empty list guards l[0].
        auto banks = [] {
            return show(bankCardService().bankOrganList(),
                        [](const QList<BankOrgan> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].bankName); });
        };
        // Stricter than the ranking: null data is a TypeError and not an empty list, so a failed
        // read can't look like an account without cards. An envelope error keeps the platform's
        // message.
        auto cards = [] { return show(bankCardService().bankCardList(), count<QList<BankCardInfo>>); };
        const char *cardsPath = "/user-service/bankCard/getBankCard";
        // Designated initialisers must follow the order in which the fields are declared, so this
        // order can't be rearranged to match the body, which starts with the id. The missing
        // courier note is sent as null. The caller gets the whole response, and the status 200 is
        // what gets compared.
        auto invoice = [] {
            return show(withdrawalApplyService().openInvoice({.courierNote = std::nullopt,
                                                              .id = QStringLiteral("w1"),
                                                              .invoice = QStringLiteral("f9"),
                                                              .invoiceName = QStringLiteral("发票.pdf"),
                                                              .invoiceType = QStringLiteral("2")}),
                        [](const HttpResponse &r) { return QString::number(r.statusCode); });
        };
        // msgId, msgCode and isDefault are not set here, yet the expected body still has them as
        // null, null and false, next to companyId as null. All sixteen keys are always sent. The
        // values are invented and differ from one another, so a field written under the wrong key
        // shows up in the request.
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
        // Failing rows repeat the full request, because a bad reply must not change what was sent.
        // Unbinding a card is a GET with the id in the path, so without an id it ends as InvalidId
        // and sends nothing.
        return std::vector<Row>{
            {"bills put the search first", bills(QStringLiteral("王")),
             data("{'content':[{'debtorName':'王五','caseNo':'1'}]}"), "1",
             Wire{"POST", billsPath, std::nullopt,
                  j("{'searchExample':{'debtorName':'王'},'pageNumber':3,'pageSize':20}")}},
            {"bills without search text", bills(std::nullopt), data("{'content':null}"), "0",
             Wire{"POST", billsPath, std::nullopt,
                  j("{'searchExample':{'debtorName':null},'pageNumber':3,'pageSize':20}")}},
            {"bills null data", bills(std::nullopt), data("null"), "TypeError",
             Wire{"POST", billsPath, std::nullopt,
                  j("{'searchExample':{'debtorName':null},'pageNumber':3,'pageSize':20}")}},
            {"bills text element", bills(std::nullopt), data("{'content':['x']}"), "TypeError",
             Wire{"POST", billsPath, std::nullopt,
                  j("{'searchExample':{'debtorName':null},'pageNumber':3,'pageSize':20}")}},
            {"other fee items", other, data("{'amount':8.5,'content':[]}"), "8.5",
             Wire{"POST", otherPath, std::nullopt, j("{'pageNumber':1,'pageSize':1}")}},
            {"other fee items null data", other, data("null"), "TypeError",
             Wire{"POST", otherPath, std::nullopt, j("{'pageNumber':1,'pageSize':1}")}},
            {"payable bills", payable, data("{'content':[{'id':'p1'},{'id':'p2'}]}"), "2",
             Wire{"POST", payablePath, std::nullopt, j("{'pageNumber':2,'pageSize':20}")}},
            {"payable bills null content", payable, data("{'content':null}"), "0",
             Wire{"POST", payablePath, std::nullopt, j("{'pageNumber':2,'pageSize':20}")}},
            {"payable bills null data", payable, data("null"), "TypeError",
             Wire{"POST", payablePath, std::nullopt, j("{'pageNumber':2,'pageSize':20}")}},
            {"invoice", invoice, data("null"), "200",
             Wire{"PUT", "/order-service/withdrawalApply/updateInvoice", std::nullopt,
                  j("{'id':'w1','invoice':'f9','invoiceName':'发票.pdf','invoiceType':'2','courierNote':null}")}},
            {"invoice refused", invoice, refused("开票信息有误"), "NotSuccess: 开票信息有误",
             Wire{"PUT", "/order-service/withdrawalApply/updateInvoice", std::nullopt,
                  j("{'id':'w1','invoice':'f9','invoiceName':'发票.pdf','invoiceType':'2','courierNote':null}")}},
            {"cash-out records", cash, data("{'content':[{'applyTime':'t'}]}"), "1",
             Wire{"POST", cashPath, std::nullopt, j("{'pageNumber':1,'pageSize':20}")}},
            {"cash-out records list data", cash, data("[]"), "TypeError",
             Wire{"POST", cashPath, std::nullopt, j("{'pageNumber':1,'pageSize':20}")}},
            {"bill ranking", rank, data("[{'companyName':'甲','list':[]}]"), "1",
             Wire{"GET", rankPath, std::nullopt, {}}},
            {"bill ranking null data", rank, data("null"), "0", Wire{"GET", rankPath, std::nullopt, {}}},
            {"bill ranking text element", rank, data("['甲']"), "TypeError", Wire{"GET", rankPath, std::nullopt, {}}},
            {"banks", banks, data("[{'bankCodeId':'102','bankName':'工商银行'}]"), "1 工商银行",
             Wire{"GET", "/transfer-service/bankInfo/all", std::nullopt, {}}},
            {"banks map data", banks, data("{}"), "TypeError",
             Wire{"GET", "/transfer-service/bankInfo/all", std::nullopt, {}}},
            {"bank cards", cards,
             data("[{'id':'b1','type':'1','employeeId':'e1','bankAccountName':'李四','bankName':'工商银行','bankCardNo'"
                  ":'6222','isDefault':true},"
                  "{'id':'b2','type':'1','employeeId':'e1','bankAccountName':'李四','bankName':'农业银行','bankCardNo':"
                  "'6228','isDefault':false}]"),
             "2", Wire{"GET", cardsPath, std::nullopt, {}}},
            {"bank cards null data", cards, data("null"), "TypeError", Wire{"GET", cardsPath, std::nullopt, {}}},
            {"bank cards envelope error", cards, refused("未登录"), "NotSuccess: 未登录",
             Wire{"GET", cardsPath, std::nullopt, {}}},
            {"add bank card sends every key", addCard, data("'card-1'"), "\"card-1\"",
             Wire{"POST", "/user-service/bankCard/addBankCard", std::nullopt,
                  j("{'type':'1','bankAccountName':'李四','bankId':'102','bankName':'工商银行','openBank':'西湖支行',"
                    "'bankCardNo':'6222000011112222','province':'浙江','provinceId':'33','city':'杭州','cityId':'3301',"
                    "'idCard':'330102199001010011','mobile':'13800000000','msgId':null,'msgCode':null,'companyId':null,"
                    "'isDefault':false}")}},
            {"unbind bank card", [] { return show(bankCardService().deleteBank(QStringLiteral("b1")), dataText); },
             data("true"), "true", Wire{"GET", "/user-service/bankCard/cancelBankCard/b1", std::nullopt, {}}},
            {"unbind bank card without id sends nothing",
             [] { return show(bankCardService().deleteBank(std::nullopt), dataText); },
             {},
             "InvalidId",
             nothingSent()},
        };
    }();
    return cases;
}
} // namespace

// Covers two services, withdrawals and bank cards, against one fake platform, with a single table
// for both.
class TestFinanceServices : public QObject {
    Q_OBJECT

private slots:
    // Runs before any other slot, so the platform exists by the time a row or the overlapping test
    // uses it.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        // The fetched index leads back to the static row, so the callable and the expected request
        // don't have to be stored as test data.
        _platform->run(table()[size_t(row)]);
    }

    // Two pages in flight at once each complete with their own reply.
    void overlappingPagesKeepTheirReplies() {
        const auto page = [](int number) {
            return [number] {
                // Shows the ids rather than the count used in the table, because the check must
                // tell whose bills arrived and not just how many.
                return show(withdrawalApplyService().getPayAbleList(number),
                            [](const QList<PayAbleBill> &l) { return list(l, [](const auto &b) { return t(b.id); }); });
            };
        };
        // The body test matches page 1 and not page 2. The replies differ in length as well as in
        // ids, one bill against two, so a mixed-up or merged result can't equal either expected
        // text.
        _platform->checkOverlapping({"POST", "/order-service/withdrawalApply/findWaitWithdrawalApply",
                                     testsupport::bodyContains("\"pageNumber\":1"), data("{'content':[{'id':'a'}]}"),
                                     data("{'content':[{'id':'b'},{'id':'c'}]}")},
                                    page(1), page(2), "[a]", "[b,c]");
    }

private:
    // Empty until initTestCase() fills it. It is owned here and released with the test object.
    std::unique_ptr<Platform> _platform;
};

// The services need an event loop for their requests but no window, so the variant without a GUI
// is enough.
QTEST_GUILESS_MAIN(TestFinanceServices)
#include "tst_finance_services.moc"
