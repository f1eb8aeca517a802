// Asset packages, claim applications and contracts: each call's exact request and its result for a
// normal reply and for the reply shapes the platform may send.
#include "net/service/case_service.h"
#include "service_call_table.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

// Shows a package as its id, followed by the application id when there is one: "p1" from a search,
// "p1/a1" from the histories. The parameter hides the helper of the same name, so the call to list
// has to be qualified.
QString packages(const QList<CaseAssetPackageInfo> &list) {
    return servicetest::list(list, [](const CaseAssetPackageInfo &p) {
        return p.applyRecordId ? t(p.id) + u'/' + *p.applyRecordId : t(p.id);
    });
}

// For calls that return the whole reply and not just its data. Status and data are joined, so a
// reply of true reads "200 true" and one without data "200 null".
QString replySummary(const HttpResponse &reply) {
    return QString::number(reply.statusCode) + u' ' + jsonText(reply.data);
}

// Checks two things in one text: the packages found, and what the call has written into the map it
// was given.
QCoro::Task<QString> filterLitigationPackages() {
    // The caller's own map: one key already there keeps its place.
    json::object search = jv("{'likeStr':'张','role':'old'}").as_object();
    // false becomes disposalMode "0", and the nullopt at the end becomes a null assignedLawyerId.
    // The role "0" replaces the "old" already in the map but stays in second place, ahead of the
    // two keys that are added, while likeStr is left as it was.
    const auto result = co_await caseService().filterAssetPackages(false, 1, 100000, u"0"_s, search, std::nullopt);
    // The map is printed after the co_await, so this shows the caller's object as the call left
    // it. Working on a copy would still print role "old" and fail the row.
    co_return packages(result) + QStringLiteral(" map ") + jsonText(search);
}

// The counterpart with an empty map: true becomes disposalMode "1", m1 the assignedLawyerId, and
// the absent role is sent as null. With no role key beforehand, role now comes last in the body.
QCoro::Task<QString> filterExecutionPackages() {
    json::object search;
    const auto result = co_await caseService().filterAssetPackages(true, 2, 20, std::nullopt, search, u"m1"_s);
    co_return packages(result);
}

// The two nullopt arguments must appear in the body as null for status and assignedLawyerId, while
// true becomes disposalMode "1". The text is built from areaNames and caseInfoNumber in the reply;
// the latter arrives as the text '12' and must be read as the number 12.
QCoro::Task<QString> filterCondition() {
    const CaseSearchCondition c =
        co_await caseService().getFilterCondition(std::nullopt, true, u"co1"_s, u"-1"_s, std::nullopt);
    co_return u"areas "_s + QString::number(c.areas.size()) + QStringLiteral(" count ") + QString::number(c.caseCount);
}

// Joins the places with a bar, so how each element was turned into text stays visible: 'A', null,
// 5 and 2.5 give "A|null|5|2.5". An empty list gives an empty text, which is also what object data
// must give.
QCoro::Task<QString> places(QString pkg) {
    co_return (co_await caseService().getAssetJurisdictionalAddresses(pkg)).join(u'|');
}

// The data is printed as JSON, so a text keeps its quotes: 'ok' reads "\"ok\"" and could not be
// mistaken for a bare word. The absent company name is sent as null.
QCoro::Task<QString> receive() {
    co_return jsonText(co_await caseService().litigationReceiving(u"p1"_s, u"co1"_s, std::nullopt));
}

// The places are the first argument but the last key of the body, purposeAreas, where they must
// stay a list in the given order.
QCoro::Task<QString> applyCommit() {
    QStringList places{u"北京"_s, u"上海"_s};
    // a braced list inside co_await trips the compiler
    co_return jsonText(co_await caseService().litigationApplyCommit(places, u"p1"_s, u"co1"_s, u"律所"_s, u"包1"_s));
}

// Asks for page 2 and gives no size; the expected body shows that the service adds a pageSize of
// 20. The result is a list of packages, each carrying the id of its application, so a1 with
// package p1 reads "p1/a1". Applications whose package is null or absent are dropped.
QCoro::Task<QString> histories() { co_return packages(co_await caseService().getCaseApplyHistories(2)); }

// Both ids travel in the query of a POST that has no body. The absent application id becomes the
// bare key: "assetPkgId=p1&applyId".
QCoro::Task<QString> applyDetail() {
    const CaseApplyReceiveDetail d = co_await caseService().getCaseApplyDetail(std::nullopt, u"p1"_s);
    co_return t(d.applyRecordId);
}

