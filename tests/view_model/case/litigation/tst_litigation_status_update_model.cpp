// The litigation progress model: the choices it builds from the platform's tasks, the exact
// request of every step report, one report at a time, and what a failure leaves behind.
#include "net/service/service_call_table.h"
#include "view_model/case/litigation/litigation_status_update_model.h"
#include "view_model/model_test_support.h"

#include "net/service/litigation_report_fixture.h"

#include <QObject>
#include <QTest>
#include <functional>

using namespace servicetest;
using namespace litigationfixture;
using namespace Qt::StringLiterals;
using Model = LitigationStatusUpdateModel;

namespace {

// The same id is written out in the paths and bodies of the step rows and in the routes of
// serveCase(), so changing it here means changing it there too.
const QString c1 = u"c1"_s;
const QString t1 = u"t1"_s;



// Wraps the load in a task with a value for runTask(). The true only says that initData() ran to
// its end, also when a request failed, so the tests read the view state for the result. Without a
// list the model asks the platform for the tasks.
QCoro::Task<bool> load(Model &model, std::optional<QList<LitigationStatus>> list = std::nullopt) {
    co_await model.initData(std::move(list));
    co_return true;
}

// "t1:431", or "useless:431:二审判决|（胜诉）" for a choice with a label (line breaks as "|").
QString choicesText(const Model &model) {
    // Turns the choices into one line that a row can spell out: choices are parted by spaces, the
    // codes of one choice by "+". The order counts, since the texts are compared whole.
    QStringList parts;
    for (const CaseDealProcess &c : model.choices()) {
        QStringList codes;
        for (LitigationStatus s : c.taskDefinitionKey)
            codes.append(getLitigationStatusCode(s));
        // A choice without a task id shows as "null", as in "null:520" for a status list given by
        // the caller.
        QString part = t(c.taskId) + u':' + codes.join(u'+');
        // Only the choices added for a second instance or a retrial carry a label in these rows;
        // for the others the part ends after the codes.
        if (c.title)
            part += u':' + QString(*c.title).replace(u'\n', u'|');
        parts.append(part);
    }
    return parts.join(u' ');
}

using Step = std::function<QCoro::Task<bool>(Model &)>;

// One report and the request it must cause. The call is stored as a function and runs only when
// steps() has a model ready, after the detail, if there is one, was loaded.
struct StepRow {
    const char *name;
    const char *detail; // the case detail loaded first (single quotes), or none
    Step call;
    Wire wire;
};

// Filled on the first call and kept, so steps() may hold a reference to a row while its task runs.
// The loaded detail matters in two places: a judgment copies its judgeNumber (null without a
// detail), and executeCase() goes to resumeExecution without a task id at stage 592 or 593, but to
// executionCase with one at 520 or without a detail. Bodies built with body() stop after
// 'litigationAnnexList': or 'annexList':, where the annexes belong; the two-part form also leaves
// room for the repayment plan after 'repaymentInfo':.
const std::vector<StepRow> &stepRows() {
    static const std::vector<StepRow> rows{
        {"start execution", nullptr, [](Model &m) { return m.startExecution(); },
         Wire{"PUT", "/order-service/assetExecution/startExecution/c1", std::nullopt, {}}},
        {"pre-mediation", nullptr, [](Model &m) { return m.preMediate(u"P-1"_s, u"2024-01-02"_s, t1); },
         Wire{"POST", "/order-service/litigation/preMediate", std::nullopt,
              j("{'caseId':'c1','taskId':'t1','preMediateDate':'2024-01-02','casePreNo':'P-1',"
                "'preMediateStatus':'1'}")}},
        {"filing", nullptr,
         [](Model &m) { return m.caseRegister(annexes(), u"(2024)京01"_s, u"50.5"_s, u"2024-01-03"_s, t1); },
         Wire{"POST", "/order-service/litigation/caseReceived", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','caseLitigationNo':'(2024)京01','caseReceivingDate':'2024-01-03',"
                   "'courtFilingFee':'50.5','litigationAnnexList':")}},
        {"notice of the hearing", nullptr,
         [](Model &m) { return m.noticeOfCourtOpening(annexes(), u"2024-02-03 09:30"_s, t1); },
         Wire{"POST", "/order-service/litigation/trialSessionsNotice", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','trialSessionsDate':'2024-02-03 09:30','litigationAnnexList':")}},
        {"hearing: defendant absent", nullptr,
         [](Model &m) { return m.inCourt(false, annexes(), u"王法官"_s, t1, u"已开庭"_s); },
         Wire{"POST", "/order-service/litigation/trialSessions", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','defendantPresent':false,'trialSessionsResult':'已开庭',"
                   "'judgeName':'王法官','litigationAnnexList':")}},
        {"judgment won: judge number of the detail, no reason", "{'caseId':'c1','caseStage':'430','judgeNumber':2}",
         [](Model &m) { return m.judgmentWin(annexes(), u"王法官"_s, u"1000.5"_s, u"2024-03-01"_s, t1); },
         Wire{"POST", "/order-service/litigation/judgment", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentResult':'1','judgmentAmount':'1000.5',"
                   "'judgmentDate':'2024-03-01','judgeNumber':2,'loseTheLawsuitReason':null,'judgeName':'王法官',"
                   "'litigationAnnexList':")}},
        {"judgment won: no detail gives a null judge number", nullptr,
         [](Model &m) { return m.judgmentWin({}, std::nullopt, u"1"_s, u"2024-03-01"_s, t1); },
         Wire{"POST", "/order-service/litigation/judgment", std::nullopt,
              j("{'caseId':'c1','taskId':'t1','judgmentResult':'1','judgmentAmount':'1','judgmentDate':'2024-03-01',"
                "'judgeNumber':null,'loseTheLawsuitReason':null,'judgeName':null,'litigationAnnexList':[]}")}},
        {"judgment lost: amount and date null", "{'caseId':'c1','caseStage':'430','judgeNumber':3}",
         [](Model &m) { return m.judgmentFailure(annexes(), u"王法官"_s, t1, u"证据不足"_s); },
         Wire{"POST", "/order-service/litigation/judgment", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentResult':'2','judgmentAmount':null,'judgmentDate':null,"
                   "'judgeNumber':3,'loseTheLawsuitReason':'证据不足','judgeName':'王法官',"
                   "'litigationAnnexList':")}},
        {"judgment takes effect", nullptr,
         [](Model &m) { return m.judgmentTakesEffect(annexes(), u"2024-04-01"_s, t1); },
         Wire{"POST", "/order-service/litigation/validCertificate", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentEffectiveDate':'2024-04-01','litigationAnnexList':")}},
        {"lawsuit rejected", nullptr, [](Model &m) { return m.lawsuitRejected(annexes(), t1, u"材料不全"_s); },
         Wire{"POST", "/order-service/litigation/lawsuitRejected", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','lawsuitRejectedReason':'材料不全','litigationAnnexList':")}},
        {"filing refused", nullptr, [](Model &m) { return m.disagreeToRegisterCase(annexes(), t1, u"不予受理"_s); },
         Wire{"POST", "/order-service/litigation/dismissSuit", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','dismissSuitReason':'不予受理','litigationAnnexList':")}},
        {"withdrawal without a reason", nullptr,
         [](Model &m) { return m.withdrawCase(annexes(), true, u"2024-05-01"_s, t1, repayment()); },
         Wire{"POST", "/order-service/litigation/nolleProsequi", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','isRepayment':true,'nolleProsequiReason':null,"
                   "'nolleProsequiDate':'2024-05-01','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"withdrawal with a reason", nullptr,
         [](Model &m) {
             // The reason is the last argument and may be left out, as in the row above, where it
             // is sent as null. The plan passed here is sent although isRepayment is false.
             return m.withdrawCase(annexes(), false, u"2024-05-01"_s, t1, repayment(), u"和解"_s);
         },
         Wire{"POST", "/order-service/litigation/nolleProsequi", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','isRepayment':false,'nolleProsequiReason':'和解',"
                   "'nolleProsequiDate':'2024-05-01','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"settlement", nullptr,
         [](Model &m) {
             // The arguments run judge, amount, date, while the body has amount, date, judge. All
             // three are strings, so a swap would still compile and only this body would show it.
             return m.mediateSuccess(annexes(), u"王法官"_s, u"8000"_s, u"2024-05-02"_s, t1, repayment());
         },
         Wire{"POST", "/order-service/litigation/reconciliation", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','mediationAmount':'8000','mediationDate':'2024-05-02',"
                   "'judgeName':'王法官','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"judgment execution", nullptr,
         [](Model &m) { return m.executionOfJudgment(annexes(), u"1000.0"_s, t1, repayment()); },
         Wire{"POST", "/order-service/litigation/judgeExecution", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentAmount':'1000.0','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"execution filing at another stage", "{'caseId':'c1','caseStage':'520'}",
         [](Model &m) { return m.executeCase(annexes(), u"(2024)执01"_s, u"2024-06-01"_s, u"20"_s, t1); },
         Wire{"POST", "/order-service/assetExecution/executionCase", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','caseExecutionNo':'(2024)执01','settlementDate':'2024-06-01',"
                   "'executionFilingFee':'20','litigationAnnexList':")}},
        {"execution filing without a detail", nullptr,
         [](Model &m) { return m.executeCase({}, u"E"_s, u"2024-06-01"_s, u"20"_s, t1); },
         Wire{"POST", "/order-service/assetExecution/executionCase", std::nullopt,
              j("{'caseId':'c1','taskId':'t1','caseExecutionNo':'E','settlementDate':'2024-06-01',"
                "'executionFilingFee':'20','litigationAnnexList':[]}")}},
        {"execution filing after execution ended resumes, no task id", "{'caseId':'c1','caseStage':'592'}",
         [](Model &m) { return m.executeCase(annexes(), u"(2024)执01"_s, u"2024-06-01"_s, u"20"_s, t1); },
         Wire{"POST", "/order-service/assetExecution/resumeExecution", std::nullopt,
              body("{'caseId':'c1','caseExecutionNo':'(2024)执01','settlementDate':'2024-06-01',"
                   "'executionFilingFee':'20','litigationAnnexList':")}},
        {"execution filing during repayment resumes", "{'caseId':'c1','caseStage':'593'}",
         [](Model &m) { return m.executeCase({}, u"E"_s, u"2024-06-01"_s, std::nullopt, t1); },
         Wire{"POST", "/order-service/assetExecution/resumeExecution", std::nullopt,
              j("{'caseId':'c1','caseExecutionNo':'E','settlementDate':'2024-06-01','executionFilingFee':null,"
                "'litigationAnnexList':[]}")}},
        {"execution refused", nullptr, [](Model &m) { return m.notExecuteCase(annexes(), t1, u"无财产"_s); },
         Wire{"POST", "/order-service/assetExecution/refuseExecute", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','refuseExecuteReason':'无财产','litigationAnnexList':")}},
        {"execution ended without a plan", nullptr,
         [](Model &m) {
             // Without a plan the body still holds the key repaymentInfo, with null as its value.
             return m.executionEnd(annexes(), u"2024-07-01"_s, false, u"李法官"_s, t1, std::nullopt);
         },
         Wire{"POST", "/order-service/assetExecution/executionEnd", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','executionEndDate':'2024-07-01','isRepayment':false,"
                   "'repaymentInfo':null,'judgeName':'李法官','litigationAnnexList':")}},
        {"execution ended with a plan", nullptr,
         [](Model &m) { return m.executionEnd(annexes(), u"2024-07-01"_s, true, u"李法官"_s, t1, repayment()); },
         Wire{"POST", "/order-service/assetExecution/executionEnd", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','executionEndDate':'2024-07-01','isRepayment':true,"
                   "'repaymentInfo':",
                   ",'judgeName':'李法官','litigationAnnexList':")}},
        {"execution repayment", nullptr,
         [](Model &m) { return m.executionRepayment(annexes(), u"2024-08-01"_s, u"李法官"_s, t1, repayment()); },
         Wire{"POST", "/order-service/assetExecution/executionRepayment", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','repaymentInfo':",
                   ",'executionRepaymentDate':'2024-08-01','judgeName':'李法官','litigationAnnexList':")}},
        {"announcement after the judgment", nullptr,
         [](Model &m) {
             // The flag is sent as the text '1' for true, not as a JSON boolean. This report
             // carries no task id, and its files go under annexList instead of
             // litigationAnnexList.
             return m.registrationAnnouncementFee(annexes(), u"2024-02-01"_s, true, u"300"_s, u"备注"_s);
         },
         Wire{"POST", "/order-service/litigation/registrationAnnouncementFee", std::nullopt,
              body("{'caseId':'c1','noticeTime':'2024-02-01','announcementFee':'300','remark':'备注',"
                   "'fileACase':'1','annexList':")}},
        {"announcement after filing, no remark", nullptr,
         [](Model &m) {
             // False becomes '0', and a remark that was not given is sent as null instead of being
             // left out.
             return m.registrationAnnouncementFee(annexes(), u"2024-02-01"_s, false, u"300"_s, std::nullopt);
         },
         Wire{"POST", "/order-service/litigation/registrationAnnouncementFee", std::nullopt,
              body("{'caseId':'c1','noticeTime':'2024-02-01','announcementFee':'300','remark':null,"
                   "'fileACase':'0','annexList':")}},
    };
    return rows;
}

// One load and the choices it must give. Both JSON texts use single quotes and are served by
// serveCase(); the expected text has the form of choicesText().
struct ChoiceRow {
    const char *name;
    const char *tasks;  // the platform's task list
    const char *detail; // the case detail
    QString expected;
};

// Two sources feed the choices. Each code of a task gives a choice with the task's id, except that
// 430 gives 431 and 495, and 494 gives itself and 493: "430,440" of t1 becomes 431, 495, 440.
// After these come two extra choices with the task id "useless" when the stage is 431 or 495 and
// the judge number is 2 (二审) or 3 (再审). Judge number 1, no number, or stage 440 adds none.
const std::vector<ChoiceRow> &choiceRows() {
    static const std::vector<ChoiceRow> rows{
        {"one status per task", "[{'taskId':'t1','taskDefinitionKey':'412'},{'taskId':'t2','taskDefinitionKey':'420'}]",
         "{'caseId':'c1','caseStage':'412'}", u"t1:412 t2:420"_s},
        {"judgment splits into won and lost, before the next status",
         "[{'taskId':'t1','taskDefinitionKey':'430,440'}]", "{'caseId':'c1','caseStage':'420'}",
         u"t1:431 t1:495 t1:440"_s},
        {"a task without id gives nothing", "[{'taskDefinitionKey':'412'},{'taskId':'t2','taskDefinitionKey':'420'}]",
         "{'caseId':'c1'}", u"t2:420"_s},
        {"withdrawal splits into repaid and not repaid", "[{'taskId':'t1','taskDefinitionKey':'494'}]",
         "{'caseId':'c1'}", u"t1:494 t1:493"_s},
        {"second instance after a won judgment", "[{'taskId':'t1','taskDefinitionKey':'440'}]",
         "{'caseId':'c1','caseStage':'431','judgeNumber':2}",
         u"t1:440 useless:431:二审判决|（胜诉） useless:495:二审判决|（败诉）"_s},
        {"retrial after a lost judgment", "[]", "{'caseId':'c1','caseStage':'495','judgeNumber':3}",
         u"useless:431:再审判决|（胜诉） useless:495:再审判决|（败诉）"_s},
        {"first instance adds nothing", "[]", "{'caseId':'c1','caseStage':'495','judgeNumber':1}", u""_s},
        {"no judge number adds nothing", "[]", "{'caseId':'c1','caseStage':'431'}", u""_s},
        {"another stage adds nothing", "[]", "{'caseId':'c1','caseStage':'440','judgeNumber':2}", u""_s},
    };
    return rows;
}

} // namespace

// All tests share one server. There is no init() here that resets it, so each test sets its own
// routes and clears the request log before it counts requests.
class TestLitigationStatusUpdateModel : public QObject {
    Q_OBJECT

    Platform platform;
    // Must stay below platform, because members are initialised in the order they are declared.
    PlatformServer &server = platform.server;

    // Answers the three loading requests.
    void serveCase(const char *detail, const char *tasks = "[]", const char *amount = "0") {
        // Also removes the catch-all "*" route that a report test leaves behind.
        server.clearRoutes();
        server.replyEnvelope("GET", u"/order-service/orderCase/findByCaseId/c1"_s, jv(detail));
        server.replyEnvelope("GET", u"/order-service/caseInfoI/getUserTaskList"_s, jv(tasks));
        // The default amount 0 is read by the model as no amount, so tests that don't care about
        // it see none.
        server.replyEnvelope("GET", u"/order-service/litigation/getJudgmentAmount/c1"_s, jv(amount));
    }

    // Loads the case and waits for the judgment amount as well, so that no request trails behind.
    void loadCase(Model &model, const char *detail, const char *tasks = "[]", const char *amount = "0") {
        serveCase(detail, tasks, amount);
        // Cleared before the load starts, so that the wait for three requests below counts this
        // load alone.
        server.clearRequests();
        QVERIFY(testsupport::runTask(load(model), 5000).finished);
        // Detail, task list and judgment amount. initData() may end before the amount is answered;
        // a late request would otherwise fall into the log that the caller clears and counts next.
        QVERIFY(server.waitForRequests(3));
        QVERIFY(server.waitUntilAnswered());
        modeltest::settle(20); // the answers just sent are taken in
        // The load must have succeeded before a test builds on its detail; the states are compared
        // as text so that a failure prints their names.
        QCOMPARE(toString(model.viewState()), toString(ViewState::idle));
    }

private slots:
    void steps_data() { addRows(stepRows()); }
    // Runs one row: load the detail if the row has one, swap the loading routes for a single
    // acceptance, make the report and compare the one request that was sent.
    void steps() {
        QFETCH(int, row);
        const StepRow &r = stepRows()[std::size_t(row)];
        modeltest::RecordingToastSink toasts;
        Model model(c1);
        // Rows without a detail report on a model that never loaded anything. The case id still
        // reaches the request, because it comes from the constructor.
        if (r.detail)
            loadCase(model, r.detail);
        // Dropping the loading routes and the log leaves the report as the only traffic, whatever
        // the load before it sent.
        server.clearRoutes();
        server.clearRequests();
        // Code 200 without data is the platform's plain acceptance.
        server.setReply("*", u"*"_s, PlatformReply::envelope(nullptr));
        const auto outcome = testsupport::runTask(r.call(model), 5000);
        QVERIFY(outcome.finished);
        // Looked at before the value is read, since a task that ended with an exception has no
        // result to compare.
        QVERIFY(!outcome.error);
        QCOMPARE(*outcome.value, true);
        // Exactly one: an accepted report doesn't reload the case by itself.
        QCOMPARE(server.requests().size(), 1);
        servicetest::checkRequest(server, server.requests().first(), r.wire.method, r.wire.path.toUtf8(), std::nullopt,
                                  r.wire.body);
        // A failed check inside checkRequest() returns from that function only, so the test has to
        // stop here itself.
        if (QTest::currentTestFailed())
            return;
        // Gives a late toast time to arrive; without the pause the check for no toasts could pass
        // too early.
        modeltest::settle();
        QVERIFY(toasts.errorToasts.isEmpty());
        QCOMPARE(model.isSubmitting(), false);
    }

    // Status 0 is no HTTP status but selects the platform's own refusal, an envelope with code 500
    // and a text. Any other status is sent as a raw HTML page. An empty toast text means that one
    // toast must come but its wording isn't checked.
    void failureKeepsEverything_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused by the platform") << 0 << u"该步骤已提交"_s;
        QTest::newRow("server error") << 502 << u""_s;
    }
    // A refused report must leave the loaded case as it was, so the test notes the state after a
    // good load, lets a report fail and compares.
    void failureKeepsEverything() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        modeltest::RecordingToastSink toasts;
        Model model(c1);
        // The case number N1 and the one choice t1:420 are the marks by which a replaced detail or
        // list would show.
        loadCase(model, "{'caseId':'c1','caseStage':'412','caseNo':'N1'}", "[{'taskId':'t1','taskDefinitionKey':'420'}]");
        const QString before = choicesText(model);
        // Attached after the load, so its count holds only what the failed report causes.
        modeltest::Listener listener(&model);
        server.clearRoutes();
        server.clearRequests();
        server.setReply("*", u"*"_s,
                        status ? PlatformReply::raw(status, "text/html", "<html>bad gateway</html>")
                               : PlatformReply::envelope(nullptr, 500, toast));
        const auto outcome =
            testsupport::runTask(model.noticeOfCourtOpening(annexes(), u"2024-02-03"_s, t1), 5000);
        QVERIFY(outcome.finished);
        // The failure comes back as the value false, not as an exception the form would have to
        // catch.
        QCOMPARE(*outcome.value, false);
        modeltest::settle();
        QCOMPARE(toasts.errorToasts.size(), 1);
        if (!toast.isEmpty())
            QCOMPARE(toasts.errorToasts.first(), toast);
        // Nothing reloaded, nothing replaced: the form's page stays as it was.
        QCOMPARE(listener.count(), 0);
        QCOMPARE(toString(model.viewState()), toString(ViewState::idle));
        QCOMPARE(choicesText(model), before);
        QCOMPARE(t(model.caseDetail()->caseNo), u"N1"_s);
        QCOMPARE(model.isSubmitting(), false);
        // The failed report is neither sent again nor followed by a load.
        QCOMPARE(server.requests().size(), 1);
    }

    // The 300 ms delay keeps the first report open while a second is tried. The second gets only
    // 100 ms, so it can finish in time only by returning without waiting for an answer.
    void oneReportAtATime() {
        modeltest::RecordingToastSink toasts;
        Model model(c1);
        // Collects each change of the flag, not just its last value, so a refused click that
        // switched it on or off would show up as an extra entry.
        QList<bool> flags;
        connect(&model, &Model::submittingChanged, &model, [&flags](bool on) { flags.append(on); });
        server.clearRoutes();
        server.clearRequests();
        server.setReply("*", u"*"_s, PlatformReply::envelope(nullptr).delayed(300));
        // The call already starts the report: the flag is on before anything waits for the task.
        // The task is kept so that its result can be read after the second click.
        auto first = model.caseRegister(annexes(), u"A"_s, u"1"_s, u"2024-01-03"_s, t1);
        QVERIFY(model.isSubmitting());
        // The second click while the first runs sends nothing and reports no success.
        const auto second = testsupport::runTask(model.caseRegister({}, u"B"_s, u"1"_s, u"2024-01-03"_s, t1), 100);
        QVERIFY(second.finished);
        QCOMPARE(*second.value, false);
        const auto firstOutcome = testsupport::runTask(std::move(first), 5000);
        QCOMPARE(*firstOutcome.value, true);
        QCOMPARE(server.requests().size(), 1);
        // The litigation number tells the two clicks apart: the one request sent must be that of
        // "A", not "B".
        QVERIFY(server.requests().first().body.contains("\"caseLitigationNo\":\"A\""));
        // On once and off once. The refused click must not end the submitting state of the report
        // still running.
        QCOMPARE(flags, (QList<bool>{true, false}));
        // Once it ended, the next report goes out.
        const auto third = testsupport::runTask(model.caseRegister({}, u"C"_s, u"1"_s, u"2024-01-03"_s, t1), 5000);
        QCOMPARE(*third.value, true);
        // The log wasn't cleared in between, so two means "A" and "C", with "B" never sent.
        QCOMPARE(server.requests().size(), 2);
        modeltest::settle();
        QVERIFY(toasts.errorToasts.isEmpty());
    }

    void choices_data() { addRows(choiceRows()); }
    // Checks the choices together with the notifications and the query of the task request.
    void choices() {
        QFETCH(int, row);
        const ChoiceRow &r = choiceRows()[std::size_t(row)];
        Model model(c1);
        // Attached before the load, unlike in the failure test, because the change to busy is part
        // of what is checked.
        modeltest::Listener listener(&model);
        loadCase(model, r.detail, r.tasks);
        QCOMPARE(choicesText(model), r.expected);
        // Two notifications for the whole load. loadCase() also waits for the judgment amount, so
        // an answer of 0 is shown to add no third.
        QCOMPARE(listener.joined(), u"busy idle"_s);
        // value(0) gives an empty request if none was logged, so the test then fails on the query
        // below instead of reading past the end of the list.
        const RecordedRequest tasks = server.requestsTo(u"/order-service/caseInfoI/getUserTaskList"_s).value(0);
        QCOMPARE(tasks.query, QByteArray("caseId=c1"));
    }

    void givenStatusListAsksNoTasks_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("one status") << false;
        QTest::newRow("empty list asks the platform") << true;
    }
    // A list given by the caller replaces the task request, so only detail and amount are asked.
    // An empty list counts as none given, and the platform is asked for all three.
    void givenStatusListAsksNoTasks() {
        QFETCH(bool, empty);
        Model model(c1);
        serveCase("{'caseId':'c1','caseStage':'592'}", "[{'taskId':'t9','taskDefinitionKey':'412'}]");
        server.clearRequests();
        // executeCase has the code 520. No task stands behind it, hence the expected "null:520",
        // while the empty list leads to t9:412 from the served tasks.
        const QList<LitigationStatus> list =
            empty ? QList<LitigationStatus>{} : QList<LitigationStatus>{LitigationStatus::executeCase};
        QVERIFY(testsupport::runTask(load(model, list), 5000).finished);
        QVERIFY(server.waitForRequests(empty ? 3 : 2));
        QVERIFY(server.waitUntilAnswered());
        modeltest::settle(20); // the answers just sent are taken in
        QCOMPARE(choicesText(model), empty ? u"t9:412"_s : u"null:520"_s);
        // The number of requests alone wouldn't say which one was left out, so the task list is
        // counted by its path.
        QCOMPARE(server.requestsTo(u"/order-service/caseInfoI/getUserTaskList"_s).size(), empty ? 1 : 0);
    }

    void loadFailureKeepsEarlierData_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("case detail") << u"/order-service/orderCase/findByCaseId/c1"_s;
        QTest::newRow("task list") << u"/order-service/caseInfoI/getUserTaskList"_s;
    }
    // Loads the case twice, the second time with either the detail or the task list failing. The
    // other of the two then succeeds with new data, which must not be taken over alone: if the
    // task list fails, N2 has arrived but N1 stays.
    void loadFailureKeepsEarlierData() {
        QFETCH(QString, failing);
        modeltest::RecordingToastSink toasts;
        Model model(c1);
        loadCase(model, "{'caseId':'c1','caseNo':'N1'}", "[{'taskId':'t1','taskDefinitionKey':'412'}]");
        serveCase("{'caseId':'c1','caseNo':'N2'}", "[{'taskId':'t2','taskDefinitionKey':'420'}]");
        // Has to follow serveCase(), which clears the routes; here it replaces the good answer of
        // one path.
        server.replyEnvelope("GET", failing, nullptr, 500, u"案件不存在"_s);
        server.clearRequests();
        QVERIFY(testsupport::runTask(load(model), 5000).finished);
        // All three requests go out even though one of them fails.
        QVERIFY(server.waitForRequests(3));
        QVERIFY(server.waitUntilAnswered());
        modeltest::settle(20); // the answers just sent are taken in
        QCOMPARE(toString(model.viewState()), toString(ViewState::error));
        // One toast with the server's text; the state is error although the earlier detail and
        // choices can still be read.
        QCOMPARE(toasts.errorToasts, QStringList{u"案件不存在"_s});
        QCOMPARE(t(model.caseDetail()->caseNo), u"N1"_s);
        QCOMPARE(choicesText(model), u"t1:412"_s);
    }

    void judgmentAmount_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a whole number") << u"1000"_s << u"1000.0"_s;
        QTest::newRow("zero is none") << u"0"_s << u"null"_s;
    }
    // The amount is kept as text with a decimal: 1000 becomes "1000.0", the form the judgment
    // execution row sends. Zero becomes no amount at all.
    void judgmentAmount() {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        Model model(c1);
        // The bytes behind constData() live until this call returns, which is long enough because
        // loadCase() turns them into JSON before it comes back.
        loadCase(model, "{'caseId':'c1'}", "[]", amount.toUtf8().constData());
        QCOMPARE(t(model.judgmentAmount()), expected);
    }

    // The amount is an extra: if it fails, the view stays idle without a toast, while a failed
    // detail or task list gives the error state.
    void judgmentAmountFailureIsSilent() {
        modeltest::RecordingToastSink toasts;
        Model model(c1);
        serveCase("{'caseId':'c1'}");
        server.replyEnvelope("GET", u"/order-service/litigation/getJudgmentAmount/c1"_s, nullptr, 500, u"失败"_s);
        server.clearRequests();
        QVERIFY(testsupport::runTask(load(model), 5000).finished);
        QVERIFY(server.waitForRequests(3));
        QVERIFY(server.waitUntilAnswered());
        modeltest::settle(50); // the failed amount may say nothing within 50 ms
        QCOMPARE(toString(model.viewState()), toString(ViewState::idle));
        QVERIFY(!model.judgmentAmount());
        QVERIFY(toasts.errorToasts.isEmpty());
    }
};

// Runs on QCoreApplication without a GUI, so nothing used in these tests may need a window or
// QGuiApplication.
QTEST_GUILESS_MAIN(TestLitigationStatusUpdateModel)
#include "tst_litigation_status_update_model.moc"
