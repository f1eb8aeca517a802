// Court-attached mediation: each call's exact request and its result for a normal reply and for
// the reply shapes the platform may send.
#include "net/service/mediate_service.h"
#include "service_call_table.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

MediateService &svc() { return mediateService(); }

// Shared by filter() and reviewList(), whose calls return the same response type. Ids print in
// reply order: m1 and m2 give "[m1,m2]".
QString mediations(const MediateInfoResponse &r) {
    return list(r.content, [](const MediateInfo &m) { return m.mediateId; });
}

// Prints code=number pairs in list order, so a row can check that the order of processNumber is
// kept. {'0':3,'1':'5','9':1} gives "[0=3,1=5,null=1]": a number sent as text is still read, and
// the entry with code 9 stays although its status has no code to print.
QString counters(const QList<CaseReviewCountInfo> &counts) {
    return list(counts, [](const CaseReviewCountInfo &c) {
        return t(caseReviewStatusCode(c.reviewStatus)) + u'=' + QString::number(c.number);
    });
}

// Has to give equal content on every call, since one result goes to the service and another is
// serialised into the expected body. That body writes its own brackets around first(), so a second
// annex here would need a change in the register row too.
QList<CaseAnnex> annexes() {
    FileUploadInfo file;
    file.id = u"f1"_s;
    file.fileSuffix = u"jpg"_s;
    return {CaseAnnex(file, CaseAnnexType::mediated, CaseAnnexSubtype::mediatedDoc)};
}

// Called for both the argument and the expected body, like annexes(). Because the expected part
// comes from toJson(), the row checks where the record sits in the body, not how its fields are
// written.
RepaymentInfo repayment() {
    RepaymentInfo r;
    r.caseNo = u"n1"_s;
    r.repaymentMode = true;
    r.instalmentCount = 3;
    return r;
}

// Passes a ready search example that the body must repeat unchanged, next to page 2 and the
// service's page size of 20. Null data or a bare list gives TypeError.
QCoro::Task<QString> filter() {
    // The parsed value is a temporary; it lives until the whole co_await expression ends, so it
    // also survives the suspension.
    co_return mediations(co_await svc().filterMediateInfo(2, jv("{'mediateStatus':'1','lawyerCoId':'co1'}").as_object()));
}

// The reply calls the count mediateCaseNumber while the field read is caseCount, so this also
// checks the renaming: 5 comes out as "5".
QCoro::Task<QString> condition() {
    const CaseSearchCondition c = co_await svc().getFilterCondition(u"co1"_s, u"0"_s);
    co_return QString::number(c.caseCount);
}

// Prints the case number n1, which differs from the requested m1 and so must come from the reply.
QCoro::Task<QString> detail() { co_return t((co_await svc().getMediateDetail(u"m1"_s)).caseNo); }

// Null data and an object both give an empty list here, where the other lookups of this service
// give TypeError. The tolerance ends at the elements: a text inside the list is still a TypeError.
QCoro::Task<QString> timeLine() {
    const auto steps = co_await svc().getTimeLine(u"c1"_s);
    co_return list(steps, [](const CaseMediateDealTimeLine &s) { return t(s.mediationDate); });
}

// Sends c1 and expects c2, so the text has to come from the reply. A number is not converted: 5
// gives TypeError, as null does.
QCoro::Task<QString> startProcess() { co_return co_await svc().startLitigationProcess(u"c1"_s); }

// Posts to the same path as filter(), but the service itself sets mediateStatus '3' and 40 a page.
// The missing status stays in the body as null and the empty search text as ''.
QCoro::Task<QString> reviewList() {
    co_return mediations(co_await svc().getCaseReviewList(u""_s, u"co1"_s, 1, std::nullopt));
}

// Posts to the same path as condition(), with mediateStatus '3' added by the service.
// processNumber may be an object or a text holding one, so the text form of {'2':4} gives "[2=4]".
// Null, absent or a list gives "[]", but a text holding a list gives TypeError, and so does null
// data.
QCoro::Task<QString> reviewCondition() { co_return counters(co_await svc().getMediateReviewCondition(u"co1"_s)); }

// Prints the same field as detail(), so only the path tells the two calls apart: findReviewById
// here, findById there.
QCoro::Task<QString> reviewDetail() { co_return t((co_await svc().getCaseReviewDetail(u"m1"_s)).caseNo); }

