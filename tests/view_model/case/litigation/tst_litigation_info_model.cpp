/*
 * Runs the litigation case model against a loopback server and checks what it shows after loading,
 * reloading and failing, and which action it offers for a case. A load brings in the record and
 * its history, and the documents follow in a separate request that may still be open when the load
 * task ends. Before each test the standard routes are installed around a fresh record; a test
 * changes an answer by registering the route again or editing the record before the model asks.
 * Several tests delay answers on purpose to fix the order in which they arrive. The action table
 * at the end needs no server, as it builds its case details by hand.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "litigation_case_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/litigation/litigation_info_model.h"
#include "view_model/case/litigation/litigation_update_access.h"

using namespace modeltest;
using Kind = LitigationCaseAction::Kind;

// Qt needs the enum registered as a metatype before addColumn and QFETCH can carry it. The macro
// must stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(LitigationCaseAction::Kind)

namespace {
// Keeps the event loop turning until the condition holds or the time is up, in slices of at most
// 10 ms so the condition is tested often. It does not report a timeout, so callers repeat the
// check with QCOMPARE or QVERIFY where the result matters.
void waitFor(const std::function<bool()> &done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
// Fills in only the id, the one part of the company that the action table varies.
Company org(const QString &id) {
    Company c;
    c.id = id;
    return c;
}
} // namespace

class TestLitigationInfoModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // The routes get this record's address, so a test can edit it between two loads and the next
    // answer shows the change. It must therefore live as long as the routes do.
    json::object _record;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        // Rebuilt for every test so that an edit, such as a changed caseStage, does not reach the
        // next one.
        _record = litigationcase::caseRecord();
        litigationcase::install(_server, &_record);
    }

    void firstLoadFillsRecordHistoryAndDocuments() {
        LitigationInfoModel model;
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        QVERIFY(model.isIdle());
        // Only the beginning is compared, since the documents arrive later and may cause further
        // notifications.
        QVERIFY(listener.joined().startsWith(QStringLiteral("busy idle")));
        QCOMPARE(model.caseInfo()->caseNo.value(), QStringLiteral("(2026)浙0106民初1234号"));
        QCOMPARE(model.timeline().size(), 2);
        // The finished load task does not mean that the documents are in, so they are waited for
        // separately.
        waitFor([&] { return model.documents().size() == 3; });
        QCOMPARE(model.documents().size(), 3); // the empty group adds nothing
        for (const auto &d : model.documents())
            QVERIFY(!d.need); // the server's flags are cleared: nothing starts selected
        const auto docs = litigationcase::sentTo(_server, litigationcase::kDocuments);
        QCOMPARE(docs.size(), 1);
        // The evidence id is part of the path, while the package and case ids go into the query.
        QCOMPARE(docs.first().path, QStringLiteral("/order-service/evidenceCatalog/caseFindRootAndDetail/pe-1"));
        QCOMPARE(docs.first().query, QByteArray("assetPkgId=pkg-1&caseId=c1"));
        QCOMPARE(litigationcase::sentTo(_server, litigationcase::kCaseInfo).first().path,
                 QStringLiteral("/order-service/orderCase/findByCaseId/c1"));
    }

    void failingHistoryLeavesItEmpty() {
        // Replaces the history route that init() installed; the record route still answers, so
        // only the history fails.
        _server.replyEnvelope("GET", litigationcase::kTimeline, nullptr, 500, QStringLiteral("x"));
        LitigationInfoModel model;
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        QVERIFY(model.isIdle());
        QVERIFY(model.caseInfo());
        QVERIFY(model.timeline().isEmpty());
    }

    void firstLoadFailureShowsToastAndError() {
        RecordingToastSink toasts;
        _server.replyEnvelope("GET", litigationcase::kCaseInfo, nullptr, 500, QStringLiteral("案件不存在"));
        LitigationInfoModel model;
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        // With no earlier record to fall back on, the failure becomes the view state and the
        // server's text is shown. The quiet reload below handles the same failure differently.
        QVERIFY(model.isError());
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("案件不存在")});
    }

    void quietReloadKeepsRecordOnFailure() {
        RecordingToastSink toasts;
        LitigationInfoModel model;
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        _server.replyEnvelope("GET", litigationcase::kCaseInfo, nullptr, 500, QStringLiteral("x"));
        // Attached after the first load, so the busy state of that load is not recorded and any
        // busy seen comes from the reload.
        Listener listener(&model);
        // Passing false makes the reload quiet: no busy state, and on failure no toast, no error
        // state and no loss of the record and the two history entries already shown.
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"), false)).finished);
        QVERIFY(!listener.joined().contains(QStringLiteral("busy")));
        QVERIFY(model.isIdle());
        QCOMPARE(model.caseInfo()->caseId.value(), QStringLiteral("c1"));
        QCOMPARE(model.timeline().size(), 2);
        QVERIFY(toasts.errorToasts.isEmpty());
        QVERIFY(toasts.toasts.isEmpty());
    }

    void quietReloadShowsNewRecordWithoutBusy() {
        LitigationInfoModel model;
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        // Changes the record behind the installed route, so the second load gets stage 450 without
        // a new route.
        _record["caseStage"] = "450";
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"), false)).finished);
        QVERIFY(!listener.joined().contains(QStringLiteral("busy")));
        QCOMPARE(model.caseInfo()->caseStage, getLitigationStatus(QStringLiteral("450")));
    }

    // A slow first answer must not overwrite the newer reload's record.
    void staleLoadIsDropped() {
        LitigationInfoModel model;
        // The delay depends on the case id at the end of the path: "old" is answered after 400 ms
        // and "new" at once, so the answers come back in the opposite order to the calls.
        _server.setHandler("GET", litigationcase::kCaseInfo, [](const RecordedRequest &r) {
            const bool old = r.path.endsWith(u"old");
            auto rec = litigationcase::caseRecord(old ? "old" : "new");
            return PlatformReply::envelope(rec).delayed(old ? 400 : 0);
        });
        // The task is kept while the second load runs to its end, so the two loads overlap.
        auto first = model.initData(QStringLiteral("old"));
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("new"), false)).finished);
        QCOMPARE(model.caseInfo()->caseId.value(), QStringLiteral("new"));
        // Running the first task to its end makes sure the late answer has had its chance to
        // overwrite the record before it is compared again.
        QVERIFY(testsupport::runTask(std::move(first)).finished);
        QCOMPARE(model.caseInfo()->caseId.value(), QStringLiteral("new"));
        // The first load was a normal one, not a quiet one. Dropping its answer must not leave the
        // model stuck in busy.
        QVERIFY(model.isIdle());
    }

    // A slow document answer of an earlier fetch never replaces the newer one.
    void staleDocumentsAreDropped() {
        LitigationInfoModel model;
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        waitFor([&] { return model.documents().size() == 3; });
        // Counts only the document requests made after the handler is set, as the first load's
        // documents have already arrived.
        int calls = 0;
        _server.setHandler("GET", litigationcase::kDocuments, [&calls](const RecordedRequest &) {
            ++calls;
            if (calls == 1)
                return PlatformReply::envelope(litigationcase::documents()).delayed(400);
            // The newer answer has one document and the older one three, so the size alone tells
            // which of them the model kept.
            return PlatformReply::envelope(json::array{
                json::object{{"id", "g9"}, {"evidenceDetails", json::array{json::object{{"id", "new"}}}}}});
        });
        model.getCaseTemplateInfo();
        waitFor([&] { return calls == 1; }); // the first load's request is taken with its delay
        model.getCaseTemplateInfo();
        waitFor([&] { return model.documents().size() == 1; });
        QVERIFY(_server.waitUntilAnswered()); // the first, slow answer has been sent
        modeltest::settle(50); // ... and may change nothing within 50 ms
        QCOMPARE(model.documents().size(), 1);
        QCOMPARE(model.documents().first().id.value(), QStringLiteral("new"));
    }

    void getCaseTemplateInfoWithoutRecordSendsNothing() {
        LitigationInfoModel model;
        model.getCaseTemplateInfo();
        modeltest::settle(50); // nothing may be sent within 50 ms
        // The call returns no task to wait for, so the test can only give a request time to appear
        // and then check that none did.
        QVERIFY(litigationcase::sentTo(_server, litigationcase::kDocuments).isEmpty());
    }

    void disposedModelIgnoresLateAnswer() {
        auto *model = new LitigationInfoModel;
        // The 200 ms delay keeps the request open while the model is disposed of and deleted, so
        // the answer arrives when the model is gone.
        _server.setReply("GET", litigationcase::kCaseInfo, PlatformReply::envelope(litigationcase::caseRecord()).delayed(200));
        auto load = model->initData(QStringLiteral("c1"));
        model->dispose();
        delete model;
        // The task outlives its model and must still finish, without touching the deleted object.
        QVERIFY(testsupport::runTask(std::move(load)).finished);
    }

    void startExecution_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("result");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("refused") << 500 << false;
    }
    void startExecution() {
        QFETCH(int, code);
        QFETCH(bool, result);
        RecordingToastSink toasts;
        _server.replyEnvelope("PUT", litigationcase::kStartExecution, nullptr, code, QStringLiteral("不可执行"));
        LitigationInfoModel model;
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("c1"))).finished);
        // Compared as an optional, so a task that ended without a value does not pass for a
        // refused one.
        QCOMPARE(testsupport::runTask(model.startExecution()).value, std::optional<bool>(result));
        const auto sent = litigationcase::sentTo(_server, litigationcase::kStartExecution);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/order-service/assetExecution/startExecution/c1"));
        QVERIFY(sent.first().body.isEmpty());
        // Ties the two outcomes together: an accepted start shows no error toast, a refused one
        // shows at least one.
        QCOMPARE(toasts.errorToasts.isEmpty(), result);
    }

    void startExecutionWithoutCaseSendsNothing() {
        LitigationInfoModel model;
        QCOMPARE(testsupport::runTask(model.startExecution()).value, std::optional<bool>(false));
        QVERIFY(litigationcase::sentTo(_server, litigationcase::kStartExecution).isEmpty());
    }

    void actionChoice_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("judgeNumber"); // 0: absent
        QTest::addColumn<bool>("reviewing");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("startExecution");
        QTest::addColumn<QString>("company");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // At stage 495 the instance number decides: 2 offers the second instance, 3 the retrial,
        // and 1 or no number offers nothing, even for company 1002.
        QTest::newRow("lost, second instance") << "495" << 2 << false << false << false << "" << Kind::secondInstance << "二审判决" << true;
        QTest::newRow("lost, retrial under review") << "495" << 3 << true << false << false << "" << Kind::retrial << "再审判决" << false;
        QTest::newRow("lost, first instance") << "495" << 1 << false << false << false << "" << Kind::none << "" << false;
        QTest::newRow("lost, no number") << "495" << 0 << false << false << false << "1002" << Kind::none << "" << false;
        // For company 1002 a complete case at stage 592 can still be resumed, while the same case
        // for company 1003 offers nothing.
        QTest::newRow("1002, execution ended, complete") << "592" << 0 << false << true << false << "1002" << Kind::resumeExecution << "恢复执行" << true;
        QTest::newRow("1002, repayment ended, reviewing") << "593" << 0 << true << false << false << "1002" << Kind::resumeExecution << "恢复执行" << false;
        QTest::newRow("other org, execution ended, complete") << "592" << 0 << false << true << false << "1003" << Kind::none << "" << false;
        QTest::newRow("no org, execution ended, start execution") << "592" << 0 << false << false << true << "" << Kind::startExecution << "启动执行" << true;
        QTest::newRow("other org, execution ended") << "592" << 0 << false << false << false << "1003" << Kind::updateStatus << "更新案件状态" << false;
        // Starting execution stays enabled under review, whereas the retrial, resume and status
        // update rows are disabled by it.
        QTest::newRow("start execution while reviewing") << "440" << 0 << true << false << true << "" << Kind::startExecution << "启动执行" << true;
        QTest::newRow("judgment effective") << "440" << 0 << false << false << false << "" << Kind::updateStatus << "更新案件状态" << true;
        QTest::newRow("judgment effective, reviewing") << "440" << 0 << true << false << false << "" << Kind::updateStatus << "更新案件状态" << false;
        QTest::newRow("complete") << "440" << 0 << false << true << false << "1002" << Kind::none << "" << false;
        // These stages still offer the status update, but disabled, although the case is neither
        // under review nor complete.
        for (const char *ended : {"491", "492", "493", "494", "496", "498", "591"})
            QTest::addRow("ended stage %s", ended) << ended << 0 << false << false << false << "" << Kind::updateStatus << "更新案件状态" << false;
    }
    void actionChoice() {
        QFETCH(QString, stage);
        QFETCH(int, judgeNumber);
        QFETCH(bool, reviewing);
        QFETCH(bool, complete);
        QFETCH(bool, startExecution);
        QFETCH(QString, company);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        CaseInfoDetail info;
        info.caseStage = getLitigationStatus(stage);
        // Zero in the table leaves the number unset, so the model sees a missing number and not a
        // real 0.
        if (judgeNumber)
            info.judgeNumber = judgeNumber;
        info.isReviewing = reviewing;
        info.isComplete = complete;
        info.startExecution = startExecution;
        const auto action =
            LitigationCaseAction::forCase(info, company.isEmpty() ? std::nullopt : std::optional(org(company)));
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.text, text);
        // Without an action the enabled flag has no meaning, so the false in those rows is only a
        // filler and is not compared.
        if (kind != Kind::none)
            QCOMPARE(action.enabled, enabled);
        // A tip must be present for starting execution and absent for every other kind, including
        // none.
        QCOMPARE(action.tip.isEmpty(), kind != Kind::startExecution);
        // The button and the access check must agree for status updates: stage 440 gives true for
        // both, the same stage under review gives false for both.
        if (kind == Kind::updateStatus)
            QCOMPARE(litigationaccess::canUpdateLitigationCase(info), enabled);
    }
};

// Creates a QCoreApplication without any GUI, which is enough for the event processing in waitFor.
QTEST_GUILESS_MAIN(TestLitigationInfoModel)
#include "tst_litigation_info_model.moc"
