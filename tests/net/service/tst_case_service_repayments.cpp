// Repayments, case index and review counts: each call's exact request and its result for a normal
// reply and for the reply shapes the platform may send.
#include "net/service/case_service.h"
#include "service_call_table.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

// Shows a list of repayments as its case ids in reply order, so two records with ids c1 and c2
// become [c1,c2]. No other field of a record is compared. The overlapping test uses it as well, so
// a change of format here also changes the texts expected there.
QString repayments(const QList<CaseRepaymentInfo> &items) {
    return list(items, [](const CaseRepaymentInfo &r) { return t(r.caseId); });
}

// An empty status becomes "none". That is how a code the client doesn't know shows up in the
// mediation counts, while a known status prints as its platform code.
QString statusText(const std::optional<CaseRepaymentStatus> &s) {
    return s ? *getCaseRepaymentStatusCode(s) : u"none"_s;
}

// The arguments reach the body as businessType 2, lawyerCoId co1 and likeStr null: an absent
// search text is sent as an explicit null, not left out. Of the reply only totalElements is
// compared, so the processNumber map in the row merely has to be accepted.
QCoro::Task<QString> searchCondition() {
    const CaseRepaymentSearchCondition c =
        co_await caseService().getRepaymentSearchCondition(u"2"_s, u"co1"_s, std::nullopt);
    co_return QString::number(c.totalElements);
}

// Its arguments are, in order, business type, company, page, search text and process. kList holds
// the body they must produce, with the missing process as null.
QCoro::Task<QString> repaymentList() {
    co_return repayments(co_await caseService().getRepaymentList(u"2"_s, u"co1"_s, 1, u"张"_s, std::nullopt));
}

// The order matches getRepaymentList, but here the business type and search text are absent and
// the last argument is set. The expected body therefore has process 2 and null for businessType
// and likeStr, which would expose a swap of the first and last arguments.
QCoro::Task<QString> mediationList() {
    co_return repayments(
        co_await caseService().getMediationRepaymentList(std::nullopt, u"co1"_s, 3, std::nullopt, u"2"_s));
}

// The call yields pairs of an optional status and a count, printed as code=count. In the row with
// the keys 0, 2, 9 and x, neither 9 nor x is a known status, so both land on the empty key. The
// later value replaces the earlier one, giving none=4 and not the sum 5.
QCoro::Task<QString> mediationCounts() {
    const auto counts = co_await caseService().getMediationRepaymentSearchCondition(u"3"_s, u"co1"_s, u"李"_s);
    co_return list(counts, [](const auto &c) { return statusText(c.first) + u'=' + QString::number(c.second); });
}

// The id r1 becomes the last path segment of a GET without a body. Null data is a TypeError here,
// since a bill has no empty form to fall back on as the lists do.
QCoro::Task<QString> bill() { co_return t((co_await caseService().getRepaymentBill(u"r1"_s)).caseNo); }
// Takes the same id as bill() but must reach findMediationRecordForApp. The separate helper keeps
// the two endpoints from being mixed up.
QCoro::Task<QString> mediationBill() {
    co_return t((co_await caseService().getMediationRepaymentBill(u"r1"_s)).caseNo);
}

QCoro::Task<QString> sums() {
    const IncomeExpensesStatistics s = co_await caseService().getSumByApplierId();
    co_return QString::number(recordjson::toDouble(s.settle));
}

// Year and month are printed as plain numbers without padding, so July 2024 reads 2024-7.
QCoro::Task<QString> indexNotify() {
    const CaseIndexNotify n = co_await caseService().getCaseIndexNotify();
    co_return QString::number(n.reportYear) + u'-' + QString::number(n.reportMonth);
}

// The arguments are page, month, year, while the expected body names reportYear before
// reportMonth. The values 2, 6 and 2024 all differ, so an exchanged pair shows in the request.
QCoro::Task<QString> indexList() {
    const auto items = co_await caseService().getCaseIndexList(2, 6, 2024);
    co_return list(items, [](const CaseIndexInfo &i) { return t(i.id); });
}

