// External mediation: each call's exact request and its result for a normal reply and for the
// reply shapes the platform may send.
#include "net/service/mediate_service.h"
#include "service_call_table.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

// Exercises the external mediation calls of MediateService against the test Platform, checking
// both what is sent and what comes back. Each coroutine below awaits one call with fixed arguments
// and reduces its result to a short text. The table in rows() pairs such a call with a canned
// reply, the expected text (a value or an error's name) and, where given, the expected request.
// calls_data() registers the table and calls() runs one row by its index, on the Platform that
// initTestCase() must have created first. One further test runs two calls at once.
MediateService &svc() { return mediateService(); }

// The body's pageSize 20 and checkType '1' come from no argument here, so the row pins them as
// values the service adds. The argument "-1" must arrive as role and the last "0" as status; they
// differ so that swapping the two shows.
QCoro::Task<QString> packages() {
    const auto items = co_await svc().getExternalMediationList(u"co1"_s, 1, u"-1"_s, u""_s, u"0"_s);
    co_return list(items, [](const CaseAssetPackageInfo &p) { return t(p.id); });
}

// Page 2, role "0" and status "1" differ from the values in packages(), so a service that
// hard-coded any of the three would fail one of the two rows.
QCoro::Task<QString> cases() {
    const auto items = co_await svc().getExternalMediationCaseList(u"p1"_s, u"co1"_s, 2, u"0"_s, u"张三"_s, u"1"_s);
    co_return list(items, [](const ExternalMediationInfo &c) { return t(c.caseId); });
}

// The id is taken by value because the coroutine's frame must own it: the caller's temporary is
// gone once the coroutine suspends. Being a parameter, it lets the table pass a null id and the
// overlap test pass two different ones.
QCoro::Task<QString> detail(QString caseId) {
    co_return t((co_await svc().getExternalMediationDetail(caseId, u"co1"_s)).caseNo);
}

// The organisation is deliberately std::nullopt: the expected query is then the key lawyerCoId
// alone, with no equals sign and no value, unlike detail(), whose query reads lawyerCoId=co1.
QCoro::Task<QString> histories() {
    const auto items = co_await svc().getExternalMediationUpdateHistories(u"c1"_s, std::nullopt);
    co_return list(items, [](const CaseReviewInfo &r) { return t(r.id); });
}

// Only one field is read, which is enough to show the reply was parsed into the object. With null
// data there is no object to read, and the row expects TypeError rather than an empty name.
QCoro::Task<QString> payees() {
    co_return (co_await svc().getExternalMediatePayeeList(u"c1"_s)).partyACoName;
}

// Used twice: as the argument of update() and to build the body its row expects. That row
// serialises only the first element between the brackets, so adding a second annex here means
// extending the row as well.
QList<CaseAnnex> annexes() {
    FileUploadInfo file;
    file.id = u"f7"_s;
    return {CaseAnnex(file, CaseAnnexType::externalMediation, CaseAnnexSubtype::externalMediationRepayment)};
}

// Shared by update() and the expected body, which both serialise it with toJson(). The row
// therefore proves that the service embeds the whole object under repaymentInfoDto, not how
// toJson() spells each field. Changing a value here changes both sides together.
RepaymentInfo repayment() {
    RepaymentInfo r;
    r.caseNo = u"n1"_s;
    r.repaymentAmount = 300.5;
    r.paymentMode = PaymentModeEnum::weChat;
    return r;
}

// The argument order differs from the body's: co1 and its name come before u1 and its name, yet
// must land in lawyerCoId and lawyerCoName, and in lawyerId and lawyerName. Null data is a valid
// result here and shows as the text null, while a number is a TypeError.
QCoro::Task<QString> update() {
    co_return t(co_await svc().externalMediateUpdate(annexes(), u"c1"_s, u"n1"_s, u"co1"_s, u"调解中心"_s, u"u1"_s,
                                                     u"李四"_s, repayment()));
}

// Joins the id with the stage text, so the row also covers the translation of the stage code:
// caseStage '391' for r1 has to come out as r1:已完成. The "2" is sent as reviewStatus and the "0" as
// role.
QCoro::Task<QString> reviewList() {
    const auto items = co_await svc().getExternalMediationReviewList(u""_s, u"co1"_s, 1, u"2"_s, u"0"_s);
    co_return list(items, [](const CaseReviewItemData &r) { return t(r.id) + u':' + t(r.stageText); });
}

// Turns each counter back into code=count. For {'0':4,'2':'1'} the result is [0=4,2=1], which
// shows that a count sent as text is read as a number and that the order of the keys is kept.
QCoro::Task<QString> reviewCondition() {
    const auto counts = co_await svc().getExternalMediationReviewCondition(u"co1"_s, u"-1"_s);
    co_return list(counts, [](const CaseReviewCountInfo &c) {
        return t(caseReviewStatusCode(c.reviewStatus)) + u'=' + QString::number(c.number);
    });
}