// Keeps "no rank" apart from rank 0. The text '7' gives 7, 7.9 is cut to 7 and the unreadable 'x'
// gives 0, whereas null and a map give no value and read "null".
QCoro::Task<QString> rank(std::optional<QString> id) {
    const auto r = co_await caseService().getCaseApplyRank(id);
    co_return r ? QString::number(*r) : u"null"_s;
}

// A null QString must be turned down with InvalidId, although the reply prepared for that row is a
// normal one.
QCoro::Task<QString> cancel(QString id) { co_return replySummary(co_await caseService().cancelApply(id)); }

// Reads the first annex and nothing after it: a text as second element does no harm, but as first
// element it is a TypeError. If the first annex has a null fileId the result is "null", even when
// the second one has a file.
QCoro::Task<QString> contractId() { co_return t(co_await caseService().getContractId(u"p1"_s)); }

// The two files are filled differently, one with a name and one with a size, to show that unset
// fields keep their keys. Each file must be written with the same six keys, those not set here
// being null.
QCoro::Task<QString> uploadContract() {
    FileUploadInfo a;
    a.id = u"11"_s;
    a.fileName = u"a.pdf"_s;
    FileUploadInfo b;
    b.id = u"12"_s;
    b.fileSize = 5;
    // The list is a named variable in the coroutine frame, so it lives until the co_await below
    // has finished. Its order, 11 before 12, is the order expected under fileInfos.
    QList<FileUploadInfo> files{a, b};
    co_return replySummary(co_await caseService().uploadContract(u"a1"_s, files));
}

// The platform's fileId ends up as the id of the FileUploadInfo, so fileId 'f1' with the name
// 'c.pdf' reads "f1:c.pdf".
QCoro::Task<QString> uploadedContract() {
    const auto files = co_await caseService().getUploadedContract(u"a1"_s);
    co_return list(files, [](const FileUploadInfo &f) { return t(f.id) + u':' + t(f.fileName); });
}

// Used by the filter rows and by the overlap test, so that both expect the same address. The
// overlap test converts it with fromLatin1, so it has to stay within Latin-1.
const QByteArray kFindPage = "/order-service/assetPackage/condition/findPage";

