/*
 * Runs a KSocket against a StompBroker in the same process and checks both what goes over the wire
 * and what the socket delivers. Each test gets a fresh, listening broker, points a socket at its
 * address with shortened timings and starts it; the broker then records the upgrade, frames,
 * heart-beats and times of each connection, and the test reads them back by index. Commands come
 * back through the callback given to the socket's init(). Both ends need a running event loop, so
 * a test waits with QTRY macros, QCoro::waitFor() or runFor() and does not block. The broker has
 * to listen before a socket is made, and the socket is destroyed before it.
 */
#include <QtTest>
#include <QCoroTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include "net/socket/k_socket.h"
#include "config/build_config.h"
#include "manager/device_utils.h"
#include "support/stomp_broker.h"
#include "support/test_env.h"

// How QtTest prints a command in a failed comparison.
char *toString(SocketCmd c) { return qstrdup(qPrintable(socketCmdName(c))); }

namespace {
// N counts the NUL the compiler adds to a literal, and that one is dropped: "a\0" has N = 3 and
// gives 2 bytes. The NUL that ends a STOMP frame must therefore be written out. Do not put an
// octal digit right after \0, as it would be read as part of the escape.
template <std::size_t N> QByteArray B(const char (&s)[N]) { return QByteArray(s, qsizetype(N - 1)); }

// Application name, user id and device id joined by underscores. It has to match the values that
// makeSocket() supplies.
const QByteArray kUserId = "ridaviVev_u42_linux-0a1b";

// Every interval a hundredth of the real one: the 5 s reconnect is 50 ms, the 200 ms wait 2 ms,
// the 5000 ms heart-beat floor 50 ms, so a server heart-beat of 10000 becomes 100.
StompTimings fastTimings()
{
    // The handshake time-out is not set here and keeps its default; silentHandshakeTimesOut()
    // shortens it itself.
    StompTimings t;
    t.connectWaitMs = 2;
    t.reconnectDelayMs = 50;
    t.heartbeatOutgoingMs = 50;
    t.heartbeatIncomingMs = 50;
    // deactivate() tells an answered DISCONNECT from an unanswered one by this limit, so it must
    // stay well above the time a local receipt takes.
    t.disconnectReceiptTimeoutMs = 200;
    return t;
}

// How long to let things run: for the checks that nothing happens within a time, or of a rhythm.
void runFor(int ms)
{
    // The clock decides when to stop, not the single wait, so a qWait() that ends early is
    // followed by another. The minimum of 1 keeps the argument positive when the time runs out
    // between the check and the subtraction. Sockets and timers go on working meanwhile.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(qMax(1, int(ms - t.elapsed())));
}

// n times enclose n - 1 gaps, so only the first and last count: 0, 100 and 210 give 210 / 2 = 105.
// Fewer than two times have no gap and give 0.
double meanInterval(const QList<qint64> &times)
{
    return times.size() < 2 ? 0.0 : double(times.last() - times.first()) / double(times.size() - 1);
}
} // namespace

// The fields are shared by all tests and data rows, and init() puts them back before each one.
// Connection indexes therefore start at 0 every time.
class TestKSocket : public QObject {
    Q_OBJECT

    std::unique_ptr<StompBroker> _broker;
    // Declared after the broker, so that it is destroyed before it even without cleanup().
    std::unique_ptr<KSocket> _socket;
    // Commands in the order the callback got them. It stays empty when a test starts the socket
    // with an empty callback.
    QList<SocketCmd> _received;
    // With 0 the device id is returned without suspending; a positive value keeps the socket's
    // init() pending for that long.
    int _deviceIdDelayMs = 0;
    // Read each time the socket asks for the user id, so a test that wants another one sets it
    // before starting the socket.
    QString _userId = QStringLiteral("u42");

    // Builds the socket but does not start it, so that a test can attach a spy or call
    // deactivate() first.
    void makeSocket(StompTimings timings)
    {
        KSocketSettings s;
        // The address is taken now and kept by value, which is why the broker must already be
        // listening.
        s.url = [url = _broker->url()] { return url; };
        s.appName = QStringLiteral("ridaviVev");
        s.userId = [this] { return _userId; };
        // The captures belong to the lambda object, not to the coroutine, so "this" is used only
        // up to the suspension and the part after it returns a plain literal.
        s.deviceId = [this]() -> QCoro::Task<QString> {
            if (_deviceIdDelayMs > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(_deviceIdDelayMs));
            co_return QStringLiteral("linux-0a1b");
        };
        s.timings = timings;
        _socket = std::make_unique<KSocket>(std::move(s));
    }

