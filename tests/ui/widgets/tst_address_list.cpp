// The area wheels and their dialog: the linked wheels, what "确认" hands over, cancelling, and the
// dialog over the loopback platform with a failed load, its retry in place, and a stale answer.
#include <QAccessible>
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/dialog/picker_fixture.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/address_list.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/wheel_picker.h"
#include "view_model/base/area_tree_model.h"

namespace {
AddressInfo node(const QString &id, const QString &text, QList<AddressInfo> nodes = {}) {
    return AddressInfo(id, text, std::move(nodes), false);
}

// 浙江: 杭州 (西湖, 上城, 滨江), 宁波 (海曙); 江苏: 南京 (玄武), 苏州 (no districts); 台湾 (no cities)
QList<AddressInfo> tree() {
    return {node("33", "浙江", {node("3301", "杭州", {node("330106", "西湖"), node("330102", "上城"), node("330108", "滨江")}),
                               node("3302", "宁波", {node("330203", "海曙")})}),
            node("32", "江苏", {node("3201", "南京", {node("320102", "玄武")}), node("3205", "苏州")}),
            node("71", "台湾")};
}

QStringList ids(const QList<AddressInfo> &l) {
    QStringList out;
    for (const auto &a : l)
        out << a.id.value_or("-");
    return out;
}

json::value treeJson() {
    json::array provinces;
    for (const AddressInfo &p : tree())
        provinces.push_back(p.toJson());
    json::object country{{"id", "100000"}, {"text", "中国"}, {"nodes", provinces}};
    return json::array{country};
}

struct Outcome {
    bool done = false;
    std::optional<QList<AddressInfo>> value;
};
QCoro::Task<> await(QCoro::Task<std::optional<QList<AddressInfo>>> t, std::shared_ptr<Outcome> out) {
    out->value = co_await std::move(t);
    out->done = true;
}
} // namespace

class TestAddressList : public QObject {
    Q_OBJECT
private:
    PlatformServer _server;
    pickertest::Window _win;
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;

