// The bank-card pages end to end over the loopback platform: the page with no cards and with cards
// (masked numbers, the personal tile by organisation), unbinding after a confirmation (refused and
// accepted), the detail, adding a card through the form with the bank chooser and the area, and the SMS
// check by its route.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/bank_add_page.h"
#include "ui/pages/mine/bank_add_verify_phone_page.h"
#include "ui/pages/mine/bank_card_detail_page.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/bank_organ_choose_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/code_boxes.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "view_model/base/company_select_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// kList and kAdd serve twice: to install the stub handlers and, later, to count the recorded
// requests. Both uses must name the same path, or a check such as "nothing was added" would pass
// without proving anything.
const QString kList = QStringLiteral("/user-service/bankCard/getBankCard");
const QString kAdd = QStringLiteral("/user-service/bankCard/addBankCard");
const QString kBanks = QStringLiteral("/transfer-service/bankInfo/all");
const QString kCode = QStringLiteral("/user-service/employeeAppI/getVCode");

// Builds one card as the list endpoint returns it. Type "1" is a personal account and "2" an
// organisation's. The employee id and the bank name are the same for each card, so tests tell
// cards apart by id, holder and number.
json::object card(const char *id, const char *type, const char *holder, const char *no) {
    return json::object{{"id", id},           {"type", type},         {"employeeId", "u1"},
                        {"bankAccountName", holder}, {"bankName", "招商银行"}, {"bankCardNo", no}};
}

// The business type is what the tests depend on: an organisation of type "4.1" gets no personal
// tile on an empty card page and is not offered beside types "1" and "2" when an organisation
// account is added.
Company org(const char *id, const char *name, const char *type) {
    Company c;
    c.id = QString::fromUtf8(id);
    c.companyName = QString::fromUtf8(name);
    c.businessType = QString::fromUtf8(type);
    return c;
}
} // namespace

// The stub server lives as long as the class, while the window is opened and closed around each
// test. The handlers are installed once and read the members below at request time, so a test
// steers the server by changing those members and needs no handlers of its own for the card list.
class TestBankCardPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Gives access to the window, the topmost page of a given type, the toasts and the
    // screenshots. It is valid between init() and cleanup().
    PageHarness _w;
    // The server's stored cards. The list handler returns them as they are at that moment,
    // unbinding removes from them and adding appends, so a reload by the page shows the outcome of
    // the earlier request.
    json::array _cards;
    // Result code for the next unbind requests. Anything but 200 refuses them and leaves _cards as
    // it was.
    int _cancelCode = 200;

    // Matches by prefix because the card id is the last segment of the path, so there is no single
    // path to count.
    QList<RecordedRequest> unbinds() const {
        QList<RecordedRequest> out;
        for (const auto &r : _server.requests())
            if (r.path.startsWith(QStringLiteral("/user-service/bankCard/cancelBankCard/")))
                out << r;
        return out;
    }
    // Puts the page straight into the host's layout, without going through the menu. A test that
    // needs cards has to fill _cards before this call, because the page loads while it waits here.
    // QTest::qFail() is called directly since the QFAIL macro contains a bare return, which a
    // function with a result cannot use; the failure is recorded and the page is still returned.
    BankCardPage *openPage() {
        auto *page = qobject_cast<BankCardPage *>(MinePage::makePage(MinePage::PageKind::bankCard));
        _w.host->layout()->addWidget(page);
        // Settled: loaded, and the rows of any earlier build gone.
        if (!QTest::qWaitFor([page] { return page->model()->isIdle() && page->list(); }))
            QTest::qFail("the bank card page never finished loading", __FILE__, __LINE__);
        // deleteLater() only posts an event. Without this flush, widgets waiting for deletion
        // could still be found by the findChild() and findChildren() calls in the tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page;
    }

