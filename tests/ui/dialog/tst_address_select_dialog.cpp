// The area selector in its side window, over the loopback platform: confirming, cancelling and closing,
// ticking rows, removing chips and "全选" by mouse and by keyboard, the preselection, what a screen reader
// sees, single choice ending on one tap (a lone city comes back with its province), and the error and
// empty views.
#include <QtTest>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"

namespace {
// The several-choice selector loads this tree and the single-choice one loads kSimple. The tests
// tell the two apart by counting the requests to each path.
const char *kFull = "/user-service/area/getAreaTree";
const char *kSimple = "/user-service/area/getSimpleAreaTree";

// Builds one node in the shape both replies use. A leaf still carries "nodes", as an empty array,
// so the key is present at every level.
json::object area(const char *id, const char *text, json::array nodes = {}) {
    return json::object{{"id", id}, {"text", text}, {"nodes", std::move(nodes)}};
}

// The one root, 中国, is not a row: the tests name paths from the province down. The branches differ
// on purpose: 杭州市 has two districts and can be half marked, 宁波市 has a single one, 北京市 has a single
// city, and 香港 is a leaf at province level.
json::value fullTree() {
    return json::array{area("100000", "中国",
        json::array{area("33", "浙江省",
                         json::array{area("3301", "杭州市", json::array{area("330106", "西湖区"), area("330102", "上城区")}),
                                     area("3302", "宁波市", json::array{area("330203", "海曙区")})}),
                    area("11", "北京市", json::array{area("1101", "北京城区",
                                                         json::array{area("110101", "东城区"), area("110102", "西城区")})}),
                    area("81", "香港")})};
}

// Ends at the cities, so a city is a leaf here while the same city has districts in fullTree().
// That is why one tap on 宁波市 can end a single choice.
json::value simpleTree() {
    return json::array{area("100000", "中国",
        json::array{area("33", "浙江省", json::array{area("3301", "杭州市"), area("3302", "宁波市")}),
                    area("11", "北京市", json::array{area("1101", "北京城区")})})};
}

// Keeps three endings apart: done is false while the dialog is open, done with no result means it
// was dismissed, and done with an empty list means it was confirmed with nothing marked.
struct Outcome {
    bool done = false;
    std::optional<QList<AddressInfo>> result;
};

// The outcome is shared by value, so the coroutine's frame keeps its own reference and can still
// write to it after cleanup() has dropped the test's one.
QCoro::Task<> runSelector(QWidget *opener, bool single, bool withParent, std::optional<QString> ids,
                          std::shared_ptr<Outcome> out) {
    out->result = co_await showAddressSelectDialog(opener, single, withParent, ids);
    // Set after the result, so a test that waits for done finds the result already stored.
    out->done = true;
}

// Writes a region as its name followed by its children in square brackets, recursively. 浙江省
// holding 杭州市 holding 上城区 becomes "浙江省[杭州市[上城区]]"; a region without children gets no brackets, and
// one without a text gives an empty name.
QString describe(const AddressInfo &n) {
    QString s = n.text.value_or(QString());
    if (!n.nodes.isEmpty()) {
        QStringList children;
        for (const auto &c : n.nodes)
            children << describe(c);
        s += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return s;
}
// Joins the top-level regions with "; ", so an empty list gives an empty string. The bracket and
// separator forms let one string comparison check names, nesting and order together.
QString describe(const QList<AddressInfo> &list) {
    QStringList parts;
    for (const auto &n : list)
        parts << describe(n);
    return parts.join(QStringLiteral("; "));
}
} // namespace

// Each test gets a new window, while the server lives as long as the class. open() starts the
// selector as a coroutine, the lookup helpers find its widgets in the top page, and the ending is
// read from _out. Widgets are looked up afresh at each call, since the dialog builds them after
// the reply and removes them on closing.
class TestAddressSelectDialog : public QObject {
    Q_OBJECT
private:
    PlatformServer _server;
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;
    std::shared_ptr<Outcome> _out;
    // Holds the running selector until the next one is started; the tests read its ending through
    // _out, not through this task.
    QCoro::Task<> _task;

