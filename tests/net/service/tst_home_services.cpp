// Home page services: banners, scroll panel, showcase cases, news and notices, earnings totals and
// case-status counters, each checked on the wire and on its reply shapes.
#include "net/service/case_status_service.h"
#include "net/service/expenditure_service.h"
#include "net/service/information_service.h"
#include "net/service/system_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// Supplies the rows that calls() runs. A row pairs a name and a callable making the service call
// with the reply to give, the text expected back and the request expected on the wire. The vector
// is built on first use and kept, so calls_data() and calls() see the same rows at the same
// indices.
const std::vector<Row> &table() {
    // The immediately invoked lambda lets rows share local helpers while the vector stays a
    // once-initialised static. Its locals are gone by the time a row runs, so the stored callables
    // must hold copies, as [type], [id] and [=] do; a capture by reference would dangle.
    static const std::vector<Row> cases = [] {
        // Only the list size is printed. Null data and an object both read as an empty list, "0",
        // while a text element inside a list gives TypeError.
        auto banners = [] { return show(systemService().getHomeBanner(), count<QList<BannerInfo>>); };
        // Prints the number of items, then the first id: one item n1 gives "1 n1", and an empty
        // list gives "0" because the isEmpty test keeps l[0] from being read. Without a type the
        // body still carries 'type':null. Unlike the banner call, null or object data is a
        // TypeError here.
        auto infoList = [](std::optional<QString> type) {
            return [type] {
                return show(informationService().getInformationList(1, 8, type),
                            [](const QList<InformationInfo> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].id); });
            };
        };
        // Page 2 comes from this argument, the page size of 20 from the service. Items are read
        // from 'content': null data or an object without that key gives 0, but a bare list gives
        // TypeError.
        auto coop = [] { return show(systemService().cooperationCaseInfo(2), count<QList<CooperationCase>>); };
        // QString::number prints a double with six significant digits and no zero fraction, so 3
        // reads "3" and 12.5 reads "12.5". A sample of 1000000 would read "1e+06", so keep new
        // amounts short. The reply must hold a JSON number: the text '12.5' and null give
        // TypeError.
        auto amount = [](std::optional<QString> id) {
            return [id] { return show(expenditureService().getPaymentAmount(id), [](double v) { return QString::number(v); }); };
        };
        // The blank is printed even when the title is empty, which is why rows whose reply has
        // only an id expect "7 " or "9 ".
        auto infoTitle = [](const InformationInfo &i) { return i.id + " " + i.title; };
        const char *bannerPath = "/order-service/appBanners/getAll";
        const char *listPath = "/user-service/informationI/loadInformationByPageDesc";
        const char *coopPath = "/admin-service/vCaseInfo/app/findPage";
        // Has to agree with the argument 2 in coop; changing one without the other breaks the four
        // showcase rows.
        const char *coopBody = "{'pageNumber':2,'pageSize':20,'searchExample':{}}";
        // An id goes into the path as one encoded segment: ../x?y#z becomes ..%2Fx%3Fy%23z, so its
        // slash, question mark and hash cannot change the route. An absent news id ends in
        // InvalidId with no request, but an empty organisation id is still sent and leaves the
        // path ending in a slash.
        return std::vector<Row>{
            {"banners", banners, data("[{'fileId':'f1','articleAddress':'a'},{'fileId':'f2','articleAddress':'b'}]"),
             "2", Wire{"GET", bannerPath, std::nullopt, {}}},
            {"banners null data", banners, data("null"), "0", Wire{"GET", bannerPath, std::nullopt, {}}},
            {"banners map data", banners, data("{'a':1}"), "0", Wire{"GET", bannerPath, std::nullopt, {}}},
            {"banners text element", banners, data("[{'fileId':'f1'},'x']"), "TypeError",
             Wire{"GET", bannerPath, std::nullopt, {}}},
            {"banners envelope error", banners, refused("忙"), "NotSuccess: 忙",
             Wire{"GET", bannerPath, std::nullopt, {}}},
            {"scroll panel",
             [] { return show(systemService().cooperationScrollPanel(), count<QList<CooperationScrollPanel>>); },
             data("[{'content':'c'}]"), "1",
             Wire{"GET", "/admin-service/scrollPanel/findAllEffective", std::nullopt, {}}},
            {"showcase cases", coop, data("{'content':[{'id':'c1'},{'id':'c2'}]}"), "2",
             Wire{"POST", coopPath, std::nullopt, j(coopBody)}},
            {"showcase cases null data", coop, data("null"), "0", Wire{"POST", coopPath, std::nullopt, j(coopBody)}},
            {"showcase cases without content", coop, data("{'total':0}"), "0",
             Wire{"POST", coopPath, std::nullopt, j(coopBody)}},
            {"showcase cases list data", coop, data("[]"), "TypeError",
             Wire{"POST", coopPath, std::nullopt, j(coopBody)}},
            {"news list without type", infoList(std::nullopt), data("[{'id':'n1','title':'t'}]"), "1 n1",
             Wire{"POST", listPath, std::nullopt, j("{'pageNumber':1,'pageSize':8,'searchExample':{'type':null}}")}},
            {"notice list", infoList(QStringLiteral("1")), data("[]"), "0",
             Wire{"POST", listPath, std::nullopt, j("{'pageNumber':1,'pageSize':8,'searchExample':{'type':'1'}}")}},
            {"news list null data", infoList(std::nullopt), data("null"), "TypeError",
             Wire{"POST", listPath, std::nullopt, j("{'pageNumber':1,'pageSize':8,'searchExample':{'type':null}}")}},
            {"news list map data", infoList(std::nullopt), data("{'content':[]}"), "TypeError",
             Wire{"POST", listPath, std::nullopt, j("{'pageNumber':1,'pageSize':8,'searchExample':{'type':null}}")}},
            {"one news item", [=] { return show(informationService().information(QStringLiteral("7")), infoTitle); },
             data("{'id':'7','title':'标题'}"), "7 标题",
             Wire{"GET", "/user-service/informationI/getInformationById/7", std::nullopt, {}}},
            {"news id is one path segment",
             [=] { return show(informationService().information(QStringLiteral("../x?y#z")), infoTitle); },
             data("{'id':'7'}"), "7 ",
             Wire{"GET", "/user-service/informationI/getInformationById/..%2Fx%3Fy%23z", std::nullopt, {}}},
            {"absent news id sends nothing",
             [=] { return show(informationService().information(std::nullopt), infoTitle); },
             {},
             "InvalidId",
             nothingSent()},
            {"newest notice",
             [=] { return show(informationService().noticeInformation(QStringLiteral("c1")), infoTitle); },
             data("{'id':'9','title':'通知'}"), "9 通知",
             Wire{"GET", "/user-service/informationI/getLastInformation/c1", std::nullopt, {}}},
            {"newest notice without organisation",
             [=] { return show(informationService().noticeInformation(QString()), infoTitle); }, data("{'id':'9'}"),
             "9 ", Wire{"GET", "/user-service/informationI/getLastInformation/", std::nullopt, {}}},
            {"newest notice null data",
             [=] { return show(informationService().noticeInformation(QStringLiteral("c1")), infoTitle); },
             data("null"), "TypeError",
             Wire{"GET", "/user-service/informationI/getLastInformation/c1", std::nullopt, {}}},
            {"read mark",
             [] {
                 // The call returns the response itself, so the status code is checked and null
                 // data is no error. The trailing true in the path comes from the service, as only
                 // the id is passed.
                 return show(informationService().readInformation(QStringLiteral("42")),
                             [](const HttpResponse &r) { return QString::number(r.statusCode); });
             },
             data("null"), "200", Wire{"GET", "/user-service/informationI/updateReadeNum/42/true", std::nullopt, {}}},
            {"unlike",
             [] {
                 // The flag comes first in the call but last in the path: false with 42 gives
                 // /42/false.
                 return show(informationService().praiseInformation(false, QStringLiteral("42")),
                             [](const HttpResponse &r) { return QString::number(r.statusCode); });
             },
             data("null"), "200", Wire{"GET", "/user-service/informationI/updateLikes/42/false", std::nullopt, {}}},
            {"like",
             [] {
                 return show(informationService().praiseInformation(true, QStringLiteral("42")),
                             [](const HttpResponse &r) { return QString::number(r.statusCode); });
             },
             data("null"), "200", Wire{"GET", "/user-service/informationI/updateLikes/42/true", std::nullopt, {}}},
            {"payment amount", amount(QStringLiteral("c1")), data("12.5"), "12.5",
             Wire{"GET", "/order-service/expenditureBill/getPaymentAmount/c1", std::nullopt, {}}},
            {"payment amount whole number", amount(QStringLiteral("c1")), data("3"), "3",
             Wire{"GET", "/order-service/expenditureBill/getPaymentAmount/c1", std::nullopt, {}}},
            {"payment amount as text", amount(QStringLiteral("c1")), data("'12.5'"), "TypeError",
             Wire{"GET", "/order-service/expenditureBill/getPaymentAmount/c1", std::nullopt, {}}},
            {"payment amount null", amount(QStringLiteral("c1")), data("null"), "TypeError",
             Wire{"GET", "/order-service/expenditureBill/getPaymentAmount/c1", std::nullopt, {}}},
            {"total amount",
             [] {
                 return show(expenditureService().getAllPaymentAmount(QStringLiteral("c1")),
                             [](double v) { return QString::number(v); });
             },
             data("100"), "100",
             Wire{"GET", "/order-service/expenditureBill/getAllPaymentAmount/c1", std::nullopt, {}}},
            {"case-status counters",
             [] {
                 return show(caseStatusService().getCaseInfoByEmployee(QStringLiteral("c1")),
                             [](const CaseStatusInfo &i) { return QString::number(i.caseSendStatus); });
             },
             data("{'caseSendStatus':4}"), "4",
             Wire{"GET", "/order-service/caseInfoI/getCaseInfoByEmployee/c1", std::nullopt, {}}},
            {"case-status counters list data",
             [] {
                 // An empty list is not taken for an object with default counters, so the result
                 // is TypeError and not "0".
                 return show(caseStatusService().getCaseInfoByEmployee(QStringLiteral("c1")),
                             [](const CaseStatusInfo &i) { return QString::number(i.caseSendStatus); });
             },
             data("[]"), "TypeError",
             Wire{"GET", "/order-service/caseInfoI/getCaseInfoByEmployee/c1", std::nullopt, {}}},
        };
    }();
    return cases;
}
} // namespace