const std::vector<Row> &rows() {
    // mediateReceiving expects a bare array that repeats the mediator in each object, so three ids
    // make three objects. mediateRegister sends m1 as 'id' and leaves 'caseId' null. Its expected
    // text is put together while the table is built, before the call itself runs.
    static const std::vector<Row> table{
        // filterMediateInfo
        {"list: the search example unchanged, 20 a page", filter,
         data("{'content':[{'caseId':'c1','mediateId':'m1'},{'caseId':'c2','mediateId':'m2'}]}"), u"[m1,m2]"_s,
         Wire{"POST", "/order-service/mediate/search/findPage", std::nullopt,
              j("{'pageNumber':2,'pageSize':20,'searchExample':{'mediateStatus':'1','lawyerCoId':'co1'}}")}},
        {"list: null data", filter, data("null"), u"TypeError"_s, {}},
        {"list: list data", filter, data("[]"), u"TypeError"_s, {}},
        {"list: refused", filter, refused("无权查看"), u"NotSuccess: 无权查看"_s, {}},

        // getFilterCondition
        {"filter options", condition, data("{'mediateCaseNumber':5}"), u"5"_s,
         Wire{"POST", "/order-service/mediate/search/findCondition", std::nullopt,
              j("{'lawyerCoId':'co1','mediateStatus':'0'}")}},
        {"filter options: null data", condition, data("null"), u"TypeError"_s, {}},

        // mediateReceiving
        {"receiving: the body is an array, one object per id",
         [] { return finished(svc().mediateReceiving({u"m1"_s, u"m2"_s, u"m3"_s}, u"co1"_s, u"调解中心"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/mediate/batch/mediateReceiving", std::nullopt,
              j("[{'id':'m1','mediatorCoId':'co1','mediatorCoName':'调解中心'},{'id':'m2','mediatorCoId':'co1',"
                "'mediatorCoName':'调解中心'},{'id':'m3','mediatorCoId':'co1','mediatorCoName':'调解中心'}]")}},
        {"receiving: refused", [] { return finished(svc().mediateReceiving({u"m1"_s}, u"co1"_s, std::nullopt)); },
         refused("已被领取"), u"NotSuccess: 已被领取"_s, {}},

        // getMediateDetail, getTimeLine
        {"detail", detail, data("{'mediateId':'m1','caseNo':'n1'}"), u"n1"_s,
         Wire{"GET", "/order-service/mediate/findById/m1", std::nullopt, {}}},
        {"detail: null data", detail, data("null"), u"TypeError"_s, {}},
        {"time line", timeLine, data("[{'mediationDate':'d1'},{'mediationDate':'d2'}]"), u"[d1,d2]"_s,
         Wire{"GET", "/order-service/mediate/getTimeLine/c1", std::nullopt, {}}},
        {"time line: null data", timeLine, data("null"), u"[]"_s, {}},
        {"time line: object data", timeLine, data("{'mediationDate':'d1'}"), u"[]"_s, {}},
        {"time line: an element that is a text", timeLine, data("['d1']"), u"TypeError"_s, {}},

        // mediateRegister
        {"register mediated: case id always null",
         [] { return finished(svc().mediateRegister(annexes(), u"2024-01-05"_s, u"m1"_s, u"391"_s, repayment())); },
         data("{'ignored':1}"), done(),
         Wire{"POST", "/order-service/mediate/mediateRegister", std::nullopt,
              j("{'id':'m1','caseId':null,'mediationStatus':'391','mediationDate':'2024-01-05','note':null,"
                "'repaymentInfo':") +
                  jsonutil::serialize(repayment().toJson()) + j(",'proveAnnexList':[") +
                  jsonutil::serialize(annexes().first().toJson()) + "]}"}},
        {"register without result: optional values null",
         [] { return finished(svc().mediateRegister({}, u"2024-01-06"_s, u"m1"_s, u"380"_s, std::nullopt,
                                                    u"联系不上"_s)); },
         data("null"), done(),
         Wire{"POST", "/order-service/mediate/mediateRegister", std::nullopt,
              j("{'id':'m1','caseId':null,'mediationStatus':'380','mediationDate':'2024-01-06','note':'联系不上',"
                "'repaymentInfo':null,'proveAnnexList':[]}")}},

        // startLitigationProcess
        {"start litigation: a text", startProcess, data("'c2'"), u"c2"_s,
         Wire{"POST", "/order-service/mediate/startProcess", std::nullopt, j("{'caseId':'c1'}")}},
        {"start litigation: null data", startProcess, data("null"), u"TypeError"_s, {}},
        {"start litigation: a number", startProcess, data("5"), u"TypeError"_s, {}},

        // getCaseReviewList, getMediateReviewCondition, getCaseReviewDetail, cancelReview
        {"review list: 40 a page, status 3", reviewList, data("{'content':[{'caseId':'c1','mediateId':'m1'}]}"),
         u"[m1]"_s,
         Wire{"POST", "/order-service/mediate/search/findPage", std::nullopt,
              j("{'pageNumber':1,'pageSize':40,'searchExample':{'mediateStatus':'3','lawyerCoId':'co1',"
                "'reviewStatus':null,'likeSearchStr':''}}")}},
        {"review list: null data", reviewList, data("null"), u"TypeError"_s, {}},
        {"review counters: from processNumber, in order", reviewCondition,
         data("{'processNumber':{'0':3,'1':'5','9':1}}"), u"[0=3,1=5,null=1]"_s,
         Wire{"POST", "/order-service/mediate/search/findCondition", std::nullopt,
              j("{'lawyerCoId':'co1','mediateStatus':'3'}")}},
        {"review counters: processNumber as a JSON text", reviewCondition, data("{'processNumber':'{\\'2\\':4}'}"),
         u"[2=4]"_s, {}},
        {"review counters: processNumber null", reviewCondition, data("{'processNumber':null}"), u"[]"_s, {}},
        {"review counters: processNumber absent", reviewCondition, data("{}"), u"[]"_s, {}},
        {"review counters: processNumber a list", reviewCondition, data("{'processNumber':[1]}"), u"[]"_s, {}},
        {"review counters: processNumber a text that is no map", reviewCondition, data("{'processNumber':'[1]'}"),
         u"TypeError"_s, {}},
        {"review counters: null data", reviewCondition, data("null"), u"TypeError"_s, {}},
        {"review detail", reviewDetail, data("{'caseNo':'n1'}"), u"n1"_s,
         Wire{"GET", "/order-service/mediate/findReviewById/m1", std::nullopt, {}}},
        {"review detail: null data", reviewDetail, data("null"), u"TypeError"_s, {}},
        {"cancel review", [] { return finished(svc().cancelReview(u"m1"_s)); }, data("null"), done(),
         Wire{"POST", "/order-service/mediate/cancelMediate", std::nullopt, j("{'id':'m1'}")}},
        {"cancel review: refused", [] { return finished(svc().cancelReview(u"m1"_s)); }, refused("已审核"),
         u"NotSuccess: 已审核"_s, {}},
    };
    return table;
}

} // namespace

class TestMediateService : public QObject {
    Q_OBJECT
private slots:
    // Must precede the calls, since both test slots use _platform unchecked.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(rows()); }
    void calls() {
        QFETCH(int, row);
        // Runs the callable of one row against the shared platform; the index refers to the vector
        // calls_data() registered.
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two detail loads in flight at once each complete with their own reply.
    void overlappingCallsGetTheirOwnReply() {
        // Copies the id into the closure, which runs after load has returned; detail() would not
        // do, as it is tied to m1.
        const auto load = [](QString id) {
            return [id] { return show(svc().getMediateDetail(id), [](const auto &d) { return t(d.caseNo); }); };
        };
        // The case numbers repeat the ids, so a call that received the other's reply would print
        // the wrong word: slow must read "slow" even when fast is answered first.
        _platform->checkOverlapping({"GET", u"/order-service/mediate/findById/*"_s,
                                     testsupport::pathEndsWith(u"/slow"_s), data("{'caseNo':'slow'}"),
                                     data("{'caseNo':'fast'}")},
                                    load(u"slow"_s), load(u"fast"_s), u"slow"_s, u"fast"_s);
    }

private:
    std::unique_ptr<Platform> _platform;
};

QTEST_GUILESS_MAIN(TestMediateService)
#include "tst_mediate_service.moc"
