// Case details, time lines, documents and templates: each call's exact request and its result for
// a normal reply and for the reply shapes the platform may send.
#include "net/service/case_service.h"
#include "service_call_table.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

// Reduces the steps to their createTime values, so the text shows both their number and their
// order: steps t1 and t2 give "[t1,t2]", and no steps give "[]".
QString timeLine(const QList<CaseLitigationDealTimeLine> &steps) {
    return list(steps, [](const CaseLitigationDealTimeLine &s) { return t(s.createTime); });
}

// Pairs the name of a group with the size of its evidenceDetails. A group with two documents reads
// "起诉材料:2", and one whose reply has no evidenceDetails key is still listed, as "A:0".
QString catalogue(const QList<CaseDocTemplateInfo> &groups) {
    return list(groups, [](const CaseDocTemplateInfo &g) {
        return t(g.name) + u':' + QString::number(g.evidenceDetails.size());
    });
}

// The id is taken by value so that it is copied into the coroutine frame. The table's lambdas pass
// a temporary that is gone once they return, and a reference to it would dangle when the coroutine
// resumes later.
QCoro::Task<QString> caseInfo(QString id) { co_return t((co_await caseService().getCaseInfo(id)).caseNo); }

// The reply's data is not looked at: "done" just means that the co_await returned without
// throwing. A refused reply must leave the coroutine before that point, which is why its row
// expects the error text instead.
QCoro::Task<QString> startExecution(QString id) {
    co_await caseService().startExecution(id);
    co_return u"done"_s;
}

QCoro::Task<QString> timeline() { co_return timeLine(co_await caseService().getTimeline(u"c1"_s)); }
QCoro::Task<QString> timelinePass() { co_return timeLine(co_await caseService().getTimelinePass(u"c1"_s)); }

// The evidence project is the last path segment, so nullopt must end in InvalidId even though the
// parameter is optional. The nullopt in the middle is the case id, which is expected in the query
// as a bare key: "assetPkgId=p1&caseId".
QCoro::Task<QString> caseDocs(std::optional<QString> evidence) {
    co_return catalogue(co_await caseService().getCaseDocTemplateList(u"p1"_s, std::nullopt, evidence));
}

QCoro::Task<QString> packageDocs() {
    co_return catalogue(co_await caseService().getAssetPackageDocTemplateList(u"p1"_s, u"e1"_s));
}

// Joins both fields, "s1" and "zip" giving "s1.zip", so losing or swapping either one changes the
// text.
QCoro::Task<QString> sample() {
    const CaseDocSample s = co_await caseService().getGroupVolumeSample(u"p1"_s, u"e1"_s);
    co_return t(s.sampleFileId) + u'.' + t(s.sampleFileSuffix);
}

QCoro::Task<QString> templateDetail() { co_return t((co_await caseService().getTemplateDetail(u"d1"_s)).fileId); }

// The expected body lists all three documents in order and tells the selected one by its need
// flag, so sending just the selected ones would fail the row.
QCoro::Task<QString> saveSelected() {
    QList<CaseDocTemplateDetail> details(3);
    for (int i = 0; i < 3; ++i) {
        details[i].id = u"d"_s + QString::number(i + 1);
        details[i].code = u"C"_s + QString::number(i + 1);
    }
    // The other two documents are left at their default, which must reach the body as false and
    // not as a missing key.
    details[1].need = true;
    // An absent code must keep its key in the body, as 'code':null for d3.
    details[2].code.reset();
    co_await caseService().saveSelectedDoc(u"p1"_s, details, u"e1"_s);
    co_return u"done"_s;
}

QCoro::Task<QString> replaceAsset() {
    // Most of these arguments are texts, so the compiler cannot notice two that are swapped. Their
    // distinct values can: cat1 must arrive as catalogId, d1 as id and e1 as projectEvidenceId.
    // The final nullopt is the project id, sent as null.
    const CaseDocTemplateDetail d = co_await caseService().replaceAssetDocTemplate(
        u"p1"_s, u"cat1"_s, u"f9"_s, u"起诉状.pdf"_s, 2048, u"pdf"_s, u"http://f/9"_s, u"d1"_s, u"e1"_s, std::nullopt);
    co_return t(d.fileId);
}