// The index that calls_data hands out is a position in this table, so calls has to read the very
// same one. A row's lambda or function runs when the row is tested, not when the table is built.
const std::vector<Row> &rows() {
    // Search results and histories are read from 'content'; when a search has none, or it is not a
    // list, the result is empty rather than an error. For ids in a path, "a/b?c#d %" becomes
    // "a%2Fb%3Fc%23d%20%25". An empty id or ".." is turned down instead, since escaping leaves
    // both unchanged and ".." would mean one level up.
    static const std::vector<Row> table{
        // filterAssetPackages
        {"filter: flags as texts, caller's map filled in place", filterLitigationPackages,
         data("{'content':[{'id':'p1'},{'id':'p2'}],'totalElements':2}"),
         u"[p1,p2] map {\"likeStr\":\"张\",\"role\":\"0\",\"disposalMode\":\"0\",\"assignedLawyerId\":null}"_s,
         Wire{"POST", kFindPage, std::nullopt,
              j("{'pageNumber':1,'pageSize':100000,'searchExample':{'likeStr':'张','role':'0','disposalMode':'0',"
                "'assignedLawyerId':null}}")}},
        {"filter: execution list and a member's packages", filterExecutionPackages, data("{'content':[]}"), u"[]"_s,
         Wire{"POST", kFindPage, std::nullopt,
              j("{'pageNumber':2,'pageSize':20,'searchExample':{'disposalMode':'1','assignedLawyerId':'m1',"
                "'role':null}}")}},
        {"filter: null data", filterExecutionPackages, data("null"), u"[]"_s, {}},
        {"filter: data without content", filterExecutionPackages, data("{'records':[{'id':'p1'}]}"), u"[]"_s, {}},
        {"filter: content not a list", filterExecutionPackages, data("{'content':'p1'}"), u"[]"_s, {}},
        {"filter: an element that is a text", filterExecutionPackages, data("{'content':[{'id':'p1'},'p2']}"),
         u"TypeError"_s, {}},
        {"filter: refused", filterExecutionPackages, refused(), u"NotSuccess: 案件不存在"_s, {}},

        // getFilterCondition
        {"condition: five keys in order, nulls kept", filterCondition,
         data("{'areaNames':[{'partyACoId':'a1','partyACoName':'北京'}],'caseInfoNumber':'12'}"), u"areas 1 count 12"_s,
         Wire{"POST", "/order-service/assetPackage/condition", std::nullopt,
              j("{'lawyerCoId':'co1','status':null,'disposalMode':'1','assignedLawyerId':null,'role':'-1'}")}},
        {"condition: null data", filterCondition, data("null"), u"TypeError"_s, {}},
        {"condition: list data", filterCondition, data("[]"), u"TypeError"_s, {}},

        // getAssetJurisdictionalAddresses
        {"places: every element as text", [] { return places(u"p1"_s); }, data("['A',null,5,2.5]"), u"A|null|5|2.5"_s,
         Wire{"GET", "/order-service/assetPackage/findCaseDomicileByAssetPkgId/p1", std::nullopt, {}}},
        {"places: an id with path characters stays one segment", [] { return places(u"a/b?c#d %"_s); }, data("[]"),
         u""_s, Wire{"GET", "/order-service/assetPackage/findCaseDomicileByAssetPkgId/a%2Fb%3Fc%23d%20%25",
                     std::nullopt, {}}},
        {"places: object data", [] { return places(u"p1"_s); }, data("{'0':'A'}"), u""_s, {}},
        {"places: empty id", [] { return places(u""_s); }, data("[]"), u"InvalidId"_s, {}},
        {"places: dot-dot id", [] { return places(u".."_s); }, data("[]"), u"InvalidId"_s, {}},

        // litigationReceiving, litigationApplyCommit
        {"receive: body and data", receive, data("'ok'"), u"\"ok\""_s,
         Wire{"POST", "/order-service/assetPackage/receiving", std::nullopt,
              j("{'id':'p1','lawyerCoId':'co1','lawyerCoName':null}")}},
        {"receive: refused", receive, refused("已被领取"), u"NotSuccess: 已被领取"_s, {}},
        {"apply: places as a list of texts", applyCommit, data("null"), u"null"_s,
         Wire{"POST", "/order-service/assetPkgApply/applyCommit", std::nullopt,
              j("{'assetPkgId':'p1','pkgName':'包1','applierCoId':'co1','applierCoName':'律所',"
                "'purposeAreas':['北京','上海']}")}},

        // getCaseApplyHistories
        {"histories: applications without a package are left out", histories,
         data("{'content':[{'id':'a1','assetPackage':{'id':'p1'}},{'id':'a2','assetPackage':null},{'id':7},"
              "{'id':'a4','assetPackage':{'id':'p4'}}]}"),
         u"[p1/a1,p4/a4]"_s,
         Wire{"POST", "/order-service/assetPkgApply/searchAppPage", std::nullopt,
              j("{'pageNumber':2,'pageSize':20}")}},
        {"histories: null data", histories, data("null"), u"[]"_s, {}},
        {"histories: an application id that is a number", histories,
         data("{'content':[{'id':7,'assetPackage':{'id':'p1'}}]}"), u"TypeError"_s, {}},
        {"histories: a package that is a text", histories, data("{'content':[{'id':'a1','assetPackage':'p1'}]}"),
         u"TypeError"_s, {}},
        {"histories: an element that is a text", histories, data("{'content':['a1']}"), u"TypeError"_s, {}},

        // getCaseApplyDetail, getCaseApplyRank
        {"detail: everything in the query, no body", applyDetail, data("{'applyRecordId':'a1'}"), u"a1"_s,
         Wire{"POST", "/order-service/assetPkgApply/findDetailByAssetPkgIdApp", "assetPkgId=p1&applyId", {}}},
        {"detail: null data", applyDetail, data("null"), u"TypeError"_s, {}},
        {"rank: a text", [] { return rank(u"a1"_s); }, data("'7'"), u"7"_s,
         Wire{"POST", "/order-service/assetPkgApply/findRealOrderNum", "id=a1", {}}},
        {"rank: absent id as the bare key", [] { return rank(std::nullopt); }, data("7.9"), u"7"_s,
         Wire{"POST", "/order-service/assetPkgApply/findRealOrderNum", "id", {}}},
        {"rank: unreadable text", [] { return rank(u"a1"_s); }, data("'x'"), u"0"_s, {}},
        {"rank: null", [] { return rank(u"a1"_s); }, data("null"), u"null"_s, {}},
        {"rank: a map", [] { return rank(u"a1"_s); }, data("{'n':7}"), u"null"_s, {}},

        // cancelApply (the whole reply)
        {"cancel: whole reply", [] { return cancel(u"a1"_s); }, data("true"), u"200 true"_s,
         Wire{"GET", "/order-service/assetPkgApply/cancel/a1", std::nullopt, {}}},
        {"cancel: refused", [] { return cancel(u"a1"_s); }, refused("不可取消"), u"NotSuccess: 不可取消"_s, {}},
        {"cancel: absent id", [] { return cancel(QString()); }, data("true"), u"InvalidId"_s, {}},

        // getContractId
        {"contract id: the first annex only", contractId, data("[{'fileId':'f1'},'not read']"), u"f1"_s,
         Wire{"GET", "/order-service/assetPackageAnnex/findByAssetPackageId/p1", std::nullopt, {}}},
        {"contract id: empty list", contractId, data("[]"), u"null"_s, {}},
        {"contract id: data not a list", contractId, data("{'fileId':'f1'}"), u"null"_s, {}},
        {"contract id: first annex without a file", contractId, data("[{'fileId':null},{'fileId':'f2'}]"),
         u"null"_s, {}},
        {"contract id: first element a text", contractId, data("['f1']"), u"TypeError"_s, {}},

        // uploadContract (the whole reply), getUploadedContract
        {"upload contract: files through their writer, in order", uploadContract, data("null"), u"200 null"_s,
         Wire{"POST", "/order-service/assetPkgApply/contractSign", std::nullopt,
              j("{'id':'a1','fileInfos':[{'id':'11','fileName':'a.pdf','fileSuffix':null,'fileSize':null,"
                "'fileUrl':null,'createTime':null},{'id':'12','fileName':null,'fileSuffix':null,'fileSize':5,"
                "'fileUrl':null,'createTime':null}]}")}},
        {"upload contract: refused", uploadContract, refused("合同无效"), u"NotSuccess: 合同无效"_s, {}},
        {"uploaded contract: files", uploadedContract, data("[{'fileId':'f1','fileName':'c.pdf'}]"), u"[f1:c.pdf]"_s,
         Wire{"GET", "/order-service/assetPkgApplyContractAnnex/findByAssetPkgApplyId/a1", std::nullopt, {}}},
        {"uploaded contract: null data", uploadedContract, data("null"), u"[]"_s, {}},
        {"uploaded contract: an element that is a text", uploadedContract, data("['f1']"), u"TypeError"_s, {}},
    };
    return table;
}

} // namespace

