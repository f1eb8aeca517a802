// The organisation search and the application to join a hit, over the loopback platform: the
// signed-in and the open search with their exact bodies, pages of 20, the empty keyword that sends
// nothing, a newer search winning over an older one, and joining with its errors.
#include <QtTest>

#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/address_list/address_list_model.h"
#include "view_model/address_list/search_organization_model.h"

using namespace modeltest;

namespace {
const QString kSignedIn = QStringLiteral("/user-service/companyI/searchInfoPageByCondition");
const QString kOpen = QStringLiteral("/open-api/companyInfo/searchInfoPageByConditionWithOutLogin");
const QString kJoin = QStringLiteral("/user-service/todoEmployeeAppI/saveApplyInfo");
} // namespace

class TestSearchOrganizationModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    int _hitsPerPage = 20;
    int _lastPageWithHits = 1;
    QHash<QString, int> _delayFor;

    void installSearch(const QString &path) {
        _server.setHandler("POST", path, [this](const RecordedRequest &r) {
            const auto body = r.json().as_object();
            const int page = int(body.at("pageNumber").as_int64());
            const QString keyword = jsonutil::toQString(body.at("searchExample").at("companyCondition").as_string());
            json::array content;
            if (page <= _lastPageWithHits)
                for (int i = 0; i < _hitsPerPage; ++i)
                    content.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("%1-%2-%3").arg(keyword).arg(page).arg(i))},
                                                   {"companyName", jsonutil::fromQString(keyword + QStringLiteral("律所"))},
                                                   {"businessType", "2"}});
            return PlatformReply::envelope(json::object{{"content", content}}).delayed(_delayFor.value(keyword));
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        installSearch(kSignedIn);
        installSearch(kOpen);
        _hitsPerPage = 20;
        _lastPageWithHits = 1;
        _delayFor.clear();
    }

    // Signed in and signed out ask their own path with the same body; 20 hits leave a further page
    // open, and the empty page after them keeps the list and closes the footer.
    void searchesPageByPage_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("path");
        QTest::newRow("signed in") << true << kSignedIn;
        QTest::newRow("signed out") << false << kOpen;
    }
    void searchesPageByPage() {
        QFETCH(bool, signedIn);
        QFETCH(QString, path);
        SearchOrganizationModel model(signedIn);
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        const QString keyword = QStringLiteral(" 明衡 ");
        QCOMPARE(testsupport::runTask(model.refresh(false, keyword)).value->size(), 20);
        QCOMPARE(model.list().size(), 20);
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete"));
        QCOMPARE(testsupport::runTask(model.loadMore(keyword)).value->size(), 0);
        QCOMPARE(model.list().size(), 20);
        QCOMPARE(controller.outcomes.last(), QStringLiteral("noMoreData"));
        const auto sent = _server.requestsTo(path);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(_server.requests().size(), 2); // nothing went to the other path
        // The keyword goes as typed, blanks included.
        QCOMPARE(sent.at(0).body,
                 QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"appName":"ridaviVev","companyCondition":" 明衡 "}})"));
        QCOMPARE(sent.at(1).body,
                 QByteArray(R"({"pageNumber":2,"pageSize":20,"searchExample":{"appName":"ridaviVev","companyCondition":" 明衡 "}})"));
        QVERIFY(!sent.at(0).hasQuery);
    }

    // The first load and an empty field send nothing and empty the hits.
    void emptyKeywordSendsNothing() {
        SearchOrganizationModel model(true);
        QVERIFY(testsupport::runTask(model.refresh(false, QStringLiteral("x"))).finished);
        QCOMPARE(model.list().size(), 20);
        _server.clearRequests();
        QVERIFY(testsupport::runTask(model.refresh(false, QString())).finished);
        QVERIFY(model.list().isEmpty());
        QVERIFY(model.isEmpty());
        SearchOrganizationModel fresh(false);
        QVERIFY(testsupport::runTask([](SearchOrganizationModel *m) -> QCoro::Task<int> {
                    co_await m->initData();
                    co_return 0;
                }(&fresh))
                    .finished);
        QVERIFY(fresh.isEmpty());
        QVERIFY(_server.requests().isEmpty());
    }

    // A reply with no data, or no hits, is no result; a refused search is the error state.
    void noResultsAndErrors_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("state");
        QTest::newRow("null data") << "null" << "empty";
        QTest::newRow("empty content") << "none" << "empty";
        QTest::newRow("refused") << "refused" << "error";
    }
    void noResultsAndErrors() {
        QFETCH(QString, reply);
        QFETCH(QString, state);
        if (reply == "null")
            _server.replyEnvelope("POST", kSignedIn, nullptr);
        else if (reply == "none")
            _server.replyEnvelope("POST", kSignedIn, json::object{{"content", json::array{}}});
        else
            _server.replyEnvelope("POST", kSignedIn, nullptr, 500, QStringLiteral("查询失败"));
        SearchOrganizationModel model(true);
        QVERIFY(testsupport::runTask(model.refresh(false, QStringLiteral("甲"))).finished);
        QCOMPARE(state == "error", model.isError());
        QCOMPARE(state == "empty", model.isEmpty());
        QVERIFY(model.list().isEmpty());
        if (model.isError())
            QCOMPARE(model.viewStateError()->message, QStringLiteral("查询失败"));
    }

    // An older search that answers last never replaces the hits of the newer one.
    void newerSearchWins() {
        _delayFor[QStringLiteral("old")] = 400;
        SearchOrganizationModel model(true);
        auto older = model.refresh(false, QStringLiteral("old"));
        QVERIFY(testsupport::runTask(model.refresh(false, QStringLiteral("new"))).finished);
        QVERIFY(testsupport::runTask(std::move(older)).finished);
        QCOMPARE(model.list().first().id, QStringLiteral("new-1-0"));
    }

    // Joining: the company id in the query; a refusal's text for the caller; nothing for an empty id.
    void joining_data() {
        QTest::addColumn<QString>("companyId");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("accepted") << "c 1&2" << 200 << true << "" << QByteArray("companyId=c+1%262");
        QTest::newRow("already a member") << "c1" << 500 << false << "您已是该机构成员" << QByteArray("companyId=c1");
        QTest::newRow("empty id") << "" << 200 << false << "" << QByteArray();
    }
    void joining() {
        QFETCH(QString, companyId);
        QFETCH(int, code);
        QFETCH(bool, joined);
        QFETCH(QString, message);
        QFETCH(QByteArray, query);
        _server.replyEnvelope("POST", kJoin, nullptr, code, code == 200 ? std::nullopt : std::optional(message));
        AddressListModel model;
        const auto outcome = testsupport::runTask(model.joinCompany(companyId));
        QCOMPARE(*outcome.value, joined);
        const auto sent = _server.requestsTo(kJoin);
        QCOMPARE(sent.size(), query.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(sent.first().query, query);
            QVERIFY(sent.first().body.isEmpty());
        }
        // A refusal is the model's error for the row to show; an empty id leaves the model alone.
        QCOMPARE(model.isError(), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(model.viewStateError()->message, message);
    }

    void joinTimeoutSaysSo() {
        _server.setReply("POST", kJoin, PlatformReply::dropped());
        AddressListModel model;
        QVERIFY(!*testsupport::runTask(model.joinCompany(QStringLiteral("c1"))).value);
        QVERIFY(model.isError());
        QVERIFY(!model.viewStateError()->message.isEmpty());
    }
};

QTEST_MAIN(TestSearchOrganizationModel)
#include "tst_search_organization_model.moc"
