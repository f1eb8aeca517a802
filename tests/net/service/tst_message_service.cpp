// Message and version services: unread count, message pages, read mark, newest dynamics and the
// update check.
#include "net/service/app_version_service.h"
#include "net/service/message_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// Tests the message and version services by table. Inside one builder lambda, small closures each
// start a call and describe how its result reads as text, and the rows combine them with a reply,
// the expected text and the expected request. calls_data() registers the rows and calls() runs
// each on the Platform made in initTestCase(). A separate test asks for two message pages at once.
const std::vector<Row> &table() {
    // The lambda is called on the spot, so its helpers stay local and the table is built a single
    // time. The rows keep copies of the closures, and the path and query pointers refer to string
    // literals, so nothing dangles once it returns.
    static const std::vector<Row> cases = [] {
        // The count is expected to be a whole JSON number: 3 passes, while null, the text '3' and
        // 3.5 must each give TypeError instead of being converted.
        auto unread = [] { return show(messageService().getUnReadCount(), [](std::int64_t n) { return QString::number(n); }); };
        const char *unreadPath = "/msg-service/msgRecord/getUnReadCount";
        // Shows the number of messages and the first id, such as "2 m1". The emptiness check must
        // stay in front of l[0], which may not be used on an empty list; a message without an id
        // shows as a dash.
        auto messages = [] {
            return show(messageService().getMessages(2, 40), [](const QList<MessageInfo> &l) {
                return count(l) + (l.isEmpty() ? "" : " " + l[0].id.value_or("-"));
            });
        };
        const char *pagePath = "/msg-service/msgRecord/findPage";
        // The page number and size come from the arguments 2 and 40. The appName comes from no
        // argument, so this pins the value the service itself puts in.
        const char *pageBody = "{'pageNumber':2,'pageSize':40,'searchExample':{'appName':'ridaviVev'}}";
        // Captured by value in the read-mark rows, because those closures are run long after this
        // local has gone out of scope.
        auto status = [](const HttpResponse &r) { return QString::number(r.statusCode); };
        // Unlike the message page, data of the wrong shape is no error here: an object instead of
        // a list must give an empty result, shown as "0".
        auto dynamics = [] {
            return show(messageService().getNewestDynamic(), [](const QList<NewestDynamic> &l) {
                return count(l) + (l.isEmpty() ? "" : " " + l[0].applierName);
            });
        };
        const char *dynPath = "/order-service/withdrawalApply/getLastBill";
        // The three arguments go to optSystem, projectCode and versionCode in that order, whereas
        // the query lists them the other way round; its projectType=1 comes from no argument.
        auto version = [] {
            return show(appVersionService().checkAppVersion(QStringLiteral("3"), QStringLiteral("com.example.client"),
                                                            QStringLiteral("1.2.0")),
                        [](const AppRemoteVersionInfo &v) { return QString(v.hasUpdate ? "update " : "none ") + v.path.value_or("-"); });
        };
        const char *versionPath = "/version-service/version/checkVersion";
        const char *versionQuery = "versionCode=1.2.0&projectType=1&projectCode=com.example.client&optSystem=3";
        // Rows with a failing reply name their request too, which shows that the error arises from
        // the answer and not before sending. The one exception is the missing id: it has an empty
        // reply and nothingSent(), since the call must stop before any request. The id m1?all=1
        // becomes m1%3Fall%3D1, so it cannot turn into a query.
        return std::vector<Row>{
            {"unread count", unread, data("3"), "3", Wire{"GET", unreadPath, std::nullopt, {}}},
            {"unread count null", unread, data("null"), "TypeError", Wire{"GET", unreadPath, std::nullopt, {}}},
            {"unread count as text", unread, data("'3'"), "TypeError", Wire{"GET", unreadPath, std::nullopt, {}}},
            {"unread count as fraction", unread, data("3.5"), "TypeError", Wire{"GET", unreadPath, std::nullopt, {}}},
            {"unread count envelope error", unread, refused("服务异常"), "NotSuccess: 服务异常",
             Wire{"GET", unreadPath, std::nullopt, {}}},
            {"message page", messages, data("{'content':[{'id':'m1'},{'id':'m2'}],'total':2}"), "2 m1",
             Wire{"POST", pagePath, std::nullopt, j(pageBody)}},
            {"message page null data", messages, data("null"), "TypeError",
             Wire{"POST", pagePath, std::nullopt, j(pageBody)}},
            {"message page list data", messages, data("[]"), "TypeError",
             Wire{"POST", pagePath, std::nullopt, j(pageBody)}},
            {"message page text element", messages, data("{'content':['m1']}"), "TypeError",
             Wire{"POST", pagePath, std::nullopt, j(pageBody)}},
            {"read mark", [=] { return show(messageService().readMsg(QStringLiteral("m1")), status); }, data("null"),
             "200", Wire{"GET", "/msg-service/msgRecord/updateReadFlag/m1", std::nullopt, {}}},
            {"read mark refused", [=] { return show(messageService().readMsg(QStringLiteral("m1")), status); },
             refused("不存在"), "NotSuccess: 不存在",
             Wire{"GET", "/msg-service/msgRecord/updateReadFlag/m1", std::nullopt, {}}},
            {"read mark id stays one segment",
             [=] { return show(messageService().readMsg(QStringLiteral("m1?all=1")), status); }, data("null"), "200",
             Wire{"GET", "/msg-service/msgRecord/updateReadFlag/m1%3Fall%3D1", std::nullopt, {}}},
            {"read mark without id sends nothing",
             [=] { return show(messageService().readMsg(std::nullopt), status); },
             {},
             "InvalidId",
             nothingSent()},
            {"newest dynamics", dynamics, data("[{'applierName':'王律师','applyAmount':100}]"), "1 王律师",
             Wire{"GET", dynPath, std::nullopt, {}}},
            {"newest dynamics map data", dynamics, data("{}"), "0", Wire{"GET", dynPath, std::nullopt, {}}},
            {"version check", version, data("{'hasUpdate':true,'path':'http://x/d'}"), "update http://x/d",
             Wire{"GET", versionPath, versionQuery, {}}},
            {"version check null data", version, data("null"), "TypeError", Wire{"GET", versionPath, versionQuery, {}}},
        };
    }();
    return cases;
}
} // namespace

