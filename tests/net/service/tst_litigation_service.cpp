// Litigation and enforcement reports, next steps, judgment amount and review: each call's exact
// request and its result for a normal reply and for the reply shapes the platform may send.
#include "net/service/litigation_service.h"
#include "service_call_table.h"

#include "litigation_report_fixture.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace litigationfixture;
using namespace Qt::StringLiterals;

namespace {

// The coroutines and row lambdas ask for the service when they run, so it is not touched while the
// table is being built.
LitigationService &svc() { return litigationService(); }

// The id contains a blank on purpose: the expected query is caseId=c+1, so the value has to be
// form-encoded. A step prints as its task id, a colon and its number of definition keys, which
// gives "[t1:2,t2:1]" for the first row.
QCoro::Task<QString> nextProcess() {
    // There is no error branch: a refused or wrongly shaped reply leaves the coroutine as an
    // exception at this co_await, and nothing gets formatted. The TypeError expected for null
    // data, an object or a text element arises that way, while an empty list is a normal result
    // and prints "[]".
    const auto steps = co_await svc().getCaseNextProcess(u"c 1"_s);
    // The size counts keys, not characters: '11,12' gives 2 and '13' gives 1, which shows that the
    // text was split at the comma. Unsplit text would give 5 and 2.
    co_return list(steps, [](const CaseDealProcess &p) {
        return t(p.taskId) + u':' + QString::number(p.taskDefinitionKey.size());
    });
}

// The rows pin down how the service normalises an amount. 1000 becomes "1000.0", the text '12.50'
// becomes "12.5", and 5000000.0 keeps its plain digits without an exponent. Null, zero, '0',
// 'abc', 'NaN' and 'Infinity' print as "null", so they count as no amount and not as an error. A
// refused reply does fail, with the platform's message in the result.
QCoro::Task<QString> judgmentAmount() { co_return t(co_await svc().getJudgmentAmount(u"c1"_s)); }

// The rows vary only the status: nullopt checks that the body keeps 'reviewStatus':null, and "0"
// serves the rows about reply shapes. An object without 'content' is an empty list, but null data,
// a bare list or a text element inside 'content' gives TypeError.
QCoro::Task<QString> reviewList(std::optional<QString> status) {
    // The empty text, the company id and the page number show up in the body as 'debtorName':'',
    // 'lawyerCoId':'co1' and 'pageNumber':1. The page size of 40 is not an argument, so the
    // service sets it.
    const auto items = co_await svc().getCaseReviewList(u""_s, true, u"co1"_s, 1, status);
    co_return list(items, [](const CaseReviewInfo &r) { return t(r.id); });
}

// Prints the caseId, which the reply sets to c9, so the value cannot be an echo of the requested
// rv1. The awaited temporary lives to the end of the full expression, long enough for t() to read
// its field.
QCoro::Task<QString> reviewDetail() { co_return t((co_await svc().getCaseReviewDetail(u"rv1"_s)).caseId); }

// File scope lets the captureless lambdas in rows() use these strings; as locals there they would
// have to be captured. The expected bodies spell the values out as 'c1' and 't1', so a change here
// has to be repeated there.
const QString c1 = u"c1"_s;
const QString t1 = u"t1"_s;

// Flags are encoded differently from call to call, so copy a row with care: a judgment won or lost
// is sent as the text '1' or '2' and fileACase as '1' or '0', but defendantPresent and isRepayment
// are JSON booleans. Omitted optional values are sent as null and an empty annex list as []. A
// successful step report ignores the reply data: {'x':1}, null and [1,2] lead to the same done().
const std::vector<Row> &rows() {
    // An empty {} in the last place states no expected request; the first row for the same call
    // gives it. The texts passed to body() break off where a nested value belongs: after
    // 'litigationAnnexList': or 'annexList':, and after 'repaymentInfo': where a repayment record
    // is sent. In that case the second argument carries the text that follows the record, as
    // ",'judgeName':'李法官','litigationAnnexList':" does for the final enforcement.
    static const std::vector<Row> table{
        // getCaseNextProcess
        {"next steps: the case id in the query", nextProcess,
         data("[{'taskId':'t1','taskDefinitionKey':'11,12'},{'taskId':'t2','taskDefinitionKey':'13'}]"),
         u"[t1:2,t2:1]"_s, Wire{"GET", "/order-service/caseInfoI/getUserTaskList", "caseId=c+1", {}}},
        {"next steps: empty list", nextProcess, data("[]"), u"[]"_s, {}},
        {"next steps: null data", nextProcess, data("null"), u"TypeError"_s, {}},
        {"next steps: object data", nextProcess, data("{'taskId':'t1'}"), u"TypeError"_s, {}},
        {"next steps: an element that is a text", nextProcess, data("['t1']"), u"TypeError"_s, {}},

        // getJudgmentAmount
        {"judgment amount: a whole number keeps a fraction", judgmentAmount, data("1000"), u"1000.0"_s,
         Wire{"GET", "/order-service/litigation/getJudgmentAmount/c1", std::nullopt, {}}},
        {"judgment amount: text in shortest form", judgmentAmount, data("'12.50'"), u"12.5"_s, {}},
        {"judgment amount: large whole number without exponent", judgmentAmount, data("100000"), u"100000.0"_s, {}},
        {"judgment amount: millions without exponent", judgmentAmount, data("5000000.0"), u"5000000.0"_s, {}},
        {"judgment amount: text Infinity is no amount", judgmentAmount, data("'Infinity'"), u"null"_s, {}},
        {"judgment amount: null", judgmentAmount, data("null"), u"null"_s, {}},
        {"judgment amount: zero", judgmentAmount, data("0"), u"null"_s, {}},
        {"judgment amount: text zero", judgmentAmount, data("'0'"), u"null"_s, {}},
        {"judgment amount: no number", judgmentAmount, data("'abc'"), u"null"_s, {}},
        {"judgment amount: not a finite number", judgmentAmount, data("'NaN'"), u"null"_s, {}},
        {"judgment amount: refused", judgmentAmount, refused(), u"NotSuccess: 案件不存在"_s, {}},

        // Step reports
        {"pre-mediation: status always 1",
         [] { return finished(svc().preMediate(c1, u"P-1"_s, t1, u"2024-01-02"_s)); }, data("{'x':1}"), done(),
         Wire{"POST", "/order-service/litigation/preMediate", std::nullopt,
              j("{'caseId':'c1','taskId':'t1','preMediateDate':'2024-01-02','casePreNo':'P-1',"
                "'preMediateStatus':'1'}")}},
        {"filing",
         [] { return finished(svc().caseRegister(annexes(), c1, u"(2024)京01"_s, u"50.5"_s, t1, u"2024-01-03"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/caseReceived", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','caseLitigationNo':'(2024)京01','caseReceivingDate':'2024-01-03',"
                   "'courtFilingFee':'50.5','litigationAnnexList':")}},
        {"filing: refused",
         [] { return finished(svc().caseRegister({}, c1, std::nullopt, std::nullopt, t1, std::nullopt)); },
         refused("重复提交"), u"NotSuccess: 重复提交"_s, {}},
        {"announcement after the judgment: annexList, no task id",
         [] { return finished(svc().registrationAnnouncementFee(annexes(), c1, u"2024-02-01"_s, true, u"300"_s,
                                                                std::nullopt)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/registrationAnnouncementFee", std::nullopt,
              body("{'caseId':'c1','noticeTime':'2024-02-01','announcementFee':'300','remark':null,"
                   "'fileACase':'1','annexList':")}},
        {"announcement after filing",
         [] { return finished(svc().registrationAnnouncementFee({}, c1, std::nullopt, false, std::nullopt,
                                                                u"备注"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/registrationAnnouncementFee", std::nullopt,
              j("{'caseId':'c1','noticeTime':null,'announcementFee':null,'remark':'备注','fileACase':'0',"
                "'annexList':[]}")}},
        {"hearing notice", [] { return finished(svc().noticeOfCourtOpening(annexes(), c1, t1, u"2024-03-01"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/trialSessionsNotice", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','trialSessionsDate':'2024-03-01','litigationAnnexList':")}},
        {"hearing: defendant present as a JSON boolean",
         [] { return finished(svc().inCourt(true, annexes(), c1, t1, u"王法官"_s, u"当庭调解"_s)); }, data("null"),
         done(),
         Wire{"POST", "/order-service/litigation/trialSessions", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','defendantPresent':true,'trialSessionsResult':'当庭调解',"
                   "'judgeName':'王法官','litigationAnnexList':")}},
        {"judgment won: result 1",
         [] { return finished(svc().judgment(annexes(), c1, t1, true, u"王法官"_s, 2, u"1000"_s, u"2024-04-01"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/judgment", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentResult':'1','judgmentAmount':'1000',"
                   "'judgmentDate':'2024-04-01','judgeNumber':2,'loseTheLawsuitReason':null,'judgeName':'王法官',"
                   "'litigationAnnexList':")}},
        {"judgment lost: result 2, omitted values null",
         [] { return finished(svc().judgment({}, c1, u"useless"_s, false, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, u"证据不足"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/judgment", std::nullopt,
              j("{'caseId':'c1','taskId':'useless','judgmentResult':'2','judgmentAmount':null,'judgmentDate':null,"
                "'judgeNumber':null,'loseTheLawsuitReason':'证据不足','judgeName':null,'litigationAnnexList':[]}")}},
        {"judgment takes effect",
         [] { return finished(svc().judgmentTakesEffect(annexes(), c1, t1, u"2024-05-01"_s)); }, data("null"),
         done(),
         Wire{"POST", "/order-service/litigation/validCertificate", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentEffectiveDate':'2024-05-01','litigationAnnexList':")}},
        {"refusal to accept the suit",
         [] { return finished(svc().disagreeToRegisterCase(annexes(), c1, t1, u"管辖错误"_s)); }, data("null"),
         done(),
         Wire{"POST", "/order-service/litigation/dismissSuit", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','dismissSuitReason':'管辖错误','litigationAnnexList':")}},
        {"rejection", [] { return finished(svc().lawsuitRejected(annexes(), c1, t1, u"超过时效"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/lawsuitRejected", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','lawsuitRejectedReason':'超过时效','litigationAnnexList':")}},
        {"withdrawal with the repayment record",
         [] { return finished(svc().withdrawCase(annexes(), c1, t1, false, u"2024-06-02"_s, u"已和解"_s,
                                                 repayment())); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/nolleProsequi", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','isRepayment':false,'nolleProsequiReason':'已和解',"
                   "'nolleProsequiDate':'2024-06-02','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"settlement",
         [] { return finished(svc().reconciliation(annexes(), c1, t1, u"王法官"_s, u"5000"_s, u"2024-06-03"_s,
                                                   repayment())); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/reconciliation", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','mediationAmount':'5000','mediationDate':'2024-06-03',"
                   "'judgeName':'王法官','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"enforcement of the judgment",
         [] { return finished(svc().executionOfJudgment(annexes(), c1, t1, u"8000"_s, repayment())); },
         data("null"), done(),
         Wire{"POST", "/order-service/litigation/judgeExecution", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','judgmentAmount':'8000','repaymentInfo':",
                   ",'litigationAnnexList':")}},
        {"enforcement filing with a task id",
         [] { return finished(svc().executeCase(annexes(), u"(2024)执1"_s, c1, t1, std::nullopt, u"2024-07-01"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/assetExecution/executionCase", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','caseExecutionNo':'(2024)执1','settlementDate':'2024-07-01',"
                   "'executionFilingFee':null,'litigationAnnexList':")}},
        {"enforcement resumed without a task id",
         [] { return finished(svc().resumeExecution(annexes(), u"(2024)执2"_s, c1, u"20"_s, u"2024-07-02"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/assetExecution/resumeExecution", std::nullopt,
              body("{'caseId':'c1','caseExecutionNo':'(2024)执2','settlementDate':'2024-07-02',"
                   "'executionFilingFee':'20','litigationAnnexList':")}},
        {"refusal of enforcement", [] { return finished(svc().notExecuteCase(annexes(), c1, t1, u"无财产"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/assetExecution/refuseExecute", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','refuseExecuteReason':'无财产','litigationAnnexList':")}},
        {"enforcement closed by repayment",
         [] { return finished(svc().executionRepayment(annexes(), c1, t1, u"2024-08-01"_s, u"李法官"_s,
                                                       repayment())); },
         data("null"), done(),
         Wire{"POST", "/order-service/assetExecution/executionRepayment", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','repaymentInfo':",
                   ",'executionRepaymentDate':'2024-08-01','judgeName':'李法官','litigationAnnexList':")}},
        {"final enforcement without a repayment record",
         [] { return finished(svc().executionEnd({}, c1, t1, u"2024-09-01"_s, false, std::nullopt,
                                                 std::nullopt)); },
         data("[1,2]"), done(),
         Wire{"POST", "/order-service/assetExecution/executionEnd", std::nullopt,
              j("{'caseId':'c1','taskId':'t1','executionEndDate':'2024-09-01','isRepayment':false,"
                "'repaymentInfo':null,'judgeName':null,'litigationAnnexList':[]}")}},
        {"final enforcement with a repayment record",
         [] { return finished(svc().executionEnd(annexes(), c1, t1, u"2024-09-01"_s, true, u"李法官"_s,
                                                 repayment())); },
         data("null"), done(),
         Wire{"POST", "/order-service/assetExecution/executionEnd", std::nullopt,
              body("{'caseId':'c1','taskId':'t1','executionEndDate':'2024-09-01','isRepayment':true,"
                   "'repaymentInfo':",
                   ",'judgeName':'李法官','litigationAnnexList':")}},
        {"final enforcement: refused",
         [] { return finished(svc().executionEnd({}, c1, t1, std::nullopt, false, std::nullopt, std::nullopt)); },
         refused("已终本"), u"NotSuccess: 已终本"_s, {}},

        // getCaseReviewList, getCaseReviewDetail, cancelReview
        {"review list: 40 a page, null status kept", [] { return reviewList(std::nullopt); },
         data("{'content':[{'id':'r1'},{'id':'r2'}],'totalElements':2}"), u"[r1,r2]"_s,
         Wire{"POST", "/order-service/caseReviewRecord/search/findPage", std::nullopt,
              j("{'pageNumber':1,'pageSize':40,'searchExample':{'lawyerCoId':'co1','reviewStatus':null,"
                "'disposalMode':'1','debtorName':''}}")}},
        {"review list: data without content", [] { return reviewList(u"0"_s); }, data("{}"), u"[]"_s, {}},
        {"review list: null data", [] { return reviewList(u"0"_s); }, data("null"), u"TypeError"_s, {}},
        {"review list: list data", [] { return reviewList(u"0"_s); }, data("[{'id':'r1'}]"), u"TypeError"_s, {}},
        {"review list: an element that is a text", [] { return reviewList(u"0"_s); }, data("{'content':['r1']}"),
         u"TypeError"_s, {}},
        {"review detail", reviewDetail, data("{'id':'rv1','caseId':'c9'}"), u"c9"_s,
         Wire{"GET", "/order-service/caseReviewRecord/findById/rv1", std::nullopt, {}}},
        {"review detail: null data", reviewDetail, data("null"), u"TypeError"_s, {}},
        {"cancel review", [] { return finished(svc().cancelReview(c1, u"11"_s)); }, data("null"), done(),
         Wire{"POST", "/order-service/litigation/cancelReview", std::nullopt, j("{'caseId':'c1','caseStage':'11'}")}},
        {"cancel review: refused", [] { return finished(svc().cancelReview(c1, u"11"_s)); }, refused("已审核"),
         u"NotSuccess: 已审核"_s, {}},
    };
    // The static outlives the callers, so the reference stays valid between calls_data() and the
    // later runs of calls(). Rows may be reordered or inserted freely, because both slots take
    // their indices from this one vector.
    return table;
}

} // namespace

// The table drives one call at a time; two calls in flight need a slot of their own, since a row
// holds a single callable and a single reply. Qt Test finds the slots through the meta-object,
// which is why they are private slots and the class carries Q_OBJECT.
class TestLitigationService : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the table and the overlap check, and both dereference _platform
    // unchecked.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    // Qt Test calls this before calls(), which is then repeated once for each entry added here.
    void calls_data() { addRows(rows()); }
    void calls() {
        // QFETCH looks the column up by this name and type, so the data behind it must be an int
        // column called row.
        QFETCH(int, row);
        // operator[] does no bounds check, so the index must come from the same vector that was
        // given to addRows. The cast only turns the signed test value into the vector's index
        // type.
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two amount look-ups in flight at once each complete with their own reply.
    void overlappingCallsGetTheirOwnReply() {
        // The inner lambda copies caseId because it runs after amount has returned.
        // judgmentAmount() cannot be reused here, as its id is fixed to c1.
        const auto amount = [](QString caseId) {
            return [caseId] { return show(svc().getJudgmentAmount(caseId), [](const auto &a) { return t(a); }); };
        };
        // The path ending in /slow is answered with 1 and the other with 2, so the results must
        // read "1.0" and "2.0" in that order. The two samples have to differ, or a mix-up would go
        // unnoticed, and neither may be 0, which this call reads as no amount.
        _platform->checkOverlapping({"GET", u"/order-service/litigation/getJudgmentAmount/*"_s,
                                     testsupport::pathEndsWith(u"/slow"_s), data("1"), data("2")},
                                    amount(u"slow"_s), amount(u"fast"_s), u"1.0"_s, u"2.0"_s);
    }

private:
    // Empty until initTestCase() runs; a single instance then serves the table rows and the
    // overlap check in turn.
    std::unique_ptr<Platform> _platform;
};

// Coroutine replies need an event loop but no GUI, so a QCoreApplication is enough. It is created
// before the test object and destroyed after it, which means _platform is released while the
// application still exists.
QTEST_GUILESS_MAIN(TestLitigationService)
#include "tst_litigation_service.moc"
