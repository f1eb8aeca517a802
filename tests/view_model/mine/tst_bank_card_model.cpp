// The bank-card model over the loopback platform: the list (personal cards dropped for an external
// mediation organisation, a slow earlier load never overwriting a newer one), the add request's exact
// body and key order, unbinding (success, the server's refusal, no request without an id), the form's
// checks in their order, and the bank chooser's filter.
#include <QtTest>

#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/mine/bank_organ_choose_model.h"
#include "view_model/mine/bank_card_model.h"

using namespace modeltest;

namespace {
// These paths are used twice: setReply() and setHandler() register replies under them, and
// requestsTo() counts the calls that arrived on them.
const QString kList = QStringLiteral("/user-service/bankCard/getBankCard");
const QString kAdd = QStringLiteral("/user-service/bankCard/addBankCard");
// The last part of this path is the card id, so one wildcard reply serves both "b1" and "a/b c".
// Recorded requests carry the real id instead of the star, which is why unbinds() searches by
// prefix.
const QString kCancel = QStringLiteral("/user-service/bankCard/cancelBankCard/*");
const QString kBanks = QStringLiteral("/transfer-service/bankInfo/all");

// Builds one card as the platform would list it. Type "1" is a personal card and "2" an
// organisation's, the same codes the add request sends. Owner and bank are fixed, because the
// tests tell cards apart by id.
json::object card(const char *id, const char *type, const char *no) {
    return json::object{{"id", id},           {"type", type},         {"employeeId", "u1"},
                        {"bankAccountName", "张三"}, {"bankName", "招商银行"}, {"bankCardNo", no}};
}

// Makes one company the current selection in the process-wide CompanySelectModel. The business
// type also forms the id, so "2" gives "co-2". The selection outlives a test, so init() sets it
// back to "2".
void select(const QString &businessType) {
    Company c;
    c.id = QStringLiteral("co-") + businessType;
    c.businessType = businessType;
    CompanySelectModel::instance().setSelectedCompanies({c}, false);
}

} // namespace

