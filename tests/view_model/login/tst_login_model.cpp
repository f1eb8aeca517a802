// The sign-in model against the loopback platform: the picture code after repeated failures, the SMS
// code id that survives a failed request, and what sign-in and registration send and store.
#include "manager/storage_manager.h"
#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "manager/sp_helper.h"
#include "view_model/login/login_model.h"
#include "view_model/base/user_model.h"

#include <QtTest>

using testsupport::runTask;

namespace {
const char *kImg = "/user-service/employeeAppI/getImgCode";
const char *kSms = "/user-service/employeeAppI/getVCode";
const char *kLogin = "/user-service/employeeAppI/loginWithCode";
const char *kRegister = "/user-service/employeeAppI/register";
const char *kPng = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==";
json::value picture(const char *id) { return json::object{{"codeImage", kPng}, {"imgCode", "AbCd"}, {"id", id}}; }
} // namespace

class TestLoginModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    UserModel *_user = nullptr;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
        StorageManager::resetForTesting();
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        _user = new UserModel(this);
    }

    // Failures one and two keep the picture; the third fetches a new one (count back to 0); when
    // that fetch fails its toast shows and the next failure fetches again.
    void pictureAfterFailures_data() {
        QTest::addColumn<bool>("freshFails");
        QTest::newRow("fresh picture arrives") << false;
        QTest::newRow("fresh picture fails") << true;
    }
    void pictureAfterFailures() {
        QFETCH(bool, freshFails);
        modeltest::RecordingToastSink toasts;
        _server.replyEnvelope("POST", kImg, picture("img1"));
        _server.replyEnvelope("POST", kLogin, nullptr, 500, QStringLiteral("验证码错误"));
        LoginModel model(_user);
        QVERIFY(!model.imgBytes());
        QCOMPARE(runTask(model.getImgCode()).value, std::optional<bool>(true));
        QVERIFY(model.imgBytes());
        QCOMPARE(model.imgCodeId(), QStringLiteral("img1"));
        if (freshFails)
            _server.replyEnvelope("POST", kImg, nullptr, 500, QStringLiteral("图片服务繁忙"));
        else
            _server.replyEnvelope("POST", kImg, picture("img2"));
        for (int i = 1; i <= 3; ++i) {
            _server.clearRequests();
            QCOMPARE(runTask(model.loginByCode("138", "1", "abcd")).value, std::optional<bool>(false));
            QVERIFY(model.isError());
            if (i < 3) {
                modeltest::settle(50); // no picture may be asked within 50 ms
                QCOMPARE(_server.requestsTo(kImg).size(), 0);
            }
        }
        QTRY_COMPARE(_server.requestsTo(kImg).size(), 1);
        QTRY_COMPARE(model.errorTimes(), freshFails ? 3 : 0);
        QTRY_COMPARE(toasts.toasts.contains(QStringLiteral("图片服务繁忙")), freshFails);
        QCOMPARE(model.imgCodeId(), (freshFails ? QStringLiteral("img1") : QStringLiteral("img2")));
        QVERIFY(model.imgBytes()); // a failed fetch leaves the earlier picture
        _server.clearRequests();
        QCOMPARE(runTask(model.loginByCode("138", "1", "abcd")).value, std::optional<bool>(false));
        if (freshFails) {
            QTRY_COMPARE(_server.requestsTo(kImg).size(), 1);
        } else {
            modeltest::settle(100); // no picture may be asked within 100 ms
            QCOMPARE(_server.requestsTo(kImg).size(), 0);
        }
    }

    // A failed SMS request keeps the id of the code sent before, and shows the platform's text.
    void smsIdSurvivesFailure() {
        modeltest::RecordingToastSink toasts;
        LoginModel model(_user);
        _server.replyEnvelope("POST", kSms, json::object{{"id", "sms1"}});
        QCOMPARE(runTask(model.sendLoginSmsCode("138")).value, std::optional<bool>(true));
        _server.replyEnvelope("POST", kSms, nullptr, 500, QStringLiteral("发送过于频繁"));
        QCOMPARE(runTask(model.sendRegisterSmsCode("138")).value, std::optional<bool>(false));
        QCOMPARE(model.codeId(), QStringLiteral("sms1"));
        modeltest::settle();
        QVERIFY(toasts.toasts.contains(QStringLiteral("发送过于频繁")));
    }

    // Sign-in and registration send the ids they hold and store the user and the login name.
    void signInAndRegister_data() {
        QTest::addColumn<bool>("registering");
        QTest::newRow("sign-in") << false;
        QTest::newRow("registration") << true;
    }
    void signInAndRegister() {
        QFETCH(bool, registering);
        const json::value user = json::object{{"id", "u7"}, {"accessToken", "t7"}, {"mobile", "13800007777"}};
        _server.replyEnvelope("POST", kImg, picture("img9"));
        _server.replyEnvelope("POST", kSms, json::object{{"id", "sms9"}});
        _server.replyEnvelope("POST", kLogin, user);
        _server.replyEnvelope("POST", kRegister, user);
        LoginModel model(_user);
        QVERIFY(runTask(model.getImgCode()).value.value_or(false));
        QVERIFY(runTask(model.sendLoginSmsCode("13800007777")).value.value_or(false));
        _server.clearRequests();
        const bool ok = registering
                            ? runTask(model.registerUser("张三", "13800007777", "abcd", "123456", "")).value.value_or(false)
                            : runTask(model.loginByCode("13800007777", "123456", "abcd")).value.value_or(false);
        QVERIFY(ok);
        QVERIFY(model.isIdle());
        const RecordedRequest r = _server.requestsTo(registering ? kRegister : kLogin).value(0);
        for (const char *part : {"codeId=sms9", "imgCodeId=img9", "imgCode=abcd", "code=123456", "mobile=13800007777"})
            QVERIFY2(r.query.contains(part), part);
        if (registering)
            QVERIFY(r.query.contains("companyId"));
        QTRY_COMPARE(SpHelper::getUserId(), QStringLiteral("u7"));
        QCOMPARE(SpHelper::getLoginName(), QStringLiteral("13800007777"));
        QVERIFY(_user->isLogin());
        QVERIFY(runTask([this]() -> QCoro::Task<bool> {
                    co_await _user->clearUser();
                    co_return true;
                }())
                    .value);
    }
};

QTEST_MAIN(TestLoginModel)
#include "tst_login_model.moc"
