// Message and version services: unread count, message pages, read mark, newest dynamics and the
// update check.
#include "net/service/app_version_service.h"
#include "net/service/message_service.h"
#include "service_case.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
const std::vector<Case> &table() {
    static const std::vector<Case> cases = [] {
        auto unread = [] { return show(messageService().getUnReadCount(), [](std::int64_t n) { return QString::number(n); }); };
        const char *unreadPath = "/msg-service/msgRecord/getUnReadCount";
        auto messages = [] {
            return show(messageService().getMessages(2, 40), [](const QList<MessageInfo> &l) {
                return count(l) + (l.isEmpty() ? "" : " " + l[0].id.value_or("-"));
            });
        };
        const char *pagePath = "/msg-service/msgRecord/findPage";
        const char *pageBody = "{'pageNumber':2,'pageSize':40,'searchExample':{'appName':'ridaviVev'}}";
        auto status = [](const HttpResponse &r) { return QString::number(r.statusCode); };
        auto dynamics = [] {
            return show(messageService().getNewestDynamic(), [](const QList<NewestDynamic> &l) {
                return count(l) + (l.isEmpty() ? "" : " " + l[0].applierName);
            });
        };
        const char *dynPath = "/order-service/withdrawalApply/getLastBill";
        auto version = [] {
            return show(appVersionService().checkAppVersion(QStringLiteral("3"), QStringLiteral("com.example.client"),
                                                            QStringLiteral("1.2.0")),
                        [](const AppRemoteVersionInfo &v) { return QString(v.hasUpdate ? "update " : "none ") + v.path.value_or("-"); });
        };
        const char *versionPath = "/version-service/version/checkVersion";
        const char *versionQuery = "versionCode=1.2.0&projectType=1&projectCode=com.example.client&optSystem=3";
        return std::vector<Case>{
            {"unread count", unread, env("3"), "GET", unreadPath, "-", "", "ok 3"},
            {"unread count null", unread, env("null"), "GET", unreadPath, "-", "", "error type"},
            {"unread count as text", unread, env("'3'"), "GET", unreadPath, "-", "", "error type"},
            {"unread count as fraction", unread, env("3.5"), "GET", unreadPath, "-", "", "error type"},
            {"unread count envelope error", unread, envError("服务异常"), "GET", unreadPath, "-", "", "error envelope 服务异常"},
            {"message page", messages, env("{'content':[{'id':'m1'},{'id':'m2'}],'total':2}"), "POST", pagePath, "-",
             pageBody, "ok 2 m1"},
            {"message page null data", messages, env("null"), "POST", pagePath, "-", pageBody, "error type"},
            {"message page list data", messages, env("[]"), "POST", pagePath, "-", pageBody, "error type"},
            {"message page text element", messages, env("{'content':['m1']}"), "POST", pagePath, "-", pageBody,
             "error type"},
            {"read mark", [=] { return show(messageService().readMsg(QStringLiteral("m1")), status); }, env("null"), "GET",
             "/msg-service/msgRecord/updateReadFlag/m1", "-", "", "ok 200"},
            {"read mark refused", [=] { return show(messageService().readMsg(QStringLiteral("m1")), status); },
             envError("不存在"), "GET", "/msg-service/msgRecord/updateReadFlag/m1", "-", "", "error envelope 不存在"},
            {"read mark id stays one segment",
             [=] { return show(messageService().readMsg(QStringLiteral("m1?all=1")), status); }, env("null"), "GET",
             "/msg-service/msgRecord/updateReadFlag/m1?all=1", "-", "", "ok 200",
             "/msg-service/msgRecord/updateReadFlag/m1%3Fall%3D1"},
            {"read mark without id sends nothing", [=] { return show(messageService().readMsg(std::nullopt), status); },
             {}, {}, {}, "-", "", "error invalid"},
            {"newest dynamics", dynamics, env("[{'applierName':'王律师','applyAmount':100}]"), "GET", dynPath, "-", "",
             "ok 1 王律师"},
            {"newest dynamics map data", dynamics, env("{}"), "GET", dynPath, "-", "", "ok 0"},
            {"version check", version, env("{'hasUpdate':true,'path':'http://x/d'}"), "GET", versionPath, versionQuery,
             "", "ok update http://x/d"},
            {"version check null data", version, env("null"), "GET", versionPath, versionQuery, "", "error type"},
        };
    }();
    return cases;
}
} // namespace

class TestMessageService : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() { QVERIFY(startPlatform(_server)); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        run(_server, table()[size_t(row)]);
    }

    void overlappingPagesKeepTheirReplies() {
        _server.clearRoutes();
        _server.setHandler("POST", "/msg-service/msgRecord/findPage", [](const RecordedRequest &r) {
            const bool first = r.body.contains("\"pageNumber\":1");
            return PlatformReply::envelope(js(first ? "{'content':[{'id':'a'}]}" : "{'content':[{'id':'b'}]}"))
                .delayed(first ? 150 : 0);
        });
        std::optional<QList<MessageInfo>> one, two;
        auto first = [&]() -> QCoro::Task<void> { one = co_await messageService().getMessages(1, 40); };
        auto second = [&]() -> QCoro::Task<void> { two = co_await messageService().getMessages(2, 40); };
        auto a = first();
        auto b = second();
        QTRY_VERIFY(one && two);
        QCOMPARE(one->first().id, QStringLiteral("a"));
        QCOMPARE(two->first().id, QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(TestMessageService)
#include "tst_message_service.moc"
