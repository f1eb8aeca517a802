// The area selector's view model over the loopback platform: the load of the full and the reduced tree,
// the preselection by ids, the ticking rules, removing an area, select all, the topmost marked areas,
// the results with and without parents (a lone city in single choice stays a city), failures and empty
// answers, and a load overtaken by a newer one.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/base/address_model.h"
#include "view_model/model_test_support.h"

namespace {
const char *kFull = "/user-service/area/getAreaTree";
const char *kSimple = "/user-service/area/getSimpleAreaTree";

// Builds one node as the server sends it. A null id leaves the key out altogether, which is not
// the same as an empty id, while "nodes" is there even for a leaf.
json::object area(const char *id, const char *text, json::array nodes = {}) {
    json::object o{{"text", text}, {"nodes", std::move(nodes)}};
    if (id)
        o["id"] = id;
    return o;
}

// 浙江省: 杭州市 (three districts), 宁波市 (one district), a city without id; 北京市 with one city; 香港 alone.
json::value fullTree() {
    // The districts of 杭州市 stand in the order 330106, 330102, 330108, so a result sorted by id
    // would differ from one in tree order. The second root is there to show that only the children
    // of the first become provinces.
    return json::array{area("100000", "中国",
        json::array{area("33", "浙江省",
                         json::array{area("3301", "杭州市",
                                          json::array{area("330106", "西湖区"), area("330102", "上城区"),
                                                      area("330108", "滨江区")}),
                                     area("3302", "宁波市", json::array{area("330203", "海曙区")}),
                                     area(nullptr, "无编号市")}),
                    area("11", "北京市", json::array{area("1101", "北京城区",
                                                         json::array{area("110101", "东城区"), area("110102", "西城区")})}),
                    area("81", "香港")}),
        area("999999", "ignored")};
}

// The reduced tree: provinces and cities.
json::value simpleTree() {
    // Cities are leaves here, and 香港 is missing, so the two trees can be told apart by their
    // provinces: three in the full one, two in this one.
    return json::array{area("100000", "中国",
        json::array{area("33", "浙江省", json::array{area("3301", "杭州市"), area("3302", "宁波市")}),
                    area("11", "北京市", json::array{area("1101", "北京城区")})})};
}

// Wraps the load into a task with a value. True only says that the call came to its end, also
// after a refused or empty answer; the outcome is in the model's state.
QCoro::Task<bool> loaded(AddressModel &m) {
    co_await m.getAddressInfo();
    co_return true;
}

// Translates names joined by slashes into the indices the model works with, starting at the
// provinces because the country is not in the list. In the full tree "浙江省/宁波市/海曙区" becomes 0, 1,
// 0. One unknown name makes the whole path empty, so a caller can tell a misspelt name from a
// node. Should siblings share a name, the last one counts.
AddressModel::NodePath pathOf(const AddressModel &m, const QString &names) {
    AddressModel::NodePath path;
    const QList<AddressInfo> *level = &m.addressInfoList();
    for (const QString &name : names.split(QLatin1Char('/'))) {
        int found = -1;
        for (int i = 0; i < level->size(); ++i) {
            if (level->at(i).text.value_or(QString()) == name)
                found = i;
        }
        if (found < 0)
            return {};
        path.append(found);
        level = &level->at(found).nodes;
    }
    return path;
}

// "浙江省[杭州市[西湖区]]; 北京市": names with their children; a marked node's name is not decorated.
QString describe(const AddressInfo &n) {
    // Goes down recursively and puts brackets only around existing children, so a leaf is its bare
    // name. A node without text shows as a question mark and cannot vanish from the expected
    // string.
    QString s = n.text.value_or(QStringLiteral("?"));
    if (!n.nodes.isEmpty()) {
        QStringList children;
        for (const auto &c : n.nodes)
            children << describe(c);
        s += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return s;
}
QString describe(const QList<AddressInfo> &list) {
    QStringList parts;
    for (const auto &n : list)
        parts << describe(n);
    return parts.join(QStringLiteral("; "));
}

// Names of this one level, without the children. A missing text gives an empty string, so the
// result has as many entries as the list.
QStringList names(const QList<AddressInfo> &list) {
    QStringList out;
    for (const auto &n : list)
        out << n.text.value_or(QString());
    return out;
}

// Every marked node of the tree, by name, in tree order.
void collectMarked(const QList<AddressInfo> &list, QStringList &out) {
    // The parent is written before its children, and the walk goes on below unmarked nodes as
    // well: a marked district in an unmarked city must still be found.
    for (const auto &n : list) {
        if (n.isSelect)
            out << n.text.value_or(QString());
        collectMarked(n.nodes, out);
    }
}
QStringList marked(const AddressModel &m) {
    QStringList out;
    collectMarked(m.addressInfoList(), out);
    return out;
}

// The 13 names of the full tree, each parent ahead of its children, as marked() lists them once
// everything is ticked. The country and the second root are absent because the model does not show
// them.
const QStringList kAllNames{"浙江省", "杭州市", "西湖区", "上城区", "滨江区", "宁波市", "海曙区", "无编号市",
                            "北京市", "北京城区", "东城区", "西城区", "香港"};
} // namespace

// Tests name areas by their names and turn them into index paths just before use. Two views of the
// same marks are compared throughout: every marked node, from marked(), and the chips, from
// getSelectedAddressList(), which hold just the topmost marked ones.
class TestAddressModel : public QObject {
    Q_OBJECT
private:
    PlatformServer _server;