class TestCaseServicePackages : public QObject {
    Q_OBJECT
private slots:
    // Has to come before the rows are run, as _platform is empty until then. Qt Test guarantees
    // this by calling initTestCase first.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(rows()); }
    // Runs once for each row added by calls_data. The index is cast because a vector is indexed
    // with an unsigned type.
    void calls() {
        QFETCH(int, row);
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two searches in flight at once each complete with their own reply, whatever order they end in.
    void overlappingCallsGetTheirOwnReply() {
        // Each search gets its own map because the call writes its keys into it. The lambdas
        // capture both by reference, so the two calls must have ended before this function
        // returns.
        json::object a, b;
        // Both requests go to the same address, so the body has to tell them apart. The comma
        // after the 1 keeps the pattern from also matching pages such as 10 or 12. Page 1 gets the
        // reply "first" and page 2 the reply "second".
        _platform->checkOverlapping(
            {"POST", QString::fromLatin1(kFindPage), testsupport::bodyContains("\"pageNumber\":1,"),
             data("{'content':[{'id':'first'}]}"), data("{'content':[{'id':'second'}]}")},
            [&] {
                return show(caseService().filterAssetPackages(false, 1, 20, std::nullopt, a, std::nullopt), packages);
            },
            [&] {
                // Differs from the first search in its page number and its map, so the page number
                // is what the pattern above can go by.
                return show(caseService().filterAssetPackages(false, 2, 20, std::nullopt, b, std::nullopt), packages);
            },
            u"[first]"_s, u"[second]"_s);
    }

private:
    std::unique_ptr<Platform> _platform;
};

QTEST_GUILESS_MAIN(TestCaseServicePackages)
#include "tst_case_service_packages.moc"