// Its slots depend on _platform, which exists only once initTestCase() has run.
class TestMessageService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        // Uses the same static table that calls_data() registered, so the fetched index is within
        // range.
        _platform->run(table()[size_t(row)]);
    }

    // Two pages in flight at once each complete with their own reply.
    void overlappingPagesKeepTheirReplies() {
        // Makes a call for a given page. The inner lambda copies number because it is run after
        // page() has returned.
        const auto page = [](int number) {
            return [number] {
                return show(messageService().getMessages(number, 40),
                            [](const QList<MessageInfo> &l) { return list(l, [](const auto &m) { return t(m.id); }); });
            };
        };
        // Both pages go to the same path, so only the body can tell them apart: the text
        // "pageNumber":1 occurs in the first request and not in the second. Page 1 must therefore
        // end as [a] and page 2 as [b], whichever finishes first.
        _platform->checkOverlapping({"POST", "/msg-service/msgRecord/findPage",
                                     testsupport::bodyContains("\"pageNumber\":1"), data("{'content':[{'id':'a'}]}"),
                                     data("{'content':[{'id':'b'}]}")},
                                    page(1), page(2), "[a]", "[b]");
    }

private:
    std::unique_ptr<Platform> _platform;
};

// Supplies main() with a QCoreApplication, whose event loop the asynchronous calls rely on.
QTEST_GUILESS_MAIN(TestMessageService)
#include "tst_message_service.moc"
