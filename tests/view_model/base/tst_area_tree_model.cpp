// The region tree of the area wheels, loaded from the loopback platform: the provinces under the
// country, the reduced tree, an empty answer, a failure, and an answer that a newer load overtook.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/base/area_tree_model.h"

namespace {
const char *kFull = "/user-service/area/getAreaTree";
const char *kSimple = "/user-service/area/getSimpleAreaTree";

// The root of the reply is the country and the given name goes into its one child. The tests
// expect provinces() to list that child and not the root, so "浙江" must come back as the single
// name "浙江".
json::value country(const QString &province) {
    return json::array{json::object{
        {"id", "100000"},
        {"text", "中国"},
        {"nodes", json::array{json::object{{"id", "33"}, {"text", province.toStdString()}, {"nodes", json::array{}}}}}}};
}

// Reads the state while the signal is being delivered, so the list holds the states in the order a
// listener meets them, repeats included. The sink is kept as a bare pointer and has to stay alive
// while the model still notifies.
void recordStates(AreaTreeModel &m, QList<QString> *sink) {
    QObject::connect(&m, &BaseModel::changed, &m, [&m, sink] { sink->append(toString(m.viewState())); });
}

// Wraps load() in a task with a bool result to pass to runTask; the value itself is not looked at,
// just whether the task finished.
QCoro::Task<bool> loaded(AreaTreeModel &m) {
    co_await m.load();
    co_return true;
}
} // namespace

class TestAreaTreeModel : public QObject {
    Q_OBJECT
private:
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // One server serves all the tests, so routes and counted requests are dropped before each row.
    // Otherwise the request count in load() would include earlier rows.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    void load_data() {
        QTest::addColumn<bool>("simple");
        QTest::addColumn<QByteArray>("reply"); // data of the envelope, or "fail"
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("provinces");
        QTest::newRow("full tree") << false << QByteArray("浙江") << "ViewState.idle" << QStringList{"浙江"};
        QTest::newRow("reduced tree") << true << QByteArray("江苏") << "ViewState.idle" << QStringList{"江苏"};
        QTest::newRow("empty answer") << false << QByteArray("[]") << "ViewState.empty" << QStringList();
        QTest::newRow("null data fails") << false << QByteArray("null") << "ViewState.error" << QStringList();
        QTest::newRow("server error") << false << QByteArray("fail") << "ViewState.error" << QStringList();
    }
    // The reply column picks the route: "[]", "null" and "fail" are special words, and other text
    // is taken as a province name for country(). The route must be in place before the model
    // loads.
    void load() {
        QFETCH(bool, simple);
        QFETCH(QByteArray, reply);
        QFETCH(QString, state);
        QFETCH(QStringList, provinces);
        const char *path = simple ? kSimple : kFull;
        if (reply == "[]")
            _server.replyEnvelope("GET", path, json::array{});
        else if (reply == "null")
            _server.replyEnvelope("GET", path, json::value(nullptr));
        else if (reply == "fail")
            _server.replyEnvelope("GET", path, json::value(nullptr), 500, QStringLiteral("服务器繁忙"));
        else
            _server.replyEnvelope("GET", path, country(QString::fromUtf8(reply)));
        AreaTreeModel model(simple);
        QList<QString> seen;
        recordStates(model, &seen);
        auto done = testsupport::runTask(loaded(model));
        QVERIFY(done.finished);
        // Exactly two notifications are allowed, busy and then the final state, so a doubled or
        // skipped one fails the row.
        QCOMPARE(seen, (QList<QString>{"ViewState.busy", state}));
        QStringList names;
        for (const auto &p : model.provinces())
            names << p.text.value_or(QString());
        QCOMPARE(names, provinces);
        QCOMPARE(_server.requestsTo(path).size(), 1);
        if (state == "ViewState.error")
            QVERIFY(model.viewStateError().has_value());
    }

    void aNewerLoadWins() {
        // The first answer is slow and fails; the retry's answer comes first and stays.
        _server.setReply("GET", kFull, PlatformReply::envelope(json::value(nullptr), 500).delayed(300));
        AreaTreeModel model;
        auto first = model.load();
        // The slow failure must already belong to the first request before the route is replaced
        // below; without this wait the first load could be given the good answer.
        QVERIFY(_server.waitForRequests(1));
        _server.replyEnvelope("GET", kFull, country(QStringLiteral("浙江")));
        auto second = testsupport::runTask(loaded(model));
        QVERIFY(second.finished);
        QVERIFY(model.isIdle());
        QVERIFY(testsupport::runTask(std::move(first)).finished); // the stale failure arrives and is dropped
        QVERIFY(model.isIdle());
        // The one province from the second load must survive, not just the idle state.
        QCOMPARE(model.provinces().size(), 1);
    }

    // The task is held outside the model, so it can still be run to its end after the model is
    // disposed and deleted during the 200 ms delay.
    void disposedModelIgnoresItsAnswer() {
        _server.setReply("GET", kFull, PlatformReply::envelope(country(QStringLiteral("浙江"))).delayed(200));
        auto *model = new AreaTreeModel;
        // A QPointer turns null when its object is destroyed, which lets the last check confirm
        // the deletion without touching the old address.
        QPointer<AreaTreeModel> guard(model);
        auto task = model->load();
        model->dispose();
        delete model;
        QVERIFY(testsupport::runTask(std::move(task)).finished); // the answer has come to the disposed model
        QVERIFY(!guard);
    }
};

QTEST_MAIN(TestAreaTreeModel)
#include "tst_area_tree_model.moc"