// Builds a region from its code and name. The literals hold Chinese text, hence fromUtf8. The last
// two arguments can stay empty and false because the saved body uses just the id and the name of a
// region.
AddressInfo area(const char *id, const char *text) {
    return AddressInfo(QString::fromUtf8(id), QString::fromUtf8(text), {}, false);
}

// Returns "done" once the save completes without an exception, whatever data the reply holds: both
// null and a text pass. A refusal leaves through the co_await instead, and the row then sees
// NotSuccess with the platform's message.
QCoro::Task<QString> saveIndex(bool withCounty) {
    // The argument order differs from the body. "1" is batchCase, "4" batchTrial, then come the
    // city and the county. The nullopt after them is the id, sent as null for a new record, and
    // true is onlineCase. The province follows the city here, then month 6, number 30, year 2024
    // and "0" for sendCaseTime. Without a county, both county and countyId are sent as null, so
    // the body keeps its fourteen keys.
    co_await caseService().saveCaseIndex(u"1"_s, u"4"_s, area("110100", "北京市"),
                                         withCounty ? std::optional(area("110105", "朝阳区")) : std::nullopt,
                                         std::nullopt, true, area("110000", "北京"), 6, 30, 2024, u"0"_s);
    co_return u"done"_s;
}

// The flag selects disposalMode: true is sent as the text 1, false as the text 0. The body has no
// page number or size, unlike the list calls. Null data gives an empty list, but a list element
// that is not an object is a TypeError.
QCoro::Task<QString> reviewCounts(bool disposal) {
    const auto counts = co_await caseService().findPageCount(disposal, u"co1"_s);
    co_return list(counts, [](const CaseReviewCountInfo &c) { return QString::number(c.number); });
}

// Prints two of the four counts, yet all four belong to the reply's contract: the row that leaves
// out mediation and division expects a TypeError even though both printed values are there.
QCoro::Task<QString> distribution() {
    const MediationDistributionInfo d = co_await caseService().getMediationByCompanyId(u"co1"_s);
    co_return jsonText(d.waitReceive) + u'/' + jsonText(d.end);
}

// The texts use single quotes for readability and pass through j() to become the JSON that is
// compared. pageSize 20 is no argument of repaymentList(), so the service itself must add it.
const char *kList = "{'pageNumber':1,'pageSize':20,'searchExample':{'process':null,'lawyerCoId':'co1',"
                    "'businessType':'2','likeStr':'张'}}";