    // Null when the top page is not a side window. The tests use that to wait until the dialog has
    // left the stack.
    SideWindow *sideWindow() const {
        auto *r = _app->rootStack()->top();
        return r ? qobject_cast<SideWindow *>(r->widget()) : nullptr;
    }
    AddressSelectorDialogPage *selector() const {
        auto *w = sideWindow();
        return w ? w->findChild<AddressSelectorDialogPage *>(QStringLiteral("addressSelectorPage")) : nullptr;
    }
    // Null as long as the side window, the selector page or the tree is missing, so open() can
    // poll it while the reply is still on its way.
    AreaTreeView *tree() const {
        auto *s = selector();
        return s ? s->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree")) : nullptr;
    }
    // Reads the names a screen reader gets, in the order the chips are found. It uses selector()
    // without a check, so the dialog must be open, as it must for selectAll() and button().
    QStringList chips() const {
        QStringList names;
        for (auto *c : selector()->findChildren<AreaChip *>(QStringLiteral("addressSelectChip")))
            names << c->accessibleName();
        return names;
    }
    // Null in a single choice, which has no such box; singleChoice() relies on that.
    NoStateRoundCheckBox *selectAll() const {
        return selector()->findChild<NoStateRoundCheckBox *>(QStringLiteral("addressSelectAll"));
    }
    MyButton *button(const char *name) const { return selector()->findChild<MyButton *>(QLatin1String(name)); }
    // Only a full tick counts. A province with one of two cities ticked is not marked, and neither
    // is a path that matches no row, because an invalid index gives no data and converts to 0,
    // which is Qt::Unchecked.
    bool marked(const QStringList &names) const {
        return tree()->indexOfNames(names).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Clicks the viewport, not the view, because an item view takes its mouse events there and the
    // point is given in the viewport's coordinates.
    void clickName(const QStringList &names) {
        const QModelIndex i = tree()->indexOfNames(names);
        QVERIFY2(i.isValid(), qPrintable(names.join('/')));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->namePoint(i));
    }
    // Aims at the arrow in place of the name: in a several-choice tree this opens or closes the
    // row and leaves its tick alone.
    void clickArrow(const QStringList &names) {
        const QModelIndex i = tree()->indexOfNames(names);
        QVERIFY2(i.isValid(), qPrintable(names.join('/')));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->arrowPoint(i));
    }

    // Opens the selector and waits for its tree.
    bool open(bool single = false, bool withParent = false, std::optional<QString> ids = std::nullopt) {
        // A new outcome for every opening, so an earlier ending cannot be taken for this one.
        _out = std::make_shared<Outcome>();
        // The coroutine runs at once up to its first wait. The rest needs the event loop, which
        // the wait below keeps turning.
        _task = runSelector(_page, single, withParent, ids, _out);
        return QTest::qWaitFor([this] { return tree() != nullptr && tree()->isVisible(); }, 5000);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Set on the class, not on one stack, so it holds for the windows that init() builds
        // later.
        PageStack::setAnimationsEnabled(false);
    }

    void init() {
        // errorRetryAndEmpty() replaces the reply of the full tree, and several tests count
        // requests, so both the routes and the log start afresh for each test.
        _server.clearRoutes();
        _server.clearRequests();
        _server.replyEnvelope("GET", kFull, fullTree());
        _server.replyEnvelope("GET", kSimple, simpleTree());
        _app = new MyApp;
        _app->resize(1400, 900);
        _page = new QWidget;
        // This page is the opener handed to the selector. It stays beneath the side window, so
        // once the dialog closes the top page is a plain widget again and sideWindow() returns
        // null.
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }

    void cleanup() {
        delete _app;
        _app = nullptr;
        _out.reset();
    }

