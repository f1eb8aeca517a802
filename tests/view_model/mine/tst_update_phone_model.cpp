// The change of mobile number's model: the SMS request, the code check and the change itself with
// their exact requests, each failure as a plain toast, a code typed before any was sent, and the
// pages' checks in their order.
#include <QtTest>

#include "../model_test_support.h"
#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "settings_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "view_model/mine/update_phone_model.h"

using namespace modeltest;
using namespace settingsfixture;

class TestUpdataPhoneModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

    void sendCode(UpdatePhoneModel &model, const QString &id = QStringLiteral("sms-1")) {
        _server.replyEnvelope("POST", kSmsPath, json::object{{"id", jsonutil::fromQString(id)}});
        QVERIFY(testsupport::await(model.sendSmsCode(QStringLiteral("13800001234"))));
        _server.clearRequests();
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }

    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404, QStringLiteral("无")); });
    }

    // The code goes to the typed number with the flag "1" and the application code, in the query.
    void sendSmsCode() {
        _server.replyEnvelope("POST", kSmsPath, json::object{{"id", "sms-9"}});
        UpdatePhoneModel model;
        Listener listener(&model);
        QVERIFY(testsupport::await(model.sendSmsCode(QStringLiteral("13900001111"))));
        QCOMPARE(model.msgId(), QStringLiteral("sms-9"));
        QCOMPARE(listener.count(), 1);
        const RecordedRequest r = _server.lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, kSmsPath);
        QCOMPARE(r.query, QByteArray("mobile=13900001111&flag=1&appName=") + buildConfig().appName.toUtf8());
        QCOMPARE(r.body, QByteArray());
    }

    // A failed request: the platform's text (or the network's) as a plain toast, no code id, even
    // when an earlier code had been sent.
    void sendSmsCodeFails_data() {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << false << "发送过于频繁，请稍后再试";
        QTest::newRow("dropped connection") << true << "网络错误";
    }
    void sendSmsCodeFails() {
        QFETCH(bool, dropped);
        QFETCH(QString, toast);
        UpdatePhoneModel model;
        sendCode(model);
        if (dropped)
            _server.setReply("POST", kSmsPath, PlatformReply::dropped());
        else
            _server.replyEnvelope("POST", kSmsPath, nullptr, 500, QStringLiteral("发送过于频繁，请稍后再试"));
        RecordingToastSink toasts;
        QVERIFY(!testsupport::await(model.sendSmsCode(QStringLiteral("13800001234"))));
        QVERIFY(!model.msgId());
        QTRY_COMPARE(toasts.toasts, QStringList{toast});
        QCOMPARE(toasts.toasts, QStringList{toast});
        QCOMPARE(_server.requestsTo(kSmsPath).size(), 1); // sent once, never again on its own
    }

    // Checking and changing need a code of this model: without one, "验证码错误" and no request.
    void noCodeSentYet() {
        UpdatePhoneModel model;
        RecordingToastSink toasts;
        QVERIFY(!testsupport::await(model.invalidSmsCode(QStringLiteral("123456"))));
        QVERIFY(!testsupport::await(model.updatePhone(QStringLiteral("13900001111"), QStringLiteral("123456"))));
        QTRY_COMPARE(toasts.toasts.size(), 2);
        QCOMPARE(toasts.toasts, (QStringList{QStringLiteral("验证码错误"), QStringLiteral("验证码错误")}));
        QVERIFY(_server.requests().isEmpty());
    }

    // The exact bodies of the check and the change, and their answers.
    void checkAndChange_data() {
        QTest::addColumn<bool>("change"); // false: the code check
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("code accepted") << false << true << kCheckCodePath
                                       << QByteArray(R"({"msgId":"sms-1","msgCode":"123456"})");
        QTest::newRow("code refused") << false << false << kCheckCodePath
                                      << QByteArray(R"({"msgId":"sms-1","msgCode":"123456"})");
        QTest::newRow("number changed") << true << true << kUpdateMobilePath
                                        << QByteArray(R"({"mobile":"13900001111","msgId":"sms-1","msgCode":"123456"})");
        QTest::newRow("change refused") << true << false << kUpdateMobilePath
                                        << QByteArray(R"({"mobile":"13900001111","msgId":"sms-1","msgCode":"123456"})");
    }
    void checkAndChange() {
        QFETCH(bool, change);
        QFETCH(bool, accepted);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        UpdatePhoneModel model;
        sendCode(model);
        if (accepted)
            _server.replyEnvelope("POST", path, nullptr);
        else
            _server.replyEnvelope("POST", path, nullptr, 500, QStringLiteral("该手机号已被注册"));
        RecordingToastSink toasts;
        const bool ok = change ? testsupport::await(model.updatePhone(QStringLiteral("13900001111"), QStringLiteral("123456")))
                               : testsupport::await(model.invalidSmsCode(QStringLiteral("123456")));
        QCOMPARE(ok, accepted);
        const auto sent = _server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QCOMPARE(sent.first().body, body);
        QCOMPARE(sent.first().query, QByteArray());
        if (accepted)
            settle(50); // no toast may follow within 50 ms
        else
            QTRY_COMPARE(toasts.toasts.size(), 1);
        QCOMPARE(toasts.toasts, accepted ? QStringList() : QStringList{QStringLiteral("该手机号已被注册")});
        // Only a completed change of number says so; a checked code says nothing.
        QCOMPARE(toasts.successToasts,
                 change && accepted ? QStringList{QStringLiteral("手机号修改成功")} : QStringList());
        QCOMPARE(model.msgId(), QStringLiteral("sms-1")); // the user may try again with the same code
    }

    // A slow answer to an earlier request never sets the code id of a newer one.
    void lateSmsAnswerIsDropped() {
        int n = 0;
        _server.setHandler("POST", kSmsPath, [&n](const RecordedRequest &) {
            ++n;
            return n == 1 ? PlatformReply::envelope(json::object{{"id", "old"}}).delayed(400)
                          : PlatformReply::envelope(json::object{{"id", "new"}});
        });
        UpdatePhoneModel model;
        auto first = model.sendSmsCode(QStringLiteral("13800001234"));
        QVERIFY(_server.waitForRequests(1));
        QVERIFY(testsupport::await(model.sendSmsCode(QStringLiteral("13800001234"))));
        QVERIFY(!testsupport::await(std::move(first)));
        QCOMPARE(model.msgId(), QStringLiteral("new"));
    }

    // The pages' checks, in their order; the first failing one's text.
    void checks_data() {
        QTest::addColumn<bool>("current"); // step 1 (true) or step 2
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code"); // "-" for the check before a code is asked for
        QTest::addColumn<QString>("failure");
        QTest::newRow("1: empty number") << true << "" << "" << "请输入手机号";
        QTest::newRow("1: empty number, code asked") << true << "" << "-" << "请输入手机号";
        QTest::newRow("1: another number") << true << "13800009999" << "" << "手机号与原手机号不一致";
        QTest::newRow("1: another number, code asked") << true << "13800009999" << "-" << "手机号与原手机号不一致";
        QTest::newRow("1: empty code") << true << "13800001234" << "" << "请输入验证码";
        QTest::newRow("1: passes") << true << "13800001234" << "123456" << "";
        QTest::newRow("1: code asked, passes") << true << "13800001234" << "-" << "";
        QTest::newRow("2: empty number") << false << "" << "" << "请输入手机号";
        QTest::newRow("2: empty code") << false << "13900001111" << "" << "请输入验证码";
        QTest::newRow("2: code asked, passes") << false << "139" << "-" << "";
        QTest::newRow("2: passes") << false << "13900001111" << "1" << "";
    }
    void checks() {
        QFETCH(bool, current);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, failure);
        const std::optional<QString> typed = code == u"-" ? std::nullopt : std::optional<QString>(code);
        const auto result = current ? UpdatePhoneModel::checkCurrentNumber(number, QStringLiteral("13800001234"), typed)
                                    : UpdatePhoneModel::checkNewNumber(number, typed);
        QCOMPARE(result.value_or(QString()), failure);
    }
};

QTEST_GUILESS_MAIN(TestUpdataPhoneModel)
#include "tst_update_phone_model.moc"