// This call hands back the whole HttpResponse, so status and data are both put in the text, as in
// "200 true". A refused reply never reaches the second line: the await fails and the row expects
// NotSuccess.
QCoro::Task<QString> cancelReview(QString reviewId) {
    const HttpResponse reply = co_await svc().externalMediateCancelReview(u"c1"_s, u"21"_s, reviewId);
    co_return QString::number(reply.statusCode) + u' ' + jsonText(reply.data);
}

// A row holds its name, the call, the reply, the expected text and the expected request. Where the
// last member is {}, the row states no request, for instance because an earlier row of the same
// call already does. The update row's body is joined from pieces that are JSON only once put
// together, so its brackets and commas must be kept in step.
const std::vector<Row> &rows() {
    // Built once, on first use, and never changed afterwards. The index that calls_data()
    // registers must still name the same row when calls() looks it up.
    static const std::vector<Row> table{
        // getExternalMediationList: content
        {"offered packages", packages, data("{'content':[{'id':'p1'}],'records':[{'id':'x'}]}"), u"[p1]"_s,
         Wire{"POST", "/order-service/peopleMediate/findPageApp", std::nullopt,
              j("{'pageNumber':1,'pageSize':20,'searchExample':{'status':'0','lawyerCoId':'co1','checkType':'1',"
                "'checkStr':'','role':'-1'}}")}},
        {"offered packages: null data", packages, data("null"), u"[]"_s, {}},
        {"offered packages: an element that is a text", packages, data("{'content':['p1']}"), u"TypeError"_s, {}},
        {"offered packages: refused", packages, refused("无权查看"), u"NotSuccess: 无权查看"_s, {}},

        // getExternalMediationCaseList: records, not content
        {"cases of a package read records", cases,
         data("{'records':[{'caseId':'c1'},{'caseId':'c2'}],'content':[{'caseId':'x'}]}"), u"[c1,c2]"_s,
         Wire{"POST", "/order-service/peopleMediate/findPageAppCaseList", std::nullopt,
              j("{'pageNumber':2,'pageSize':20,'searchExample':{'assetPkgId':'p1','status':'1','lawyerCoId':'co1',"
                "'checkType':'1','checkStr':'张三','role':'0'}}")}},
        {"cases: only content", cases, data("{'content':[{'caseId':'c1'}]}"), u"[]"_s, {}},
        {"cases: null data", cases, data("null"), u"[]"_s, {}},

        // getExternalMediationDetail, getExternalMediationUpdateHistories
        {"detail: organisation in the query", [] { return detail(u"c1"_s); }, data("{'caseId':'c1','caseNo':'n1'}"),
         u"n1"_s, Wire{"GET", "/order-service/peopleMediate/findByCaseId/c1", "lawyerCoId=co1", {}}},
        {"detail: null data", [] { return detail(u"c1"_s); }, data("null"), u"TypeError"_s, {}},
        {"detail: absent case id", [] { return detail(QString()); }, data("{}"), u"InvalidId"_s, {}},
        {"update history: null organisation as the bare key", histories, data("[{'id':'r1'},{'id':'r2'}]"),
         u"[r1,r2]"_s, Wire{"GET", "/order-service/peopleMediate/findRecordByCaseId/c1", "lawyerCoId", {}}},
        {"update history: object data", histories, data("{'id':'r1'}"), u"[]"_s, {}},
        {"update history: an element that is a text", histories, data("['r1']"), u"TypeError"_s, {}},

        // externalMediateReceiving, externalMediateUpdateRemark
        {"receiving",
         [] { return finished(svc().externalMediateReceiving(u"p1"_s, u"co1"_s, u"调解中心"_s, u"0"_s)); },
         data("'ignored'"), done(),
         Wire{"POST", "/order-service/peopleMediate/receive", std::nullopt,
              j("{'id':'p1','lawyerCoId':'co1','lawyerCoName':'调解中心','role':'0'}")}},
        {"receiving: refused",
         [] { return finished(svc().externalMediateReceiving(u"p1"_s, u"co1"_s, std::nullopt, std::nullopt)); },
         refused("已被领取"), u"NotSuccess: 已被领取"_s, {}},
        {"remark: note id first, null without a note",
         [] { return finished(svc().externalMediateUpdateRemark(u"c1"_s, u"n1"_s, u"已联系"_s, u"co1"_s,
                                                                u"调解中心"_s, std::nullopt)); },
         data("null"), done(),
         Wire{"POST", "/order-service/peopleMediate/mediateContent", std::nullopt,
              j("{'id':null,'content':'已联系','caseId':'c1','caseNo':'n1','mediatorCoId':'co1',"
                "'mediatorCoName':'调解中心'}")}},

        // getExternalMediatePayeeList, getExternalMediatePreviousUpdateInfo
        {"payees", payees, data("{'partyACoId':'a','partyACoName':'甲方'}"), u"甲方"_s,
         Wire{"GET", "/order-service/project/findByCaseId/c1", std::nullopt, {}}},
        {"payees: null data", payees, data("null"), u"TypeError"_s, {}},
        {"previous update: the reply is dropped",
         [] { return finished(svc().getExternalMediatePreviousUpdateInfo(u"c1"_s, u"co1"_s)); },
         data("{'anything':[1,2]}"), done(),
         Wire{"GET", "/order-service/repaymentInfo/findSimpleByCaseId/c1", "lawyerCoId=co1", {}}},
        {"previous update: refused",
         [] { return finished(svc().getExternalMediatePreviousUpdateInfo(u"c1"_s, u"co1"_s)); }, refused(),
         u"NotSuccess: 案件不存在"_s, {}},

        // externalMediateUpdate
        {"update: submitType the number 2", update, data("'r9'"), u"r9"_s,
         Wire{"POST", "/order-service/peopleMediate/submit", std::nullopt,
              j("{'caseId':'c1','caseNo':'n1','lawyerId':'u1','lawyerName':'李四','lawyerCoId':'co1',"
                "'lawyerCoName':'调解中心','submitType':2,'repaymentInfoDto':") +
                  jsonutil::serialize(repayment().toJson()) + j(",'proveAnnexList':[") +
                  jsonutil::serialize(annexes().first().toJson()) + "]}"}},
        {"update: null data", update, data("null"), u"null"_s, {}},
        {"update: a number", update, data("9"), u"TypeError"_s, {}},

        // getExternalMediationReviewList, getExternalMediationReviewCondition
        {"review list: content of review rows", reviewList,
         data("{'content':[{'id':'r1','caseStage':'391'},{'id':'r2','caseStage':'30'}]}"), u"[r1:已完成,r2:调解中]"_s,
         Wire{"POST", "/order-service/peopleMediate/review/findPage", std::nullopt,
              j("{'pageNumber':1,'pageSize':20,'searchExample':{'lawyerCoId':'co1','reviewStatus':'2',"
                "'debtorName':'','role':'0'}}")}},
        {"review list: null data", reviewList, data("null"), u"[]"_s, {}},
        {"review list: a row with a numeric id", reviewList, data("{'content':[{'id':5}]}"), u"TypeError"_s, {}},
        {"review counters: keys 0 and 2 in order", reviewCondition, data("{'0':4,'2':'1'}"), u"[0=4,2=1]"_s,
         Wire{"POST", "/order-service/peopleMediate/findReviewCondition", std::nullopt,
              j("{'lawyerCoId':'co1','role':'-1'}")}},
        {"review counters: null data", reviewCondition, data("null"), u"[]"_s, {}},
        {"review counters: a JSON text of a map", reviewCondition, data("'{\\'3\\':2}'"), u"[3=2]"_s, {}},
        {"review counters: a text that is no map", reviewCondition, data("'[1]'"), u"TypeError"_s, {}},

        // externalMediateCancelReview (the whole reply)
        {"cancel review: query on a PUT without body", [] { return cancelReview(u"rv1"_s); }, data("true"),
         u"200 true"_s, Wire{"PUT", "/order-service/peopleMediate/cancelSubmit/rv1", "caseId=c1&caseStage=21", {}}},
        {"cancel review: refused", [] { return cancelReview(u"rv1"_s); }, refused("已审核"),
         u"NotSuccess: 已审核"_s, {}},
        {"cancel review: absent review id", [] { return cancelReview(QString()); }, data("true"), u"InvalidId"_s,
         {}},
    };
    return table;
}

} // namespace

