#include <QtTest>

#include "model/entity/case_asset_package_info.h"
#include "net/api/api.h"
#include "net/api/http_environment.h"
#include "net/api/streaming_decoder.h"
#include "support/fill_freed_memory.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/overlapping_calls.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/broadcast/event_bus.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <QTemporaryDir>

using testsupport::runTask;

namespace {
enum class Outcome { Value, NotSuccess, FormatError };
const QByteArray kJson = "application/json;charset=UTF-8";
const QString kNull = QStringLiteral("<null>"); // a logout message of null, in a data table

QByteArray dump(const json::value &v) { return jsonutil::serialize(v); }

QString writeFile(const QTemporaryDir &dir, const QString &name, int bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'p'));
    return path;
}

QCoro::Task<QStringList> callAndRecord(BaseHttp &client, QString path, QStringList *events) {
    try {
        co_await client.get(path);
        events->append(QStringLiteral("completed"));
    } catch (const RequestError &) {
        events->append(QStringLiteral("caller saw the error"));
    }
    co_return *events;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(QueryParams)
Q_DECLARE_METATYPE(RequestBody)
Q_DECLARE_METATYPE(RequestErrorKind)
Q_DECLARE_METATYPE(PlatformReply)

class TestApi : public QObject {
    Q_OBJECT

    PlatformServer _server;
    PlatformServer _other; // another origin
    std::unique_ptr<ApiClient> _client;
    QString _token;
    bool _versionFails = false;
    QStringList _events;
    QList<std::optional<QString>> _logouts;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(_other.listen());
        auto &env = HttpEnvironment::current();
        env.userToken = [this] { return _token; };
        env.appVersion = [this]() -> QCoro::Task<QString> {
            if (_versionFails)
                throw std::runtime_error("no version resource");
            co_return QStringLiteral("1.0.3");
        };
        env.platformName = [] { return QStringLiteral("windows"); };
        env.logout = [this](const std::optional<QString> &msg) {
            _logouts.append(msg);
            _events.append(QStringLiteral("logout"));
        };
        _client = std::make_unique<ApiClient>();
    }

    void init() {
        // A reply read after its abort closed it (a time-out, a reply past the limit, an upload the
        // session's end stopped): Qt prints that on the console.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        _server.clearRoutes();
        _server.clearRequests();
        _other.clearRoutes();
        _other.clearRequests();
        _token = QStringLiteral("tok-1");
        _versionFails = false;
        _events.clear();
        _logouts.clear();
        _client->setTimeouts(ApiClient::defaultTimeouts());
    }

    // The three headers go with every request; signed out still sends an empty "Authorization".
    void headers_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("versionFails");
        QTest::addColumn<QByteArray>("version"); // empty: no header
        QTest::newRow("signed in") << "eyJ.tok" << false << QByteArray("{appVersion: 1.0.3}");
        QTest::newRow("signed out") << "" << false << QByteArray("{appVersion: 1.0.3}");
        QTest::newRow("version unreadable: sent without it") << "eyJ.tok" << true << QByteArray();
    }
    void headers() {
        QFETCH(QString, token);
        QFETCH(bool, versionFails);
        QFETCH(QByteArray, version);
        _token = token;
        _versionFails = versionFails;
        _server.replyEnvelope("GET", "/user-service/ping", 1);
        const auto out = runTask(_client->get(QStringLiteral("/user-service/ping")));
        QVERIFY(out.finished);
        QVERIFY(!out.error);
        const RecordedRequest r = _server.lastRequest();
        QVERIFY(r.hasHeader("Authorization"));
        QCOMPARE(r.header("Authorization"), token.toUtf8());
        QCOMPARE(r.hasHeader("version"), !version.isEmpty());
        QCOMPARE(r.header("version"), version);
        QCOMPARE(r.header("platform"), QByteArray("windows"));
        QCOMPARE(r.header("Accept-Language"), QByteArray("zh-CN")); // the platform's "msg" in Chinese
        QVERIFY(!r.hasHeader("Content-Type")); // no body, no body type
    }

    // A token with a line break would add a header of its own to every request: no header is ever
    // built from it, the request goes out signed out.
    void tokenWithControlCharactersIsNeverSent_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("CR LF") << "tok\r\nX-Injected: yes";
        QTest::newRow("bare LF") << "tok\nX-Injected: yes";
        QTest::newRow("bare CR") << "tok\rX-Injected: yes";
        QTest::newRow("NUL") << QStringLiteral("tok") + QChar(0) + QStringLiteral("X-Injected: yes");
    }
    void tokenWithControlCharactersIsNeverSent() {
        QFETCH(QString, token);
        _token = token;
        _server.replyEnvelope("GET", "/user-service/ping", 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("access token holds control characters"));
        const auto out = runTask(_client->get(QStringLiteral("/user-service/ping")));
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        const RecordedRequest r = _server.lastRequest();
        QVERIFY(!r.hasHeader("X-Injected"));
        QVERIFY(r.hasHeader("Authorization"));
        QCOMPARE(r.header("Authorization"), QByteArray());
        QCOMPARE(r.header("platform"), QByteArray("windows"));
    }

    // The envelope rule on a 200 reply, and how bodies that are no envelope pass.
    void envelope_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("expected"); // the data as JSON text, or the server's msg
        QTest::newRow("code 200 with data") << kJson << QByteArray("{\"code\":200,\"msg\":null,\"data\":[1,2]}")
                                            << Outcome::Value << QByteArray("[1,2]");
        QTest::newRow("code 200 without data") << kJson << QByteArray("{\"code\":200}") << Outcome::Value
                                               << QByteArray("null");
        QTest::newRow("code 500 with msg") << kJson
                                           << QByteArray("{\"code\":500,\"msg\":\"\xe4\xbd\x99\xe9\xa2\x9d\xe4\xb8\x8d\xe8\xb6\xb3\",\"data\":null}")
                                           << Outcome::NotSuccess << QByteArray("\xe4\xbd\x99\xe9\xa2\x9d\xe4\xb8\x8d\xe8\xb6\xb3");
        QTest::newRow("envelope code 401 is an ordinary refusal")
            << kJson << QByteArray("{\"code\":401,\"msg\":\"expired\"}") << Outcome::NotSuccess << QByteArray("expired");
        QTest::newRow("code as text is no envelope")
            << kJson << QByteArray("{\"code\":\"200\",\"data\":5}") << Outcome::Value
            << QByteArray("{\"code\":\"200\",\"data\":5}");
        QTest::newRow("code as float is no envelope")
            << kJson << QByteArray("{\"code\":200.0,\"data\":5}") << Outcome::Value
            << QByteArray("{\"code\":2E2,\"data\":5}");
        QTest::newRow("msg of the wrong kind is no envelope")
            << kJson << QByteArray("{\"code\":500,\"msg\":7}") << Outcome::Value << QByteArray("{\"code\":500,\"msg\":7}");
        QTest::newRow("a list passes") << kJson << QByteArray("[1,{\"a\":2}]") << Outcome::Value
                                       << QByteArray("[1,{\"a\":2}]");
        QTest::newRow("text/html stays text") << QByteArray("text/html") << QByteArray("<html>{\"code\":500}</html>")
                                              << Outcome::Value << QByteArray("\"<html>{\\\"code\\\":500}</html>\"");
        QTest::newRow("empty body is the empty text") << kJson << QByteArray() << Outcome::Value << QByteArray("\"\"");
        QTest::newRow("+json type is parsed") << QByteArray("application/problem+json") << QByteArray("{\"code\":200,\"data\":true}")
                                              << Outcome::Value << QByteArray("true");
        QTest::newRow("declared JSON that does not parse") << kJson << QByteArray("{\"code\":200,") << Outcome::FormatError
                                                           << QByteArray();
        QTest::newRow("malformed UTF-8 is replaced")
            << kJson << QByteArray("{\"code\":200,\"data\":\"a\xff" "b\"}") << Outcome::Value
            << QByteArray("\"a\xef\xbf\xbd" "b\"");
        // Past the range of a double: refused as the record reader refuses it, never an amount of inf.
        QTest::newRow("number out of range") << kJson << QByteArray("{\"code\":200,\"data\":{\"amount\":1e400}}")
                                             << Outcome::FormatError << QByteArray();
        QTest::newRow("negative number out of range")
            << kJson << QByteArray("{\"code\":200,\"data\":[1,-1E+400]}") << Outcome::FormatError << QByteArray();
        QTest::newRow("large but finite number") << kJson << QByteArray("{\"code\":200,\"data\":1e300}")
                                                 << Outcome::Value << QByteArray("1e300");
    }
    void envelope() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, expected);
        _server.replyRaw("GET", "/order-service/x", 200, contentType, body);
        const auto out = runTask(_client->get(QStringLiteral("/order-service/x")));
        QVERIFY(out.finished);
        switch (outcome) {
        case Outcome::Value:
            QVERIFY2(!out.error, qPrintable(errorText(out.error)));
            QCOMPARE(dump(out.value->data), dump(jsonutil::parse(expected)));
            break;
        case Outcome::NotSuccess: {
            const auto e = out.errorAs<RequestError>();
            QVERIFY(e);
            QCOMPARE(e->kind(), RequestErrorKind::otherError);
            QVERIFY(e->notSuccess());
            QCOMPARE(e->notSuccess()->message(), std::optional<QString>(QString::fromUtf8(expected)));
            QCOMPARE(e->message(), QStringLiteral("NotExpectedException{respData: %1}").arg(QString::fromUtf8(expected)));
            break;
        }
        case Outcome::FormatError: {
            const auto e = out.errorAs<RequestError>();
            QVERIFY(e);
            QCOMPARE(e->kind(), RequestErrorKind::otherError);
            QVERIFY(e->errorAs<JsonFormatError>());
            break;
        }
        }
        QVERIFY(_logouts.isEmpty());
    }

    // A body taken in the pieces in which it arrived decodes as the whole body does, wherever it was cut
    // (inside a multi-byte character too).
    void bodyInPieces_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("JSON with Chinese text") << kJson << QByteArray("{\"code\":200,\"data\":[\"\xe4\xbd\x99\xe9\xa2\x9d\",1.5]}");
        QTest::newRow("malformed UTF-8 is replaced") << kJson << QByteArray("{\"code\":200,\"data\":\"a\xff" "b\"}");
        QTest::newRow("declared JSON that does not parse") << kJson << QByteArray("{\"code\":200,");
        QTest::newRow("trailing data does not parse") << kJson << QByteArray("{\"code\":200} {}");
        QTest::newRow("text/html stays text") << QByteArray("text/html") << QByteArray("<p>\xe4\xbd\x99</p>");
        QTest::newRow("number out of range") << kJson << QByteArray("{\"code\":200,\"data\":1e400}");
    }
    void bodyInPieces() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const auto outcome = [&](const auto &input) -> QByteArray {
            try {
                return dump(BaseHttp::decodeBody(input, contentType, true));
            } catch (const JsonFormatError &) {
                return "JsonFormatError";
            }
        };
        const QByteArray whole = outcome(body);
        for (qsizetype cut = 0; cut <= body.size(); ++cut) {
            const QList<QByteArray> pieces{body.left(cut), body.mid(cut)};
            QCOMPARE(outcome(pieces), whole);
        }
        QCOMPARE(outcome(QList<QByteArray>{body}), whole);
    }

    // Bad statuses fail with badResponse; a 401 raises "Logout" first, with the envelope's msg or null.
    void errorStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("logout");
        QTest::addColumn<QString>("logoutMessage");
        QTest::newRow("401 with envelope") << 401 << kJson << QByteArray("{\"code\":401,\"msg\":\"signed in elsewhere\"}")
                                           << true << "signed in elsewhere";
        QTest::newRow("401 envelope without msg") << 401 << kJson << QByteArray("{\"code\":401,\"msg\":null}") << true
                                                  << kNull;
        QTest::newRow("401 with HTML") << 401 << QByteArray("text/html") << QByteArray("<html>401</html>") << true
                                       << kNull;
        QTest::newRow("401 with broken JSON") << 401 << kJson << QByteArray("{\"code\":") << true << kNull;
        QTest::newRow("500 with envelope") << 500 << kJson << QByteArray("{\"code\":500,\"msg\":\"boom\"}") << false
                                           << QString();
        QTest::newRow("404 empty") << 404 << QByteArray("text/plain") << QByteArray() << false << QString();
    }
    void errorStatus() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, logout);
        QFETCH(QString, logoutMessage);
        _server.replyRaw("GET", "/user-service/me", status, contentType, body);

        const auto order = runTask(callAndRecord(*_client, QStringLiteral("/user-service/me"), &_events));
        QVERIFY(order.finished);
        if (logout) {
            QCOMPARE(*order.value, (QStringList{QStringLiteral("logout"), QStringLiteral("caller saw the error")}));
            QCOMPARE(_logouts.size(), 1);
            QCOMPARE(_logouts.first(), logoutMessage == kNull ? std::nullopt : std::optional<QString>(logoutMessage));
        } else {
            QCOMPARE(*order.value, QStringList{QStringLiteral("caller saw the error")});
        }

        const auto out = runTask(_client->get(QStringLiteral("/user-service/me")));
        const auto e = out.errorAs<RequestError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), RequestErrorKind::badResponse);
        QCOMPARE(e->message(), QStringLiteral("Http status error [%1]").arg(status));
        QVERIFY(e->response());
        QCOMPARE(e->response()->statusCode, status);
    }

    // A 401 listener that throws must not replace the error the caller sees.
    void throwingLogoutListenerIsSwallowed() {
        auto &env = HttpEnvironment::current();
        const auto saved = env.logout;
        env.logout = [](const std::optional<QString> &) { throw std::runtime_error("listener failed"); };
        _server.replyRaw("GET", "/user-service/me", 401, kJson, "{\"code\":401,\"msg\":\"x\"}");
        const auto out = runTask(_client->get(QStringLiteral("/user-service/me")));
        env.logout = saved;
        const auto e = out.errorAs<RequestError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), RequestErrorKind::badResponse);
    }

    // Wired to the real event bus, a 401 reaches the "Logout" listener with the server's text.
    void logoutReachesTheEventBus() {
        auto &env = HttpEnvironment::current();
        const auto saved = env.logout;
        env.logout = HttpEnvironment::defaults().logout;
        QObject owner;
        QList<json::value> received;
        EventBus::instance().on(QStringLiteral("Logout"), &owner, [&](const json::value &v) { received.append(v); });
        _server.replyRaw("GET", "/user-service/me", 401, kJson, "{\"code\":401,\"msg\":\"signed in elsewhere\"}");
        const auto out = runTask(_client->get(QStringLiteral("/user-service/me")));
        env.logout = saved;
        QVERIFY(out.errorAs<RequestError>());
        QCOMPARE(received.size(), 1);
        QCOMPARE(dump(received.first()), QByteArray("\"signed in elsewhere\""));
    }

    // Time-outs (shortened) and broken connections.
    void transportFailures_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<int>("receiveMs");         // the client's receive time-out
        QTest::addColumn<int>("callReceiveMs");     // per-call override, -1 none
        QTest::addColumn<bool>("fails");
        QTest::addColumn<RequestErrorKind>("kind");
        QTest::addColumn<bool>("socketFailure");
        const PlatformReply ok = PlatformReply::envelope(7);
        QTest::newRow("slow reply hits the receive time-out")
            << PlatformReply(ok).delayed(600) << 150 << -1 << true << RequestErrorKind::receiveTimeout << false;
        QTest::newRow("per-call receive time-out lets it through")
            << PlatformReply(ok).delayed(300) << 100 << 3000 << false << RequestErrorKind::otherError << false;
        QTest::newRow("per-call receive time-out shorter than the client's")
            << PlatformReply(ok).delayed(600) << 5000 << 150 << true << RequestErrorKind::receiveTimeout << false;
        QTest::newRow("connection cut before the reply")
            << PlatformReply::dropped() << 5000 << -1 << true << RequestErrorKind::otherError << true;
        PlatformReply half = PlatformReply::envelope(QStringLiteral("x").repeated(2000).toStdString().c_str());
        half.drop = PlatformReply::Drop::midBody;
        QTest::newRow("connection cut mid-body") << half << 5000 << -1 << true << RequestErrorKind::otherError << true;
    }
    void transportFailures() {
        QFETCH(PlatformReply, reply);
        QFETCH(int, receiveMs);
        QFETCH(int, callReceiveMs);
        QFETCH(bool, fails);
        QFETCH(RequestErrorKind, kind);
        QFETCH(bool, socketFailure);
        _client->setTimeouts({5000, 0, receiveMs});
        _server.setReply("GET", "/order-service/slow", reply);
        CallOptions options;
        if (callReceiveMs >= 0)
            options.receiveTimeoutMs = callReceiveMs;
        const auto out = runTask(_client->get(QStringLiteral("/order-service/slow"), {}, options));
        QVERIFY(out.finished);
        if (!fails) {
            QVERIFY2(!out.error, qPrintable(errorText(out.error)));
            QCOMPARE(out.value->data.as_int64(), 7);
            return;
        }
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->kind(), kind);
        QCOMPARE(e->socketFailure() != nullptr, socketFailure);
        QVERIFY(!e->message().contains(QStringLiteral("order-service"))); // addresses stay out of error texts
        QVERIFY(_logouts.isEmpty());
    }

    // A client of shorter life than the process goes away around a call's time-out: from the
    // caller's error handling, right after the call, or while the call still waits (its time-out
    // then queues an abort for the request). The call still ends with its time-out, and nothing
    // queued for the request touches freed memory; under the sanitizers a stale request fails the run.
    void clientDestroyedAfterATimeout_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("by the caller on the time-out") << "in the error handling";
        QTest::newRow("right after the call ended") << "after the call";
        QTest::newRow("while the call still waits for its time-out") << "while waiting";
    }
    void clientDestroyedAfterATimeout() {
        QFETCH(QString, when);
        _server.setReply("GET", "/order-service/slow", PlatformReply::envelope(7).delayed(600));
        auto client = std::make_unique<ApiClient>();
        client->setTimeouts({5000, 0, 100});
        std::optional<RequestErrorKind> kind;
        const auto call = [&]() -> QCoro::Task<bool> {
            try {
                co_await client->get(QStringLiteral("/order-service/slow"));
            } catch (const RequestError &e) {
                kind = e.kind();
                if (when == QLatin1String("in the error handling"))
                    client.reset();
            }
            co_return true;
        };
        auto task = call();
        if (when == QLatin1String("while waiting")) {
            QVERIFY(_server.waitForRequests(1));
            client.reset(); // the call still ends, with its time-out
        }
        const auto out = runTask(std::move(task));
        QVERIFY(out.finished);
        QCOMPARE(kind, std::optional(RequestErrorKind::receiveTimeout));
        client.reset();
        // The late reply's connection is gone from the server too; whatever was queued for the request
        // (its abort, the deletions it left behind) runs now, under the sanitizers.
        QVERIFY(_server.waitUntilAnswered());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void refusedConnectionIsASocketFailure() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/api/x").arg(closed.serverPort());
        closed.close(); // the port is free again and nobody listens on it
        const auto out = runTask(_client->get(address));
        const auto e = out.errorAs<RequestError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), RequestErrorKind::otherError);
        QVERIFY(e->socketFailure());
    }

    // A body the server does not take in fails with the send time-out; without one it would wait.
    void sendTimeout() {
        _client->setTimeouts({5000, 200, 5000});
        _server.setStallReading(true);
        const QString big(24 * 1024 * 1024, u'a');
        const auto out = runTask(_client->post(QStringLiteral("/file-service/x"), big));
        _server.setStallReading(false);
        const auto e = out.errorAs<RequestError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), RequestErrorKind::sendTimeout);
    }

    // The query forms: blank as "+", null as the bare key, "&" after an existing "?".
    void query_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QueryParams>("query");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("rawQuery"); // "<none>": no "?" at all
        QTest::newRow("null value is the bare key")
            << "/order-service/a" << QueryParams{{"id", nullptr}, {"status", "1"}} << QByteArray("/api/order-service/a")
            << QByteArray("id&status=1");
        QTest::newRow("blank as plus, reserved characters encoded")
            << "/order-service/a" << QueryParams{{"q", "a b&c=d/e?+"}} << QByteArray("/api/order-service/a")
            << QByteArray("q=a+b%26c%3Dd%2Fe%3F%2B");
        QTest::newRow("unreserved characters stay") << "/order-service/a" << QueryParams{{"k", "AZaz09-._~"}}
                                                    << QByteArray("/api/order-service/a") << QByteArray("k=AZaz09-._~");
        QTest::newRow("Chinese text as UTF-8")
            << "/order-service/a" << QueryParams{{"name", QString::fromUtf8("\xe5\xbc\xa0\xe4\xb8\x89")}}
            << QByteArray("/api/order-service/a") << QByteArray("name=%E5%BC%A0%E4%B8%89");
        QTest::newRow("numbers and flags as text")
            << "/order-service/a" << QueryParams{{"n", 20}, {"b", true}, {"d", 2.0}, {"e", 0.5}}
            << QByteArray("/api/order-service/a") << QByteArray("n=20&b=true&d=2.0&e=0.5");
        QTest::newRow("doubles never in exponent form")
            << "/order-service/a" << QueryParams{{"big", 100000.0}, {"huge", 5e21}, {"tiny", 1e-7}}
            << QByteArray("/api/order-service/a") << QByteArray("big=100000.0&huge=5000000000000000000000.0&tiny=0.0000001");
        QTest::newRow("keys in the given order") << "/order-service/a" << QueryParams{{"z", "1"}, {"a", "2"}}
                                                 << QByteArray("/api/order-service/a") << QByteArray("z=1&a=2");
        QTest::newRow("after an existing question mark")
            << "/order-service/a?x=1" << QueryParams{{"k", "v"}} << QByteArray("/api/order-service/a")
            << QByteArray("x=1&k=v");
        QTest::newRow("no parameters, no question mark")
            << "/order-service/a" << QueryParams{} << QByteArray("/api/order-service/a") << QByteArray("<none>");
        QTest::newRow("doubled slashes collapse")
            << "//order-service//a/" << QueryParams{} << QByteArray("/api/order-service/a/") << QByteArray("<none>");
        QTest::newRow("id appended as text") << "/order-service/detail/" + QString::fromUtf8("a b")
                                             << QueryParams{} << QByteArray("/api/order-service/detail/a%20b")
                                             << QByteArray("<none>");
    }
    void query() {
        QFETCH(QString, path);
        QFETCH(QueryParams, query);
        QFETCH(QByteArray, rawPath);
        QFETCH(QByteArray, rawQuery);
        _server.setReply("*", "*", PlatformReply::envelope(nullptr));
        const auto out = runTask(_client->get(path, query));
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        const RecordedRequest r = _server.lastRequest();
        QCOMPARE(r.rawPath, rawPath);
        if (rawQuery == "<none>") {
            QVERIFY(!r.hasQuery);
        } else {
            QVERIFY(r.hasQuery);
            QCOMPARE(r.query, rawQuery);
        }
    }

    // Bodies go out as given: JSON keys in their order with nulls written, texts unchanged.
    void bodies_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<RequestBody>("body");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("contentType");
        json::object o;
        o["caseId"] = "0012";
        o["amount"] = 12.5;
        o["remark"] = nullptr;
        o["annexes"] = json::array{1, 2};
        QTest::newRow("JSON object") << QByteArray("POST") << RequestBody(json::value(o))
                                     << QByteArray("{\"caseId\":\"0012\",\"amount\":12.5,\"remark\":null,\"annexes\":[1,2]}")
                                     << QByteArray("application/json; charset=utf-8");
        QTest::newRow("JSON list on PUT") << QByteArray("PUT") << RequestBody(json::value(json::array{"a", nullptr}))
                                          << QByteArray("[\"a\",null]") << QByteArray("application/json; charset=utf-8");
        QTest::newRow("text unchanged") << QByteArray("POST") << RequestBody(QString::fromUtf8("\xe4\xbd\xa0 {x}"))
                                        << QByteArray("\xe4\xbd\xa0 {x}") << QByteArray("application/json; charset=utf-8");
        QTest::newRow("no body") << QByteArray("POST") << RequestBody() << QByteArray() << QByteArray();
    }
    void bodies() {
        QFETCH(QByteArray, method);
        QFETCH(RequestBody, body);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, contentType);
        _server.replyEnvelope(method, "/order-service/save", nullptr);
        const auto out = runTask(_client->request(method, QStringLiteral("/order-service/save"), {}, body));
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        const RecordedRequest r = _server.lastRequest();
        QCOMPARE(r.method, method);
        QCOMPARE(r.body, sent);
        QCOMPARE(r.header("Content-Type"), contentType);
    }

    // Multipart: field names, file name from the path, octet-stream, whole-body progress reported on
    // the caller's thread.
    void multipart() {
        QTemporaryDir dir;
        const QString first = dir.filePath(QString::fromUtf8("\xe5\x90\x88\xe5\x90\x8c v1.pdf"));
        const QString second = dir.filePath(QStringLiteral("scan.png"));
        QFile f1(first), f2(second);
        QVERIFY(f1.open(QIODevice::WriteOnly));
        f1.write(QByteArray(300 * 1024, 'p'));
        f1.close();
        QVERIFY(f2.open(QIODevice::WriteOnly));
        f2.write("PNG\r\n--not a boundary");
        f2.close();
        _server.replyEnvelope("POST", "/file-service/file/multiUpload", json::array{});

        QList<QPair<qint64, qint64>> progress;
        bool elsewhere = false; // a report on another thread than the caller's
        MultipartForm form;
        form.addText(QStringLiteral("kind"), QStringLiteral("contract")).addFile("files", first).addFile("files", second);
        const auto out = runTask(fileClient().postMultipart(QStringLiteral("/file-service/file/multiUpload"), form,
                                                            [&](qint64 sent, qint64 total) {
                                                                elsewhere |= QThread::currentThread() != thread();
                                                                progress.append({sent, total});
                                                            }));
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));

        const RecordedRequest r = _server.lastRequest();
        QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
        const auto parts = r.multipartParts();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, QByteArray("kind"));
        QVERIFY(!parts[0].fileName);
        QCOMPARE(parts[0].data, QByteArray("contract"));
        QCOMPARE(parts[1].name, QByteArray("files"));
        QCOMPARE(parts[1].fileName, std::optional<QByteArray>(QByteArray("\xe5\x90\x88\xe5\x90\x8c v1.pdf")));
        QCOMPARE(parts[1].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts[1].data, QByteArray(300 * 1024, 'p'));
        QCOMPARE(parts[2].fileName, std::optional<QByteArray>(QByteArray("scan.png")));
        QCOMPARE(parts[2].data, QByteArray("PNG\r\n--not a boundary"));

        QVERIFY(!progress.isEmpty());
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i].first >= progress[i - 1].first);
        QCOMPARE(progress.last().first, progress.last().second);
        QCOMPARE(progress.last().second, qint64(r.body.size())); // the whole body, not the file alone
        QVERIFY(!elsewhere); // every report on the caller's thread, the last one before the call ended
    }

    void unreadableUploadSendsNothing() {
        MultipartForm form;
        form.addFile(QStringLiteral("file"), QStringLiteral("/nonexistent/dir/a.pdf"));
        const auto out = runTask(fileClient().postMultipart(QStringLiteral("/file-service/file/upload"), form));
        const auto e = out.errorAs<RequestError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), RequestErrorKind::otherError);
        QVERIFY(e->errorAs<LocalFileError>());
        QVERIFY(_server.requests().isEmpty());
    }

    // A download appears whole or not at all, and never damages an earlier file.
    void download_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<bool>("earlierFile");
        QTest::addColumn<bool>("succeeds");
        const QByteArray content(256 * 1024, 'd');
        PlatformReply whole = PlatformReply::raw(200, "application/octet-stream", content);
        PlatformReply cut = whole;
        cut.drop = PlatformReply::Drop::midBody;
        QTest::newRow("complete, into new folders") << whole << false << true;
        QTest::newRow("complete, over an earlier file") << whole << true << true;
        QTest::newRow("cut midway leaves nothing") << cut << false << false;
        QTest::newRow("cut midway keeps the earlier file") << cut << true << false;
        QTest::newRow("server error keeps the earlier file")
            << PlatformReply::raw(500, "text/html", "<html>error</html>") << true << false;
    }
    void download() {
        QFETCH(PlatformReply, reply);
        QFETCH(bool, earlierFile);
        QFETCH(bool, succeeds);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cases/2024/%1.docx").arg(QTest::currentDataTag()));
        const QByteArray earlier("earlier content");
        if (earlierFile) {
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        _server.setReply("GET", "/file-service/file/downLoad/f1", reply);
        const auto out = runTask(fileClient().download(_server.baseUrl() + "/file-service/file/downLoad/f1", target));
        QVERIFY(out.finished);
        QFile f(target);
        if (succeeds) {
            QVERIFY2(!out.error, qPrintable(errorText(out.error)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), reply.body);
        } else {
            QVERIFY(out.errorAs<RequestError>());
            if (earlierFile) {
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), earlier);
            } else {
                QVERIFY(!f.exists());
            }
            // no temporary leftovers beside the target
            QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size(), earlierFile ? 1 : 0);
        }
        QCOMPARE(_server.lastRequest().header("Authorization"), QByteArray("tok-1"));
    }

    // The token goes to the platform's own origin only, also across redirects.
    void authorizationStaysWithThePlatform_data() {
        QTest::addColumn<bool>("redirect");   // the platform redirects; else the call names the address
        QTest::addColumn<bool>("toOther");    // the final address is another origin
        QTest::addColumn<bool>("tokenThere"); // the final request carries the token
        QTest::newRow("full address of another host") << false << true << false;
        QTest::newRow("full address of the platform") << false << false << true;
        QTest::newRow("redirect to another host") << true << true << false;
        QTest::newRow("redirect within the platform") << true << false << true;
    }
    void authorizationStaysWithThePlatform() {
        QFETCH(bool, redirect);
        QFETCH(bool, toOther);
        QFETCH(bool, tokenThere);
        PlatformServer &finalServer = toOther ? _other : _server;
        finalServer.replyEnvelope("GET", "/file-service/target", 5);
        const QString finalAddress = finalServer.baseUrl() + QStringLiteral("/file-service/target");
        QString path = finalAddress;
        if (redirect) {
            _server.setReply("GET", "/file-service/hop", PlatformReply::redirect(finalAddress));
            path = QStringLiteral("/file-service/hop");
        }
        const auto out = runTask(_client->get(path));
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        QCOMPARE(out.value->data.as_int64(), 5);
        const RecordedRequest r = finalServer.requestsTo(QStringLiteral("/file-service/target")).last();
        QCOMPARE(r.hasHeader("Authorization"), tokenThere);
        if (tokenThere)
            QCOMPARE(r.header("Authorization"), QByteArray("tok-1"));
        QCOMPARE(r.header("platform"), QByteArray("windows"));
        if (redirect)
            QCOMPARE(_server.requestsTo(QStringLiteral("/file-service/hop")).last().header("Authorization"),
                     QByteArray("tok-1"));
    }

    void redirectLimit() {
        _server.setReply("GET", "/order-service/loop", PlatformReply::redirect(QStringLiteral("/api/order-service/loop")));
        const auto out = runTask(_client->get(QStringLiteral("/order-service/loop")));
        const auto e = out.errorAs<RequestError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), RequestErrorKind::otherError);
        QCOMPARE(_server.requests().size(), 6); // the first request and five redirects
    }

    // Byte replies pass as they come: no envelope test, no text decode.
    // A byte or file call whose 200 reply is the platform's error envelope fails with the server's
    // text, whatever type the reply declares; a download then leaves the target as it was.
    void errorEnvelopeIsNoFile_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        const QByteArray refusal = QString::fromUtf8("{\"code\":500,\"msg\":\"文件不存在\",\"data\":null}").toUtf8();
        QTest::newRow("declared JSON") << kJson << refusal << true;
        QTest::newRow("declared text/plain") << QByteArray("text/plain;charset=UTF-8") << refusal << true;
        QTest::newRow("declared text/plain, blanks around") << QByteArray("text/plain")
                                                             << QByteArray(" \n" + refusal + "\n") << true;
        QTest::newRow("no declared type") << QByteArray() << refusal << true;
        // Declared JSON is the platform's answer whatever its size; a file type is the file whatever it holds.
        QTest::newRow("declared JSON, over 64 KiB")
            << kJson
            << QString::fromUtf8("{\"code\":500,\"msg\":\"文件不存在\",\"data\":\"%1\"}").arg(QString(80 * 1024, u'x')).toUtf8()
            << true;
        QTest::newRow("a stored file of type octet-stream that holds an envelope")
            << QByteArray("application/octet-stream") << QByteArray(" \n" + refusal + "\n") << false;
        QTest::newRow("a stored JSON file served as a download")
            << QByteArray("application/octet-stream; name=\"a.json\"") << refusal << false;
        QTest::newRow("envelope with code 200 is a stored file")
            << kJson << QByteArray("{\"code\":200,\"msg\":null,\"data\":1}") << false;
        QTest::newRow("JSON file that is no envelope") << QByteArray("text/plain") << QByteArray("{\"code\":\"500\"}") << false;
        QTest::newRow("a PDF") << QByteArray("application/pdf") << QByteArray("%PDF-1.4\n{\"code\":500}\n%%EOF") << false;
    }
    void errorEnvelopeIsNoFile() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        _server.replyRaw("GET", "/file-service/file/preview/9", 200, contentType, body);
        CallOptions options;
        options.responseType = ResponseType::bytes;
        const auto out = runTask(fileClient().get(QStringLiteral("/file-service/file/preview/9"), {}, options));
        QVERIFY(out.finished);
        if (refused) {
            const auto e = out.errorAs<RequestError>();
            QVERIFY2(e && e->notSuccess(), qPrintable(errorText(out.error)));
            QCOMPARE(e->notSuccess()->message(), QString::fromUtf8("文件不存在"));
        } else {
            QVERIFY2(!out.error, qPrintable(errorText(out.error)));
            QCOMPARE(out.value->bytes, body);
        }
        // The same in the pieces the body arrived in (a picture's download): the refusal is looked
        // for in a small body only.
        options.responseType = ResponseType::pieces;
        const auto inPieces = runTask(fileClient().get(QStringLiteral("/file-service/file/preview/9"), {}, options));
        QVERIFY(inPieces.finished);
        if (refused && body.size() <= 64 * 1024) {
            const auto e = inPieces.errorAs<RequestError>();
            QVERIFY2(e && e->notSuccess(), qPrintable(errorText(inPieces.error)));
        } else {
            QVERIFY2(!inPieces.error, qPrintable(errorText(inPieces.error)));
            QCOMPARE(inPieces.value->pieces.join(), body);
        }

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.pdf"));
        {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        _server.replyRaw("GET", "/file-service/file/downLoad/9", 200, contentType, body);
        const auto saved = runTask(fileClient().download(QStringLiteral("/file-service/file/downLoad/9"), target));
        QVERIFY(saved.finished);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (refused) {
            const auto e = saved.errorAs<RequestError>();
            QVERIFY2(e && e->notSuccess(), qPrintable(errorText(saved.error)));
            QCOMPARE(file.readAll(), QByteArray("earlier"));
        } else {
            QVERIFY2(!saved.error, qPrintable(errorText(saved.error)));
            QCOMPARE(file.readAll(), body);
        }
    }

    // A reply is kept in memory up to the client's limit; past it the call fails at once with its own
    // error instead of growing without end. A download streams into its file and knows no limit.
    void replyLimit_data() {
        QTest::addColumn<QString>("call"); // "json", "bytes", "error status", "download"
        QTest::addColumn<qint64>("limit"); // -1: the client's default
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooLarge");
        constexpr qint64 kLimit = 256 * 1024;
        QTest::newRow("JSON at the limit") << "json" << kLimit << kLimit << false;
        QTest::newRow("JSON one byte past the limit") << "json" << kLimit << kLimit + 1 << true;
        QTest::newRow("bytes past the limit") << "bytes" << kLimit << 4 * kLimit << true;
        QTest::newRow("error reply past the limit") << "error status" << kLimit << 4 * kLimit << true;
        QTest::newRow("download past the limit is written") << "download" << kLimit << 4 * kLimit << false;
        QTest::newRow("the default limit: 64 MiB and one byte") << "json" << qint64(-1)
                                                                 << BaseHttp::kDefaultReplyLimit + 1 << true;
    }
    void replyLimit() {
        QFETCH(QString, call);
        QFETCH(qint64, limit);
        QFETCH(qint64, size);
        QFETCH(bool, tooLarge);
        FileClient client;
        if (limit >= 0)
            client.setReplyLimit(limit);
        // An envelope padded to the exact size.
        const QByteArray head = "{\"code\":200,\"data\":\"";
        const QByteArray tail = "\"}";
        QByteArray body = head + QByteArray(size - head.size() - tail.size(), 'p') + tail;
        QCOMPARE(qint64(body.size()), size);
        const int status = call == QLatin1String("error status") ? 500 : 200;
        _server.replyRaw("GET", "/file-service/big", status, kJson, body);
        body.clear();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("big.json"));
        CallOptions options;
        if (call == QLatin1String("bytes"))
            options.responseType = ResponseType::bytes;
        const auto out = runTask(call == QLatin1String("download")
                                     ? client.download(QStringLiteral("/file-service/big"), target)
                                     : client.get(QStringLiteral("/file-service/big"), {}, options),
                                 30000);
        QVERIFY(out.finished);
        _server.clearRoutes();
        if (!tooLarge) {
            QVERIFY2(!out.error, qPrintable(errorText(out.error)));
            if (call == QLatin1String("download"))
                QCOMPARE(QFileInfo(target).size(), size);
            else
                QCOMPARE(qint64(out.value->data.as_string().size()), size - head.size() - tail.size());
            return;
        }
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->kind(), RequestErrorKind::otherError);
        const auto *large = e->errorAs<ReplyTooLargeError>();
        QVERIFY2(large, qPrintable(e->toString()));
        QCOMPARE(large->limit(), limit >= 0 ? limit : BaseHttp::kDefaultReplyLimit);
        QCOMPARE(e->message(), QStringLiteral("服务器返回的数据过大，已停止接收")); // what the user reads
    }

    // A reply without an announced length (chunked) is counted as it arrives: the call ends soon after the limit, and the network thread never reads far ahead of
    // the count, so the peer cannot push the rest into the client's memory. A call may lower the
    // client's limit for itself.
    void unannouncedReplyIsCountedAsItArrives_data() {
        QTest::addColumn<QString>("call"); // "json", "bytes", "streamed json"
        QTest::addColumn<bool>("ownLimit"); // the call's own limit, the client's left at its default
        QTest::newRow("JSON") << "json" << false;
        QTest::newRow("bytes") << "bytes" << false;
        QTest::newRow("bytes, the call's own limit") << "bytes" << true;
        QTest::newRow("JSON read while it arrives") << "streamed json" << false;
    }
    void unannouncedReplyIsCountedAsItArrives() {
        QFETCH(QString, call);
        QFETCH(bool, ownLimit);
        constexpr qint64 kLimit = 256 * 1024;
        constexpr qint64 kOffered = 64LL * 1024 * 1024;
        FileClient client;
        if (!ownLimit)
            client.setReplyLimit(kLimit);
        auto produced = std::make_shared<qint64>(0);
        const QByteArray piece(64 * 1024, ' '); // blanks inside a JSON document: any length of them is valid
        PlatformReply reply = PlatformReply::raw(200, kJson, R"({"code":200,"data":{"content":[)")
                                  .followedBy([produced, piece]() -> QByteArray {
                                      if (*produced >= kOffered)
                                          return {};
                                      *produced += piece.size();
                                      return piece;
                                  })
                                  .inChunks();
        _server.setReply("GET", "/file-service/endless", reply);
        CallOptions options;
        if (call == QLatin1String("bytes"))
            options.responseType = ResponseType::bytes;
        if (ownLimit)
            options.replyLimit = kLimit;
        if (call == QLatin1String("streamed json"))
            options.bodyStream = std::make_shared<RecordListStream<CaseAssetPackageInfo>>();
        const auto out = runTask(client.get(QStringLiteral("/file-service/endless"), {}, options), 30000);
        QVERIFY(out.finished);
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QVERIFY2(e->errorAs<ReplyTooLargeError>(), qPrintable(e->toString()));
        // A few MB of socket buffers at most, never the 64 MB on offer.
        QVERIFY2(*produced < 16 * 1024 * 1024, qPrintable(QString::number(*produced)));
    }

    // The shared client has no send time-out of its own: a body the server stops reading still ends,
    // bounded like a wait for reply data.
    void stalledBodyEndsWithoutASendTimeout() {
        _client->setTimeouts({5000, 0, 400});
        _server.setStallReading(true);
        const QString big(24 * 1024 * 1024, u'a');
        QElapsedTimer clock;
        clock.start();
        const auto out = runTask(_client->post(QStringLiteral("/file-service/x"), big), 8000);
        _server.setStallReading(false);
        QVERIFY2(out.finished, "the call never ended");
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->kind(), RequestErrorKind::sendTimeout);
        QVERIFY(clock.elapsed() >= 400);
    }

    // On a slow uplink the network still holds part of the body when Qt has taken its last byte; the
    // receive time-out starts once that has had the time to leave, so a working upload succeeds,
    // however the body was taken: in steps as the link frees the buffers, or at once by buffers large
    // enough to hold it all.
    void slowUplinkUploadSucceeds_data() {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<int>("bytes");
        QTest::newRow("text body") << false << 6 * 1024 * 1024;
        QTest::newRow("file upload") << true << 6 * 1024 * 1024;
        QTest::newRow("file upload the buffers take at once") << true << 1024 * 1024;
    }
    void slowUplinkUploadSucceeds() {
        QFETCH(bool, multipart);
        QFETCH(int, bytes);
        constexpr int kReceiveMs = 400;
        // The file client's shape: a send time-out of its own, long enough for a loaded machine's
        // slow server, and a short receive time-out.
        _client->setTimeouts({5000, 60000, kReceiveMs});
        const QString path = QStringLiteral("/file-service/file/upload");
        _server.replyEnvelope("POST", path, 1);
        _server.setReadRate(16 * 1024, 20); // about 800 KB/s
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("scan.pdf"));
        {
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'p'));
        }
        MultipartForm form;
        form.addFile(QStringLiteral("file"), local);
        const auto out = runTask(multipart ? _client->postMultipart(path, form)
                                           : _client->post(path, QString(bytes, u'a')),
                                 120000);
        _server.setReadRate(0, 0);
        QVERIFY(out.finished);
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        QCOMPARE(out.value->data.as_int64(), 1);
        QVERIFY(_server.lastRequest().body.size() >= bytes);
    }

    // A 401 anywhere ends the session: an upload under way stops at once, sending no more of its body
    // with the refused token, and its caller hears of nothing but the cancellation, whether the body
    // was still on its way or the platform was about to answer. No progress is reported after it.
    void uploadEndsWithTheSession_data() {
        QTest::addColumn<bool>("bodyOnItsWay");
        QTest::newRow("body still on its way") << true;
        QTest::newRow("answer still on its way") << false;
    }
    void uploadEndsWithTheSession() {
        QFETCH(bool, bodyOnItsWay);
        constexpr int kBytes = 16 * 1024 * 1024; // more than the loopback's buffers take at once
        const QString path = QStringLiteral("/file-service/file/upload");
        QTemporaryDir dir;
        const QString local = writeFile(dir, QStringLiteral("scan.pdf"), kBytes);
        if (bodyOnItsWay) {
            _server.replyEnvelope("POST", path, json::object{{"fileId", "f1"}});
            _server.setReadRate(16 * 1024, 20); // about 800 KB/s: some 20 s for the whole body
        } else {
            _server.setReply("POST", path, PlatformReply::envelope(json::object{{"fileId", "f1"}}).delayed(30000));
        }
        _server.replyRaw("GET", "/user-service/me", 401, kJson, "{\"code\":401,\"msg\":\"expired\"}");

        const auto fullSpeed = qScopeGuard([this] { _server.setReadRate(0, 0); });
        qint64 sent = 0;
        bool signedOut = false;
        bool reportedAfterwards = false;
        std::optional<RequestError> failure;
        bool done = false;
        const auto upload = [&]() -> QCoro::Task<void> {
            try {
                co_await fileClient().postMultipart(path, MultipartForm().addFile(QStringLiteral("file"), local),
                                                    [&](qint64 bytes, qint64) {
                                                        sent = bytes;
                                                        reportedAfterwards |= signedOut;
                                                    });
            } catch (const RequestError &e) {
                failure = e;
            }
            done = true;
        };
        QCoro::Task<void> running = upload();
        if (bodyOnItsWay)
            QTRY_VERIFY_WITH_TIMEOUT(sent > 0, 10000);
        else
            QVERIFY(_server.waitForRequests(1, 20000));
        QVERIFY(!done);

        const auto refused = runTask(_client->get(QStringLiteral("/user-service/me")));
        QVERIFY(refused.errorAs<RequestError>());
        QCOMPARE(_logouts.size(), 1);
        signedOut = true;
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(failure, "the upload succeeded after the sign-out");
        QCOMPARE(failure->kind(), RequestErrorKind::cancelled);
        QVERIFY(!reportedAfterwards);
        if (bodyOnItsWay) {
            // A connection still open would now bring the rest of the body at once.
            _server.setReadRate(0, 0);
            QVERIFY(!_server.waitForRequests(2, 500)); // the 401's and the upload's
            QVERIFY(_server.requestsTo(path).isEmpty());
        }
    }

    // The upload's own thread hands its body over while the user-interface thread is busy (a window
    // painting for seconds on a loaded machine): the whole body reaches a platform that reads on a
    // thread of its own before the busy thread turns its event loop again.
    void uploadMovesWhileTheCallerIsBusy() {
        const QString path = QStringLiteral("/file-service/file/upload");
        QTemporaryDir dir;
        const QString local = writeFile(dir, QStringLiteral("photo.jpg"), 4 * 1024 * 1024);
        QThread serverThread;
        auto *home = new QObject;
        home->moveToThread(&serverThread);
        connect(&serverThread, &QThread::finished, home, &QObject::deleteLater);
        serverThread.start();
        std::atomic<bool> arrived{false};
        PlatformServer *server = nullptr;
        QMetaObject::invokeMethod(
            home,
            [&] {
                server = new PlatformServer;
                server->setHandler("POST", path, [&arrived](const RecordedRequest &) {
                    arrived = true;
                    return PlatformReply::envelope(json::object{{"fileId", "f1"}});
                });
                (void)server->listen(); // a server that does not listen has no port, checked below
            },
            Qt::BlockingQueuedConnection);
        const auto stopServer = qScopeGuard([&] {
            QMetaObject::invokeMethod(home, [&] { delete server; }, Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        });
        QVERIFY(server->port() != 0);
        auto &env = HttpEnvironment::current();
        const auto savedBase = env.baseUrl;
        const QString base = server->baseUrl();
        env.baseUrl = [base] { return base; };
        const auto restoreBase = qScopeGuard([&] { env.baseUrl = savedBase; });

        bool started = false;
        bool done = false;
        std::exception_ptr error;
        const auto upload = [&]() -> QCoro::Task<void> {
            try {
                co_await _client->postMultipart(path, MultipartForm().addFile(QStringLiteral("file"), local),
                                                [&](qint64, qint64) { started = true; });
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        QCoro::Task<void> running = upload();
        QTRY_VERIFY_WITH_TIMEOUT(started, 10000);
        // Busy: no event of this thread is handled until the body has arrived or the time is up.
        QDeadlineTimer deadline(20000);
        while (!arrived && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QVERIFY2(arrived, "the body waited for the busy thread");
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(!error, qPrintable(errorText(error)));
    }

    // A call that may change something reaches the platform at most once: when the connection
    // drops before the reply, the call fails instead of being sent again.
    void droppedConnectionIsNotSentAgain_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<RequestBody>("body");
        QTest::newRow("POST without a body, as the sign-in") << QByteArray("POST") << RequestBody();
        QTest::newRow("POST with a JSON body") << QByteArray("POST") << RequestBody(json::value(json::object{{"a", 1}}));
        QTest::newRow("PUT with a text body") << QByteArray("PUT") << RequestBody(QStringLiteral("x"));
    }
    void droppedConnectionIsNotSentAgain() {
        QFETCH(QByteArray, method);
        QFETCH(RequestBody, body);
        const QString path = QStringLiteral("/user-service/employeeAppI/loginWithCode");
        _server.setReply(method, path, PlatformReply::dropped());
        const auto out = runTask(_client->request(method, path, {}, body));
        QVERIFY(out.finished);
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->kind(), RequestErrorKind::otherError);
        QVERIFY(e->socketFailure());
        QTest::qWait(300); // a second copy would arrive by now: no copy may come within this time
        QCOMPARE(_server.requestsTo(path).size(), 1);
    }

    void droppedUploadIsNotSentAgain() {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("a.txt"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
        file.close();
        const QString path = QStringLiteral("/file-service/file/upload");
        _server.setReply("POST", path, PlatformReply::dropped());
        MultipartForm form;
        form.addFile(QStringLiteral("file"), local);
        const auto out = runTask(_client->postMultipart(path, std::move(form)));
        QVERIFY(out.finished);
        QVERIFY(out.errorAs<RequestError>());
        QTest::qWait(300); // no copy may come within this time
        QCOMPARE(_server.requestsTo(path).size(), 1);
    }

    // A server that takes the request and stays silent is a receive time-out, with or without a
    // body, and the time-out never fires before its time.
    void silentServerIsAReceiveTimeout_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<RequestBody>("body");
        QTest::newRow("GET") << QByteArray("GET") << RequestBody();
        QTest::newRow("POST without a body") << QByteArray("POST") << RequestBody();
        QTest::newRow("POST with a body") << QByteArray("POST") << RequestBody(json::value(json::object{{"a", 1}}));
    }
    void silentServerIsAReceiveTimeout() {
        QFETCH(QByteArray, method);
        QFETCH(RequestBody, body);
        constexpr int kMs = 600;
        _client->setTimeouts({kMs, 0, kMs});
        const QString path = QStringLiteral("/order-service/silent");
        _server.setReply(method, path, PlatformReply::envelope(1).delayed(4 * kMs));
        QElapsedTimer clock;
        clock.start();
        const auto out = runTask(_client->request(method, path, {}, body));
        const qint64 took = clock.elapsed();
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->kind(), RequestErrorKind::receiveTimeout);
        QVERIFY2(took >= kMs, qPrintable(QStringLiteral("fired after %1 ms").arg(took)));
    }

    // A reply that comes a few bytes at a time, each piece within the receive time-out, arrives; a
    // call with a slowest pace ends it as a receive time-out once a window passes with less than the
    // pace's bytes.
    void replySlowerThanItsPaceIsAReceiveTimeout_data() {
        QTest::addColumn<bool>("paced");
        QTest::newRow("no pace: it arrives") << false;
        QTest::newRow("slower than its pace") << true;
    }
    void replySlowerThanItsPaceIsAReceiveTimeout() {
        QFETCH(bool, paced);
        _client->setTimeouts({5000, 0, 2000});
        const QString path = QStringLiteral("/order-service/dripping");
        PlatformReply reply = PlatformReply::envelope(7);
        _server.setReply("GET", path, reply.dripping(150, reply.body.size() / 8 + 1));
        CallOptions options;
        if (paced)
            options.slowestPace = ReplyPace{1024, 300};
        const auto out = runTask(_client->get(path, {}, options));
        QVERIFY(out.finished);
        if (!paced) {
            QVERIFY2(!out.error, qPrintable(errorText(out.error)));
            QCOMPARE(out.value->data.as_int64(), 7);
            return;
        }
        const auto e = out.errorAs<RequestError>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->kind(), RequestErrorKind::receiveTimeout);
    }

    // The send time-out covers a stall, not the whole body: a long upload whose data keeps flowing
    // succeeds.
    void flowingUploadOutlastsTheSendTimeout() {
        // The send time-out is long enough that a loaded machine's pause between two pieces stays within it,
        // and the body flows for about twice as long.
        _client->setTimeouts({5000, 1500, 5000});
        _server.replyEnvelope("POST", "/file-service/x", 1);
        _server.setReadRate(256 * 1024, 50); // about 5 MB/s
        const QString big(16 * 1024 * 1024, u'a');
        QElapsedTimer clock;
        clock.start();
        const auto out = runTask(_client->post(QStringLiteral("/file-service/x"), big), 60000);
        const qint64 took = clock.elapsed();
        _server.setReadRate(0, 0);
        QVERIFY(out.finished);
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        QVERIFY2(took > 1500, "the upload should outlast the send time-out for this check to mean anything");
    }

    // A call ended by its time-out or by the reply limit ends with the reply's abort(), which
    // finishes the reply at once. The caller goes on only after abort() has returned: a caller that
    // runs an event loop right away (a dialog, a nested wait, which frees the reply left for
    // deletion) must not free the reply under its own abort(). The sanitizers fail the run if it does.
    void callerGoesOnAfterTheAbort_data() {
        QTest::addColumn<QString>("call"); // "api", "download", "upload"
        QTest::addColumn<QString>("ending"); // "time-out", "too large"
        QTest::newRow("API call, time-out") << "api" << "time-out";
        QTest::newRow("API call, reply past the limit") << "api" << "too large";
        QTest::newRow("file download, time-out") << "download" << "time-out";
        QTest::newRow("file upload, time-out") << "upload" << "time-out";
    }
    void callerGoesOnAfterTheAbort() {
        QFETCH(QString, call);
        QFETCH(QString, ending);
        const QString path = QStringLiteral("/file-service/slow");
        if (ending == QLatin1String("time-out"))
            _server.setReply(call == QLatin1String("upload") ? "POST" : "GET", path,
                             PlatformReply::envelope(7).delayed(600));
        else
            _server.replyRaw("GET", path, 200, kJson,
                             "{\"code\":200,\"data\":\"" + QByteArray(256 * 1024, 'p') + "\"}");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("voucher.png"));
        if (call == QLatin1String("upload")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PNG");
        }
        FileClient client;
        client.setTimeouts({5000, 5000, 100});
        client.setReplyLimit(64 * 1024);
        std::optional<QString> ended;
        const auto callThenWait = [&]() -> QCoro::Task<bool> {
            try {
                if (call == QLatin1String("download"))
                    co_await client.download(path, file);
                else if (call == QLatin1String("upload"))
                    co_await client.postMultipart(path, MultipartForm().addFile("file", file));
                else
                    co_await client.get(path);
            } catch (const RequestError &e) {
                ended = e.toString();
                QTest::qWait(0); // a nested event loop, as a dialog opened on the failure runs
            }
            co_return true;
        };
        const auto out = runTask(callThenWait());
        QVERIFY(out.finished);
        QVERIFY(ended);
        QVERIFY2(ended->contains(ending == QLatin1String("time-out") ? QStringLiteral("receiveTimeout")
                                                                    : QStringLiteral("服务器返回的数据过大")),
                 qPrintable(*ended));
        QVERIFY(_server.waitUntilAnswered());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Overlapping calls each complete with their own reply, even when answered out of order.
    void overlappingCalls() {
        const auto [slow, fast] = testsupport::runOverlapping(
            _server,
            {"GET", "/order-service/*", testsupport::pathEndsWith("/a"), PlatformReply::envelope("slow"),
             PlatformReply::envelope("fast"), 200},
            [this] { return _client->get(QStringLiteral("/order-service/a")); },
            [this] { return _client->get(QStringLiteral("/order-service/b")); });
        QCOMPARE(fast.value->data.as_string(), "fast");
        QCOMPARE(slow.value->data.as_string(), "slow");
    }
};

QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