    void closing_data() {
        QTest::addColumn<QString>("how");
        // Whether the selector must hand back a list at all. Every way of dismissing it must give
        // no value, not an empty list.
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirm with nothing marked: an empty list") << "confirm" << true;
        QTest::newRow("confirm by keyboard") << "confirm key" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("close icon") << "close" << false;
        QTest::newRow("a click beside the window") << "barrier" << false;
        QTest::newRow("escape in the tree") << "escape" << false;
    }
    void closing() {
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        QVERIFY(open());
        auto *w = sideWindow();
        QCOMPARE(w->titleLabel()->text(), QStringLiteral("地区选择"));
        QCOMPARE(w->widthFlex(), 2.6);
        // Opening asks for the tree exactly once. The count starts at zero because init() cleared
        // the log.
        QCOMPARE(_server.requestsTo(kFull).size(), 1);
        if (how == "confirm")
            QTest::mouseClick(button("addressSelectConfirm"), Qt::LeftButton);
        else if (how == "confirm key")
            QTest::keyClick(button("addressSelectConfirm"), Qt::Key_Return);
        else if (how == "cancel")
            QTest::mouseClick(button("addressSelectCancel"), Qt::LeftButton);
        else if (how == "close")
            QTest::mouseClick(w->closeButton(), Qt::LeftButton);
        else if (how == "barrier")
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        else {
            // The key goes to the tree with the focus on it, so the row checks that the tree does
            // not keep Escape to itself.
            tree()->setFocus();
            QTest::keyClick(tree(), Qt::Key_Escape);
        }
        // The coroutine resumes through the event loop, so the ending is waited for. The side
        // window may leave the stack later than that, which is why it gets a wait of its own at
        // the end.
        QTRY_VERIFY(_out->done);
        QCOMPARE(_out->result.has_value(), confirmed);
        if (confirmed)
            QVERIFY(_out->result->isEmpty());
        QTRY_VERIFY(!sideWindow());
    }

    void mouseTicksChipsAndSelectAll() {
        QVERIFY(open(false, true));
        QCOMPARE(button("addressSelectCancel")->text(), QStringLiteral("取消"));
        QCOMPARE(button("addressSelectConfirm")->text(), QStringLiteral("确认"));
        QCOMPARE(selectAll()->accessibleName(), QStringLiteral("全选"));
        // The arrow opens a province without ticking it.
        QVERIFY(!tree()->isExpanded(tree()->indexOfNames({"浙江省"})));
        clickArrow({"浙江省"});
        QVERIFY(tree()->isExpanded(tree()->indexOfNames({"浙江省"})));
        QVERIFY(!marked({"浙江省"}));
        QCOMPARE(chips(), QStringList());
        // The name ticks; the chips follow.
        clickName({"浙江省", "杭州市", "西湖区"});
        QCOMPARE(chips(), QStringList{"西湖区"});
        // Ticking a city ticks its districts, here only 海曙区. The chips name the highest wholly
        // marked regions: 宁波市 stands for its district, while 西湖区 stands for itself because 上城区 is
        // unmarked.
        clickName({"浙江省", "宁波市"});
        QVERIFY(marked({"浙江省", "宁波市", "海曙区"}));
        QCOMPARE(chips(), (QStringList{"西湖区", "宁波市"}));
        // A chip's click removes its area.
        auto *chip = selector()->findChildren<AreaChip *>(QStringLiteral("addressSelectChip")).last();
        // The last chip is 宁波市. Removing it must also untick 海曙区, which had no chip of its own.
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(chips(), QStringList{"西湖区"});
        QVERIFY(!marked({"浙江省", "宁波市", "海曙区"}));
        // "全选" marks everything, and its box shows it; again takes every mark off.
        QVERIFY(!selectAll()->value());
        QTest::mouseClick(selectAll(), Qt::LeftButton);
        QVERIFY(selectAll()->value());
        // With everything marked the chips shrink to the three provinces, in tree order.
        QCOMPARE(chips(), (QStringList{"浙江省", "北京市", "香港"}));
        QTest::mouseClick(selectAll(), Qt::LeftButton);
        QVERIFY(!selectAll()->value());
        QCOMPARE(chips(), QStringList());
        // The rows stayed open through every change.
        QVERIFY(tree()->isExpanded(tree()->indexOfNames({"浙江省"})));
        clickName({"浙江省", "杭州市", "上城区"});
        clickName({"北京市"});
        QTest::mouseClick(button("addressSelectConfirm"), Qt::LeftButton);
        QTRY_VERIFY(_out->done);
        QVERIFY(_out->result);
        // With parents, a partly marked region comes back as the path down to its marks, and a
        // wholly marked one comes bare: 北京市 does not list 北京城区.
        QCOMPARE(describe(*_out->result), QStringLiteral("浙江省[杭州市[上城区]]; 北京市"));
    }