    // A full tree loaded with the given preselection.
    std::unique_ptr<AddressModel> loadedModel(const QStringList &ids = {}, bool simple = false) {
        // The route has to be in place before the load starts. It stays installed afterwards, so a
        // test that loads the same model again must replace it to get another answer.
        _server.replyEnvelope("GET", simple ? kSimple : kFull, simple ? simpleTree() : fullTree());
        auto m = std::make_unique<AddressModel>(ids, simple);
        auto done = testsupport::runTask(loaded(*m));
        // A null pointer reports the failure to the caller, since QVERIFY returns without a value
        // and so cannot be used in a function that returns one. Each test checks the pointer
        // before it goes on.
        if (!done.finished || !m->isIdle())
            return nullptr;
        return m;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Routes are not set up here, because each test chooses its own answer; clearing the log keeps
    // the request counts to a single data row.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    void load_data() {
        QTest::addColumn<bool>("simple");
        QTest::addColumn<QString>("reply"); // "tree", "[]", "bare country", "null", "fail"
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("provinces");
        QTest::newRow("full tree: the country's provinces, further roots ignored")
            << false << "tree" << QStringList{"busy", "idle"} << QStringList{"浙江省", "北京市", "香港"};
        QTest::newRow("reduced tree") << true << "tree" << QStringList{"busy", "idle"} << QStringList{"浙江省", "北京市"};
        // Two kinds of nothing: an answer without any root ends in the empty state, while a
        // country without provinces, in the next row, is a valid tree and ends idle with an empty
        // list.
        QTest::newRow("empty answer") << false << "[]" << QStringList{"busy", "empty"} << QStringList();
        QTest::newRow("a country without provinces") << false << "bare country" << QStringList{"busy", "idle"}
                                                     << QStringList();
        // Null in place of a list counts as a failure even though the server reported success, so
        // it ends in the error state and not in the empty one.
        QTest::newRow("data that is no list") << false << "null" << QStringList{"busy", "error"} << QStringList();
        QTest::newRow("server error") << true << "fail" << QStringList{"busy", "error"} << QStringList();
    }
    void load() {
        QFETCH(bool, simple);
        QFETCH(QString, reply);
        QFETCH(QStringList, states);
        QFETCH(QStringList, provinces);
        const char *path = simple ? kSimple : kFull;
        if (reply == "tree")
            _server.replyEnvelope("GET", path, simple ? simpleTree() : fullTree());
        else if (reply == "[]")
            _server.replyEnvelope("GET", path, json::array{});
        else if (reply == "bare country")
            _server.replyEnvelope("GET", path, json::array{area("100000", "中国")});
        else if (reply == "null")
            _server.replyEnvelope("GET", path, json::value(nullptr));
        else
            _server.replyEnvelope("GET", path, json::value(nullptr), 500, QStringLiteral("服务器繁忙"));
        // Constructing the model loads nothing: it is idle with an empty list until
        // getAddressInfo() is called.
        AddressModel model({}, simple);
        QVERIFY(model.isIdle());
        QVERIFY(model.addressInfoList().isEmpty());
        // Attached before the load starts, since the expected states begin with "busy"; a listener
        // added later would miss it.
        modeltest::Listener listener(&model);
        modeltest::ConsoleRecorder console;
        auto done = testsupport::runTask(loaded(model));
        QVERIFY(done.finished);
        QCOMPARE(listener.states, states);
        QCOMPARE(names(model.addressInfoList()), provinces);
        QCOMPARE(_server.requestsTo(path).size(), 1);
        QCOMPARE(_server.requests().size(), 1); // only the tree that the flag asks for
        if (reply == "fail") {
            QCOMPARE(model.viewStateError()->message, QStringLiteral("服务器繁忙"));
            QVERIFY(console.contains(QStringLiteral("服务器繁忙")));
        }
        // With no province there is none that is unmarked, so the check for "all" holds for the
        // empty list.
        if (reply == "bare country") // nothing to choose: "全选" shows ticked
            QVERIFY(model.isAllSelected());
    }