// A row holds a name, the call, the platform's reply, the expected result or failure text, and the
// expected request. Where the request is {}, the row is about the reply, and a sibling row for the
// same call spells the request out.
const std::vector<Row> &rows() {
    // Built on the first call and kept, so calls_data() and calls() index the same table. The list
    // rows fix a distinction to preserve: missing or non-list content is an empty list, while null
    // data or a text element is a TypeError. The mediation counts are more lenient, as null or a
    // list gives no entries and a JSON text of a map is parsed, but a count must be a whole
    // number.
    static const std::vector<Row> table{
        // getRepaymentSearchCondition
        {"condition", searchCondition, data("{'totalElements':9,'processNumber':{'0':4}}"), u"9"_s,
         Wire{"POST", "/order-service/repaymentInfo/getConditionByOwner", std::nullopt,
              j("{'lawyerCoId':'co1','businessType':'2','likeStr':null}")}},
        {"condition: null data", searchCondition, data("null"), u"TypeError"_s, {}},

        // getRepaymentList, getMediationRepaymentList
        {"list", repaymentList, data("{'content':[{'caseId':'c1'},{'caseId':'c2'}]}"), u"[c1,c2]"_s,
         Wire{"POST", "/order-service/repaymentInfo/getOwner", std::nullopt, j(kList)}},
        {"list: data without content", repaymentList, data("{}"), u"[]"_s, {}},
        {"list: content not a list", repaymentList, data("{'content':{'caseId':'c1'}}"), u"[]"_s, {}},
        {"list: null data", repaymentList, data("null"), u"TypeError"_s, {}},
        {"list: an element that is a text", repaymentList, data("{'content':['c1']}"), u"TypeError"_s, {}},
        {"list: refused", repaymentList, refused("无权查看"), u"NotSuccess: 无权查看"_s, {}},
        {"mediation list", mediationList, data("{'content':[{'caseId':'m1'}]}"), u"[m1]"_s,
         Wire{"POST", "/order-service/repaymentInfo/getMediationRepaymentInfo", std::nullopt,
              j("{'pageNumber':3,'pageSize':20,'searchExample':{'process':'2','lawyerCoId':'co1',"
                "'businessType':null,'likeStr':null}}")}},
        {"mediation list: null data", mediationList, data("null"), u"TypeError"_s, {}},

        // getMediationRepaymentSearchCondition
        {"mediation counts: unknown codes share one entry", mediationCounts,
         data("{'0':3,'2':5,'9':1,'x':4}"), u"[0=3,2=5,none=4]"_s,
         Wire{"POST", "/order-service/repaymentInfo/getMediationRepaymentInfoCondition", std::nullopt,
              j("{'lawyerCoId':'co1','businessType':'3','likeStr':'李'}")}},
        {"mediation counts: a JSON text of a map", mediationCounts, data("'{\\'1\\':2}'"), u"[1=2]"_s, {}},
        {"mediation counts: a list", mediationCounts, data("[1,2]"), u"[]"_s, {}},
        {"mediation counts: null data", mediationCounts, data("null"), u"[]"_s, {}},
        {"mediation counts: a fraction", mediationCounts, data("{'0':1.5}"), u"TypeError"_s, {}},
        {"mediation counts: a count as text", mediationCounts, data("{'0':'3'}"), u"TypeError"_s, {}},
        {"mediation counts: a null count", mediationCounts, data("{'0':null}"), u"TypeError"_s, {}},
        {"mediation counts: a text that is no JSON", mediationCounts, data("'oops'"), u"FormatError"_s, {}},

        // getRepaymentBill, getMediationRepaymentBill
        {"bill", bill, data("{'caseNo':'n1'}"), u"n1"_s,
         Wire{"GET", "/order-service/repaymentInfo/getRepaymentBill/r1", std::nullopt, {}}},
        {"bill: null data", bill, data("null"), u"TypeError"_s, {}},
        {"mediation bill", mediationBill, data("{'caseNo':'n2'}"), u"n2"_s,
         Wire{"GET", "/order-service/repaymentInfo/findMediationRecordForApp/r1", std::nullopt, {}}},
        {"mediation bill: list data", mediationBill, data("[]"), u"TypeError"_s, {}},

        // getSumByApplierId, getCaseIndexNotify
        {"earnings totals", sums, data("{'settle':12.5}"), u"12.5"_s,
         Wire{"GET", "/order-service/repaymentInfo/sumByApplierId", std::nullopt, {}}},
        {"earnings totals: null data", sums, data("null"), u"TypeError"_s, {}},
        {"case-index notice", indexNotify, data("{'reportYear':2024,'reportMonth':7}"), u"2024-7"_s,
         Wire{"GET", "/order-service/caseIndexReport/caseIndexReportPush", std::nullopt, {}}},
        {"case-index notice: null data", indexNotify, data("null"), u"TypeError"_s, {}},

        // getCaseIndexList
        {"case-index list: year before month, numbers", indexList, data("{'content':[{'id':'i1'}]}"), u"[i1]"_s,
         Wire{"POST", "/order-service/caseIndexReport/findPage", std::nullopt,
              j("{'pageNumber':2,'pageSize':20,'searchExample':{'reportYear':2024,'reportMonth':6}}")}},
        {"case-index list: null data", indexList, data("null"), u"TypeError"_s, {}},
        {"case-index list: an element that is a text", indexList, data("{'content':['i1']}"), u"TypeError"_s, {}},

        // saveCaseIndex
        {"save case index: fourteen keys", [] { return saveIndex(true); }, data("null"), u"done"_s,
         Wire{"POST", "/order-service/caseIndexReport/save", std::nullopt,
              j("{'id':null,'province':'北京','provinceId':'110000','city':'北京市','cityId':'110100',"
                "'county':'朝阳区','countyId':'110105','reportMonth':6,'reportNum':30,'reportYear':2024,"
                "'sendCaseTime':'0','batchCase':'1','onlineCase':true,'batchTrial':'4'}")}},
        {"save case index: without a county", [] { return saveIndex(false); }, data("'ignored'"), u"done"_s,
         Wire{"POST", "/order-service/caseIndexReport/save", std::nullopt,
              j("{'id':null,'province':'北京','provinceId':'110000','city':'北京市','cityId':'110100',"
                "'county':null,'countyId':null,'reportMonth':6,'reportNum':30,'reportYear':2024,"
                "'sendCaseTime':'0','batchCase':'1','onlineCase':true,'batchTrial':'4'}")}},
        {"save case index: refused", [] { return saveIndex(false); }, refused("本月已登记"),
         u"NotSuccess: 本月已登记"_s, {}},

        // findPageCount
        {"review counts: search example only", [] { return reviewCounts(true); },
         data("[{'reviewStatus':'0','number':3}]"), u"[3]"_s,
         Wire{"POST", "/order-service/caseReviewRecord/search/findPageCount", std::nullopt,
              j("{'searchExample':{'lawyerCoId':'co1','disposalMode':'1'}}")}},
        {"review counts: litigation list", [] { return reviewCounts(false); }, data("null"), u"[]"_s,
         Wire{"POST", "/order-service/caseReviewRecord/search/findPageCount", std::nullopt,
              j("{'searchExample':{'lawyerCoId':'co1','disposalMode':'0'}}")}},
        {"review counts: an element that is a text", [] { return reviewCounts(true); }, data("['3']"),
         u"TypeError"_s, {}},

        // getMediationByCompanyId
        {"mediation distribution", distribution, data("{'waitReceive':4,'mediation':1,'division':0,'end':2}"), u"4/2"_s,
         Wire{"GET", "/order-service/caseInfoI/getMediationByCompanyId/co1", std::nullopt, {}}},
        {"mediation distribution: a count missing", distribution, data("{'waitReceive':4,'end':2}"), u"TypeError"_s, {}},
        {"mediation distribution: null data", distribution, data("null"), u"TypeError"_s, {}},
    };
    return table;
}

} // namespace