    void preselection_data() {
        QTest::addColumn<std::optional<QString>>("ids");
        QTest::addColumn<QStringList>("chips");
        // Without parents, each region named by a chip comes back on its own with everything below
        // it, so a marked city lists its districts.
        QTest::addColumn<QString>("result"); // without parents, on confirming at once
        QTest::newRow("absent") << std::optional<QString>() << QStringList() << "";
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringList() << "";
        // The empty part and the unknown 42 are ignored. Chips and result follow the tree, not the
        // list of ids: 3301 stands second in the list, yet 杭州市 comes before 东城区.
        QTest::newRow("a city and a district elsewhere, an unknown id")
            << std::optional<QString>(QStringLiteral("110101,3301,,42")) << QStringList{"杭州市", "东城区"}
            << "杭州市[西湖区,上城区]; 东城区";
        QTest::newRow("a province") << std::optional<QString>(QStringLiteral("33")) << QStringList{"浙江省"}
                                    << "浙江省[杭州市[西湖区,上城区],宁波市[海曙区]]";
    }
    void preselection() {
        QFETCH(std::optional<QString>, ids);
        QFETCH(QStringList, chips);
        QFETCH(QString, result);
        QVERIFY(open(false, false, ids));
        // The fetched variable hides the method of the same name, hence this->.
        QCOMPARE(this->chips(), chips);
        QVERIFY(!selectAll()->value());
        QTest::mouseClick(button("addressSelectConfirm"), Qt::LeftButton);
        QTRY_VERIFY(_out->done);
        QVERIFY(_out->result);
        QCOMPARE(describe(*_out->result), result);
    }

