// The account cancellation: its request, and a refusal or failure shown as a plain toast.
#include <QtTest>

#include "../model_test_support.h"
#include "manager/storage_manager.h"
#include "settings_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "view_model/mine/account_cancellation_model.h"

using namespace modeltest;
using namespace settingsfixture;

// One test body runs once for each data row. The row picks how the loopback server answers, and
// the body checks the result, the toasts and the request that was sent.
class TestAccountCancellationModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }

    void cancellation_data() {
        QTest::addColumn<int>("kind"); // 0 accepted, 1 refused, 2 dropped connection, 3 HTTP error
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("toast");
        // An empty toast column means that no toast at all is expected.
        QTest::newRow("accepted") << 0 << true << "";
        QTest::newRow("refused with the platform's reason") << 1 << false << "该账户下有处置中的案件，暂不能注销";
        QTest::newRow("no connection") << 2 << false << "网络错误";
        QTest::newRow("server error") << 3 << false << "Internal Server Error";
    }
    void cancellation() {
        QFETCH(int, kind);
        QFETCH(bool, closed);
        QFETCH(QString, toast);
        // The rows share one server, so requests from the row before would spoil the count below.
        _server.clearRequests();
        switch (kind) {
        case 0:
            _server.replyEnvelope("GET", kCancelPath, nullptr);
            break;
        case 1:
            // A refusal is a regular envelope with the code 500 and a message, and that message is
            // what the user sees. The default case below instead sends HTTP status 500 with plain
            // text and no envelope.
            _server.replyEnvelope("GET", kCancelPath, nullptr, 500, QStringLiteral("该账户下有处置中的案件，暂不能注销"));
            break;
        case 2:
            // No answer arrives here, so the toast text has to come from the client side.
            _server.setReply("GET", kCancelPath, PlatformReply::dropped());
            break;
        default:
            _server.replyRaw("GET", kCancelPath, 500, "text/plain", "oops");
            break;
        }
        // Set up before the model, so a toast raised at any point of the request is recorded.
        RecordingToastSink toasts;
        AccountCancellationModel model;
        QCOMPARE(testsupport::await(model.cancelAccount()), closed);
        // A missing toast can only be shown by waiting a fixed time, while an expected one is
        // polled for and ends the wait as soon as it arrives.
        if (toast.isEmpty())
            settle(50); // no toast may follow within 50 ms
        else
            QTRY_COMPARE(toasts.toasts.size(), 1);
        // In this row the text only selects the branch. The wording itself is not compared, just
        // that exactly one toast came and that it is not empty.
        if (toast == u"Internal Server Error") {
            QCOMPARE(toasts.toasts.size(), 1); // the transport's own text for the status
            QVERIFY(!toasts.toasts.first().isEmpty());
        } else {
            QCOMPARE(toasts.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        }
        const auto sent = _server.requestsTo(kCancelPath);
        // A GET may be repeated by the HTTP layer after a dropped connection; otherwise it goes once.
        if (kind == 2)
            QVERIFY(!sent.isEmpty());
        else
            QCOMPARE(sent.size(), 1);
        // first() has an element here, because both branches above end the test when nothing was
        // sent.
        QCOMPARE(sent.first().method, QByteArray("GET"));
        QVERIFY(!sent.first().hasQuery);
        QCOMPARE(sent.first().body, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestAccountCancellationModel)
#include "tst_account_cancellation_model.moc"