    CenterDialog *dialog() { return _win.top<CenterDialog>(); }
    void shot(const QString &name) { _win.shot(name); }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
    }

    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        QVERIFY(_win.open(QStringLiteral("机构资料")));
        _app = _win.app;
        _page = _win.page;
    }
    void cleanup() { _win.close(); }

    void wheelsStartOnTheFirstOfEachLevel() {
        AddressSelectorController c;
        AddressListWidget w(tree(), &c);
        QCOMPARE(w.provinceWheel()->items(), (QStringList{"浙江", "江苏", "台湾"}));
        QCOMPARE(w.cityWheel()->items(), (QStringList{"杭州", "宁波"}));
        QCOMPARE(w.districtWheel()->items(), (QStringList{"西湖", "上城", "滨江"}));
        QCOMPARE(w.cityWheel()->rowHeight(), 36);
        QCOMPARE(ids(c.selectedAddress()), (QStringList{"33", "3301", "330106"}));
    }

    void selection_data() {
        QTest::addColumn<int>("province");
        QTest::addColumn<int>("city");
        QTest::addColumn<int>("district");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("districts");
        QTest::newRow("a district") << 0 << 0 << 2 << QStringList{"33", "3301", "330108"}
                                    << QStringList{"西湖", "上城", "滨江"};
        QTest::newRow("another city") << 0 << 1 << 0 << QStringList{"33", "3302", "330203"} << QStringList{"海曙"};
        QTest::newRow("a city without districts") << 1 << 1 << -1 << QStringList{"32", "3205"} << QStringList();
        QTest::newRow("a province without cities") << 2 << -1 << -1 << QStringList() << QStringList();
    }
    void selection() {
        QFETCH(int, province);
        QFETCH(int, city);
        QFETCH(int, district);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, districts);
        AddressSelectorController c;
        AddressListWidget w(tree(), &c);
        w.resize(360, 276);
        w.show();
        w.provinceWheel()->animateToIndex(province, 0);
        QTRY_VERIFY(!w.cityWheel()->isMoving());
        if (city >= 0) {
            w.cityWheel()->animateToIndex(city, 0);
            QTRY_VERIFY(!w.districtWheel()->isMoving());
        }
        if (district >= 0)
            w.districtWheel()->setCurrentIndex(district);
        QCOMPARE(w.districtWheel()->items(), districts);
        QCOMPARE(ids(c.selectedAddress()), expected);
    }

    void changingTheProvinceMovesTheCityWheelBack() {
        AddressSelectorController c;
        AddressListWidget w(tree(), &c);
        w.resize(360, 276);
        w.show();
        w.cityWheel()->setCurrentIndex(1); // 宁波
        QCOMPARE(w.districtWheel()->items(), QStringList{"海曙"});
        // The keyboard on the province wheel: 江苏; the city wheel glides back to its first row.
        w.provinceWheel()->setFocus();
        QTest::keyClick(w.provinceWheel(), Qt::Key_Down);
        QTRY_COMPARE(w.cityWheel()->items(), (QStringList{"南京", "苏州"}));
        QTRY_VERIFY(!w.cityWheel()->isMoving());
        QCOMPARE(w.cityWheel()->currentIndex(), 0);
        QCOMPARE(w.districtWheel()->items(), QStringList{"玄武"});
        QCOMPARE(ids(c.selectedAddress()), (QStringList{"32", "3201", "320102"}));
    }

    void aCityWheelAlreadyAtItsFirstRowLeavesTheDistrictWheel() {
        const QList<AddressInfo> t{node("1", "甲省", {node("11", "甲市", {node("111", "一区"), node("112", "二区"), node("113", "三区")})}),
                                   node("2", "乙省", {node("21", "乙市", {node("211", "东区"), node("212", "西区"), node("213", "南区"), node("214", "北区")})})};
        AddressSelectorController c;
        AddressListWidget w(t, &c);
        w.show();
        w.districtWheel()->setCurrentIndex(2);
        w.provinceWheel()->setCurrentIndex(1); // the city wheel is at its first row already
        QTRY_VERIFY(!w.cityWheel()->isMoving());
        QVERIFY(!w.districtWheel()->isMoving());
        QCOMPARE(w.districtWheel()->items(), (QStringList{"东区", "西区", "南区", "北区"}));
        QCOMPARE(w.districtWheel()->currentIndex(), 2);
        QCOMPARE(ids(c.selectedAddress()), (QStringList{"2", "21", "213"}));
    }

    void emptyTree() {
        AddressSelectorController c;
        AddressListWidget w({}, &c);
        QCOMPARE(w.provinceWheel()->count(), 0);
        QCOMPARE(w.cityWheel()->count(), 0);
        QVERIFY(c.selectedAddress().isEmpty());
        AddressSelectorController none;
        QVERIFY(none.selectedAddress().isEmpty());
    }

    void confirmation_data() {
        QTest::addColumn<int>("province");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected"); // empty: nothing handed over
        QTest::newRow("confirmed at once") << 0 << "confirm" << QStringList{"33", "3301", "330106"};
        QTest::newRow("a city without districts") << 1 << "confirmSuzhou" << QStringList{"32", "3205"};
        QTest::newRow("a province without cities gives nothing") << 2 << "confirm" << QStringList();
        QTest::newRow("cancel") << 0 << "cancel" << QStringList();
        QTest::newRow("barrier") << 0 << "barrier" << QStringList();
    }
    void confirmation() {
        QFETCH(int, province);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        auto out = std::make_shared<Outcome>();
        auto task = await(showAddressSelected(_page, tree(), QStringLiteral("接单地区")), out);
        auto *dlg = dialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->card()->size(), QSize(400, 350));
        // The wheels show no title: a screen reader names the dialog by the field it fills.
        QCOMPARE(QAccessible::queryAccessibleInterface(dlg)->text(QAccessible::Name), QStringLiteral("接单地区"));
        auto *w = dlg->findChild<AddressListWidget *>();
        QVERIFY(w);
        QCOMPARE(w->height(), 276);
        if (province == 0 && action == "confirm")
            shot(QStringLiteral("area_selector"));
        // By mouse: a click on the province row below the band.
        for (int i = 0; i < province; ++i) {
            const QRect next = w->provinceWheel()->rowRect(w->provinceWheel()->currentIndex() + 1);
            QTest::mouseClick(w->provinceWheel(), Qt::LeftButton, {}, next.center());
            QTRY_VERIFY(!w->provinceWheel()->isMoving());
        }
        QTRY_VERIFY(!w->cityWheel()->isMoving());
        if (action == "confirmSuzhou") {
            w->cityWheel()->setFocus();
            QTest::keyClick(w->cityWheel(), Qt::Key_End);
            QTRY_VERIFY(!w->cityWheel()->isMoving());
        }
        pickertest::closeDialog(dlg, action);
        QTRY_VERIFY(out->done);
        QVERIFY(!dialog());
        QCOMPARE(out->value.has_value(), !expected.isEmpty());
        if (out->value)
            QCOMPARE(ids(*out->value), expected);
    }

    void dialogOverThePlatform() {
        _server.replyEnvelope("GET", "/user-service/area/getAreaTree", treeJson());
        auto out = std::make_shared<Outcome>();
        auto task = await(showAddressSelected(_page), out);
        auto *dlg = dialog();
        QVERIFY(dlg);
        QTRY_VERIFY(dlg->findChild<AddressListWidget *>());
        auto *w = dlg->findChild<AddressListWidget *>();
        QCOMPARE(w->provinceWheel()->items(), (QStringList{"浙江", "江苏", "台湾"})); // under the country
        QCOMPARE(_server.requestsTo("/user-service/area/getAreaTree").size(), 1);
        w->districtWheel()->setCurrentIndex(1);
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(ids(*out->value), (QStringList{"33", "3301", "330102"}));
    }

    void aFailedLoadShowsTheErrorAndItsRetry() {
        _server.replyEnvelope("GET", "/user-service/area/getAreaTree", json::value(nullptr), 500,
                              QStringLiteral("服务器繁忙"));
        auto out = std::make_shared<Outcome>();
        auto task = await(showAddressSelected(_page), out);
        auto *dlg = dialog();
        QTRY_VERIFY(dlg->findChild<ViewStateErrorWidget *>());
        // No wheels that look like an empty tree.
        QVERIFY(!dlg->findChild<AddressListWidget *>());
        auto *error = dlg->findChild<ViewStateErrorWidget *>();
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->panel()->button()->text(), QStringLiteral("重试"));
        shot(QStringLiteral("area_selector_error"));
        // Confirming now hands over nothing and closes; here the user retries instead.
        _server.replyEnvelope("GET", "/user-service/area/getAreaTree", treeJson());
        QTest::mouseClick(error->panel()->button(), Qt::LeftButton);
        QTRY_VERIFY(dlg->findChild<AddressListWidget *>());
        QCOMPARE(_server.requestsTo("/user-service/area/getAreaTree").size(), 2);
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(ids(*out->value), (QStringList{"33", "3301", "330106"}));
    }

    void theSmallestWindow() {
        _app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        auto out = std::make_shared<Outcome>();
        auto task = await(showAddressSelected(_page, tree()), out);
        auto *dlg = dialog();
        QVERIFY(dlg->card()->geometry().bottom() < 375);
        auto *w = dlg->findChild<AddressListWidget *>();
        // The band stays in view, and so does the row below it.
        const QRect band = w->cityWheel()->rowRect(0);
        QVERIFY(w->cityWheel()->mapTo(dlg->card(), band.bottomLeft()).y() + 36 < dlg->buttons()->y());
        shot(QStringLiteral("area_selector_small"));
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(ids(*out->value), (QStringList{"33", "3301", "330106"}));
    }

    void confirmingWhileLoadingGivesNothing() {
        _server.setReply("GET", "/user-service/area/getAreaTree", PlatformReply::envelope(treeJson()).delayed(400));
        auto out = std::make_shared<Outcome>();
        auto task = await(showAddressSelected(_page), out);
        auto *dlg = dialog();
        QVERIFY(dlg->findChild<ViewStateBusyWidget *>());
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QVERIFY(!out->value);
        QTest::qWait(500); // the late answer lands on nothing
    }
};

QTEST_MAIN(TestAddressList)
#include "tst_address_list.moc"