// Qt Test runs initTestCase() first and then the other slots, calling calls() once for each
// registered row. All of them share the one Platform.
class TestMediateServiceExternal : public QObject {
    Q_OBJECT
private slots:
    // The other slots dereference the pointer without a check, so it has to be set here, before
    // any of them runs.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    // The _data suffix ties this to calls(): Qt Test runs it beforehand to collect the rows.
    void calls_data() { addRows(rows()); }
    void calls() {
        QFETCH(int, row);
        // The index is not range-checked, so calls_data() must register this same table and no
        // other.
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two detail loads in flight at once each complete with their own reply.
    void overlappingCallsGetTheirOwnReply() {
        // The wildcard route matches both ids, and the path ending picks out the request for
        // "slow". Each reply carries its own caseNo, so if the replies were crossed the two texts
        // would be swapped and the comparison would fail.
        _platform->checkOverlapping(
            {"GET", u"/order-service/peopleMediate/findByCaseId/*"_s, testsupport::pathEndsWith(u"/slow"_s),
             data("{'caseNo':'slow'}"), data("{'caseNo':'fast'}")},
            [] { return detail(u"slow"_s); }, [] { return detail(u"fast"_s); }, u"slow"_s, u"fast"_s);
    }

private:
    // Owned by the test object, so it lasts through all rows and goes with that object, while the
    // application object still exists.
    std::unique_ptr<Platform> _platform;
};

// Creates a QCoreApplication without a GUI, so the test needs no display. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMediateServiceExternal)
#include "tst_mediate_service_external.moc"
