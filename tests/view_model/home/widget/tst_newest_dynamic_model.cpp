// The settlement ticker's model over the loopback platform: a load replaces the lines and notifies,
// a failure keeps them, and an answer overtaken by a newer load is dropped.
#include "view_model/home/widget/newest_dynamic_model.h"

#include "net/api/http_environment.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QtTest>

namespace {
const QString kPath = QStringLiteral("/order-service/withdrawalApply/getLastBill");

QStringList names(const QList<NewestDynamic> &list) {
    QStringList out;
    for (const NewestDynamic &d : list)
        out << d.applierName;
    return out;
}
} // namespace

Q_DECLARE_METATYPE(PlatformReply)

class TestNewestDynamicModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        HttpEnvironment::current().appVersion = nullptr;
    }

    void load_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two lines") << PlatformReply::envelope(testsupport::parseQuotedJson(
                                          "[{'applierName':'陈明','applyAmount':1234.5},{'applierName':'李','applyAmount':3}]"))
                                   << true << QStringList{"陈明", "李"};
        QTest::newRow("no lines") << PlatformReply::envelope(json::array{}) << true << QStringList{};
        QTest::newRow("refused: the lines stay") << PlatformReply::envelope(nullptr, 500, QStringLiteral("坏了")) << false
                                                 << QStringList{"旧"};
        QTest::newRow("server error: the lines stay") << PlatformReply::raw(502, "text/html", "<html></html>") << false
                                                      << QStringList{"旧"};
    }
    void load() {
        QFETCH(PlatformReply, reply);
        QFETCH(bool, replaced);
        QFETCH(QStringList, lines);
        NewestDynamicModel model;
        _server.replyEnvelope("GET", kPath, testsupport::parseQuotedJson("[{'applierName':'旧','applyAmount':1}]"));
        QVERIFY(*testsupport::runTask(model.load()).value);
        int notified = 0;
        connect(&model, &BaseModel::changed, this, [&] { ++notified; });
        _server.setReply("GET", kPath, reply);
        const auto out = testsupport::runTask(model.load());
        QVERIFY(out.finished);
        QCOMPARE(*out.value, replaced);
        QCOMPARE(names(model.list()), lines);
        QCOMPARE(notified, replaced ? 1 : 0);
    }

    void overtakenAnswerIsDropped() {
        NewestDynamicModel model;
        _server.clearRequests();
        _server.setReply("GET", kPath,
                         PlatformReply::envelope(testsupport::parseQuotedJson("[{'applierName':'慢','applyAmount':1}]"))
                             .delayed(300));
        auto slow = model.load();
        QVERIFY(_server.waitForRequests(1));
        _server.replyEnvelope("GET", kPath, testsupport::parseQuotedJson("[{'applierName':'快','applyAmount':2}]"));
        QVERIFY(*testsupport::runTask(model.load()).value);
        QCOMPARE(*testsupport::runTask(std::move(slow)).value, false);
        QCOMPARE(names(model.list()), QStringList{"快"});
    }
};

QTEST_GUILESS_MAIN(TestNewestDynamicModel)
#include "tst_newest_dynamic_model.moc"
