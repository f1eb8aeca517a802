/*
 * Turns many kinds of caught error into a model's error state and checks what is recorded,
 * notified, printed and shown as a toast. Each table row names a source; produce() makes the
 * matching exception, by a real call to the loopback server or by hand, and errorTable() passes it
 * to setError(). The remaining tests cover state changes, the time after dispose and the error
 * toast. The rows share one server and one client, so produce() clears the routes first and puts
 * the platform address back after changing it.
 */
#include <QtTest>

#include "config/build_config.h"
#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/service/user_service.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "../model_test_support.h"
#include "view_model/base/base_model.h"

#include <QTcpServer>

using namespace modeltest;

namespace {
// Stands for "the same text as errorMessage" in the table.
const QString kTechnical = QStringLiteral("=errorMessage");
const QString kNetworkToast = QStringLiteral("网络连接异常,请检查网络或稍后重试");

// Runs the call to its end and hands back what it threw. A call that hangs or succeeds gives a
// runtime_error with its own text, so the row then fails on a readable difference instead of on an
// empty pointer.
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
    auto outcome = testsupport::runTask(std::move(task));
    if (!outcome.finished)
        return std::make_exception_ptr(std::runtime_error("the call did not end"));
    if (!outcome.error)
        return std::make_exception_ptr(std::runtime_error("the call did not fail"));
    return outcome.error;
}

// Q_OBJECT gives this class its own meta-object name. The dispose line on the console is expected
// to show NamedModel, while toString() still begins with BaseModel, so the two texts are told
// apart.
class NamedModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;
};
} // namespace

class TestBaseModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    std::unique_ptr<ApiClient> _client; // this test's own client, with a short receive time-out

    // The caught error of one way a call can fail, made by a real call where the loopback server
    // can cause it.
    std::exception_ptr produce(const QString &source) {
        // Routes of the row before would otherwise remain. Two sources use /t/refused with
        // different envelopes, and /t/missing depends on having no route at all.
        _server.clearRoutes();
        if (source == "receive time-out") {
            // The answer is held for 1500 ms against the client's 200 ms receive limit, so the
            // time-out comes long before any data.
            _server.setReply("GET", "/t/slow", PlatformReply::envelope(nullptr).delayed(1500));
            return failureOf(_client->get("/t/slow"));
        }
        if (source == "http 404")
            return failureOf(_client->get("/t/missing"));
        if (source == "envelope with msg") {
            _server.setReply("GET", "/t/refused", PlatformReply::envelope(nullptr, 500, QStringLiteral("余额不足")));
            return failureOf(_client->get("/t/refused"));
        }
        if (source == "envelope without msg") {
            _server.setReply("GET", "/t/refused", PlatformReply::envelope(nullptr, 500));
            return failureOf(_client->get("/t/refused"));
        }
        if (source == "server unreachable") {
            // Listening without a port number lets the system choose a free one. Closing the probe
            // again leaves a port where nobody listens, so the connection is refused at once
            // instead of running into a time-out.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            const quint16 port = probe.serverPort();
            probe.close();
            BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
            auto error = failureOf(_client->get("/t/any"));
            // Comes after failureOf() has waited for the call, because the call needs the closed
            // port, and before returning, because the next rows need the loopback server again.
            _server.installAsPlatform();
            return error;
        }
        if (source == "malformed reply") {
            // The body breaks off after the first member, so the status is fine and it is the JSON
            // parser that fails.
            _server.replyRaw("GET", "/t/broken", 200, "application/json", "{\"code\": 200, ");
            return failureOf(_client->get("/t/broken"));
        }
        if (source == "record of the wrong kind") {
            // The envelope is well formed but carries an array where the user record should be an
            // object. The failure therefore arises in reading the record, after the HTTP exchange
            // has succeeded.
            _server.replyEnvelope("GET", "/user-service/employeeI/getEmployeeInfo", json::array{1, 2});
            return failureOf(userService().getUserInfo());
        }
        // This and the sources below are built by hand, with no request sent. Their texts must
        // match the errorMessage column after its "RequestError [kind]: " prefix.
        if (source == "connect time-out")
            return std::make_exception_ptr(
                RequestError(RequestErrorKind::connectTimeout, QStringLiteral("The connection took longer than 10000 ms.")));
        if (source == "send time-out")
            return std::make_exception_ptr(
                RequestError(RequestErrorKind::sendTimeout, QStringLiteral("Sending the request took longer than 5000 ms.")));
        if (source == "cancelled with reason")
            return std::make_exception_ptr(
                RequestError(RequestErrorKind::cancelled, QStringLiteral("The request was cancelled.")));
        if (source == "cancelled without reason")
            return std::make_exception_ptr(RequestError(RequestErrorKind::cancelled, QString()));
        // The inner error has an empty text, so no readable message can be taken from it and the
        // technical text has to serve.
        if (source == "inner error without text")
            return std::make_exception_ptr(RequestError::wrap(std::make_exception_ptr(TransferError(QString()))));
        // An unknown source name gives a null pointer, which errorTable() rejects before it uses
        // the model, so a misspelt row cannot pass.
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _client = std::make_unique<ApiClient>();
        // The last value, 200, is the receive limit. The receive time-out row quotes it in its
        // expected text, so the two have to change together.
        _client->setTimeouts({2000, 0, 200});
    }

    // Each kind of caught error: the recorded kind, message and technical text, whether a trace
    // banner is printed, and what the refresh toast then shows.
    void errorTable_data() {
        // Two values in the columns are special: kTechnical as message means the same text as
        // errorMessage, and an empty errorMessage or toast means that the exact text is not fixed
        // by the table.
        QTest::addColumn<QString>("source");
        QTest::addColumn<ViewStateErrorType>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("errorMessage");
        QTest::addColumn<bool>("trace");
        QTest::addColumn<QString>("toast");
        const auto timeout = ViewStateErrorType::networkTimeOutError;
        const auto other = ViewStateErrorType::defaultError;
        QTest::newRow("connect time-out")
            << "connect time-out" << timeout << "连接超时"
            << "RequestError [connectTimeout]: The connection took longer than 10000 ms." << true << kNetworkToast;
        QTest::newRow("send time-out") << "send time-out" << timeout << "连接超时"
                                       << "RequestError [sendTimeout]: Sending the request took longer than 5000 ms."
                                       << true << kNetworkToast;
        QTest::newRow("receive time-out") << "receive time-out" << timeout << "连接超时"
                                          << "RequestError [receiveTimeout]: No reply data arrived within 200 ms."
                                          << true << kNetworkToast;
        QTest::newRow("bad status") << "http 404" << other << "Http status error [404]"
                                    << "RequestError [badResponse]: Http status error [404]" << true
                                    << "Http status error [404]";
        QTest::newRow("cancelled with a reason")
            << "cancelled with reason" << other << "The request was cancelled."
            << "RequestError [cancelled]: The request was cancelled." << true << "The request was cancelled.";
        // With no reason given, the message falls back to the technical text, which ends in a
        // colon and a space because nothing follows the kind.
        QTest::newRow("cancelled without a reason") << "cancelled without reason" << other << kTechnical
                                                    << "RequestError [cancelled]: " << true << "RequestError [cancelled]: ";
        // The two server refusals are the rows that expect no trace banner. With a msg the user
        // sees it as it is; without one, both message and toast show the exception's text with
        // null in it.
        QTest::newRow("server refusal with msg") << "envelope with msg" << other << "余额不足"
                                                 << "NotExpectedException{respData: 余额不足}" << false << "余额不足";
        QTest::newRow("server refusal without msg")
            << "envelope without msg" << other << kTechnical << "NotExpectedException{respData: null}" << false
            << "NotExpectedException{respData: null}";
        // A refused connection keeps its own message, "网络错误", but is filed under the time-out
        // type, and the toast is the same network hint as for the three time-outs.
        QTest::newRow("socket failure") << "server unreachable" << timeout << "网络错误"
                                        << "ConnectionRefusedError" << true << kNetworkToast;
        QTest::newRow("other inner error") << "malformed reply" << other << kTechnical << "" << true << "";
        QTest::newRow("inner error without text") << "inner error without text" << other << kTechnical
                                                  << "RequestError [otherError]: " << true << "RequestError [otherError]: ";
        QTest::newRow("not an HTTP failure") << "record of the wrong kind" << other << kTechnical
                                             << "reply data: expected a JSON object" << true
                                             << "reply data: expected a JSON object";
    }
    void errorTable() {
        QFETCH(QString, source);
        QFETCH(ViewStateErrorType, type);
        QFETCH(QString, message);
        QFETCH(QString, errorMessage);
        QFETCH(bool, trace);
        QFETCH(QString, toast);

        const std::exception_ptr error = produce(source);
        QVERIFY(error);

        RecordingToastSink sink;
        NamedModel model;
        Listener listener(&model);
        QString recordedAtNotification;
        // Reads the error inside the notification, so setError() must store it before it notifies;
        // with the order reversed this would record "none" or an older error.
        connect(&model, &BaseModel::changed, this, [&] {
            // A page rebuilding on the notification already finds the new error.
            recordedAtNotification = model.viewStateError() ? model.viewStateError()->message : QStringLiteral("none");
        });
        {
            // The recorder lives just for this block, so the banners it finds can come from this
            // one setError() call and not from later steps.
            ConsoleRecorder console;
            model.setError(error);
            QCOMPARE(console.contains(QStringLiteral("-----error-----")), true);
            QCOMPARE(console.contains(QStringLiteral("-----trace-----")), trace);
        }
        QCOMPARE(toString(model.viewState()), toString(ViewState::error));
        QCOMPARE(listener.joined(), QStringLiteral("error"));
        QCOMPARE(recordedAtNotification, model.viewStateError()->message);
        QVERIFY(model.viewStateError());
        const ViewStateError recorded = *model.viewStateError();
        QCOMPARE(toString(recorded.errorType), toString(type));
        if (errorMessage.isEmpty()) // a text of the JSON parser; only its presence matters
            QVERIFY(!recorded.errorMessage.isEmpty());
        else
            QCOMPARE(recorded.errorMessage, errorMessage);
        // For "http 404" the message is compared with "Http status error [404]" directly; for
        // "malformed reply" the marker makes it compare with whatever the parser reported.
        QCOMPARE(recorded.message, message == kTechnical ? recorded.errorMessage : message);

        // The refresh toast comes after the current task, as a plain toast.
        model.showErrorMessage();
        // Nothing may be shown yet inside the same call. settle() then lets the postponed toast
        // run, and the next check wants exactly one.
        QVERIFY(sink.toasts.isEmpty());
        settle();
        QCOMPARE(sink.toasts, QStringList{toast.isEmpty() ? recorded.message : toast});
        QVERIFY(sink.errorToasts.isEmpty());

        // A page without a model of its own phrases the error the same way.
        BaseModel throwAway;
        throwAway.setError(error);
        QCOMPARE(throwAway.viewStateError()->message, recorded.message);
    }

    // State changes notify every time, clear the error and read back in their text forms.
    void stateChanges() {
        RecordingToastSink sink;
        NamedModel model;
        Listener listener(&model);
        QCOMPARE(toString(model.viewState()), toString(ViewState::idle));
        QCOMPARE(model.toString(), QStringLiteral("BaseModel{_viewState: ViewState.idle, _viewStateError: null}"));
        // Called twice on purpose: setting the same state again still notifies, which gives the
        // two "busy" entries at the start of the expected list.
        model.setBusy();
        model.setBusy();
        QVERIFY(model.isBusy());
        model.setError(std::make_exception_ptr(RequestError(RequestErrorKind::badResponse, "Http status error [500]")));
        QVERIFY(model.isError());
        QCOMPARE(model.toString(),
                 QStringLiteral("BaseModel{_viewState: ViewState.error, _viewStateError: ViewStateError{errorType: "
                                "ViewStateErrorType.defaultError, message: Http status error [500], errorMessage: "
                                "RequestError [badResponse]: Http status error [500]}}"));
        // Leaving the error state by setIdle() must also drop the recorded error, so an old
        // failure cannot turn up in a later toast.
        model.setIdle();
        QVERIFY(!model.viewStateError());
        model.setEmpty();
        QVERIFY(model.isEmpty());
        model.setViewState(ViewState::empty);
        // Six state calls give six notifications: two busy, one error, one idle and two empty.
        // setEmpty() and setViewState(ViewState::empty) therefore count alike.
        QCOMPARE(listener.joined(), QStringLiteral("busy busy error idle empty empty"));

        // With no error recorded the refresh toast shows nothing.
        model.showErrorMessage();
        settle();
        QVERIFY(sink.toasts.isEmpty());
    }

    // After dispose nothing is notified, but state changes are still recorded.
    void disposed() {
        RecordingToastSink sink;
        NamedModel model;
        Listener listener(&model);
        {
            ConsoleRecorder console;
            model.dispose();
            QVERIFY(console.contains(QStringLiteral("view_state_model dispose -->NamedModel")));
        }
        QVERIFY(model.isDisposed());
        // Calling for a notification directly is silenced too, not just the ones that state
        // changes cause; the count of 0 below covers all three calls.
        model.notifyListeners();
        model.setBusy();
        model.setError(std::make_exception_ptr(std::runtime_error("late failure")));
        QCOMPARE(listener.count(), 0);
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("late failure"));
    }

    // The error toast takes its text from an HTTP failure, and the given text for anything else.
    void errorToast() {
        RecordingToastSink sink;
        BaseModel model;
        // The HTTP error wraps a refusal that carries "无权限", and this inner text wins over the
        // fallback given as second argument.
        model.showErrorToast(std::make_exception_ptr(RequestError::wrap(
                                 std::make_exception_ptr(NotSuccessException(QStringLiteral("无权限"))))),
                             QStringLiteral("兜底"));
        model.showErrorToast(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("兜底"));
        model.showErrorToast({}, QStringLiteral("只有文字"));
        // An error that is not an HTTP failure and no text given leaves nothing to show, so four
        // calls produce three toasts.
        model.showErrorToast(std::make_exception_ptr(std::runtime_error("x")));
        QCOMPARE(sink.errorToasts, (QStringList{"无权限", "兜底", "只有文字"}));
    }
};

QTEST_GUILESS_MAIN(TestBaseModel)
#include "tst_base_model.moc"