    // Starts the socket and waits until the broker sees its subscription.
    void startAndSubscribe(StompTimings timings = fastTimings())
    {
        makeSocket(timings);
        // init() can finish before a connection exists, because the wait before connecting may
        // still be running. Hence the separate wait for the subscription below.
        QCoro::waitFor(_socket->init([this](SocketCmd c) { _received.append(c); }));
        // lastOpen() is negative while no connection is open, so it is tested before it serves as
        // an index.
        QTRY_VERIFY(_broker->lastOpen() >= 0 && !_broker->connection(_broker->lastOpen()).subscriptionId.isEmpty());
    }

private slots:
    // Runs once, ahead of all tests. defaultsComeFromTheApp() relies on there being no stored
    // user.
    void initTestCase() { testenv::isolateSettings(); }

    // QtTest calls this before every test function and every data row, and skips the test itself
    // if the check in here fails.
    void init()
    {
        _broker = std::make_unique<StompBroker>();
        QVERIFY(_broker->listen());
        _received.clear();
        _deviceIdDelayMs = 0;
        _userId = QStringLiteral("u42");
    }
    void cleanup()
    {
        // The socket goes first. If the broker went first, the socket would see a lost connection
        // and could begin to reconnect during the teardown.
        _socket.reset();
        _broker.reset();
    }

    // The upgrade and the first frames carry the user id and the headers in the agreed order.
    void connectsAndSubscribes()
    {
        StompTimings timings = fastTimings();
        // Full-size intervals, so that the heart-beat header shows 5000,5000 and no beat falls due
        // while the test runs.
        timings.heartbeatOutgoingMs = timings.heartbeatIncomingMs = 5000;
        startAndSubscribe(timings);
        const auto &c = _broker->connection(0);
        QCOMPARE(c.upgrade.path, QStringLiteral("/api/web-socket/ws"));
        QCOMPARE(c.upgrade.header("userId"), kUserId);
        // Exactly CONNECT and SUBSCRIBE: a repeated or additional frame up to this point fails the
        // test.
        QCOMPARE(c.frames.size(), 2);
        QCOMPARE(c.frames[0].command, QByteArray("CONNECT"));
        // The headers are a list of pairs, so this compares their order as well as their content.
        QCOMPARE(c.frames[0].headers, (StompHeaders{{"userId", kUserId},
                                                    {"accept-version", "1.0,1.1,1.2"},
                                                    {"heart-beat", "5000,5000"}}));
        QCOMPARE(c.frames[1].command, QByteArray("SUBSCRIBE"));
        QCOMPARE(c.frames[1].header("id"), std::optional<QByteArray>("sub-0"));
        QCOMPARE(c.frames[1].header("destination"),
                 std::optional<QByteArray>("/user/exchange/stompUser/stompUserNotice"));
        QVERIFY(_socket->client()->isConnected());
    }