// One server lives as long as the test object, while each test builds its own model. What carries
// over between tests is therefore the server's replies and recorded requests and the selected
// company, and init() resets these.
class TestBankCardModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

    // Collects the unbind requests in the order they were recorded. The prefix ends with the slash
    // before the id, so the result does not depend on which id was sent.
    QList<RecordedRequest> unbinds() const {
        QList<RecordedRequest> out;
        for (const auto &r : _server.requests())
            if (r.path.startsWith(QStringLiteral("/user-service/bankCard/cancelBankCard/")))
                out << r;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // QtTest runs this before each test function and again before each data row. Tests replace the
    // list reply and the company freely, so both are put back here: a law firm ("2") with one
    // personal and one organisation card.
    void init() {
        _server.clearRequests();
        select(QStringLiteral("2"));
        _server.setReply("GET", kList,
                         PlatformReply::envelope(json::array{card("b1", "1", "6222020000001234"),
                                                             card("b2", "2", "6222020000005678")}));
    }

    void personalCardsByOrganisation_data() {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("personTile");
        QTest::newRow("law firm keeps both") << "2" << QStringList{"b1", "b2"} << false;
        QTest::newRow("external mediation drops the personal card") << "4.1" << QStringList{"b2"} << false;
    }
    // The server returns the same two cards in both rows, so a difference in the shown ids comes
    // from the model. With "4.1" the personal card b1 is dropped and b2 stays; with "2" both stay.
    void personalCardsByOrganisation() {
        QFETCH(QString, businessType);
        QFETCH(QStringList, ids);
        QFETCH(bool, personTile);
        select(businessType);
        BankCardModel model;
        // The listener has to be attached before the load, or the "busy" state checked below would
        // already have passed.
        Listener listener(&model);
        QVERIFY(testsupport::await(model.initData(true)));
        QStringList shown;
        for (const auto &c : model.list())
            shown << c.id;
        QCOMPARE(shown, ids);
        QCOMPARE(model.offersPersonAccount(), personTile);
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        QCOMPARE(_server.requestsTo(kList).size(), 1);
        // Switching back to a law firm offers no personal tile while the kept list has none... until loaded.
        select(QStringLiteral("2"));
        // The company changes here but the list is not loaded again. After "4.1" the list still
        // holds just b2, so a law firm is now offered the personal tile; after "2" it holds b1, so
        // it is not. The answer thus follows the current company together with the list as last
        // loaded.
        QCOMPARE(model.offersPersonAccount(), businessType == u"4.1");
    }

    // For a law firm an empty list is a normal, idle result and not the empty view state. With no
    // personal card present, the personal tile is offered.
    void noCardsOffersBothTiles() {
        _server.setReply("GET", kList, PlatformReply::envelope(json::array{}));
        BankCardModel model;
        QVERIFY(testsupport::await(model.initData(true)));
        QVERIFY(model.list().isEmpty());
        QVERIFY(model.isIdle()); // no empty view: the add tiles stand alone
        QVERIFY(model.offersPersonAccount());
    }

    // The first load fills the list with two cards and the second is refused. The refusal must
    // change the view state and carry the server's message without clearing what was already
    // shown.
    void failedLoadKeepsTheListAndSetsTheError() {
        BankCardModel model;
        QVERIFY(testsupport::await(model.initData(true)));
        _server.setReply("GET", kList, PlatformReply::envelope(nullptr, 500, QStringLiteral("银行卡服务维护中")));
        QVERIFY(!testsupport::await(model.initData()));
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("银行卡服务维护中"));
        QCOMPARE(model.list().size(), 2);
    }

    // Two loads overlap: the first is answered after 400 ms, the second at once. The newer answer
    // therefore lands first, and the older one must not replace it when it comes in late.
    void slowEarlierLoadIsDropped() {
        BankCardModel model;
        _server.setReply("GET", kList, PlatformReply::envelope(json::array{card("old", "2", "1111")}).delayed(400));
        auto first = model.initData();
        _server.setReply("GET", kList, PlatformReply::envelope(json::array{card("new", "2", "2222")}));
        QVERIFY(testsupport::await(model.initData()));
        // Without this wait the checks below could pass merely because the old answer had not come
        // in yet.
        QVERIFY(testsupport::runTask(std::move(first)).finished); // the older load's answer has come
        QCOMPARE(model.list().size(), 1);
        // Both replies hold exactly one card, so the size check cannot tell them apart; the id
        // can.
        QCOMPARE(model.list().first().id, QStringLiteral("new"));
        (void)first;
    }

    // The bodies are written out as raw bytes, so key order and the difference between null and ""
    // are part of the check. The two rows differ in type and companyId: null for a personal card,
    // "co-2" for an organisation's.
    void addSendsTheBodyInItsOrder_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("personal") << int(BankCardType::person)
                                  << QByteArray("{\"type\":\"1\",\"bankAccountName\":\"张三\",\"bankId\":\"CMB\","
                                                "\"bankName\":\"招商银行\",\"openBank\":\"杭州分行 \",\"bankCardNo\":"
                                                "\"6222020012345678\",\"province\":\"浙江省\",\"provinceId\":\"33\","
                                                "\"city\":\"杭州市\",\"cityId\":\"3301\",\"idCard\":\"\",\"mobile\":\"\","
                                                "\"msgId\":null,\"msgCode\":null,\"companyId\":null,\"isDefault\":false}");
        QTest::newRow("organisation") << int(BankCardType::company)
                                      << QByteArray("{\"type\":\"2\",\"bankAccountName\":\"张三\",\"bankId\":\"CMB\","
                                                    "\"bankName\":\"招商银行\",\"openBank\":\"杭州分行 \",\"bankCardNo\":"
                                                    "\"6222020012345678\",\"province\":\"浙江省\",\"provinceId\":\"33\","
                                                    "\"city\":\"杭州市\",\"cityId\":\"3301\",\"idCard\":\"\",\"mobile\":\"\","
                                                    "\"msgId\":null,\"msgCode\":null,\"companyId\":\"co-2\",\"isDefault\":false}");
    }
    void addSendsTheBodyInItsOrder() {
        QFETCH(int, type);
        QFETCH(QByteArray, body);
        _server.setReply("POST", kAdd, PlatformReply::envelope(json::value("card-9")));
        // Created before the request so that a toast raised while it runs is recorded.
        RecordingToastSink toasts;
        BankCardModel model;
        AddBankCardParams p;
        p.bankAccountName = QStringLiteral("张三");
        // The form shows the number in groups of four. compactCardNo() removes the spaces, so
        // "6222 0200 1234 5678" is sent as "6222020012345678".
        p.bankCardNo = BankCardModel::compactCardNo(QStringLiteral("6222 0200 1234 5678"));
        p.bankId = QStringLiteral("CMB");
        p.bankName = QStringLiteral("招商银行");
        p.openBank = QStringLiteral("杭州分行 "); // sent untrimmed
        p.province = QStringLiteral("浙江省");
        p.provinceId = QStringLiteral("33");
        p.city = QStringLiteral("杭州市");
        p.cityId = QStringLiteral("3301");
        // Assigned although empty: idCard and mobile go out as "", while fields that are not
        // assigned here, such as msgId and msgCode, go out as null.
        p.idCard = QStringLiteral("");
        p.mobile = QStringLiteral("");
        // Left unset for a personal card, which is what makes companyId null in that row's body.
        if (BankCardType(type) == BankCardType::company)
            p.companyId = QStringLiteral("co-2");
        QVERIFY(testsupport::await(model.add(p, BankCardType(type))));
        QCOMPARE(_server.requestsTo(kAdd).size(), 1);
        QCOMPARE(_server.requestsTo(kAdd).at(0).body, body);
        QCOMPARE(toasts.shown, QStringList{QStringLiteral("success: 添加成功")});
    }

    // add() sends the request even with unfilled parameters, and the refusal comes from the
    // server. The form checks are separate, in invalidReason(), so a caller has to run them before
    // calling add().
    void addFailureShowsTheServersMessage() {
        _server.setReply("POST", kAdd, PlatformReply::envelope(nullptr, 500, QStringLiteral("该银行卡已绑定")));
        RecordingToastSink toasts;
        BankCardModel model;
        QVERIFY(!testsupport::await(model.add({}, BankCardType::company)));
        settle();
        QCOMPARE(toasts.shown, QStringList{QStringLiteral("plain: 该银行卡已绑定")});
    }

    void unbind_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("done");
        // A success is the success toast, a refusal the plain toast of the platform's message.
        QTest::newRow("success") << "b1" << 200 << "/user-service/bankCard/cancelBankCard/b1" << "success: 解绑成功"
                                 << true;
        QTest::newRow("refused") << "b1" << 500 << "/user-service/bankCard/cancelBankCard/b1"
                                 << "plain: 该卡有待结算账单，不能解绑" << false;
        // An id is percent-encoded into the path.
        QTest::newRow("encoded id") << "a/b c" << 200 << "/user-service/bankCard/cancelBankCard/a/b c"
                                    << "success: 解绑成功" << true;
    }
    // Unbinding has two steps: deleteCard() asks the platform, and after a success the caller
    // drops the card from the list with removeCard(). The rows cover an accepted, a refused and an
    // awkwardly written id.
    void unbind() {
        QFETCH(QString, id);
        QFETCH(int, code);
        QFETCH(QString, path);
        QFETCH(QString, toast);
        QFETCH(bool, done);
        _server.setReply("GET", kCancel,
                         PlatformReply::envelope(nullptr, code, code == 200 ? QString() : QStringLiteral("该卡有待结算账单，不能解绑")));
        RecordingToastSink toasts;
        BankCardModel model;
        QVERIFY(testsupport::await(model.initData()));
        // Attached after the load, so that its busy and idle changes are not counted and a count
        // of zero speaks for the unbind alone.
        Listener listener(&model);
        QCOMPARE(testsupport::await(model.deleteCard(id)), done);
        settle();
        QCOMPARE(toasts.shown, QStringList{toast});
        QCOMPARE(unbinds().size(), 1);
        QCOMPARE(unbinds().at(0).path, path);
        // The decoded path reads "a/b c" whether or not the slash was encoded, so the raw path is
        // checked as well. An unencoded slash would split the id into two path segments.
        if (id.contains(u'/'))
            QVERIFY(unbinds().at(0).rawPath.contains("a%2Fb%20c"));
        // The model's own view state is never touched by an unbind.
        QVERIFY(model.isIdle());
        QCOMPARE(listener.count(), 0);
        // Both cards are still listed even after a successful deleteCard(), because it leaves the
        // list alone.
        QCOMPARE(model.list().size(), 2);
        if (done) {
            model.removeCard(id);
            // Removing "b1" leaves one card. "a/b c" was not in the list, so removing it changes
            // nothing and two remain.
            QCOMPARE(model.list().size(), id == u"b1" ? 1 : 2);
        }
    }

    // A null id makes deleteCard() report failure by itself, before a request is made.
    void unbindWithoutAnIdSendsNothing() {
        RecordingToastSink toasts;
        BankCardModel model;
        QVERIFY(!testsupport::await(model.deleteCard(QString())));
        QVERIFY(unbinds().isEmpty());
    }

    // The first failed check gives the reason. The "all empty" rows put the name first, with
    // wording that depends on the card type. "no bank" also lacks branch and area, which puts the
    // bank check ahead of those two.
    void formChecksInTheirOrder_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QString>("openBank");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("reason");
        const int person = int(BankCardType::person), company = int(BankCardType::company);
        QTest::newRow("all empty, personal") << person << "" << "" << false << "" << "" << "请输入姓名";
        QTest::newRow("all empty, organisation") << company << "" << "" << false << "" << "" << "请选择开户名";
        QTest::newRow("no number") << person << "张三" << "" << true << "支行" << "浙江省-杭州市" << "请输入银行卡号";
        QTest::newRow("no bank") << person << "张三" << "6222" << false << "" << "" << "请选择开户行";
        QTest::newRow("no branch") << person << "张三" << "6222" << true << "" << "浙江省-杭州市" << "请输入开户行支行名称";
        QTest::newRow("no area") << company << "某律所" << "6222" << true << "支行" << "" << "请选择开户行支行所在地";
        // A single space passes as name, number and branch, so the checks look for empty text and
        // do not trim. An empty reason in this table means the form is accepted.
        QTest::newRow("blanks count as text") << person << " " << " " << true << " " << "浙江省-杭州市" << "";
    }
    void formChecksInTheirOrder() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, cardNo);
        QFETCH(bool, bank);
        QFETCH(QString, openBank);
        QFETCH(QString, area);
        QFETCH(QString, reason);
        BankCardAddForm form{name, cardNo, bank, openBank, area};
        // invalidReason() returns an optional that has no value for a valid form; value_or() turns
        // that into the empty string the table uses.
        QCOMPARE(BankCardModel::invalidReason(BankCardType(type), form).value_or(QString()), reason);
    }

    // The mask is a fixed prefix followed by the last four characters, so its length says nothing
    // about the number's length. A shorter number is shown whole: "123" ends up behind the same
    // prefix.
    void maskedNumbers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("masked");
        QTest::newRow("19 digits") << "6222020000001234567" << "**** **** **** 4567";
        QTest::newRow("four") << "1234" << "**** **** **** 1234";
        QTest::newRow("three") << "123" << "**** **** **** 123";
    }
    void maskedNumbers() {
        QFETCH(QString, number);
        QFETCH(QString, masked);
        QCOMPARE(StringUtils::maskBankCardNo(number), masked);
    }

    // A match works in both directions: the bank name contains the keyword, or the keyword
    // contains the bank name. "招商银行杭州分行" finds "招商银行" the second way. Hits keep the order of the
    // loaded list.
    void bankChooserFilters_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty keeps all") << "" << QStringList{"中国银行", "中国工商银行", "招商银行"};
        QTest::newRow("contained, in list order") << "银行" << QStringList{"中国银行", "中国工商银行", "招商银行"};
        QTest::newRow("part of a name") << "工商" << QStringList{"中国工商银行"};
        QTest::newRow("keyword longer than a name") << "招商银行杭州分行" << QStringList{"招商银行"};
        QTest::newRow("no hit") << "花旗" << QStringList{};
    }
    void bankChooserFilters() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, shown);
        _server.setReply("GET", kBanks,
                         PlatformReply::envelope(json::array{json::object{{"bankCodeId", "BOC"}, {"bankName", "中国银行"}},
                                                             json::object{{"bankCodeId", "ICBC"}, {"bankName", "中国工商银行"}},
                                                             json::object{{"bankCodeId", "CMB"}, {"bankName", "招商银行"}}}));
        BankOrganChooseModel model;
        model.search(keyword); // kept for the load that follows
        QVERIFY(testsupport::await(model.initData(true)));
        QStringList names;
        for (const auto &b : model.list())
            names << b.bankName;
        QCOMPARE(names, shown);
        // Clearing the keyword brings back all three banks without another load, so filtering must
        // not discard the banks it hides.
        model.search(QString());
        QCOMPARE(model.list().size(), 3);
    }
};

QTEST_MAIN(TestBankCardModel)
#include "tst_bank_card_model.moc"