private slots:
    // Runs once, before the first test. Only the data behind these handlers is reset between
    // tests, not the handlers.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Without transitions a pushed or popped page reaches its final state at once, which keeps
        // the waits and screenshots steady.
        PageStack::setAnimationsEnabled(false);
        // A handler rather than a fixed reply: the lambda runs per request and so sees the current
        // _cards, where a fixed reply would keep returning the array as it was here.
        _server.setHandler("GET", kList, [this](const RecordedRequest &) { return PlatformReply::envelope(_cards); });
        _server.setHandler("GET", QStringLiteral("/user-service/bankCard/cancelBankCard/*"), [this](const RecordedRequest &r) {
            // The refusal returns before _cards is touched, so a later reload would still list the
            // card. The message is the text the test expects to see as a toast.
            if (_cancelCode != 200)
                return PlatformReply::envelope(nullptr, _cancelCode, QStringLiteral("该卡有待结算账单，不能解绑"));
            // For ".../cancelBankCard/b2" the last section is "b2". An id that matches no card
            // leaves the list unchanged and is still answered with success.
            const QString id = r.path.section(u'/', -1);
            json::array rest;
            for (const auto &c : _cards)
                if (jsonutil::toQString(c.as_object().at("id").as_string()) != id)
                    rest.push_back(c);
            _cards = rest;
            return PlatformReply::envelope(nullptr);
        });
        // Three banks, of which just one has 招商 in its name. The chooser test relies on both
        // facts: 3 rows before the search and 1 after it.
        _server.setReply("GET", kBanks,
                         PlatformReply::envelope(json::array{json::object{{"bankCodeId", "BOC"}, {"bankName", "中国银行"}},
                                                             json::object{{"bankCodeId", "ICBC"}, {"bankName", "中国工商银行"}},
                                                             json::object{{"bankCodeId", "CMB"}, {"bankName", "招商银行"}}}));
        // Builds one node of the area tree. A city is a node whose list of children stays empty.
        auto area = [](const char *id, const char *text, json::array nodes = {}) {
            return json::object{{"id", id}, {"text", text}, {"nodes", std::move(nodes)}};
        };
        // The country is the root of the reply, but the tests look up a province as the first name
        // of a path, so the selector shows the provinces as its top level.
        _server.setReply("GET", QStringLiteral("/user-service/area/getSimpleAreaTree"),
                         PlatformReply::envelope(json::array{area(
                             "100000", "中国",
                             json::array{area("33", "浙江省", json::array{area("3301", "杭州市"), area("3302", "宁波市")}),
                                         area("11", "北京市", json::array{area("1101", "北京城区")})})}));
        // Stores a card built from the request, so the page's next load returns it. The holder is
        // always 张三 and the id always "new", whatever was sent; only the type and the number come
        // from the form. The type is mapped back to a literal because card() takes C strings.
        _server.setHandler("POST", kAdd, [this](const RecordedRequest &r) {
            auto o = r.json().as_object();
            _cards.push_back(card("new", jsonutil::toQString(o.at("type").as_string()) == u"1" ? "1" : "2", "张三",
                                  o.at("bankCardNo").as_string().c_str()));
            return PlatformReply::envelope(json::value("new"));
        });
    }
    // Runs before each test and each data row. CompanySelectModel is a singleton that outlives the
    // window, so the organisations and the selection have to be set again here, or a test that
    // switched organisation would affect the next one.
    void init() {
        _server.clearRequests();
        _cancelCode = 200;
        _cards = json::array{};
        // Types "2" and "1" count as the same kind when an account holder is picked, and "4.1"
        // does not. The order matters too: tests use the first entry, and the second row of the
        // sheet.
        CompanySelectModel::instance().setSelectedCompanies(
            {org("co-1", "杭州明衡律师事务所", "2"), org("co-2", "西湖区人民调解委员会", "1"), org("co-3", "钱塘商事调解中心", "4.1")},
            false);
        CompanySelectModel::instance().upSelectedCompany(org("co-1", "杭州明衡律师事务所", "2"), false);
        _w.open();
    }
    // Qt Test calls this after a failed test as well, so a window left open by a failure does not
    // reach the next test.
    void cleanup() {
        _w.close();
    }

    // The two rows differ in organisation and window size together: co-1 has type "2" and gets the
    // personal tile, co-3 has type "4.1" and does not.
    void noCards_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("personTile");
        QTest::addColumn<QSize>("size");
        QTest::newRow("law firm, large window") << "co-1" << true << QSize(1400, 900);
        QTest::newRow("external mediation, small window") << "co-3" << false << QSize(667, 375);
    }
    void noCards() {
        QFETCH(QString, selected);
        QFETCH(bool, personTile);
        QFETCH(QSize, size);
        auto &companies = CompanySelectModel::instance();
        for (const auto &c : companies.companies())
            if (c.id == selected)
                companies.upSelectedCompany(c, false);
        // Resized before the page is made, so the page is built at this size rather than adapted
        // to it later.
        _w.app->resize(size);
        BankCardPage *page = openPage();
        QTRY_VERIFY(page->list());
        QVERIFY(page->addCompanyTile());
        QCOMPARE(page->addPersonTile() != nullptr, personTile);
        QVERIFY(page->cardTiles().isEmpty());
        // With no cards the rows are just the add tiles: organisation and personal for co-1,
        // organisation alone for co-3.
        QCOMPARE(page->list()->rowCount(), personTile ? 2 : 1);
        _w.shot(QStringLiteral("bank_cards_empty_") + selected);
        // Switching the organisation shows the personal tile at once.
        if (!personTile) {
            // The first organisation is co-1, which does get the personal tile. The page is
            // already open and is not told to reload, so the tile can only appear if the page
            // follows the selection.
            companies.upSelectedCompany(companies.companies().first());
            QTRY_VERIFY(page->addPersonTile());
        }
    }

    void cardsUnbindAndDetail() {
        // One personal card with a 19-digit number and one organisation card with only three
        // digits, to cover both ends of the masking.
        _cards = json::array{card("b1", "1", "张三", "6222020000001234567"), card("b2", "2", "杭州明衡律师事务所", "123")};
        BankCardPage *page = openPage();
        QTRY_COMPARE(page->cardTiles().size(), 2);
        QVERIFY(!page->addPersonTile()); // a personal card is bound
        // Three fixed groups of stars, then the last four digits. The 19 digits give no more stars
        // than a shorter number would, so the length does not show.
        QCOMPARE(page->cardTiles().at(0)->maskedNumber(), QStringLiteral("**** **** **** 4567"));
        // The label is read as well as the accessor, because the accessor could be right while the
        // tile paints something else.
        QCOMPARE(page->cardTiles().at(0)->findChild<FitTextLabel *>(QStringLiteral("maskedNumber"))->text(),
                 QStringLiteral("**** **** **** 4567"));
        QCOMPARE(page->cardTiles().at(0)->findChild<QLabel *>(QStringLiteral("bankKind"))->text(),
                 QStringLiteral("个人账户 ｜ 张三"));
        // With fewer than four digits there is nothing to cut off, so "123" is shown whole after
        // the same three groups.
        QCOMPARE(page->cardTiles().at(1)->maskedNumber(), QStringLiteral("**** **** **** 123"));
        // No full number anywhere on the page.
        for (auto *label : page->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QStringLiteral("6222020000001234567")), qPrintable(label->text()));
        _w.shot(QStringLiteral("bank_cards"));
        _w.app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_w.app, QSize(667, 375)));
        _w.shot(QStringLiteral("bank_cards_small"));
        _w.app->resize(1400, 900);

        // "解绑" asks first; cancelling sends nothing.
        pagekit::click(page->cardTiles().at(1)->unbindButton());
        CenterAlert *alert = nullptr;
        // The assignment sits inside the condition so that each retry looks for the alert again;
        // the extra parentheses mark it as intended. The loop ends once the pointer is not null.
        QTRY_VERIFY((alert = _w.top<CenterAlert>()));
        _w.shot(QStringLiteral("bank_card_unbind_confirm"));
        pagekit::click(alert->cancelButton());
        QTRY_VERIFY(!_w.top<CenterAlert>());
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(unbinds().isEmpty());

        // Refused by the server: its message, the tile stays.
        _cancelCode = 500;
        pagekit::click(page->cardTiles().at(1)->unbindButton());
        QTRY_VERIFY((alert = _w.top<CenterAlert>()));
        pagekit::click(alert->confirmButton());
        // Exactly one: the cancelled attempt above sent nothing, so this is the first unbind
        // request of the test.
        QTRY_COMPARE(unbinds().size(), 1);
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("该卡有待结算账单，不能解绑")));
        QCOMPARE(page->cardTiles().size(), 2);

        // Accepted: the tile goes without a reload.
        _cancelCode = 200;
        // Taken before the accepted unbind. The same count afterwards proves that the tile was
        // removed locally, and the detail step below measures its single reload against it.
        const int loads = _server.requestsTo(kList).size();
        pagekit::click(page->cardTiles().at(1)->unbindButton());
        QTRY_VERIFY((alert = _w.top<CenterAlert>()));
        pagekit::click(alert->confirmButton());
        QTRY_COMPARE(page->cardTiles().size(), 1);
        QCOMPARE(unbinds().last().path, QStringLiteral("/user-service/bankCard/cancelBankCard/b2"));
        QCOMPARE(_server.requestsTo(kList).size(), loads);

        // The tile opens the detail; unbinding there closes it with true and the list loads again.
        pagekit::click(page->cardTiles().at(0)->surface());
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = _w.top<SideWindow>()));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("银行卡管理"));
        auto *detail = qobject_cast<BankCardDetailPage *>(side->page());
        QVERIFY(detail);
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("cardNumber"))->text(), QStringLiteral("**** **** **** 4567"));
        _w.shot(QStringLiteral("bank_card_detail"));
        pagekit::click(detail->unbindButton());
        QTRY_VERIFY((alert = _w.top<CenterAlert>()));
        pagekit::click(alert->confirmButton());
        QTRY_VERIFY(!_w.top<SideWindow>());
        // One load more, not merely some: closing the detail with a result must not reload twice.
        // By now both b2 and b1 are gone from _cards, so the reply is empty and the personal tile
        // returns.
        QTRY_COMPARE(_server.requestsTo(kList).size(), loads + 1);
        QTRY_VERIFY(page->cardTiles().isEmpty());
        QTRY_VERIFY(page->addPersonTile());
    }

    // Fills the form one field at a time and confirms in between. Each confirmation stops at the
    // first missing field, so the fields must be filled in this order for each expected toast to
    // be the one shown.
    void addCardThroughTheForm() {
        BankCardPage *page = openPage();
        QTRY_VERIFY(page->addPersonTile());
        pagekit::click(page->addPersonTile());
        SideWindow *side = nullptr;
        BankCardAddPage *form = nullptr;
        // The cast is part of the wait, so the loop goes on until the top side window holds the
        // form. The side is assigned first because the second half uses it.
        QTRY_VERIFY((side = _w.top<SideWindow>()) && (form = qobject_cast<BankCardAddPage *>(side->page())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("添加个人账户"));
        QCOMPARE(form->nameField()->title()->title(), QStringLiteral("姓名"));

        // The first check speaks; nothing is sent.
        pagekit::click(form->confirmButton()->button());
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("请输入姓名")));

        form->nameField()->field()->setFocus();
        form->nameField()->field()->insert(QStringLiteral("张三")); // typed through the input method
        form->cardNoField()->field()->setFocus();
        // The field drops what is not a digit and puts a space after each group of four:
        // "6222a0200" becomes "6222 0200".
        QTest::keyClicks(form->cardNoField()->field(), QStringLiteral("6222a0200"));
        QCOMPARE(form->cardNoField()->text(), QStringLiteral("6222 0200"));
        QTest::keyClicks(form->cardNoField()->field(), QStringLiteral("12345678"));
        QCOMPARE(form->cardNoField()->text(), QStringLiteral("6222 0200 1234 5678"));
        pagekit::click(form->confirmButton()->button());
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("请选择开户行")));

        // The bank chooser: a search, then a row.
        pagekit::click(form->bankField()->field());
        BankOrganChoosePage *chooser = nullptr;
        // The form is itself in a side window, so waiting for any side window would succeed at
        // once. Only the cast tells the chooser from the form below it.
        QTRY_VERIFY((side = _w.top<SideWindow>()) && (chooser = qobject_cast<BankOrganChoosePage *>(side->page())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("选择开户行"));
        QTRY_VERIFY(chooser->list());
        QCOMPARE(chooser->list()->rowCount(), 3);
        chooser->searchView()->field()->setText(QStringLiteral("招商"));
        QTest::keyClick(chooser->searchView()->field(), Qt::Key_Return);
        QTRY_COMPARE(chooser->list()->rowCount(), 1);
        _w.shot(QStringLiteral("bank_chooser"));
        pagekit::click(chooser->list()->rowWidget(0));
        // The top window holding the same form object again shows that the chooser has closed and
        // that the form was kept, not rebuilt.
        QTRY_VERIFY((side = _w.top<SideWindow>()) && side->page() == form);
        QTRY_COMPARE(form->bankField()->text(), QStringLiteral("招商银行"));
        // The keyboard is back on the field that opened the chooser.
        QTRY_COMPARE(QApplication::focusWidget(), form->bankField()->field());

        // With name, number, bank and branch given, the area is the only thing left for the next
        // confirmation to complain about.
        form->openBankField()->field()->setFocus();
        form->openBankField()->field()->insert(QStringLiteral("杭州分行"));
        pagekit::click(form->confirmButton()->button());
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("请选择开户行支行所在地")));
        // Three confirmations have been clicked so far and each was stopped by a check, so no
        // request may have gone out.
        QVERIFY(_server.requestsTo(kAdd).isEmpty());

        // The area, from the area selector: the province, then one of its cities.
        pagekit::click(form->areaField()->field());
        AreaTreeView *tree = nullptr;
        QTRY_VERIFY(_w.top<SideWindow>() && (tree = _w.top<SideWindow>()->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree"))));
        QCOMPARE(_w.top<SideWindow>()->titleLabel()->text(), QStringLiteral("地区选择"));
        QTRY_VERIFY(tree->indexOfNames({QStringLiteral("浙江省")}).isValid());
        // The click goes to the viewport because that is the widget of a scroll area that receives
        // mouse events, and namePoint() is used in its coordinates. Clicking a province leaves the
        // selector open; clicking a city picks it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->namePoint(tree->indexOfNames({QStringLiteral("浙江省")})));
        QTRY_VERIFY(tree->indexOfNames({QStringLiteral("浙江省"), QStringLiteral("杭州市")}).isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->namePoint(tree->indexOfNames({QStringLiteral("浙江省"), QStringLiteral("杭州市")})));
        QTRY_COMPARE(form->areaField()->text(), QStringLiteral("浙江省-杭州市"));
        QTRY_VERIFY(_w.top<SideWindow>() && _w.top<SideWindow>()->page() == form);
        QTRY_COMPARE(QApplication::focusWidget(), form->areaField()->field());
        // A lone city comes back with its province: both are shown and sent.
        AddressInfo lone(QStringLiteral("1101"), QStringLiteral("北京城区"), {}, true);
        form->setArea(AddressInfo(QStringLiteral("11"), QStringLiteral("北京市"), {lone}, true));
        QCOMPARE(form->areaField()->text(), QStringLiteral("北京市-北京城区"));
        // Puts 浙江省-杭州市 back after the lone-city check, since the request body below expects that
        // pair.
        AddressInfo city(QStringLiteral("3301"), QStringLiteral("杭州市"), {}, true);
        form->setArea(AddressInfo(QStringLiteral("33"), QStringLiteral("浙江省"), {city}, true));
        _w.shot(QStringLiteral("bank_card_form"));

        pagekit::click(form->confirmButton()->button());
        QTRY_COMPARE(_server.requestsTo(kAdd).size(), 1);
        // Compared byte for byte, so the order of the keys and the difference between "" and null
        // are fixed as well. The spaces of the number field are not sent: "6222 0200 1234 5678"
        // goes out as "6222020012345678". The bank's code CMB becomes bankId.
        QCOMPARE(_server.requestsTo(kAdd).at(0).body,
                 QByteArray("{\"type\":\"1\",\"bankAccountName\":\"张三\",\"bankId\":\"CMB\",\"bankName\":\"招商银行\","
                            "\"openBank\":\"杭州分行\",\"bankCardNo\":\"6222020012345678\",\"province\":\"浙江省\","
                            "\"provinceId\":\"33\",\"city\":\"杭州市\",\"cityId\":\"3301\",\"idCard\":\"\",\"mobile\":\"\","
                            "\"msgId\":null,\"msgCode\":null,\"companyId\":null,\"isDefault\":false}"));
        QTRY_VERIFY(!_w.top<SideWindow>());
        // The card comes from the server's list: the add handler stored it, and the page loaded
        // again after the form closed. A personal card now exists, so its add tile goes.
        QTRY_COMPARE(page->cardTiles().size(), 1);
        QCOMPARE(page->cardTiles().at(0)->maskedNumber(), QStringLiteral("**** **** **** 5678"));
        QVERIFY(!page->addPersonTile());
    }

    // 开户行支行所在地 from the keyboard alone: Enter on the row opens the region tree with the keyboard in
    // it; Down and Up move, Right opens a province and Left closes it, Enter picks a city.
    void areaByKeyboard() {
        BankCardPage *page = openPage();
        QTRY_VERIFY(page->addPersonTile());
        pagekit::click(page->addPersonTile());
        BankCardAddPage *form = nullptr;
        QTRY_VERIFY(_w.top<SideWindow>() && (form = qobject_cast<BankCardAddPage *>(_w.top<SideWindow>()->page())));
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks below need an active window first.
        _w.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_w.app));
        form->areaField()->field()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->areaField()->field(), Qt::Key_Return);
        AreaTreeView *tree = nullptr;
        QTRY_VERIFY(_w.top<SideWindow>() &&
                    (tree = _w.top<SideWindow>()->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree"))));
        QTRY_VERIFY(tree->indexOfNames({QStringLiteral("浙江省")}).isValid());
        // The keys go where the keyboard is, as a user's do.
        const auto key = [](Qt::Key k) {
            QWidget *at = QApplication::focusWidget();
            QVERIFY(at);
            QTest::keyClick(at, k);
        };
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
        const QModelIndex zhejiang = tree->indexOfNames({QStringLiteral("浙江省")});
        // Makes no assumption about where the tree starts. With no current row, row() is -1 and at
        // least one Down is sent; the row bound ends the loop if the province is passed.
        while (tree->currentIndex() != zhejiang && tree->currentIndex().row() < zhejiang.row())
            key(Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), zhejiang);
        key(Qt::Key_Right);
        QVERIFY(tree->isExpanded(zhejiang));
        key(Qt::Key_Left);
        QVERIFY(!tree->isExpanded(zhejiang));
        // Opened again so that the following Down enters the first city; on a closed province it
        // would move to the next province.
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), tree->indexOfNames({QStringLiteral("浙江省"), QStringLiteral("杭州市")}));
        // Down goes on to 宁波市 and Up comes back, so both directions are tested and the pick is
        // still 杭州市.
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        QCOMPARE(tree->currentIndex(), tree->indexOfNames({QStringLiteral("浙江省"), QStringLiteral("杭州市")}));
        key(Qt::Key_Return);
        QTRY_COMPARE(form->areaField()->text(), QStringLiteral("浙江省-杭州市"));
        QTRY_VERIFY(_w.top<SideWindow>() && _w.top<SideWindow>()->page() == form);
    }

    void organisationAccountPicksAnOrganisationOfTheSameKind() {
        BankCardPage *page = openPage();
        QTRY_VERIFY(page->addCompanyTile());
        pagekit::click(page->addCompanyTile());
        BankCardAddPage *form = nullptr;
        QTRY_VERIFY(_w.top<SideWindow>() && (form = qobject_cast<BankCardAddPage *>(_w.top<SideWindow>()->page())));
        QCOMPARE(_w.top<SideWindow>()->titleLabel()->text(), QStringLiteral("添加机构账户"));
        QCOMPARE(form->nameField()->title()->title(), QStringLiteral("开户名"));
        pagekit::click(form->nameField()->field());
        ActionSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = _w.top<ActionSheet>()));
        // A law firm is selected: the external mediation organisation is not offered.
        QCOMPARE(sheet->rows().size(), 2);
        QTest::mouseClick(sheet->rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(form->nameField()->text(), QStringLiteral("西湖区人民调解委员会"));
        QTRY_COMPARE(QApplication::focusWidget(), form->nameField()->field());
        // What was picked is input: closing the form asks first.
        _w.top<SideWindow>()->closeButton()->click();
        QTRY_VERIFY(_w.top<CenterAlert>());
        // Read while the question is still open: asking must not discard the pick. The next line
        // checks that leaving co-3 out of the sheet did not shorten the shared list of
        // organisations.
        QCOMPARE(form->companyId(), QStringLiteral("co-2"));
        QCOMPARE(CompanySelectModel::instance().companies().size(), 3);
    }

    // A chosen row opens its choice from its label and from the space beside the value, not only from
    // the value; a typed row does not react to a click on its label.
    void aClickOnAChosenRowsLabelOpensItsChoice_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("where");
        // Three rows times two places gives six cases. Qt Test stores the C strings as QString,
        // which is the type the columns declare.
        for (const char *where : {"label", "beside the label"}) {
            QTest::addRow("开户名 %s", where) << "开户名" << where;
            QTest::addRow("开户行 %s", where) << "开户行" << where;
            QTest::addRow("开户行支行所在地 %s", where) << "开户行支行所在地" << where;
        }
    }
    void aClickOnAChosenRowsLabelOpensItsChoice() {
        QFETCH(QString, row);
        QFETCH(QString, where);
        BankCardPage *page = openPage();
        QTRY_VERIFY(page->addCompanyTile());
        pagekit::click(page->addCompanyTile());
        BankCardAddPage *form = nullptr;
        QTRY_VERIFY(_w.top<SideWindow>() && (form = qobject_cast<BankCardAddPage *>(_w.top<SideWindow>()->page())));
        TitleTextFieldItem *item = row == u"开户名" ? form->nameField() : row == u"开户行" ? form->bankField() : form->areaField();
        // Guards the mapping above: a renamed label would otherwise let the case test the wrong
        // row.
        QCOMPARE(item->title()->title(), row);
        QTRY_VERIFY(item->title()->isVisible());
        // A typed row's label only takes the click.
        QTest::mouseClick(form->openBankField()->title(), Qt::LeftButton, {}, QPoint(4, form->openBankField()->title()->height() / 2));
        QTest::qWait(50);
        QVERIFY(_w.top<SideWindow>()->page() == form);
        QVERIFY(!_w.top<ActionSheet>());
        if (where == u"label") {
            // Where the window sends a click on the label: the label lets it through to its row.
            QWidget *titleRow = item->titleRow();
            const QPoint on = item->title()->geometry().center();
            // QTest::mouseClick() delivers to the widget it is given, without asking what lies
            // under the point. This check shows that a real click would not stop at the label; the
            // next line then sends it to the row.
            QVERIFY(titleRow->childAt(on) != item->title());
            QTest::mouseClick(titleRow, Qt::LeftButton, {}, on);
        } else {
            QWidget *titleRow = item->titleRow();
            // Six pixels from the right edge at mid-height, well away from the label on the left.
            QTest::mouseClick(titleRow, Qt::LeftButton, {}, QPoint(titleRow->width() - 6, titleRow->height() / 2));
        }
        // The account name opens an action sheet, while the bank and the area open another side
        // window. For these two the top page must differ from the form, because the form's own
        // window is already there.
        if (row == u"开户名") {
            QTRY_VERIFY(_w.top<ActionSheet>());
        } else {
            QTRY_VERIFY(_w.top<SideWindow>() && _w.top<SideWindow>()->page() != form);
            QCOMPARE(_w.top<SideWindow>()->titleLabel()->text(),
                     row == u"开户行" ? QStringLiteral("选择开户行") : QStringLiteral("地区选择"));
        }
    }

    void smsCheckByItsRoute() {
        // Has to be in place before the page is pushed: the page asks for a code by itself when it
        // opens, and this makes that first request fail.
        _server.setReply("POST", kCode, PlatformReply::envelope(nullptr, 500, QStringLiteral("发送过于频繁")));
        QWidget *made = AppRouter::generateRoute({QStringLiteral("bankCardAddVerifyPhone"), QStringLiteral("13800138000")}).page;
        auto *sms = qobject_cast<BankCardAddVerifyPhonePage *>(made);
        QVERIFY(sms);
        Route *route = _w.app->rootStack()->push(sms);
        QVariant result;
        bool done = false;
        // Everything the coroutine needs is passed as a parameter, since parameters are copied
        // into its frame. Captures would live in the temporary lambda, which is gone by the time
        // the route closes and the coroutine resumes. A route closed without a value yields an
        // empty QVariant.
        [](Route *route, QObject *guard, QVariant *result, bool *done) -> QCoro::Task<void> {
            *result = (co_await awaitRoute<QVariant>(route, guard)).value_or(QVariant());
            *done = true;
        }(route, _w.app, &result, &done);
        // The failed request is shown and starts no countdown: the button offers a new code.
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("发送过于频繁")));
        QCOMPARE(sms->button()->text(), QStringLiteral("重新获取验证码"));
        sms->codeInput()->controller()->setFocus();
        // Six digits typed before any code has arrived, so that the emptying below has something
        // to remove.
        QTest::keyClicks(sms->codeInput()->controller(), QStringLiteral("123456"));
        _server.setReply("POST", kCode, PlatformReply::envelope(json::object{{"id", "sms-1"}}));
        // The same button has two jobs: without a countdown it requests a code, and during one it
        // submits. The good reply is set just before this click, so only the second request
        // succeeds.
        pagekit::click(sms->button());
        QTRY_COMPARE(sms->button()->text(), QStringLiteral("确认提交(120s)"));
        QCOMPARE(sms->codeInput()->text(), QString()); // emptied for the new code
        // One request made by the page on opening and one by the button.
        QCOMPARE(_server.requestsTo(kCode).size(), 2);
        _w.shot(QStringLiteral("bank_card_sms"));
        QTest::keyClicks(sms->codeInput()->controller(), QStringLiteral("12345"));
        pagekit::click(sms->button());
        QTest::qWait(50); // nothing may happen within 50 ms
        QVERIFY(!done); // five digits: nothing
        QTest::keyClicks(sms->codeInput()->controller(), QStringLiteral("6"));
        pagekit::click(sms->button());
        QTRY_VERIFY(done);
        // The id comes from the successful reply and the code from the digits typed after it, so
        // the caller gets a matching pair.
        QCOMPARE(result.toMap(), (QVariantMap{{QStringLiteral("smsCodeId"), QStringLiteral("sms-1")},
                                              {QStringLiteral("smsCode"), QStringLiteral("123456")}}));
    }

    // The page is built directly from a card, with no window or server, so the number checked here
    // depends on nothing but the given data.
    void detailMasksTheNumber() {
        BankCardInfo info;
        info.id = QStringLiteral("b9");
        info.type = QStringLiteral("2");
        info.bankName = QStringLiteral("中国银行");
        info.bankAccountName = QStringLiteral("杭州明衡律师事务所");
        info.bankCardNo = QStringLiteral("6216610000009876");
        QWidget *made = new BankCardDetailPage(info);
        auto *detail = qobject_cast<BankCardDetailPage *>(made);
        QVERIFY(detail);
        QCOMPARE(detail->shownNumber(), QStringLiteral("**** **** **** 9876"));
        // The page has no parent and was never put on a stack, so the test owns it.
        delete made;
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included below because a class with Q_OBJECT is declared in this source file rather than in a
// header.
QTEST_MAIN(TestBankCardPages)
#include "tst_bank_card_pages.moc"
