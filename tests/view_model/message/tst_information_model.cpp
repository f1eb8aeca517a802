// News and notices over the loopback platform: the list filter per kind, pages of 20, a failed page
// and its retry, the item reload, the read report and the like; and the news body's pictures: how a
// source is resolved and that the access token goes to the platform's origin only.
#include "../model_test_support.h"
#include "config/build_config.h"
#include "net/api/http_environment.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/message/information_model.h"
#include "net/service/picture_loader.h"
#include "view_model/message/news_picture.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace modeltest;

namespace {
const QString kListPath = QStringLiteral("/user-service/informationI/loadInformationByPageDesc");
QCoro::Task<int> initOf(InformationModel &m) {
    co_await m.initData();
    co_return 0;
}
QByteArray png() {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}
} // namespace

class TestInformationModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    PlatformServer _other; // another origin that a news body may point at
    int _listFailures = 0;
    bool _liked = false;
    int _likes = 3;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(_other.listen());
        HttpEnvironment::current().userToken = [] { return QStringLiteral("secret-token"); };
        _server.setHandler("POST", kListPath, [this](const RecordedRequest &r) {
            if (_listFailures > 0) {
                --_listFailures;
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("资讯服务繁忙"));
            }
            const json::object body = r.json().as_object();
            const int page = int(body.at("pageNumber").as_int64());
            const bool notice = body.at("searchExample").as_object().at("type").is_string();
            json::array items;
            for (int i = 0; i < (page == 1 ? 20 : 4); ++i)
                items.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("%1-%2-%3")
                                                                              .arg(notice ? "n" : "r").arg(page).arg(i))},
                                             {"title", "标题"}});
            return PlatformReply::envelope(items);
        });
        _server.setHandler("GET", QStringLiteral("/user-service/informationI/getInformationById/*"),
                           [this](const RecordedRequest &r) {
                               json::object o;
                               o["id"] = jsonutil::fromQString(r.path.section(QLatin1Char('/'), -1));
                               o["title"] = "全文标题";
                               o["content"] = "<p>正文</p>";
                               o["likes"] = _likes;
                               o["isLike"] = _liked;
                               return PlatformReply::envelope(o);
                           });
        _server.setHandler("GET", QStringLiteral("/user-service/informationI/updateLikes/*"), [this](const RecordedRequest &r) {
            _liked = r.path.endsWith(QLatin1String("/true"));
            _likes += _liked ? 1 : -1;
            return PlatformReply::envelope(nullptr);
        });
        _server.setHandler("GET", QStringLiteral("/user-service/informationI/updateReadeNum/*"),
                           [](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
        const QByteArray picture = png();
        _server.setReply("GET", QStringLiteral("/pic/*"), PlatformReply::raw(200, "image/png", picture));
        _other.setReply("GET", QStringLiteral("/pic/*"), PlatformReply::raw(200, "image/png", picture));
    }
    void init() {
        _server.clearRequests();
        _other.clearRequests();
        _listFailures = 0;
    }

    void listFilterPerKind_data() {
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("推荐") << false << QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"type":null}})");
        QTest::newRow("公告") << true << QByteArray(R"({"pageNumber":1,"pageSize":20,"searchExample":{"type":"1"}})");
    }
    void listFilterPerKind() {
        QFETCH(bool, notice);
        QFETCH(QByteArray, body);
        InformationModel model;
        model.setType(notice ? InformationType::notice : InformationType::recommend);
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        QCOMPARE(_server.lastRequest().body, body);
        QCOMPARE(model.list().size(), 20);
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete"));
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.list().size(), 24);
        QCOMPARE(controller.outcomes.last(), QStringLiteral("noMoreData"));
    }

    void failedFirstPageAndRetry() {
        _listFailures = 1;
        InformationModel model;
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("资讯服务繁忙"));
        QVERIFY(testsupport::runTask(initOf(model)).finished);
        QVERIFY(model.isIdle());
        QCOMPARE(model.list().size(), 20);
    }

    // An item opened by its id alone is filled in by the reload; the read report goes out.
    void reloadAndReadReport() {
        InformationModel model;
        model.setInfo(InformationInfo::fromJson(json::object{{"id", "n7"}}));
        QCOMPARE(model.info()->title, QString());
        model.readInformation();
        QVERIFY(testsupport::runTask([&]() -> QCoro::Task<int> {
                    co_await model.information();
                    co_return 0;
                }()).finished);
        QCOMPARE(model.info()->title, QStringLiteral("全文标题"));
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/updateReadeNum/n7/true")).size(), 1);
    }

    // Praise sends the opposite state, then the reload carries the new state and count.
    void praiseTogglesLike() {
        _liked = false;
        _likes = 3;
        InformationModel model;
        model.setInfo(InformationInfo::fromJson(json::object{{"id", "n1"}}));
        auto ok = testsupport::runTask(model.praise());
        QVERIFY(ok.value && *ok.value);
        QCOMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/updateLikes/n1/true")).size(), 1);
        QVERIFY(model.info()->isLike);
        QCOMPARE(model.info()->likes, 4);
    }

    void failedPraiseToasts() {
        RecordingToastSink sink;
        InformationModel model;
        model.setInfo(InformationInfo::fromJson(json::object{{"id", "missing"}}));
        _server.setReply("GET", QStringLiteral("/user-service/informationI/updateLikes/missing/*"),
                         PlatformReply::envelope(nullptr, 500, QStringLiteral("已删除")));
        auto ok = testsupport::runTask(model.praise());
        QVERIFY(ok.value && !*ok.value);
        QCOMPARE(sink.toasts, QStringList{QStringLiteral("已删除")});
        QVERIFY(!model.info()->isLike);
    }

    void pictureSources_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("url");
        const QString base = QStringLiteral("http://p.example/api");
        QTest::newRow("path with slash lies under the base") << "/file-service/file/preview/f1"
                                                             << "http://p.example/api/file-service/file/preview/f1";
        QTest::newRow("path without slash") << "img/a.png" << "http://p.example/api/img/a.png";
        QTest::newRow("absolute address stays itself") << "https://cdn.example/x.png" << "https://cdn.example/x.png";
        QTest::newRow("absolute platform address not prefixed twice")
            << "http://p.example/api/pic/1.png" << "http://p.example/api/pic/1.png";
        QTest::newRow("scheme-relative") << "//cdn.example/y.png" << "http://cdn.example/y.png";
        QTest::newRow("local file refused") << "file:///etc/passwd" << "";
        QTest::newRow("script refused") << "javascript:alert(1)" << "";
        QTest::newRow("data refused") << "data:image/png;base64,AAAA" << "";
        QTest::newRow("empty") << "" << "";
    }
    void pictureSources() {
        QFETCH(QString, source);
        QFETCH(QString, url);
        QCOMPARE(newspicture::resolve(QStringLiteral("http://p.example/api"), source).toString(), url);
    }

    // The token goes with a picture of the platform's origin, never to another host, even one
    // whose address begins with the platform's address as text.
    void tokenOnlyToPlatformOrigin() {
        const QString base = buildConfig().baseUrl();
        auto own = testsupport::runTask(PictureLoader::loadAddress(newspicture::resolve(base, QStringLiteral("/pic/a.png"))));
        QVERIFY(own.value && !own.value->isNull());
        QCOMPARE(own.value->size(), QSize(4, 3));
        QCOMPARE(_server.lastRequest().header("Authorization"), QByteArray("secret-token"));

        const QString foreign = _other.origin() + QStringLiteral("/api/pic/b.png");
        auto other = testsupport::runTask(PictureLoader::loadAddress(newspicture::resolve(base, foreign)));
        QVERIFY(other.value && !other.value->isNull());
        QCOMPARE(_other.requests().size(), 1);
        QVERIFY(!_other.lastRequest().hasHeader("Authorization"));
    }
};

QTEST_GUILESS_MAIN(TestInformationModel)
#include "tst_information_model.moc"
