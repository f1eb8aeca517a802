#include <QtTest>

#include "home_fixture.h"
#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/home/home_model.h"

using namespace modeltest;
using namespace homefixture;

namespace {

QStringList bannerIds(const HomeModel &m) {
    QStringList out;
    for (const BannerInfo &b : m.bannerList())
        out.append(b.fileId);
    return out;
}
} // namespace

class TestHomeModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }

    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        answerAll(_server);
    }

    void requestsByKindOfUser_data() {
        QTest::addColumn<QString>("type"); // the organisation's business code; "" for no organisation
        QTest::addColumn<QStringList>("expected");
        const QStringList common = {"GET " + kBanners, "GET " + kScrollPanel, "POST " + kInformation,
                                    "POST " + kMessages};
        QStringList figures = common;
        figures << "GET " + monthPath("c1") << "GET " + totalPath("c1") << "GET " + countersPath("c1");
        figures.sort();
        QStringList stats = common;
        stats << "GET " + statsPath("c1");
        stats.sort();
        QStringList none = common;
        none.sort();
        QTest::newRow("law firm") << "2" << figures;
        QTest::newRow("mediation organisation") << "1" << figures;
        QTest::newRow("external mediation") << "4.1" << stats;
        QTest::newRow("no organisation") << "" << none;
    }
    void requestsByKindOfUser() {
        QFETCH(QString, type);
        QFETCH(QStringList, expected);
        select(type.isEmpty() ? QList<Company>{} : QList<Company>{company("c1", type)});
        HomeModel model;
        Listener states(&model);
        testsupport::await(model.initData());
        QVERIFY(_server.waitForRequests(int(expected.size())));
        settle(150); // nothing more may follow within 150 ms
        QCOMPARE(requestLines(_server), expected);
        QVERIFY(model.isIdle());
        QCOMPARE(states.states.first(), QStringLiteral("busy"));
        QCOMPARE(model.noticeList().size(), 2);
        QCOMPARE(model.bannerList().size(), 2);
        QCOMPARE(model.informationList().size(), 2);
        QCOMPARE(model.scrollPanelList().size(), 1);
        const bool figures = type == "2" || type == "1";
        QCOMPARE(model.monthAmount(), figures ? 1234.5 : 0.0);
        QCOMPARE(model.totalAmount(), figures ? 98765.25 : 0.0);
        QCOMPARE(model.pageCaseStatusInfo().process.count, figures ? 3 : 0);
        QCOMPARE(model.mediationDistributionInfo().has_value(), type == "4.1");
        // The page sizes of the notices and the news.
        for (const RecordedRequest &r : _server.requests()) {
            if (r.path == kMessages)
                QCOMPARE(r.json().as_object().at("pageSize").as_int64(), 4);
            if (r.path == kInformation)
                QCOMPARE(r.json().as_object().at("pageSize").as_int64(), 8);
        }
    }

    // Switching organisation clears the previous one's figures at once, and a slow answer for it
    // arriving after the switch is dropped.
    void organisationSwitchResetsFigures() {
        const QList<Company> both = {company("c1", "2"), company("c2", "2")};
        select(both);
        answerAll(_server, "c2", 7.0, 8.0);
        HomeModel model;
        testsupport::await(model.initData());
        QVERIFY(QTest::qWaitFor([&] { return model.totalAmount() == 98765.25; }));
        QCOMPARE(model.pageCaseStatusInfo().process.count, 3);

        // Reload for c1, its earnings slow; switch to c2 before they answer.
        _server.setReply("GET", monthPath("c1"), PlatformReply::envelope(555.0).delayed(400));
        _server.setReply("GET", countersPath("c1"), PlatformReply::envelope(counters(44)).delayed(400));
        testsupport::await(model.initData());
        CompanySelectModel::instance().upSelectedCompany(company("c2", "2"), false);
        _server.replyEnvelope("GET", countersPath("c2"), counters(6));
        auto run = model.initData();
        QCOMPARE(model.monthAmount(), 0.0); // cleared at once
        QCOMPARE(model.totalAmount(), 0.0);
        QCOMPARE(model.pageCaseStatusInfo().process.count, 0);
        testsupport::await(std::move(run));
        QVERIFY(_server.waitUntilAnswered()); // the slow answers for c1 arrive and are dropped
        settle(50);
        QCOMPARE(model.monthAmount(), 7.0);
        QCOMPARE(model.totalAmount(), 8.0);
        QCOMPARE(model.pageCaseStatusInfo().process.count, 6);
    }

    // From a law firm to an external mediation organisation: the earnings still on their way are
    // dropped; the statistics come instead.
    void switchToExternalMediationDropsEarnings() {
        select({company("c1", "2"), company("c3", "4.1")});
        answerAll(_server, "c3");
        _server.setReply("GET", monthPath("c1"), PlatformReply::envelope(555.0).delayed(300));
        HomeModel model;
        testsupport::await(model.initData());
        CompanySelectModel::instance().upSelectedCompany(company("c3", "4.1"), false);
        testsupport::await(model.initData());
        QVERIFY(_server.waitUntilAnswered()); // the slow earnings for c1 arrive and are dropped
        settle(50);
        QCOMPARE(model.monthAmount(), 0.0);
        QCOMPARE(model.totalAmount(), 0.0);
        QVERIFY(model.mediationDistributionInfo().has_value());
    }

    void staleBannerAnswerDropped() {
        select({});
        _server.setReply("GET", kBanners,
                         PlatformReply::envelope(testsupport::parseQuotedJson("[{'fileId':'old','articleAddress':'1'}]")).delayed(400));
        HomeModel model;
        auto first = model.loadBanners();
        QVERIFY(_server.waitForRequests(1));
        _server.replyEnvelope("GET", kBanners, testsupport::parseQuotedJson("[{'fileId':'new','articleAddress':'2'}]"));
        testsupport::await(model.loadBanners());
        QCOMPARE(bannerIds(model), QStringList{"new"});
        testsupport::await(std::move(first));
        settle(); // what the late answer queued runs
        QCOMPARE(bannerIds(model), QStringList{"new"});
    }

    void noticeFailures() {
        select({});
        RecordingToastSink toasts;
        HomeModel model;
        // The first load fails: the error view, no toast.
        _server.replyEnvelope("POST", kMessages, nullptr, 500, QStringLiteral("服务繁忙"));
        testsupport::await(model.loadNotice());
        QVERIFY(model.isError());
        QVERIFY(!model.noticeLoaded());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("服务繁忙"));
        settle();
        QVERIFY(toasts.toasts.isEmpty());
        // The retry succeeds.
        _server.replyEnvelope("POST", kMessages, messagesPage({QStringLiteral("一"), QStringLiteral("二")}));
        testsupport::await(model.initData());
        QVERIFY(model.isIdle());
        QVERIFY(model.noticeLoaded());
        // Later failures keep the notices and raise a toast; one without any text says so.
        _server.replyEnvelope("POST", kMessages, nullptr, 500, QStringLiteral("服务繁忙"));
        testsupport::await(model.loadNotice());
        QVERIFY(model.isError());
        QCOMPARE(model.noticeList().size(), 2);
        _server.replyEnvelope("POST", kMessages, nullptr, 500);
        testsupport::await(model.loadNotice());
        settle();
        QCOMPARE(toasts.toasts, (QStringList{QStringLiteral("服务繁忙"), QStringLiteral("出现未知错误")}));
        QCOMPARE(model.noticeList().size(), 2);
    }

    void quietFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("banners") << kBanners;
        QTest::newRow("news") << kInformation;
        QTest::newRow("scroll panel") << kScrollPanel;
        QTest::newRow("month earnings") << monthPath("c1");
        QTest::newRow("total earnings") << totalPath("c1");
        QTest::newRow("counters") << countersPath("c1");
    }
    void quietFailures() {
        QFETCH(QString, path);
        select({company("c1", "2")});
        RecordingToastSink toasts;
        HomeModel model;
        testsupport::await(model.initData());
        QVERIFY(QTest::qWaitFor([&] { return model.totalAmount() > 0 && model.scrollPanelList().size() == 1; }));
        _server.clearRoutes();
        answerAll(_server, "c1", 1.0, 2.0);
        const QByteArray method = path == kInformation ? "POST" : "GET";
        _server.replyEnvelope(method, path, nullptr, 500, QStringLiteral("坏了"));
        _server.clearRequests();
        testsupport::await(model.initData());
        QVERIFY(_server.waitForRequests(path == monthPath("c1") ? 6 : 7));
        settle(100); // the failure may say nothing within 100 ms
        QVERIFY(model.isIdle());
        QVERIFY(toasts.toasts.isEmpty() && toasts.errorToasts.isEmpty());
        QCOMPARE(model.bannerList().size(), 2);
        QCOMPARE(model.informationList().size(), 2);
        QCOMPARE(model.scrollPanelList().size(), 1);
        // The earnings: a failed month answer ends the load before the total; a failed total keeps
        // the month figure just stored.
        if (path == monthPath("c1")) {
            QCOMPARE(model.monthAmount(), 1234.5);
            QCOMPARE(model.totalAmount(), 98765.25);
        } else if (path == totalPath("c1")) {
            QCOMPARE(model.monthAmount(), 1.0);
            QCOMPARE(model.totalAmount(), 98765.25);
        } else {
            QCOMPARE(model.totalAmount(), 2.0);
        }
        QCOMPARE(model.pageCaseStatusInfo().process.count, 3);
    }

    void errorToastText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a message") << "服务繁忙" << "服务繁忙";
        QTest::newRow("no message") << "" << "出现未知错误";
        QTest::newRow("blanks") << "  " << "出现未知错误";
        QTest::newRow("only the technical text") << "technical" << "出现未知错误";
    }
    void errorToastText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(HomeModel::toastTextFor(ViewStateError{ViewStateErrorType::defaultError, message, "technical"}), shown);
        QCOMPARE(HomeModel::toastTextFor(std::nullopt), QStringLiteral("出现未知错误"));
    }
};

QTEST_GUILESS_MAIN(TestHomeModel)
#include "tst_home_model.moc"