class TestCaseServiceRepayments : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots, so they can use _platform without a check. One
    // platform serves the whole class.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(rows()); }
    // Runs once per row added by calls_data(). The test data carries just the row's index, and the
    // row itself, with its callable, is looked up again in the table.
    void calls() {
        QFETCH(int, row);
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two list pages in flight at once each complete with their own reply.
    void overlappingCallsGetTheirOwnReply() {
        const auto page = [](int number) {
            // The number is captured by value because the returned callable runs after page() has
            // returned.
            return [number] {
                return show(caseService().getRepaymentList(std::nullopt, u"co1"_s, number, std::nullopt, std::nullopt),
                            repayments);
            };
        };
        // The body test singles out the page 1 request, and the comma ends the number so that a
        // page such as 10 would not match. Both requests go to the same path, so a reply handed to
        // the wrong caller would show as swapped texts.
        _platform->checkOverlapping(
            {"POST", u"/order-service/repaymentInfo/getOwner"_s, testsupport::bodyContains("\"pageNumber\":1,"),
             data("{'content':[{'caseId':'first'}]}"), data("{'content':[{'caseId':'second'}]}")},
            page(1), page(2), u"[first]"_s, u"[second]"_s);
    }

private:
    std::unique_ptr<Platform> _platform;
};

// Runs the tests with an event loop but no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCaseServiceRepayments)
#include "tst_case_service_repayments.moc"