// Qt Test pairs calls_data() with calls() by the name suffix, so the two slots must be renamed
// together.
class TestHomeServices : public QObject {
    Q_OBJECT

private slots:
    // Has to run before the other slots, which use _platform without a null check; Qt Test calls
    // initTestCase() first.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        // The index is only meaningful for the vector that calls_data() handed to addRows.
        _platform->run(table()[size_t(row)]);
    }

    // Two overlapping requests of one method each complete with their own reply, even when the
    // replies arrive in the opposite order.
    void overlappingCallsKeepTheirReplies() {
        // The closure keeps just the pointer, so the characters must outlive it; the string
        // literals passed below do.
        const auto item = [](const char *id) {
            return [id] {
                return show(informationService().information(QString::fromLatin1(id)),
                            [](const InformationInfo &i) { return t(i.id); });
            };
        };
        // Both requests match the wildcard and the path test tells them apart: the one ending in
        // /slow gets the reply with id slow, the other gets fast. Swapped replies would make the
        // first call read "fast" and fail.
        _platform->checkOverlapping({"GET", "/user-service/informationI/getInformationById/*",
                                     testsupport::pathEndsWith("/slow"), data("{'id':'slow'}"), data("{'id':'fast'}")},
                                    item("slow"), item("fast"), "slow", "fast");
    }

private:
    std::unique_ptr<Platform> _platform;
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// generated code compiled into that same file.
QTEST_GUILESS_MAIN(TestHomeServices)
#include "tst_home_services.moc"