    // State and list part ways here: the model reports empty, yet the three provinces of the
    // earlier load remain. Code that reads the list must therefore not take the empty state to
    // mean that there are no nodes.
    void emptyAnswerKeepsTheTreeShownBefore() {
        auto model = loadedModel({QStringLiteral("3301")});
        QVERIFY(model);
        _server.replyEnvelope("GET", kFull, json::array{});
        QVERIFY(testsupport::runTask(loaded(*model)).finished);
        QVERIFY(model->isEmpty());
        QCOMPARE(names(model->addressInfoList()), (QStringList{"浙江省", "北京市", "香港"}));
    }

    // The ids given to the constructor have to survive a failed load, because they can be applied
    // only once a tree has come. The second load must also clear the stored error.
    void retryAfterFailureLoadsAndPreselectsAgain() {
        _server.replyEnvelope("GET", kFull, json::value(nullptr), 500, QStringLiteral("服务器繁忙"));
        AddressModel model({QStringLiteral("11")}, false);
        QVERIFY(testsupport::runTask(loaded(model)).finished);
        QVERIFY(model.isError());
        _server.replyEnvelope("GET", kFull, fullTree());
        QVERIFY(testsupport::runTask(loaded(model)).finished);
        QVERIFY(model.isIdle());
        QVERIFY(!model.viewStateError());
        QCOMPARE(names(model.getSelectedAddressList()), QStringList{"北京市"});
    }

    void aNewerLoadWins() {
        _server.setReply("GET", kFull, PlatformReply::envelope(json::value(nullptr), 500).delayed(300));
        AddressModel model({}, false);
        // The task starts running at the call, without being awaited, so the first load is under
        // way while the test goes on.
        auto first = model.getAddressInfo();
        // The route may change only after the first request has arrived; otherwise the first load
        // could be given the good tree and there would be no stale failure to drop.
        QVERIFY(_server.waitForRequests(1));
        _server.replyEnvelope("GET", kFull, fullTree());
        QVERIFY(testsupport::runTask(loaded(model)).finished);
        QVERIFY(model.isIdle());
        QVERIFY(testsupport::runTask(std::move(first)).finished); // the stale failure arrives and is dropped
        QVERIFY(model.isIdle());
        QCOMPARE(model.addressInfoList().size(), 3);
    }