    // The app's own settings: the socket address derives from the base address, the user id
    // begins with the application code and ends with the device id (no user is stored here).
    void defaultsComeFromTheApp()
    {
        // Must come before the settings are built and the socket starts, since the address is
        // derived from it.
        BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(_broker->port()));
        KSocketSettings s = KSocketSettings::fromApp();
        s.timings = fastTimings();
        _socket = std::make_unique<KSocket>(std::move(s));
        QCoro::waitFor(_socket->init({}));
        // Taken back before the waiting check, because that check leaves the function when it
        // times out and the override would then reach later tests.
        BuildConfig::setBaseUrlOverrideForTesting(QString());
        QTRY_VERIFY(_broker->lastOpen() >= 0 && !_broker->connection(0).subscriptionId.isEmpty());
        const auto &c = _broker->connection(0);
        QCOMPARE(c.upgrade.path, QStringLiteral("/api/web-socket/ws"));
        const QByteArray userId = c.upgrade.header("userId");
        // With no user stored, the two underscores stand next to each other. The prefix
        // "ridaviVev__" has 11 characters, so a longer value shows that a device id follows.
        QVERIFY2(userId.startsWith("ridaviVev__") && userId.size() > 11, userId.constData());
        // Without a stored id the device id is formed anew, the same each time on a machine with an id.
        if (const auto unique = QCoro::waitFor(PlatformUtils::getUniqueId()); unique && unique->size() >= 8)
            QCOMPARE(userId, ("ridaviVev__" + PlatformUtils::getDevicePlatform() + '-' + *unique).toUtf8());
        QCOMPARE(c.frames[0].headerValue("userId"), userId);
    }

    // A stored id with line breaks stays one header value on both levels.
    void userIdCannotInjectHeaders()
    {
        _userId = QStringLiteral("u42\r\nX-Injected: 1\nlogin:admin");
        startAndSubscribe();
        const auto &c = _broker->connection(0);
        // Only the CR and LF characters disappear and the text around them closes up. The colons
        // stay, since they cannot start a new header without a line break.
        const QByteArray flat = "ridaviVev_u42X-Injected: 1login:admin_linux-0a1b";
        QCOMPARE(c.upgrade.header("userId"), flat);
        QVERIFY(c.upgrade.header("X-Injected").isEmpty());
        // userId, accept-version and heart-beat. A fourth header could only come from the text of
        // the user id.
        QCOMPARE(c.frames[0].headers.size(), 3);
        QCOMPARE(c.frames[0].headerValue("userId"), flat);
        QVERIFY(!c.frames[0].header("login"));
    }

    // A row gives either a body, which the broker wraps in a MESSAGE, or raw bytes that are sent
    // as they are. The list of expected commands leaves out the sentinel that commands() sends
    // afterwards.
    void commands_data()
    {
        QTest::addColumn<QByteArray>("body");      // sent as MESSAGE to the subscription
        QTest::addColumn<QList<QByteArray>>("raw"); // or, when set, these exact bytes, one message each
        QTest::addColumn<bool>("callbackThrows");
        QTest::addColumn<QList<SocketCmd>>("expected");
        QTest::addColumn<bool>("printsError");
        using L = QList<SocketCmd>;
        // An empty raw list makes commands() send the body instead, even when that body is empty
        // too.
        const QList<QByteArray> none;
        using R = QList<QByteArray>;
        QTest::newRow("offline") << B("{\"command\":\"1010101\"}") << none << false << L{SocketCmd::offline} << false;
        QTest::newRow("joinOrgan") << B("{\"command\":\"1020202\",\"extra\":[1]}") << none << false
                                   << L{SocketCmd::joinOrgan} << false;
        // A code that is a string but not a known one is still delivered, as unknown, and is not
        // an error. The rows below, where the code is missing or not a string, deliver nothing and
        // print an error.
        QTest::newRow("other code is unknown") << B("{\"command\":\"999\"}") << none << false << L{SocketCmd::unknown}
                                               << false;
        QTest::newRow("code as number") << B("{\"command\":1020202}") << none << false << L{} << true;
        QTest::newRow("no command") << B("{}") << none << false << L{} << true;
        QTest::newRow("command null") << B("{\"command\":null}") << none << false << L{} << true;
        QTest::newRow("empty body") << B("") << none << false << L{} << true;
        QTest::newRow("not JSON") << B("{\"command\":") << none << false << L{} << true;
        QTest::newRow("JSON list") << B("[\"1010101\"]") << none << false << L{} << true;
        // The callback throws before it records anything, so nothing is expected here. The
        // sentinel then shows that it is still called for the next message.
        QTest::newRow("callback throws") << B("{\"command\":\"999\"}") << none << true << L{} << true;
        // A frame for a subscription id that is not ours is dropped without an error.
        QTest::newRow("other subscription")
            << QByteArray() << R{B("MESSAGE\nsubscription:sub-9\ndestination:/x\n\n{\"command\":\"1010101\"}\0")} << false << L{}
            << false;
        // The line feed between the two frames is a heart-beat on the wire and must not disturb
        // the second frame.
        QTest::newRow("two frames in one message")
            << QByteArray()
            << R{B("MESSAGE\nsubscription:sub-0\n\n{\"command\":\"1010101\"}\0\nMESSAGE\nsubscription:sub-0\n\n"
                   "{\"command\":\"1020202\"}\0")}
            << false << L{SocketCmd::offline, SocketCmd::joinOrgan} << false;
        // The cuts fall inside a header name and inside the JSON text. The content-length of 21 is
        // the size of {"command":"1010101"}.
        QTest::newRow("one frame over three messages")
            << QByteArray() << R{B("MESSAGE\nsubscr"), B("iption:sub-0\ncontent-length:21\n\n{\"comm"), B("and\":\"1010101\"}\0")}
            << false << L{SocketCmd::offline} << false;
    }
    void commands()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<QByteArray>, raw);
        QFETCH(bool, callbackThrows);
        QFETCH(QList<SocketCmd>, expected);
        QFETCH(bool, printsError);

        makeSocket(fastTimings());
        // Cleared by the first call before it throws, so only the first message fails and the
        // sentinel gets through.
        bool throwNext = callbackThrows;
        // Created before init(), so that no emission can be missed.
        QSignalSpy signal(_socket.get(), &KSocket::command);
        QCoro::waitFor(_socket->init([&](SocketCmd c) {
            if (std::exchange(throwNext, false))
                throw std::runtime_error("handler failed");
            _received.append(c);
        }));
        QTRY_VERIFY(_broker->lastOpen() >= 0 && !_broker->connection(0).subscriptionId.isEmpty());

        // Announced before the message is sent. QtTest fails a test whose announced message never
        // comes, so this also checks that the error is printed.
        if (printsError)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KSocket error "));
        if (raw.isEmpty())
            _broker->sendMessage(body);
        for (const QByteArray &message : raw)
            _broker->sendRaw(0, message);
        // A sentinel behind it: once that arrives, the message before it has been dealt with.
        _broker->sendMessage(B("{\"command\":\"1020202\"}"));
        // The last command alone is not enough: in the "joinOrgan" row it is already joinOrgan
        // after the first message. The size tells them apart, with 1 expected and 2 awaited.
        QTRY_VERIFY(!_received.isEmpty() && _received.last() == SocketCmd::joinOrgan
                    && _received.size() == expected.size() + 1);
        _received.removeLast();
        QCOMPARE(_received, expected);
        if (!callbackThrows)
            QCOMPARE(signal.size(), expected.size() + 1);
        // The connection stays up.
        QCOMPARE(_broker->connections().size(), 1);
        // A body that cannot be read costs only that message, while a malformed frame ends the
        // connection, as protocolErrors() checks.
        QVERIFY(_broker->connection(0).isOpen());
    }

    // A malformed frame, a frame too large and an ERROR end the connection: nothing in or after
    // them is delivered (a whole MESSAGE can hide in a rejected frame's body), and the usual
    // reconnect follows.
    void protocolErrors_data()
    {
        QTest::addColumn<QByteArray>("raw"); // one WebSocket message; empty: send ERROR instead
        // A complete frame for our own subscription. If it were ever decoded, an offline command
        // would turn up in _received.
        const QByteArray forged = B("MESSAGE\nsubscription:sub-0\ndestination:/x\n\n{\"command\":\"1010101\"}\0");
        // The body begins with a NUL and then holds the forged frame. A receiver that skipped only
        // to the first NUL would take what follows for a new frame.
        QTest::newRow("undefined escape, forged frame in its body")
            << B("MESSAGE\nsubscription:sub-0\nbad\\t:1\ncontent-length:") + QByteArray::number(forged.size() + 1)
                   + B("\n\n\0") + forged;
        // 2000000 is over the 1048576 bytes of 1 MiB, so the length is refused before such a body
        // has arrived.
        QTest::newRow("content-length over 1 MiB, forged frame in its body")
            << B("MESSAGE\nsubscription:sub-0\ncontent-length:2000000\n\n\0") + forged;
        QTest::newRow("not a command, forged frame behind it") << B("hello\n\n\0") + forged;
        // Apart from its size this is a good offline command, so it would be delivered if the
        // limit were not applied.
        QTest::newRow("2 MiB frame in one message")
            << B("MESSAGE\nsubscription:sub-0\n\n{\"command\":\"1010101\",\"pad\":\"") + QByteArray(2 * 1024 * 1024, 'x')
                   + B("\"}\0");
        // The broker does not close after its ERROR here, so the end of the connection has to come
        // from the client.
        QTest::newRow("ERROR, connection left open") << QByteArray();
    }
    void protocolErrors()
    {
        QFETCH(QByteArray, raw);
        startAndSubscribe();
        if (raw.isEmpty())
            _broker->sendFrame(0, {"ERROR", {{"message", "unknown destination"}}, B("no such queue")});
        else
            _broker->sendRaw(0, raw);
        QTRY_VERIFY_WITH_TIMEOUT(!_broker->connection(0).isOpen(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(_broker->connections().size() == 2 && !_broker->connection(1).subscriptionId.isEmpty(),
                                 5000);
        // Leaves time for a forged command to arrive late before the list is checked for being
        // empty.
        runFor(100);
        QCOMPARE(_received, QList<SocketCmd>());
        // Sent over the second connection. The exact comparison below shows that nothing of the
        // rejected input carried over to it.
        _broker->sendMessage(B("{\"command\":\"1020202\"}"), 1);
        QTRY_COMPARE(_received, (QList<SocketCmd>{SocketCmd::joinOrgan}));
    }

    // A server that accepts the connection but never completes the WebSocket upgrade, or never
    // answers CONNECT, is given up after the handshake time-out and tried again.
    void silentHandshakeTimesOut_data()
    {
        QTest::addColumn<bool>("upgradeAnswered");
        QTest::newRow("silent upgrade") << false;
        QTest::newRow("silent CONNECT") << true;
    }
    void silentHandshakeTimesOut()
    {
        QFETCH(bool, upgradeAnswered);
        StompTimings t = fastTimings();
        // Shortened so that two attempts fit well into the waiting time below.
        t.handshakeTimeoutMs = 300;
        QTcpServer mute;
        QList<QTcpSocket *> accepted;
        if (!upgradeAnswered) {
            QVERIFY(mute.listen(QHostAddress::LocalHost));
            // Accepting the sockets and keeping them open leaves the client with a working TCP
            // connection and no reply, so only its own time-out can end the attempt.
            connect(&mute, &QTcpServer::newConnection, this, [&] {
                while (QTcpSocket *c = mute.nextPendingConnection())
                    accepted.append(c); // read nothing, answer nothing
            });
            _broker.reset(new StompBroker);
            QVERIFY(_broker->listen());
        } else {
            // A silent broker still completes the upgrade, so the connection is counted, but
            // CONNECT gets no answer.
            _broker->setSilent(true);
        }
        // Built here rather than by makeSocket(), because one row needs the address of the mute
        // server instead of the broker's.
        KSocketSettings s;
        const QUrl url = upgradeAnswered ? _broker->url()
                                         : QUrl(QStringLiteral("ws://127.0.0.1:%1/api/web-socket/ws").arg(mute.serverPort()));
        s.url = [url] { return url; };
        s.appName = QStringLiteral("ridaviVev");
        s.userId = [this] { return _userId; };
        s.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("linux-0a1b"); };
        s.timings = t;
        _socket = std::make_unique<KSocket>(std::move(s));
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(_socket->init([this](SocketCmd c) { _received.append(c); }));
        // Each row counts where its attempts become visible: plain TCP connections at the mute
        // server, upgraded ones at the broker.
        const auto attempts = [&] { return upgradeAnswered ? int(_broker->connections().size()) : int(accepted.size()); };
        QTRY_VERIFY_WITH_TIMEOUT(attempts() >= 2, 5000);
        // The clock started before init(), so a second attempt within 300 ms would mean that the
        // first was not given its full time.
        QVERIFY2(clock.elapsed() >= t.handshakeTimeoutMs, qPrintable(QString::number(clock.elapsed())));
        if (upgradeAnswered)
            QTRY_VERIFY(!_broker->connection(0).isOpen());
        // The client goes while the server side still exists, as in cleanup().
        _socket.reset();
        // The accepted sockets are also children of the mute server. Deleted here, they leave it,
        // so its destructor does not delete them again.
        qDeleteAll(accepted);
    }

    // toString() at the top prints these names when a comparison of commands fails.
    void socketCmdText()
    {
        QCOMPARE(socketCmdName(SocketCmd::joinOrgan), QStringLiteral("SocketCmd.joinOrgan"));
        QCOMPARE(socketCmdName(SocketCmd::offline), QStringLiteral("SocketCmd.offline"));
        QCOMPARE(socketCmdName(SocketCmd::unknown), QStringLiteral("SocketCmd.unknown"));
    }

    // However the connection ends, a new one follows after the reconnect delay plus the wait,
    // with the same user and the subscription again as "sub-0".
    void reconnects_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("server closes") << "close";
        QTest::newRow("server sends ERROR and closes") << "error";
        QTest::newRow("server refuses for a while") << "refuse";
        QTest::newRow("frame that never ends") << "endless";
    }
    void reconnects()
    {
        QFETCH(QString, how);
        const StompTimings t = fastTimings();
        startAndSubscribe(t);
        if (how == "error")
            _broker->sendFrame(0, {"ERROR", {{"message", "session expired"}}, {}});
        // Set before the connection is closed further down, so that even the first new attempt is
        // turned away.
        if (how == "refuse")
            QVERIFY(_broker->setRefusing(true));
        // The frame has 1100 KiB, which is more than 1 MiB, and no NUL. The other three rows,
        // "error" included, take the else branch and are closed by the broker.
        if (how == "endless") // past the decoder's limit: the client gives the connection up
            _broker->sendRaw(0, "MESSAGE\nsubscription:sub-0\n\n" + QByteArray(1100 * 1024, 'x'));
        else
            _broker->closeConnection(0);
        QTRY_VERIFY(!_broker->connection(0).isOpen());
        if (how == "refuse") {
            // 4 * 50 = 200 ms, while one round takes at least 50 + 2 ms, which leaves room for
            // about three attempts.
            runFor(4 * t.reconnectDelayMs); // several attempts fail meanwhile
            // Refused attempts leave no connection behind, so the next one that succeeds has index
            // 1.
            QCOMPARE(_broker->connections().size(), 1);
            QVERIFY(_broker->setRefusing(false));
        }
        QTRY_VERIFY(_broker->connections().size() == 2 && !_broker->connection(1).subscriptionId.isEmpty());

        const auto &second = _broker->connection(1);
        QCOMPARE(second.upgrade.header("userId"), kUserId);
        // The id starts again at sub-0 on a new connection instead of counting on.
        QCOMPARE(second.subscriptionId, QByteArray("sub-0"));
        QCOMPARE(second.frames.first().headers.first(), (QPair<QByteArray, QByteArray>("userId", kUserId)));
        const qint64 gap = second.openedAt - _broker->connection(0).closedAt;
        // 50 + 2 = 52 ms. The lower bound of nine tenths, 46 ms, allows for timers that fire a
        // little early. The "refuse" row has no upper bound, because its gap includes the time of
        // refusal.
        const int expectedGap = t.reconnectDelayMs + t.connectWaitMs;
        QVERIFY2(gap >= expectedGap * 9 / 10, qPrintable(QString::number(gap)));
        if (how != "refuse")
            QVERIFY2(gap < expectedGap + 2000, qPrintable(QString::number(gap)));

        // And it still delivers.
        _broker->sendMessage(B("{\"command\":\"1010101\"}"), 1);
        QTRY_COMPARE(_received, (QList<SocketCmd>{SocketCmd::offline}));
    }

    // One row for each state in which deactivate() can find the socket. Apart from the first, they
    // all end in the same check that no connection is open and none follows.
    void deactivate_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("before init") << "beforeInit";
        QTest::newRow("while init waits for the device id") << "initPending";
        QTest::newRow("during the wait before connecting") << "connectWait";
        QTest::newRow("during the reconnect delay") << "reconnectDelay";
        QTest::newRow("connected: DISCONNECT and its receipt") << "connected";
        QTest::newRow("connected: no receipt comes") << "noReceipt";
    }
    void deactivate()
    {
        QFETCH(QString, when);
        StompTimings t = fastTimings();
        // Does not wait for a connection, so the caller can step in while the wait before
        // connecting is still running.
        const auto startOnly = [&] { QCoro::waitFor(_socket->init([this](SocketCmd c) { _received.append(c); })); };
        qint64 deactivatedAt = 0;
        if (when == "beforeInit") {
            makeSocket(t);
            _socket->deactivate();
            QVERIFY(!_socket->client());
            startOnly(); // a later init still works
            QTRY_VERIFY(_broker->connections().size() == 1);
            // This row ends connected on purpose and must not reach the common check below, which
            // expects no open connection.
            return;
        }
        if (when == "initPending") {
            _deviceIdDelayMs = 30;
            makeSocket(t);
            // The coroutine starts at once and stops at the 30 ms device id delay, so deactivate()
            // meets an init() that is half done. It is then awaited to the end, where it must not
            // connect any more.
            auto pending = _socket->init({});
            _socket->deactivate();
            QCoro::waitFor(std::move(pending));
        } else if (when == "connectWait") {
            // Raised from 2 ms so that the wait is surely still running when deactivate() is
            // called. The reconnect row raises its delay for the same reason.
            t.connectWaitMs = 100;
            makeSocket(t);
            startOnly();
            _socket->deactivate();
        } else if (when == "reconnectDelay") {
            t.reconnectDelayMs = 100;
            startAndSubscribe(t);
            _broker->closeConnection(0);
            QTRY_VERIFY(!_broker->connection(0).isOpen());
            QTRY_VERIFY(!_socket->client()->hasConnection()); // the client has seen the end: its reconnect delay runs
            _socket->deactivate();
        } else {
            startAndSubscribe(t);
            // Turned on only after the subscription, since a silent broker would not have answered
            // CONNECT either.
            if (when == "noReceipt")
                _broker->setSilent(true);
            // Read before the call, so that the measured time covers all of it.
            deactivatedAt = _broker->elapsed();
            _socket->deactivate();
            QTRY_VERIFY(!_broker->connection(0).isOpen());
            const auto &c = _broker->connection(0);
            QCOMPARE(c.frames.last().command, QByteArray("DISCONNECT"));
            QCOMPARE(c.frames.last().header("receipt"), std::optional<QByteArray>("disconnect-0"));
            // With a receipt the connection closes before the limit of 200 ms. Without one it
            // stays open for at least 180 ms, nine tenths of the limit.
            const qint64 closedAfter = c.closedAt - deactivatedAt;
            if (when == "connected")
                QVERIFY2(closedAfter < t.disconnectReceiptTimeoutMs, qPrintable(QString::number(closedAfter)));
            else
                QVERIFY2(closedAfter >= t.disconnectReceiptTimeoutMs * 9 / 10, qPrintable(QString::number(closedAfter)));
        }
        const qsizetype seen = _broker->connections().size();
        // Three full reconnect rounds, calculated from the timings of the row: 156 ms normally,
        // 450 ms in the "connectWait" row.
        runFor(3 * (t.reconnectDelayMs + t.connectWaitMs));
        QCOMPARE(_broker->connections().size(), seen);
        QCOMPARE(_broker->openCount(), 0);
        // In these two rows the socket was stopped before its first attempt, so there must be no
        // connection at all, not just no new one.
        if (when == "initPending" || when == "connectWait")
            QCOMPARE(seen, 0);
    }

    // Heart-beats as the server's CONNECTED negotiates them (intervals a hundredth of the real
    // ones: a server "10000,10000" is "100,100" here, against our floor of 50).
    void heartbeats_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("heartbeat"); // empty: no header
        QTest::addColumn<int>("serverBeatMs");     // how often the broker sends line feeds
        QTest::addColumn<int>("expectedSendMs");   // 0: the client sends none
        QTest::addColumn<bool>("silenceCloses");
        QTest::newRow("0,0: none sent, silence tolerated") << QByteArray("1.2") << QByteArray("0,0") << 0 << 0 << false;
        // The client sends at the larger of its own 50 and the server's 100. The broker promises
        // beats but sends none, so the client has to close.
        QTest::newRow("10000,10000: sent every 10000, silence closes")
            << QByteArray("1.2") << QByteArray("100,100") << 0 << 100 << true;
        // Beats every 60 ms stay well within the 200 ms of silence that are tolerated.
        QTest::newRow("10000,10000 with server beats stays up")
            << QByteArray("1.2") << QByteArray("100,100") << 60 << 100 << false;
        // The larger of our 50 and the server's 20 is 50.
        QTest::newRow("2000,2000 raised to our 5000") << QByteArray("1.1") << QByteArray("20,20") << 0 << 50 << true;
        QTest::newRow("version 1.0 has no heart-beats") << QByteArray("1.0") << QByteArray("100,100") << 0 << 0 << false;
        QTest::newRow("no heart-beat header") << QByteArray("1.2") << QByteArray() << 0 << 0 << false;
        // One unreadable number voids the whole header, so the readable 100 beside it has no
        // effect.
        QTest::newRow("unreadable heart-beat") << QByteArray("1.2") << QByteArray("x,100") << 0 << 0 << false;
    }
    void heartbeats()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, heartbeat);
        QFETCH(int, serverBeatMs);
        QFETCH(int, expectedSendMs);
        QFETCH(bool, silenceCloses);
        // These have to be set before the socket starts, because the broker's CONNECTED carries
        // them.
        _broker->setConnectedVersion(version);
        _broker->setConnectedHeartbeat(heartbeat.isEmpty() ? std::nullopt : std::optional(heartbeat));
        _broker->setHeartbeatInterval(serverBeatMs);
        startAndSubscribe();

        // Longer than twice the 100 ms interval, so a silence that is wrongly counted would show,
        // and long enough for about three beats.
        const int window = 350;
        if (silenceCloses) {
            // Closed once more than twice the interval passed without a byte, then back again.
            QTRY_VERIFY(!_broker->connection(0).isOpen());
            const int interval = qMax(expectedSendMs, 50);
            // Measured from the opening, which comes before the negotiation, so the lower bounds
            // of 180 ms for an interval of 100 and 90 ms for 50 hold.
            const qint64 lived = _broker->connection(0).closedAt - _broker->connection(0).openedAt;
            QVERIFY2(lived >= 2 * interval * 9 / 10, qPrintable(QString::number(lived)));
            QTRY_VERIFY(_broker->connections().size() == 2 && !_broker->connection(1).subscriptionId.isEmpty());
        } else {
            runFor(window);
            QCOMPARE(_broker->connections().size(), 1);
            QVERIFY(_broker->connection(0).isOpen());
        }

        const auto &beats = _broker->connection(0).heartbeats;
        if (expectedSendMs == 0) {
            QVERIFY2(beats.isEmpty(), qPrintable(QString::number(beats.size())));
        } else {
            QVERIFY2(beats.size() >= 1, "no heart-beat sent");
            const qint64 first = beats.first() - _broker->connection(0).openedAt;
            QVERIFY2(first >= expectedSendMs * 9 / 10, qPrintable(QString::number(first)));
            // Mean spacing tells a 100 ms rhythm from a 50 ms one, whatever one late tick does.
            if (beats.size() >= 3) {
                // For 100 ms the mean must lie between 75 and 190, for 50 ms between 37.5 and 95,
                // so neither rhythm passes for the other. Three beats are needed so that at least
                // two gaps are averaged.
                const double mean = meanInterval(beats);
                QVERIFY2(mean > expectedSendMs * 0.75 && mean < expectedSendMs * 1.9, qPrintable(QString::number(mean)));
            }
        }
    }

    // The server falls silent at the STOMP level only after a while; the client notices.
    void silenceAfterBeatsCloses()
    {
        _broker->setConnectedHeartbeat(QByteArray("100,100"));
        _broker->setHeartbeatInterval(60);
        startAndSubscribe();
        // Longer than the 200 ms of silence allowed, so the connection is still open only because
        // the beats counted.
        runFor(300);
        QVERIFY(_broker->connection(0).isOpen());
        const qint64 silentFrom = _broker->elapsed();
        _broker->setSilent(true);
        QTRY_VERIFY(!_broker->connection(0).isOpen());
        // The client counts from the last byte it received, which may lie before silentFrom, so
        // the bound is set below twice the interval.
        QVERIFY(_broker->connection(0).closedAt - silentFrom >= 150);
        // The next connection needs an answer to its CONNECT before it can subscribe.
        _broker->setSilent(false);
        QTRY_VERIFY(_broker->connections().size() == 2 && !_broker->connection(1).subscriptionId.isEmpty());
    }
};

// A core application without a GUI is enough for the event loop. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKSocket)
#include "tst_k_socket.moc"
