// The bank card's SMS check: the request sent, the countdown that starts only after a sent SMS, a
// failed request shown without a countdown, and a confirmed code that always carries its SMS id.
#include <QtTest>

#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/mine/bank_add_verify_phone_model.h"

using namespace modeltest;

namespace {
const QString kCode = QStringLiteral("/user-service/employeeAppI/getVCode");

} // namespace

// Each test builds its own model, so no countdown or SMS id carries over. The server is shared,
// and init clears only its requests, so each test sets its own reply before asking for a code.
class TestBankAddVerifyPhoneModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() { _server.clearRequests(); }

    void sentCodeStartsTheCountdown() {
        _server.setReply("POST", kCode, PlatformReply::envelope(json::object{{"id", "sms-7"}}));
        BankAddVerifyPhoneModel model(QStringLiteral("13800138000"));
        QCOMPARE(model.buttonText(), QStringLiteral("重新获取验证码"));
        QVERIFY(testsupport::await(model.requestCode()));
        QCOMPARE(_server.requestsTo(kCode).size(), 1);
        // The values travel in the query although the method is POST, and the body stays empty.
        // The number is the one passed to the constructor, and the order of the parameters is part
        // of the check.
        QCOMPARE(_server.requestsTo(kCode).at(0).query, QByteArray("mobile=13800138000&flag=1&appName=ridaviVev"));
        QCOMPARE(_server.requestsTo(kCode).at(0).body, QByteArray());
        // The countdown stands at its full 120 as soon as the request has succeeded, before the
        // first second has passed.
        QCOMPARE(model.currTime(), 120);
        QCOMPARE(model.buttonText(), QStringLiteral("确认提交(120s)"));
        // One step takes about a second. The limit of 2500 ms leaves slack for a slow machine, and
        // polling catches 119 before it moves on.
        QTRY_COMPARE_WITH_TIMEOUT(model.currTime(), 119, 2500);
        QCOMPARE(model.buttonText(), QStringLiteral("确认提交(119s)"));
    }

    void confirm_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("confirmed");
        // The SMS has been sent in this row as well, so the length of the code is the only reason
        // for getting no result.
        QTest::newRow("five digits: nothing") << "12345" << false;
        QTest::newRow("six digits") << "123456" << true;
    }
    void confirm() {
        QFETCH(QString, code);
        QFETCH(bool, confirmed);
        _server.setReply("POST", kCode, PlatformReply::envelope(json::object{{"id", "sms-7"}}));
        BankAddVerifyPhoneModel model(QStringLiteral("13800138000"));
        // The code has six digits, so it is the missing SMS id that stops it. After requestCode
        // succeeds, the same code is accepted.
        QVERIFY(!model.confirm(QStringLiteral("123456"))); // nothing sent yet: no result
        QVERIFY(testsupport::await(model.requestCode()));
        const auto result = model.confirm(code);
        QCOMPARE(result.has_value(), confirmed);
        if (result)
            QCOMPARE(*result, (QVariantMap{{QStringLiteral("smsCodeId"), QStringLiteral("sms-7")},
                                           {QStringLiteral("smsCode"), code}}));
    }

    void failedRequestIsShownAndStartsNoCountdown_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("toast");
        // The code 500 brings a message from the platform, which is shown as it is.
        QTest::newRow("refused") << 500 << "" << "发送过于频繁，请稍后再试";
        // The code 200 with an empty id counts as a failure too, since a later confirmation would
        // have no SMS to refer to.
        QTest::newRow("answer without an id") << 200 << "" << "验证码发送失败，请重试";
    }
    void failedRequestIsShownAndStartsNoCountdown() {
        QFETCH(int, code);
        QFETCH(QString, id);
        QFETCH(QString, toast);
        // The message is left empty for code 200, so the toast in that row can only be the model's
        // own text.
        _server.setReply("POST", kCode,
                         PlatformReply::envelope(json::object{{"id", jsonutil::fromQString(id)}}, code,
                                                 code == 200 ? QString() : QStringLiteral("发送过于频繁，请稍后再试")));
        RecordingToastSink toasts;
        BankAddVerifyPhoneModel model(QStringLiteral("13800138000"));
        QVERIFY(!testsupport::await(model.requestCode()));
        settle();
        QCOMPARE(toasts.toasts, QStringList{toast});
        QCOMPARE(model.currTime(), 0);
        // The button keeps the text it had before the request, so the user can ask again at once.
        QCOMPARE(model.buttonText(), QStringLiteral("重新获取验证码"));
        // A full code is never confirmed without the SMS it answers.
        QVERIFY(!model.confirm(QStringLiteral("123456")));
        QTest::qWait(1200); // elapsed time is the point: no countdown second may pass
        QCOMPARE(model.currTime(), 0);
    }

    void disposedModelStopsCounting() {
        _server.setReply("POST", kCode, PlatformReply::envelope(json::object{{"id", "sms-7"}}));
        BankAddVerifyPhoneModel model(QStringLiteral("13800138000"));
        QVERIFY(testsupport::await(model.requestCode()));
        // Disposed while the countdown is running. After 1200 ms a live one would have reached
        // 119, so 120 shows that it stopped.
        model.dispose();
        QTest::qWait(1200); // elapsed time is the point: the countdown stays still for more than a second
        QCOMPARE(model.currTime(), 120);
    }
};

// Unlike the guiless test programs, this one uses QTEST_MAIN, which creates a GUI application
// object when Qt Gui or Widgets is linked, and then needs a usable platform plugin.
QTEST_MAIN(TestBankAddVerifyPhoneModel)
#include "tst_bank_add_verify_phone_model.moc"