    void keyboard() {
        QVERIFY(open(false, true, QStringLiteral("81")));
        AreaTreeView *t = tree();
        t->setFocus();
        // Nothing was clicked, so taking the focus must by itself make the first row current, or
        // the arrow keys would have no starting point.
        QCOMPARE(t->currentIndex(), t->indexOfNames({"浙江省"}));
        // 浙江省 is still closed, so the next row is the next province, not 杭州市.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->currentIndex(), t->indexOfNames({"北京市"}));
        QTest::keyClick(t, Qt::Key_Right); // opens
        QVERIFY(t->isExpanded(t->currentIndex()));
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->currentIndex(), t->indexOfNames({"北京市", "北京城区"}));
        QTest::keyClick(t, Qt::Key_Right);
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->currentIndex(), t->indexOfNames({"北京市", "北京城区", "东城区"}));
        QTest::keyClick(t, Qt::Key_Space);
        QVERIFY(marked({"北京市", "北京城区", "东城区"}));
        QCOMPARE(chips(), (QStringList{"东城区", "香港"}));
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClick(t, Qt::Key_Return); // the last district completes the city and the province
        QCOMPARE(chips(), (QStringList{"北京市", "香港"}));
        // Unticking 西城区 breaks up the province's mark, and 东城区, still ticked, gets its own chip
        // back.
        QTest::keyClick(t, Qt::Key_Enter);
        QCOMPARE(chips(), (QStringList{"东城区", "香港"}));
        QCOMPARE(t->currentIndex(), t->indexOfNames({"北京市", "北京城区", "西城区"})); // focus stays on the row
        QTest::keyClick(t, Qt::Key_Left); // to the parent
        QTest::keyClick(t, Qt::Key_Left); // closes it
        QVERIFY(!t->isExpanded(t->indexOfNames({"北京市", "北京城区"})));

        // Tab: chips, "全选", the rows, "取消", "确认".
        auto chipWidgets = selector()->findChildren<AreaChip *>(QStringLiteral("addressSelectChip"));
        QCOMPARE(chipWidgets.size(), 2);
        chipWidgets.first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chipWidgets.last());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), selectAll());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(t));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("addressSelectCancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("addressSelectConfirm"));

        // A chip removed by keyboard hands the focus to the next one.
        chipWidgets.first()->setFocus(Qt::TabFocusReason);
        // Removing a chip may destroy its widget, so from here on the focused widget is asked for
        // again and chipWidgets is left alone.
        QTest::keyClick(chipWidgets.first(), Qt::Key_Return);
        QCOMPARE(chips(), QStringList{"香港"});
        auto *next = qobject_cast<AreaChip *>(QApplication::focusWidget());
        QVERIFY(next);
        QCOMPARE(next->accessibleName(), QStringLiteral("香港"));
        QTest::keyClick(next, Qt::Key_Space);
        QCOMPARE(chips(), QStringList());
        // With no chip left to take the focus, it moves on to "全选" and is not lost.
        QCOMPARE(QApplication::focusWidget(), selectAll());
        QTest::keyClick(selectAll(), Qt::Key_Space);
        QVERIFY(selectAll()->value());
        QTest::keyClick(button("addressSelectConfirm"), Qt::Key_Return);
        QTRY_VERIFY(_out->done);
        QCOMPARE(describe(*_out->result), QStringLiteral("浙江省; 北京市; 香港"));
    }

    void screenReaderNames() {
        QVERIFY(open(false, false, QStringLiteral("3301")));
        // The cities are listed only while their province is open.
        tree()->expand(tree()->indexOfNames({"浙江省"}));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tree());
        QVERIFY(iface);
        QHash<QString, bool> seen; // name -> checked
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *row = iface->child(i);
            if (row && row->role() != QAccessible::ColumnHeader)
                seen.insert(row->text(QAccessible::Name), row->state().checked);
        }
        QVERIFY2(seen.contains(QStringLiteral("杭州市")), qPrintable(QStringList(seen.keys()).join(',') + QString::number(iface->childCount())));
        QVERIFY(seen.value(QStringLiteral("杭州市")));
        // Checked apart from the tick, because value() also gives false for a name that was never
        // seen.
        QVERIFY(seen.contains(QStringLiteral("宁波市")));
        QVERIFY(!seen.value(QStringLiteral("宁波市")));
        auto *chip = selector()->findChild<AreaChip *>(QStringLiteral("addressSelectChip"));
        QCOMPARE(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name), QStringLiteral("杭州市"));
    }

    // A screen reader sees the rows the tree shows, each saying whether it is open, and its Press (or
    // Toggle, for a row with a tick) does what a tap does: it ticks and unticks a region, or picks one
    // in a single choice. (Qt's own Toggle only selected a row, and a row counted within its parent.)
    void screenReaderPressesRows_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("ticks") << false;
        QTest::newRow("single choice") << true;
    }
    void screenReaderPressesRows() {
        QFETCH(bool, single);
        QVERIFY(open(single, true));
        // Searched anew on each call, since rows come and go as provinces open and close.
        const auto row = [this](const QString &name) -> QAccessibleInterface * {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tree());
            for (int i = 0; iface && i < iface->childCount(); ++i)
                if (QAccessibleInterface *r = iface->child(i); r && r->text(QAccessible::Name) == name)
                    return r;
            return nullptr;
        };
        // Returns false when the row is missing or does not offer the action, so a test fails on
        // an action that is not announced and does not pass over it.
        const auto act = [&](const QString &name, const QString &action) {
            QAccessibleInterface *r = row(name);
            if (!r || !r->actionInterface() || !r->actionInterface()->actionNames().contains(action))
                return false;
            r->actionInterface()->doAction(action);
            return true;
        };
        // Closed, 浙江省 shows none of its cities.
        QAccessibleInterface *province = row(QStringLiteral("浙江省"));
        QVERIFY(province);
        QCOMPARE(province->role(), QAccessible::TreeItem);
        QVERIFY(province->state().expandable && province->state().collapsed);
        QVERIFY(!row(QStringLiteral("杭州市")));
        if (single) {
            QVERIFY(act(QStringLiteral("浙江省"), QAccessibleActionInterface::pressAction())); // opens
            QVERIFY(tree()->isExpanded(tree()->indexOfNames({"浙江省"})));
            QVERIFY(row(QStringLiteral("浙江省"))->state().expanded);
            // 宁波市 is a leaf of the simple tree, so Press ends the dialog just as a tap does.
            QVERIFY(act(QStringLiteral("宁波市"), QAccessibleActionInterface::pressAction()));
            QTRY_VERIFY(_out->done);
            QVERIFY(_out->result);
            QCOMPARE(describe(*_out->result), QStringLiteral("浙江省[宁波市]"));
            return;
        }
        // In this mode Press on a row would tick it, so the province is opened by its arrow.
        clickArrow({"浙江省"});
        QVERIFY(act(QStringLiteral("杭州市"), QAccessibleActionInterface::toggleAction()));
        QVERIFY(marked({"浙江省", "杭州市"}));
        QVERIFY(row(QStringLiteral("杭州市"))->state().checked);
        QVERIFY(act(QStringLiteral("杭州市"), QAccessibleActionInterface::toggleAction()));
        QVERIFY(!marked({"浙江省", "杭州市"}));
        QVERIFY(act(QStringLiteral("宁波市"), QAccessibleActionInterface::pressAction()));
        QVERIFY(marked({"浙江省", "宁波市"}));
        // 杭州市 was unticked again above, so one city of two is marked and the province must not
        // count as marked.
        QVERIFY(!marked({"浙江省"}));
    }

    void singleChoice_data() {
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<bool>("byKeyboard");
        // The path of names to the leaf that is picked. Its first entry is the province, which has
        // to be opened before the leaf can be reached.
        QTest::addColumn<QStringList>("tapped");
        QTest::addColumn<QString>("result");
        QTest::newRow("a lone city comes back with its province")
            << true << false << QStringList{"北京市", "北京城区"} << "北京市[北京城区]";
        QTest::newRow("a city with siblings, with parents") << true << false << QStringList{"浙江省", "宁波市"}
                                                            << "浙江省[宁波市]";
        QTest::newRow("without parents the city alone") << false << false << QStringList{"浙江省", "杭州市"} << "杭州市";
        QTest::newRow("by keyboard") << true << true << QStringList{"北京市", "北京城区"} << "北京市[北京城区]";
    }
    void singleChoice() {
        QFETCH(bool, withParent);
        QFETCH(bool, byKeyboard);
        QFETCH(QStringList, tapped);
        QFETCH(QString, result);
        QVERIFY(open(true, withParent));
        QCOMPARE(_server.requestsTo(kSimple).size(), 1);
        QCOMPARE(_server.requestsTo(kFull).size(), 0);
        // Only the tree: no chips, no "全选", no buttons.
        QVERIFY(!selector()->findChild<QWidget *>(QStringLiteral("addressSelectChips")));
        QVERIFY(!selectAll());
        QVERIFY(!button("addressSelectConfirm"));
        AreaTreeView *t = tree();
        const QModelIndex province = t->indexOfNames({tapped.first()});
        if (byKeyboard) {
            t->setFocus();
            t->setCurrentIndex(province);
            QTest::keyClick(t, Qt::Key_Return); // a region with children opens
            QVERIFY(t->isExpanded(province));
            QTest::keyClick(t, Qt::Key_Return); // and closes
            QVERIFY(!t->isExpanded(province));
            // Opens the province again and steps to its first child. This reaches the wanted city
            // because 北京城区 is the only one under 北京市.
            QTest::keyClick(t, Qt::Key_Right);
            QTest::keyClick(t, Qt::Key_Down);
            QCOMPARE(t->currentIndex(), t->indexOfNames(tapped));
            QTest::keyClick(t, Qt::Key_Space);
        } else {
            clickName({tapped.first()}); // a tap on a region with children only opens it
            QVERIFY(t->isExpanded(province));
            QTest::qWait(20); // it may not end within 20 ms
            QVERIFY(!_out->done);
            QVERIFY(!marked({tapped.first()}));
            clickName(tapped); // one tap on a leaf ends the dialog
        }
        QTRY_VERIFY(_out->done);
        QVERIFY(_out->result);
        QCOMPARE(describe(*_out->result), result);
        QTRY_VERIFY(!sideWindow());
    }

    void errorRetryAndEmpty() {
        _server.replyEnvelope("GET", kFull, json::value(nullptr), 500, QStringLiteral("服务器繁忙"));
        _out = std::make_shared<Outcome>();
        // Started by hand, because open() waits for a tree and a failed load shows the error view
        // in its place.
        _task = runSelector(_page, false, false, std::nullopt, _out);
        ViewStateErrorWidget *error = nullptr;
        QTRY_VERIFY((error = selector()->findChild<ViewStateErrorWidget *>()));
        // Changed before the click, so the retry meets an empty tree. The two requests counted
        // below are the failed one and this retry.
        _server.replyEnvelope("GET", kFull, json::array{});
        QTest::mouseClick(error->panel()->button(), Qt::LeftButton);
        QTRY_VERIFY(selector()->findChild<ViewStateEmptyWidget *>());
        QVERIFY(!selector()->findChild<ViewStateEmptyWidget *>()->button()); // no retry on the empty view
        QCOMPARE(_server.requestsTo(kFull).size(), 2);
        QTest::mouseClick(sideWindow()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(_out->done);
        QVERIFY(!_out->result);
    }

    void fitsTheSmallestWindow() {
        _app->resize(667, 375);
        QVERIFY(open(false, false, QStringLiteral("3301,3302,110101,81")));
        // Positions are read next, so the panel must have been laid out first.
        QTRY_VERIFY(sideWindow()->panel()->width() > 0);
        // Every control of the selection view lies inside the side window.
        const QRect panel = sideWindow()->panel()->rect();
        for (QWidget *w : QList<QWidget *>{tree(), selectAll(), button("addressSelectCancel"),
                                           button("addressSelectConfirm")}) {
            // Maps the control's corner into the panel's coordinates, so both rectangles are
            // compared in the same system however deeply the control is nested.
            const QRect r(w->mapTo(sideWindow()->panel(), QPoint(0, 0)), w->size());
            QVERIFY2(panel.contains(r), qPrintable(w->objectName()));
        }
        // One line of chips leaves the tree room for three rows.
        QTRY_VERIFY(tree()->height() >= 3 * AreaTreeView::kRowHeight);
        // A widget can have a size and still be wholly clipped by its parents; a visible region
        // that is not empty shows that part of the first chip can be seen.
        QVERIFY(!selector()->findChildren<AreaChip *>(QStringLiteral("addressSelectChip")).first()->visibleRegion().isEmpty());
    }
};

QTEST_MAIN(TestAddressSelectDialog)
#include "tst_address_select_dialog.moc"
