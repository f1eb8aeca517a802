// A 401 ends the session only when it refuses the token in use: the refusal of a call made in an
// earlier session, arriving after a new sign-in, leaves the new session and its uploads alone, and
// the refusal of a call made signed out changes nothing.
#include <QtTest>

#include "net/api/api.h"
#include "net/api/http_environment.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

namespace {
const QByteArray kJson = "application/json;charset=UTF-8";
const QString kRefused = QStringLiteral("/user-service/me");
const QString kUpload = QStringLiteral("/file-service/file/upload");
} // namespace

class TestApiInterceptor : public QObject {
    Q_OBJECT
    PlatformServer _server;
    QString _token;
    QList<std::optional<QString>> _logouts;
    QTemporaryDir _dir;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        auto &env = HttpEnvironment::current();
        env.userToken = [this] { return _token; };
        env.userTokenReady = {};
        env.appVersion = []() -> QCoro::Task<QString> { co_return QStringLiteral("1.0.3"); };
        env.platformName = [] { return QStringLiteral("windows"); };
        env.logout = [this](const std::optional<QString> &msg) { _logouts.append(msg); };
    }

    // A call goes out with `sentWith`; the user's token is `inUse` by the time the platform refuses it
    // with a 401, while an upload of the session in use is under way.
    void refusalEndsOnlyTheSessionItAnswers_data() {
        QTest::addColumn<QString>("sentWith");
        QTest::addColumn<QString>("inUse");
        QTest::addColumn<bool>("endsTheSession");
        QTest::newRow("the token in use") << "tok-1"
                                          << "tok-1" << true;
        QTest::newRow("a new sign-in since") << "tok-1"
                                             << "tok-2" << false;
        QTest::newRow("signed in since a signed-out call") << ""
                                                           << "tok-2" << false;
        QTest::newRow("signed out since") << "tok-1"
                                          << "" << false;
        // No token was refused: there is no session to end, and the user has nothing to sign out of.
        QTest::newRow("signed out, still signed out") << ""
                                                      << "" << false;
        // Never sent (it holds control characters), the token is still the one refused.
        QTest::newRow("an unusable token in use") << "tok\n3"
                                                  << "tok\n3" << true;
    }
    void refusalEndsOnlyTheSessionItAnswers() {
        QFETCH(QString, sentWith);
        QFETCH(QString, inUse);
        QFETCH(bool, endsTheSession);
        _server.clearRoutes();
        _server.clearRequests();
        _logouts.clear();
        // The refusal is held back until the token has changed and the upload has begun.
        _server.setReply("GET", kRefused,
                         PlatformReply::raw(401, kJson, "{\"code\":401,\"msg\":\"登录已过期\"}").delayed(1000));
        _server.setReply("POST", kUpload, PlatformReply::envelope(json::object{{"fileId", "f1"}}).delayed(3000));
        const QString local = _dir.filePath(QStringLiteral("scan.pdf"));
        {
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'p'));
        }

        _token = sentWith;
        std::optional<RequestError> refusal;
        bool refused = false;
        const auto call = [&]() -> QCoro::Task<void> {
            try {
                co_await apiClient().get(kRefused);
            } catch (const RequestError &e) {
                refusal = e;
            }
            refused = true;
        };
        QCoro::Task<void> refusedCall = call();
        QVERIFY(_server.waitForRequests(1, 10000));
        _token = inUse;

        std::optional<RequestError> uploadFailure;
        bool uploaded = false;
        const auto upload = [&]() -> QCoro::Task<void> {
            try {
                co_await fileClient().postMultipart(kUpload, MultipartForm().addFile(QStringLiteral("file"), local));
            } catch (const RequestError &e) {
                uploadFailure = e;
            }
            uploaded = true;
        };
        QCoro::Task<void> running = upload();

        QTRY_VERIFY_WITH_TIMEOUT(refused, 10000);
        QVERIFY(!uploaded || endsTheSession); // its answer is held back longer than the refusal
        QVERIFY(refusal);
        QCOMPARE(refusal->kind(), RequestErrorKind::badResponse); // the caller hears of its refusal either way
        QCOMPARE(_logouts.size(), endsTheSession ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(uploaded, 15000);
        if (endsTheSession) {
            QVERIFY2(uploadFailure, "the upload went on after its session ended");
            QCOMPARE(uploadFailure->kind(), RequestErrorKind::cancelled);
        } else {
            QVERIFY2(!uploadFailure, uploadFailure ? qPrintable(uploadFailure->toString()) : "");
        }
    }
};

QTEST_GUILESS_MAIN(TestApiInterceptor)
#include "tst_api_interceptor.moc"