    // The task outlives its model here. dispose() comes before the delete, while the answer is
    // still on its way, and the coroutine must then finish without touching the object that is
    // gone.
    void disposedModelIgnoresItsAnswer() {
        _server.setReply("GET", kFull, PlatformReply::envelope(fullTree()).delayed(200));
        auto *model = new AddressModel({}, false);
        QPointer<AddressModel> guard(model);
        auto task = model->getAddressInfo();
        model->dispose();
        delete model;
        QVERIFY(testsupport::runTask(std::move(task)).finished); // the answer has come to the disposed model
        QVERIFY(!guard);
    }

    void preselection_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("none") << QStringList() << QStringList() << QStringList();
        QTest::newRow("a province takes all its cities and districts")
            << QStringList{"33"} << QStringList{"浙江省"}
            << QStringList{"浙江省", "杭州市", "西湖区", "上城区", "滨江区", "宁波市", "海曙区", "无编号市"};
        // Preselection marks downwards but not upwards: the three districts are all the children
        // of 杭州市, yet the city stays unmarked and each district keeps its own chip. Ticking the
        // same three by hand does mark the city.
        QTest::newRow("every district one by one leaves the city unmarked")
            << QStringList{"330106", "330102", "330108"} << QStringList{"西湖区", "上城区", "滨江区"}
            << QStringList{"西湖区", "上城区", "滨江区"};
        QTest::newRow("the lone city's districts leave the city and province unmarked")
            << QStringList{"110101", "110102"} << QStringList{"东城区", "西城区"} << QStringList{"东城区", "西城区"};
        // 海曙区 is the only district of 宁波市, and still the city is not marked, so the chip names the
        // district. 杭州市 comes first because it stands first in the tree, although its id was given
        // last.
        QTest::newRow("chips follow the tree, not the ids")
            << QStringList{"330203", "3301"} << QStringList{"杭州市", "海曙区"}
            << QStringList{"杭州市", "西湖区", "上城区", "滨江区", "海曙区"};
        // 999999 does occur in the answer, but as the second root, which never enters the list.
        QTest::newRow("unknown ids are ignored") << QStringList{"12", "999999"} << QStringList() << QStringList();
        QTest::newRow("ids match exactly, no trimming") << QStringList{" 33", "33 "} << QStringList() << QStringList();
        // The node without id must not be read as having an empty one; otherwise 无编号市 would be
        // marked along with 香港.
        QTest::newRow("an empty id never matches a node without id")
            << QStringList{"81", "", "x"} << QStringList{"香港"} << QStringList{"香港"};
    }
    void preselection() {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, marked);
        auto model = loadedModel(ids);
        QVERIFY(model);
        QCOMPARE(names(model->getSelectedAddressList()), chips);
        // The leading colons are needed: QFETCH has declared a local variable named marked, which
        // hides the function.
        QCOMPARE(::marked(*model), marked);
        QVERIFY(!model->isAllSelected());
    }

    void ticking_data() {
        QTest::addColumn<QStringList>("preselect");
        QTest::addColumn<QStringList>("ticks"); // name paths, in order
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<bool>("all");
        QTest::newRow("a district") << QStringList() << QStringList{"浙江省/杭州市/西湖区"} << QStringList{"西湖区"}
                                    << false;
        // The third tick completes the city, so one chip replaces three. The province stays
        // unmarked because 宁波市 and 无编号市 are not ticked.
        QTest::newRow("the last district of a city marks the city")
            << QStringList() << QStringList{"浙江省/杭州市/西湖区", "浙江省/杭州市/上城区", "浙江省/杭州市/滨江区"}
            << QStringList{"杭州市"} << false;
        QTest::newRow("the only child marks its parent") << QStringList() << QStringList{"浙江省/宁波市/海曙区"}
                                                          << QStringList{"宁波市"} << false;
        // The mark climbs as long as each level is complete: both districts complete the city, and
        // the city, being the only one, completes the province.
        QTest::newRow("a lone city's districts mark the city and the province")
            << QStringList() << QStringList{"北京市/北京城区/东城区", "北京市/北京城区/西城区"} << QStringList{"北京市"}
            << false;
        QTest::newRow("a tick again takes the mark back")
            << QStringList() << QStringList{"浙江省/杭州市/西湖区", "浙江省/杭州市/西湖区"} << QStringList() << false;
        // Only the ancestors of the unticked district lose their marks. What was hidden under the
        // province's chip comes up as chips of its own: the two other districts, and 宁波市 as a
        // whole with its district.
        QTest::newRow("unmarking a district unmarks its city and province")
            << QStringList{"33"} << QStringList{"浙江省/杭州市/西湖区"}
            << QStringList{"上城区", "滨江区", "宁波市", "无编号市"} << false;
        QTest::newRow("a province with its subtree") << QStringList() << QStringList{"浙江省"} << QStringList{"浙江省"}
                                                     << false;
        QTest::newRow("the last province makes everything marked")
            << QStringList{"33", "11"} << QStringList{"香港"} << QStringList{"浙江省", "北京市", "香港"} << true;
        // A city with some of its districts marked is itself unmarked, so the first tick marks the
        // rest and does not clear what was there.
        QTest::newRow("ticking a city with one preselected district marks the whole city")
            << QStringList{"330106"} << QStringList{"浙江省/杭州市"} << QStringList{"杭州市"} << false;
    }
    void ticking() {
        QFETCH(QStringList, preselect);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, chips);
        QFETCH(bool, all);
        auto model = loadedModel(preselect);
        QVERIFY(model);
        modeltest::Listener listener(model.get());
        for (const QString &t : ticks) {
            const auto path = pathOf(*model, t);
            // Catches a misspelt name in the data, for which pathOf() gives an empty path; the
            // message says which one it was.
            QVERIFY2(!path.isEmpty(), qPrintable(t));
            model->toggleSelectState(path);
        }
        // One notification for each tick, however many nodes change with it.
        QCOMPARE(listener.states.size(), ticks.size());
        QCOMPARE(names(model->getSelectedAddressList()), chips);
        QCOMPARE(model->isAllSelected(), all);
        // The chips' paths name the same nodes.
        QStringList viaPaths;
        // The list of nodes and the list of paths must agree in content and in order, since a chip
        // found in one is removed through its path from the other.
        for (const auto &p : model->selectedAddressPaths())
            viaPaths << model->node(p)->text.value_or(QString());
        QCOMPARE(viaPaths, chips);
    }

    void removal_data() {
        QTest::addColumn<QStringList>("preselect");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("a city's chip: the city and its districts, the other cities keep theirs")
            << QStringList{"3301", "3302"} << "浙江省/杭州市" << QStringList{"宁波市"} << QStringList{"宁波市", "海曙区"};
        QTest::newRow("a province's chip: nothing else changes")
            << QStringList{"33", "81"} << "浙江省" << QStringList{"香港"} << QStringList{"香港"};
        // Removing a district has the same effect as unticking it: 杭州市 and 浙江省 lose their marks
        // and the siblings keep theirs. 海曙区 is marked but gets no chip, because its city is marked
        // above it.
        QTest::newRow("a district inside a marked city unmarks the city and the province")
            << QStringList{"33"} << "浙江省/杭州市/西湖区" << QStringList{"上城区", "滨江区", "宁波市", "无编号市"}
            << QStringList{"上城区", "滨江区", "宁波市", "海曙区", "无编号市"};
        QTest::newRow("a path that names no node changes nothing")
            << QStringList{"3302"} << "nowhere" << QStringList{"宁波市"} << QStringList{"宁波市", "海曙区"};
    }
    void removal() {
        QFETCH(QStringList, preselect);
        QFETCH(QString, removed);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, marked);
        auto model = loadedModel(preselect);
        QVERIFY(model);
        modeltest::Listener listener(model.get());
        // The full tree has three provinces, so index 7 lies out of range. The path is written out
        // because pathOf() would give an empty one, which is a different case.
        model->changeSelectState(removed == "nowhere" ? AddressModel::NodePath{7, 1} : pathOf(*model, removed));
        QCOMPARE(listener.states.size(), 1); // notified also when nothing was found
        QCOMPARE(names(model->getSelectedAddressList()), chips);
        QCOMPARE(::marked(*model), marked);
    }

    void selectAllAndNone() {
        // Starts from a partly marked tree, one city and one district, so that selecting all has
        // to fill gaps and clearing has to reach marks that came from the preselection.
        auto model = loadedModel({QStringLiteral("3301"), QStringLiteral("110101")});
        QVERIFY(model);
        modeltest::Listener listener(model.get());
        model->changeAllSelectedState(true);
        QVERIFY(model->isAllSelected());
        QCOMPARE(::marked(*model), kAllNames);
        // Everything is marked, but the chips stop at the topmost marked nodes, which are the
        // three provinces.
        QCOMPARE(names(model->getSelectedAddressList()), (QStringList{"浙江省", "北京市", "香港"}));
        model->changeAllSelectedState(false);
        QVERIFY(!model->isAllSelected());
        QCOMPARE(::marked(*model), QStringList()); // the preselected ones too
        QCOMPARE(listener.states.size(), 2);
    }

    // The two results differ in shape. Without parents, each topmost marked area comes with its
    // whole subtree; with parents, each comes as a single chain from its province down, cut off
    // below the marked area.
    void result_data() {
        QTest::addColumn<QStringList>("preselect");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("withoutParents");
        QTest::addColumn<QString>("withParents");
        QTest::newRow("nothing marked") << QStringList() << QStringList() << "" << "";
        QTest::newRow("a marked province: whole without parents, alone with them")
            << QStringList{"33"} << QStringList()
            << "浙江省[杭州市[西湖区,上城区,滨江区],宁波市[海曙区],无编号市]" << "浙江省";
        QTest::newRow("two districts of one city: one path each")
            << QStringList() << QStringList{"浙江省/杭州市/西湖区", "浙江省/杭州市/上城区"} << "西湖区; 上城区"
            << "浙江省[杭州市[西湖区]]; 浙江省[杭州市[上城区]]";
        // The order follows the tree and not the ticks: 宁波市 is ticked first but comes last, after
        // the districts of 杭州市.
        QTest::newRow("a marked city beside a partly marked one")
            << QStringList() << QStringList{"浙江省/宁波市", "浙江省/杭州市/西湖区", "浙江省/杭州市/滨江区"}
            << "西湖区; 滨江区; 宁波市[海曙区]"
            << "浙江省[杭州市[西湖区]]; 浙江省[杭州市[滨江区]]; 浙江省[宁波市]";
        // Ticking the only city also marks 北京市, which then is the topmost marked node, so the
        // chain is the province alone and the city's name is gone from it.
        QTest::newRow("multiple choice keeps a completed lone city as its province")
            << QStringList() << QStringList{"北京市/北京城区"} << "北京市[北京城区[东城区,西城区]]" << "北京市";
        QTest::newRow("several provinces in tree order")
            << QStringList{"81"} << QStringList{"北京市/北京城区/东城区", "浙江省/杭州市"}
            << "杭州市[西湖区,上城区,滨江区]; 东城区; 香港" << "浙江省[杭州市]; 北京市[北京城区[东城区]]; 香港";
    }
    void result() {
        QFETCH(QStringList, preselect);
        QFETCH(QStringList, ticks);
        QFETCH(QString, withoutParents);
        QFETCH(QString, withParents);
        auto model = loadedModel(preselect);
        QVERIFY(model);
        for (const QString &t : ticks)
            model->toggleSelectState(pathOf(*model, t));
        QCOMPARE(describe(AddressModel::selectedAddresses(model->addressInfoList())), withoutParents);
        const QList<AddressInfo> chains = AddressModel::selectedAddressesWithParent(model->addressInfoList());
        QCOMPARE(describe(chains), withParents);
        // Every entry is one path of marked copies that keep the ids.
        for (const AddressInfo &entry : chains) {
            // Follows the chain from the province to its end, where there are no more children.
            // Each step above the end must have exactly one child, or two areas would have been
            // merged into one entry.
            const AddressInfo *n = &entry;
            while (true) {
                // Holds for the parents too, although they may be unmarked in the tree: in the
                // chain for 西湖区 alone, 浙江省 and 杭州市 are marked copies.
                QVERIFY(n->isSelect);
                QVERIFY(n->id.has_value() || n->text == QStringLiteral("无编号市"));
                if (n->nodes.isEmpty())
                    break;
                QCOMPARE(n->nodes.size(), 1);
                n = &n->nodes.first();
            }
        }
        // Building the results leaves the tree as it was.
        QCOMPARE(describe(AddressModel::selectedAddresses(model->addressInfoList())), withoutParents);
    }

    // Single choice ends on one region: a lone city comes back as that city inside its province, not as
    // the province alone (the bank-card form needs both names).
    void singleChoice_data() {
        QTest::addColumn<QStringList>("preselect");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("withParents");
        QTest::addColumn<QString>("withoutParents");
        QTest::newRow("the lone city of a province") << QStringList() << "北京市/北京城区" << "北京市[北京城区]"
                                                     << "北京城区";
        QTest::newRow("a city with siblings") << QStringList() << "浙江省/宁波市" << "浙江省[宁波市]" << "宁波市";
        // The whole of 浙江省 is marked at first, and one tap elsewhere must clear all of it, the
        // cities included.
        QTest::newRow("an earlier preselection gives way") << QStringList{"33"} << "北京市/北京城区"
                                                           << "北京市[北京城区]" << "北京城区";
    }
    void singleChoice() {
        QFETCH(QStringList, preselect);
        QFETCH(QString, tapped);
        QFETCH(QString, withParents);
        QFETCH(QString, withoutParents);
        // Uses the reduced tree, where cities are leaves, so the result without parents is a bare
        // city name.
        auto model = loadedModel(preselect, true);
        QVERIFY(model);
        modeltest::Listener listener(model.get());
        model->chooseSingle(pathOf(*model, tapped));
        QCOMPARE(listener.states.size(), 1);
        // Exactly one node is marked, the last name of the tapped path. For "北京市/北京城区" that is
        // 北京城区; unlike ticking, the choice does not climb to the province, which is why the chain
        // keeps both names.
        QCOMPARE(::marked(*model), QStringList{tapped.section(QLatin1Char('/'), -1)});
        QCOMPARE(describe(AddressModel::selectedAddressesWithParent(model->addressInfoList())), withParents);
        QCOMPARE(describe(AddressModel::selectedAddresses(model->addressInfoList())), withoutParents);
    }

    // Expanding is a property of one node and is stored without a notification, so whoever shows
    // the tree has to redraw by itself. The province above the expanded city stays collapsed.
    void expandedStateIsKeptInTheNodes() {
        auto model = loadedModel();
        QVERIFY(model);
        modeltest::Listener listener(model.get());
        const auto path = pathOf(*model, QStringLiteral("浙江省/杭州市"));
        QVERIFY(!model->node(path)->isExpanded);
        model->setExpanded(path, true);
        QVERIFY(model->node(path)->isExpanded);
        QVERIFY(listener.states.isEmpty());
        QVERIFY(!model->node({0})->isExpanded);
        // node() gives null for an index out of range and for the empty path, so a caller must
        // check the result before using it.
        QVERIFY(!model->node({9}));
        QVERIFY(!model->node({}));
    }
};

QTEST_MAIN(TestAddressModel)
#include "tst_address_model.moc"
