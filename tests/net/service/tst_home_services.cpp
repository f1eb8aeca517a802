// Home page services: banners, scroll panel, showcase cases, news and notices, earnings totals and
// case-status counters, each checked on the wire and on its reply shapes.
#include "net/service/case_status_service.h"
#include "net/service/expenditure_service.h"
#include "net/service/information_service.h"
#include "net/service/system_service.h"
#include "service_case.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
const std::vector<Case> &table() {
    static const std::vector<Case> cases = [] {
        auto banners = [] { return show(systemService().getHomeBanner(), count<QList<BannerInfo>>); };
        auto infoList = [](std::optional<QString> type) {
            return [type] {
                return show(informationService().getInformationList(1, 8, type),
                            [](const QList<InformationInfo> &l) { return count(l) + (l.isEmpty() ? "" : " " + l[0].id); });
            };
        };
        auto coop = [] { return show(systemService().cooperationCaseInfo(2), count<QList<CooperationCase>>); };
        auto amount = [](std::optional<QString> id) {
            return [id] { return show(expenditureService().getPaymentAmount(id), [](double v) { return QString::number(v); }); };
        };
        auto infoTitle = [](const InformationInfo &i) { return i.id + " " + i.title; };
        const char *bannerPath = "/order-service/appBanners/getAll";
        const char *listPath = "/user-service/informationI/loadInformationByPageDesc";
        const char *coopPath = "/admin-service/vCaseInfo/app/findPage";
        const char *coopBody = "{'pageNumber':2,'pageSize':20,'searchExample':{}}";
        return std::vector<Case>{
            {"banners", banners, env("[{'fileId':'f1','articleAddress':'a'},{'fileId':'f2','articleAddress':'b'}]"),
             "GET", bannerPath, "-", "", "ok 2"},
            {"banners null data", banners, env("null"), "GET", bannerPath, "-", "", "ok 0"},
            {"banners map data", banners, env("{'a':1}"), "GET", bannerPath, "-", "", "ok 0"},
            {"banners text element", banners, env("[{'fileId':'f1'},'x']"), "GET", bannerPath, "-", "", "error type"},
            {"banners envelope error", banners, envError("忙"), "GET", bannerPath, "-", "", "error envelope 忙"},
            {"scroll panel", [] { return show(systemService().cooperationScrollPanel(), count<QList<CooperationScrollPanel>>); },
             env("[{'content':'c'}]"), "GET", "/admin-service/scrollPanel/findAllEffective", "-", "", "ok 1"},
            {"showcase cases", coop, env("{'content':[{'id':'c1'},{'id':'c2'}]}"), "POST", coopPath, "-", coopBody, "ok 2"},
            {"showcase cases null data", coop, env("null"), "POST", coopPath, "-", coopBody, "ok 0"},
            {"showcase cases without content", coop, env("{'total':0}"), "POST", coopPath, "-", coopBody, "ok 0"},
            {"showcase cases list data", coop, env("[]"), "POST", coopPath, "-", coopBody, "error type"},
            {"news list without type", infoList(std::nullopt), env("[{'id':'n1','title':'t'}]"), "POST", listPath, "-",
             "{'pageNumber':1,'pageSize':8,'searchExample':{'type':null}}", "ok 1 n1"},
            {"notice list", infoList(QStringLiteral("1")), env("[]"), "POST", listPath, "-",
             "{'pageNumber':1,'pageSize':8,'searchExample':{'type':'1'}}", "ok 0"},
            {"news list null data", infoList(std::nullopt), env("null"), "POST", listPath, "-",
             "{'pageNumber':1,'pageSize':8,'searchExample':{'type':null}}", "error type"},
            {"news list map data", infoList(std::nullopt), env("{'content':[]}"), "POST", listPath, "-",
             "{'pageNumber':1,'pageSize':8,'searchExample':{'type':null}}", "error type"},
            {"one news item", [=] { return show(informationService().information(QStringLiteral("7")), infoTitle); },
             env("{'id':'7','title':'标题'}"), "GET", "/user-service/informationI/getInformationById/7", "-", "", "ok 7 标题"},
            {"news id is one path segment",
             [=] { return show(informationService().information(QStringLiteral("../x?y#z")), infoTitle); },
             env("{'id':'7'}"), "GET", "/user-service/informationI/getInformationById/../x?y#z", "-", "", "ok 7 ",
             "/user-service/informationI/getInformationById/..%2Fx%3Fy%23z"},
            {"absent news id sends nothing",
             [=] { return show(informationService().information(std::nullopt), infoTitle); }, {}, {}, {}, "-", "",
             "error invalid"},
            {"newest notice", [=] { return show(informationService().noticeInformation(QStringLiteral("c1")), infoTitle); },
             env("{'id':'9','title':'通知'}"), "GET", "/user-service/informationI/getLastInformation/c1", "-", "", "ok 9 通知"},
            {"newest notice without organisation",
             [=] { return show(informationService().noticeInformation(QString()), infoTitle); }, env("{'id':'9'}"), "GET",
             "/user-service/informationI/getLastInformation/", "-", "", "ok 9 "},
            {"newest notice null data",
             [=] { return show(informationService().noticeInformation(QStringLiteral("c1")), infoTitle); }, env("null"),
             "GET", "/user-service/informationI/getLastInformation/c1", "-", "", "error type"},
            {"read mark", [] { return show(informationService().readInformation(QStringLiteral("42")),
                                           [](const HttpResponse &r) { return QString::number(r.statusCode); }); },
             env("null"), "GET", "/user-service/informationI/updateReadeNum/42/true", "-", "", "ok 200"},
            {"unlike", [] { return show(informationService().praiseInformation(false, QStringLiteral("42")),
                                        [](const HttpResponse &r) { return QString::number(r.statusCode); }); },
             env("null"), "GET", "/user-service/informationI/updateLikes/42/false", "-", "", "ok 200"},
            {"like", [] { return show(informationService().praiseInformation(true, QStringLiteral("42")),
                                      [](const HttpResponse &r) { return QString::number(r.statusCode); }); },
             env("null"), "GET", "/user-service/informationI/updateLikes/42/true", "-", "", "ok 200"},
            {"payment amount", amount(QStringLiteral("c1")), env("12.5"), "GET",
             "/order-service/expenditureBill/getPaymentAmount/c1", "-", "", "ok 12.5"},
            {"payment amount whole number", amount(QStringLiteral("c1")), env("3"), "GET",
             "/order-service/expenditureBill/getPaymentAmount/c1", "-", "", "ok 3"},
            {"payment amount as text", amount(QStringLiteral("c1")), env("'12.5'"), "GET",
             "/order-service/expenditureBill/getPaymentAmount/c1", "-", "", "error type"},
            {"payment amount null", amount(QStringLiteral("c1")), env("null"), "GET",
             "/order-service/expenditureBill/getPaymentAmount/c1", "-", "", "error type"},
            {"total amount",
             [] { return show(expenditureService().getAllPaymentAmount(QStringLiteral("c1")), [](double v) { return QString::number(v); }); },
             env("100"), "GET", "/order-service/expenditureBill/getAllPaymentAmount/c1", "-", "", "ok 100"},
            {"case-status counters",
             [] { return show(caseStatusService().getCaseInfoByEmployee(QStringLiteral("c1")),
                              [](const CaseStatusInfo &i) { return QString::number(i.caseSendStatus); }); },
             env("{'caseSendStatus':4}"), "GET", "/order-service/caseInfoI/getCaseInfoByEmployee/c1", "-", "", "ok 4"},
            {"case-status counters list data",
             [] { return show(caseStatusService().getCaseInfoByEmployee(QStringLiteral("c1")),
                              [](const CaseStatusInfo &i) { return QString::number(i.caseSendStatus); }); },
             env("[]"), "GET", "/order-service/caseInfoI/getCaseInfoByEmployee/c1", "-", "", "error type"},
        };
    }();
    return cases;
}
} // namespace

class TestHomeServices : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() { QVERIFY(startPlatform(_server)); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        run(_server, table()[size_t(row)]);
    }

    // Two overlapping requests of one method each complete with their own reply, even when the
    // replies arrive in the opposite order.
    void overlappingCallsKeepTheirReplies() {
        _server.clearRoutes();
        _server.setHandler("GET", "/user-service/informationI/getInformationById/*", [](const RecordedRequest &r) {
            const QString id = r.path.section('/', -1);
            json::object o;
            o["id"] = jsonutil::fromQString(id);
            return PlatformReply::envelope(o).delayed(id == "slow" ? 150 : 0);
        });
        std::optional<InformationInfo> slow, fast;
        auto first = [&]() -> QCoro::Task<void> { slow = co_await informationService().information(QStringLiteral("slow")); };
        auto second = [&]() -> QCoro::Task<void> { fast = co_await informationService().information(QStringLiteral("fast")); };
        auto a = first();
        auto b = second();
        QTRY_VERIFY(slow && fast);
        QCOMPARE(slow->id, QStringLiteral("slow"));
        QCOMPARE(fast->id, QStringLiteral("fast"));
    }
};

QTEST_GUILESS_MAIN(TestHomeServices)
#include "tst_home_services.moc"
