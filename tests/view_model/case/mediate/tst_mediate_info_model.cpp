// The mediation case page's models: the record and its history loaded together, the quiet reload,
// answers of an overtaken load dropped, the hand-over to litigation, and the approved-steps time line.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/mediate/mediate_info_model.h"
#include "view_model/model_test_support.h"

// Runs the two mediation models against a local platform server and checks their state, data,
// toasts and requests. init() installs good answers for the record and the history before each
// test; a test then replaces the route it wants to fail, delay or vary and runs the model's task
// to its end. The model keeps its state between loads, so several tests load twice on one object
// to see what the second answer changes. The metatype is needed because PlatformReply is a column
// type in startLitigation_data().
Q_DECLARE_METATYPE(PlatformReply)

namespace {
// Lets the JSON below be written with single quotes, without escaping; j() gives the text for
// comparing raw request bodies.
json::value jv(const char *text) { return testsupport::parseQuotedJson(text); }
QByteArray j(const char *text) { return testsupport::unquoteJson(text); }
// The record is fetched by mediation id (m1) but the history by case id (c1), so swapping the two
// arguments of initData() would miss both routes.
const QString kDetail = QStringLiteral("/order-service/mediate/findById/m1");
const QString kHistory = QStringLiteral("/order-service/mediate/getTimeLine/c1");
const QString kPass = QStringLiteral("/order-service/caseLog/getTimelinePass/c1");
const QString kStart = QStringLiteral("/order-service/mediate/startProcess");
} // namespace

class TestMediateInfoModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // QtTest calls this before each test function and each data row; failures() also calls it
    // directly to bring the good answers back midway.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _server.replyEnvelope("GET", kDetail,
                              jv("{'mediateId':'m1','caseId':'c1','caseNo':'N1','debtorName':'王五','sueAmount':12000,"
                                 "'mediateStage':'310','reviewStatus':'1','isLitigation':false,'isComplete':false}"));
        _server.replyEnvelope("GET", kHistory,
                              jv("[{'mediationStatus':'310','mediatorName':'李调解','createTime':'2025-01-02 10:00:00',"
                                 "'approved':'1'},{'mediationStatus':'380','note':'拒绝','approved':'0'}]"));
    }

    void loadsRecordAndHistory() {
        MediateInfoModel m;
        modeltest::Listener states(&m);
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"), QStringLiteral("m1"))).finished);
        // One busy and one idle for the whole load: the history request adds no state change of
        // its own.
        QCOMPARE(states.joined(), QStringLiteral("busy idle"));
        QCOMPARE(m.info()->caseNo, std::optional<QString>(QStringLiteral("N1")));
        QCOMPARE(m.history().size(), 2);
        // The code 380 of the second history row is read as noResult.
        QCOMPARE(m.history()[1].mediationStatus, MediateStatus::noResult);
        QVERIFY(!m.history()[0].expanded);
    }

    // The history failing leaves it empty; the record still loads.
    void historyFailureIsQuiet() {
        // Only the history route fails here; the record route from init() still answers.
        _server.replyEnvelope("GET", kHistory, nullptr, 500, QStringLiteral("错误"));
        modeltest::RecordingToastSink toasts;
        MediateInfoModel m;
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"), QStringLiteral("m1"))).finished);
        QVERIFY(m.isIdle());
        QVERIFY(m.history().isEmpty());
        QVERIFY(toasts.errorToasts.isEmpty());
    }

    // First load fails: toast and error state. A reload that fails keeps what is shown, silently.
    void failures() {
        _server.replyEnvelope("GET", kDetail, nullptr, 500, QStringLiteral("案件不存在"));
        modeltest::RecordingToastSink toasts;
        MediateInfoModel m;
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"), QStringLiteral("m1"))).finished);
        QVERIFY(m.isError());
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("案件不存在")});

        // Restores the good routes while the model stays the same, so the next load also shows
        // that the error state can be left.
        init();
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"), QStringLiteral("m1"))).finished);
        QVERIFY(m.isIdle());
        _server.replyEnvelope("GET", kDetail, nullptr, 500, QStringLiteral("案件不存在"));
        modeltest::Listener states(&m);
        // The false makes this the quiet reload: it fails, yet the listener counts no state change
        // at all.
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"), QStringLiteral("m1"), false)).finished);
        QCOMPARE(states.count(), 0);
        QVERIFY(m.info() && m.isIdle());
        // Still the one toast of the first load; the failed reload added none.
        QCOMPARE(toasts.errorToasts.size(), 1);
    }

    // A slow earlier load never overwrites the answer of a later one.
    void staleLoadDropped() {
        MediateInfoModel m;
        // The 400 ms delay keeps this answer under way while the second load starts and finishes.
        _server.setReply("GET", kDetail, PlatformReply::envelope(jv("{'mediateId':'m1','caseNo':'OLD'}")).delayed(400));
        auto first = m.initData(QStringLiteral("c1"), QStringLiteral("m1"));
        // The route may be replaced only after the server has taken the first request; otherwise
        // the first load could get NEW as well and nothing would be overtaken.
        QTRY_COMPARE(_server.requestsTo(kDetail).size(), 1); // the first load's request is taken with its delay
        _server.replyEnvelope("GET", kDetail, jv("{'mediateId':'m1','caseNo':'NEW'}"));
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"), QStringLiteral("m1"), false)).finished);
        // Waits for the slow load too, so that its OLD answer has had its chance to overwrite the
        // record before the check.
        QVERIFY(testsupport::runTask(std::move(first)).finished);
        QCOMPARE(m.info()->caseNo, std::optional<QString>(QStringLiteral("NEW")));
    }

    // The hand-over: one request with the case id; code 200 is success with or without data.
    void startLitigation_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a text") << PlatformReply::envelope(json::value("c1")) << true << QString();
        // The envelope carries null data with the default code; a model that judged success by the
        // presence of data would fail this row.
        QTest::newRow("code 200 without data") << PlatformReply::envelope(nullptr) << true << QString();
        QTest::newRow("refused") << PlatformReply::envelope(nullptr, 500, QStringLiteral("不可诉讼")) << false
                                 << QStringLiteral("不可诉讼");
    }
    void startLitigation() {
        QFETCH(PlatformReply, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, toast);
        _server.setReply("POST", kStart, reply);
        modeltest::RecordingToastSink toasts;
        MediateInfoModel m;
        // The expected value is wrapped in an optional, so a task that gives no value differs from
        // one that answers false.
        QCOMPARE(testsupport::runTask(m.startLitigationProcess(QStringLiteral("c1"))).value, std::optional<bool>(accepted));
        QCOMPARE(_server.requestsTo(kStart).last().body, j("{'caseId':'c1'}"));
        // An empty toast column stands for no toast at all, not for a toast with empty text.
        QCOMPARE(toasts.errorToasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // The time line: the approved steps in order; a failure is the error state without a toast.
    void timeLine() {
        _server.replyEnvelope("GET", kPass,
                              jv("[{'operateCode':'412','caseReviewDate':'2025-01-03'},"
                                 "{'operateCode':'420','caseReviewDate':'2025-02-03'}]"));
        MediateCaseStatusModel m;
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"))).finished);
        QVERIFY(m.isIdle());
        QCOMPARE(m.steps().size(), 2);
        QCOMPARE(m.steps()[1].caseReviewDate, std::optional<QString>(QStringLiteral("2025-02-03")));
        QVERIFY(!m.steps()[0].getStatusDesc().isEmpty());

        // The same model loads again after a success, so the error state must replace idle even
        // though steps were loaded before.
        _server.replyEnvelope("GET", kPass, nullptr, 500, QStringLiteral("错误"));
        modeltest::RecordingToastSink toasts;
        QVERIFY(testsupport::runTask(m.initData(QStringLiteral("c1"))).finished);
        QVERIFY(m.isError());
        QVERIFY(toasts.errorToasts.isEmpty());
    }

    // A record without a case id asks for the empty id.
    void timeLineOfNoCase() {
        // The case id is the last part of the path, so an empty one leaves nothing after the
        // slash; the wildcard takes that request.
        _server.replyEnvelope("GET", QStringLiteral("/order-service/caseLog/getTimelinePass/*"), json::array{});
        MediateCaseStatusModel m;
        QVERIFY(testsupport::runTask(m.initData(QString())).finished);
        QVERIFY(m.steps().isEmpty());
    }
};

// Needs only a core application, without a GUI. The .moc include has to follow the class, as
// Q_OBJECT is used inside a .cpp file.
QTEST_GUILESS_MAIN(TestMediateInfoModel)
#include "tst_mediate_info_model.moc"