QCoro::Task<QString> replaceCase() {
    // The three nullopt arguments must still appear in the body, as null under name, fileSize and
    // fileUrl. Here the project id is given, so pr1 fills the key that the package variant sends
    // as null.
    const CaseDocTemplateDetail d =
        co_await caseService().replaceCaseDocTemplate(u"p1"_s, u"c1"_s, u"cat1"_s, u"f9"_s, std::nullopt, std::nullopt,
                                                      u"pdf"_s, std::nullopt, u"d1"_s, u"e1"_s, u"pr1"_s);
    co_return t(d.fileId);
}

// Hands calls_data and calls the same table, since calls finds its row by index. An entry holds a
// name, the call to start, the platform's reply, the expected text and the expected request. Calls
// that need an argument are wrapped in a lambda, so that building the table starts nothing.
const std::vector<Row> &rows() {
    // Built on first use and kept until the program ends, so references to its rows stay valid.
    // Null data is a TypeError where one object is read, but an empty list where a list is read. A
    // single element of the wrong kind fails the whole list. In a path, "../x/y" becomes
    // "..%2Fx%2Fy": the slashes are escaped and the dots stay.
    static const std::vector<Row> table{
        // getCaseInfo
        {"case info", [] { return caseInfo(u"c1"_s); }, data("{'caseId':'c1','caseNo':'(2024)京01'}"),
         u"(2024)京01"_s, Wire{"GET", "/order-service/orderCase/findByCaseId/c1", std::nullopt, {}}},
        {"case info: null data", [] { return caseInfo(u"c1"_s); }, data("null"), u"TypeError"_s, {}},
        {"case info: list data", [] { return caseInfo(u"c1"_s); }, data("[]"), u"TypeError"_s, {}},
        {"case info: an id with a slash stays one segment", [] { return caseInfo(u"../x/y"_s); },
         data("{'caseNo':'n'}"), u"n"_s, Wire{"GET", "/order-service/orderCase/findByCaseId/..%2Fx%2Fy", std::nullopt, {}}},
        {"case info: absent id", [] { return caseInfo(QString()); }, data("{}"), u"InvalidId"_s, {}},

        // startExecution
        {"start execution: path only", [] { return startExecution(u"c1"_s); }, data("{'ignored':true}"), u"done"_s,
         Wire{"PUT", "/order-service/assetExecution/startExecution/c1", std::nullopt, {}}},
        {"start execution: refused", [] { return startExecution(u"c1"_s); }, refused("案件已执行"),
         u"NotSuccess: 案件已执行"_s, {}},

        // getTimeline, getTimelinePass
        {"time line", timeline, data("[{'operateCode':'11','createTime':'t1'},{'createTime':'t2'}]"), u"[t1,t2]"_s,
         Wire{"GET", "/order-service/caseLog/getTimeline/c1", std::nullopt, {}}},
        {"time line: null data", timeline, data("null"), u"[]"_s, {}},
        {"time line: object data", timeline, data("{'createTime':'t1'}"), u"[]"_s, {}},
        {"time line: an element that is a text", timeline, data("[{'createTime':'t1'},'t2']"), u"TypeError"_s, {}},
        {"passed time line", timelinePass, data("[{'createTime':'t1'}]"), u"[t1]"_s,
         Wire{"GET", "/order-service/caseLog/getTimelinePass/c1", std::nullopt, {}}},

        // getCaseDocTemplateList, getAssetPackageDocTemplateList
        {"case documents: ids in the query, null as the bare key", [] { return caseDocs(u"e1"_s); },
         data("[{'name':'起诉材料','evidenceDetails':[{'id':'d1'},{'id':'d2'}]}]"), u"[起诉材料:2]"_s,
         Wire{"GET", "/order-service/evidenceCatalog/caseFindRootAndDetail/e1", "assetPkgId=p1&caseId", {}}},
        {"case documents: absent evidence project", [] { return caseDocs(std::nullopt); }, data("[]"),
         u"InvalidId"_s, {}},
        {"case documents: object data", [] { return caseDocs(u"e1"_s); }, data("{'name':'x'}"), u"[]"_s, {}},
        {"case documents: an element that is a text", [] { return caseDocs(u"e1"_s); }, data("['x']"),
         u"TypeError"_s, {}},
        {"package documents", packageDocs, data("[{'name':'A'},{'name':'B','evidenceDetails':[{'id':'d1'}]}]"),
         u"[A:0,B:1]"_s,
         Wire{"GET", "/order-service/evidenceCatalog/assetPkgFindRootAndDetail/e1", "assetPkgId=p1", {}}},
        {"package documents: null data", packageDocs, data("null"), u"[]"_s, {}},

        // getGroupVolumeSample, getTemplateDetail
        {"sample file", sample, data("{'sampleFileId':'s1','sampleFileSuffix':'zip'}"), u"s1.zip"_s,
         Wire{"GET", "/order-service/projectEvidence/findSampleFileById/e1", "assetPkgId=p1", {}}},
        {"sample file: null data", sample, data("null"), u"TypeError"_s, {}},
        {"template detail", templateDetail, data("{'id':'d1','fileId':'f1'}"), u"f1"_s,
         Wire{"GET", "/order-service/evidenceDetail/findByDetailId/d1", std::nullopt, {}}},
        {"template detail: text data", templateDetail, data("'d1'"), u"TypeError"_s, {}},

        // saveSelectedDoc
        {"save selection: every document with its need flag", saveSelected, data("null"), u"done"_s,
         Wire{"POST", "/order-service/evidenceDetail/assetSelect", std::nullopt,
              j("{'assetPkgId':'p1','detailList':[{'id':'d1','code':'C1','need':false},{'id':'d2','code':'C2',"
                "'need':true},{'id':'d3','code':null,'need':false}],'projectEvidenceId':'e1'}")}},
        {"save selection: refused", saveSelected, refused("保存失败"), u"NotSuccess: 保存失败"_s, {}},

        // replaceAssetDocTemplate, replaceCaseDocTemplate
        {"replace package document", replaceAsset, data("{'id':'d1','fileId':'f9'}"), u"f9"_s,
         Wire{"POST", "/order-service/evidenceDetail/assetPkgReplace", std::nullopt,
              j("{'id':'d1','assetPkgId':'p1','projectEvidenceId':'e1','fileId':'f9','catalogId':'cat1',"
                "'projectId':null,'name':'起诉状.pdf','fileSuffix':'pdf','fileUrl':'http://f/9','fileSize':2048}")}},
        {"replace package document: null data", replaceAsset, data("null"), u"TypeError"_s, {}},
        {"replace case document: trailing slash, nulls kept", replaceCase, data("{'fileId':'f9'}"), u"f9"_s,
         Wire{"POST", "/order-service/evidenceDetail/caseReplace/", std::nullopt,
              j("{'id':'d1','assetPkgId':'p1','caseId':'c1','projectEvidenceId':'e1','fileId':'f9',"
                "'catalogId':'cat1','projectId':'pr1','name':null,'fileSuffix':'pdf','fileUrl':null,"
                "'fileSize':null}")}},
        {"replace case document: refused", replaceCase, refused("文件无效"), u"NotSuccess: 文件无效"_s, {}},
    };
    return table;
}

} // namespace

class TestCaseServiceDetails : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the test functions, so _platform is set when they use it. The
    // rows and the overlap test share this one object.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    // Qt Test calls this first and then runs calls once for each data row. The column must be an
    // int named "row", because QFETCH looks it up by that name and type.
    void calls_data() { addRows(rows()); }
    void calls() {
        QFETCH(int, row);
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two detail loads in flight at once each complete with their own case.
    void overlappingCallsGetTheirOwnReply() {
        // The path pattern matches both requests, and the ending "/slow" tells them apart. The
        // replies, the calls and the expected texts are all given in the order slow, fast, and
        // must be kept in step.
        _platform->checkOverlapping(
            {"GET", u"/order-service/orderCase/findByCaseId/*"_s, testsupport::pathEndsWith(u"/slow"_s),
             data("{'caseNo':'slow'}"), data("{'caseNo':'fast'}")},
            [] { return caseInfo(u"slow"_s); }, [] { return caseInfo(u"fast"_s); }, u"slow"_s, u"fast"_s);
    }

private:
    std::unique_ptr<Platform> _platform;
};

// Runs the slots under a QCoreApplication, which gives an event loop without needing a display.
// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCaseServiceDetails)
#include "tst_case_service_details.moc"
