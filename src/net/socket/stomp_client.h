#pragma once
// A STOMP 1.2 client over one plain WebSocket that keeps itself connected: it waits briefly
// before each attempt, subscribes to one destination once connected, exchanges heart-beats, and
// after any end of the connection tries again after a fixed delay until it is deactivated.
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include "net/socket/stomp_frame.h"

class QWebSocket;

Q_DECLARE_LOGGING_CATEGORY(lcSocket)

// Every interval of the client, in milliseconds. Tests shorten them; the defaults are the ones the
// platform expects.
struct StompTimings {
    int connectWaitMs = 200;       // before every connection attempt
    int reconnectDelayMs = 5000;   // after a connection ends, before the next attempt's wait
    int heartbeatOutgoingMs = 5000; // offered in CONNECT; the shortest interval we send at
    int heartbeatIncomingMs = 5000; // offered in CONNECT; the shortest interval we check at
    // How long a DISCONNECT waits for its receipt before the WebSocket is closed anyway, so that
    // a server that never answers cannot keep a signed-out connection open.
    int disconnectReceiptTimeoutMs = 3000;
    // From the start of an attempt to the server's CONNECTED: a server that accepts the connection
    // but never completes the upgrade or never answers CONNECT must not hold the client.
    int handshakeTimeoutMs = 10000;
};

struct StompClientConfig {
    QUrl url;
    StompHeaders upgradeHeaders; // extra headers of the WebSocket upgrade request
    StompHeaders connectHeaders; // sent first in CONNECT, before accept-version and heart-beat
    QByteArray destination;      // the one subscription of every connection
    StompTimings timings;
};

class StompClient : public QObject {
    Q_OBJECT
public:
    explicit StompClient(StompClientConfig config, QObject *parent = nullptr);
    ~StompClient() override;

    // Starts connecting, and reconnecting after every end of the connection.
    void activate();
    // No more attempts; an established STOMP session is ended with DISCONNECT and its receipt,
    // anything else is closed at once.
    void deactivate();

    bool isActive() const { return _active; }
    bool isConnected() const { return _stompConnected; }
    bool hasConnection() const { return _ws != nullptr; }

signals:
    // One MESSAGE on the subscription, while active.
    void messageReceived(const StompFrame &frame);
    // Deactivated and the last connection is gone.
    void finished();

private:
    void scheduleAttempt(int delayMs);
    void attempt();
    void onOpened(QWebSocket *ws);
    void onData(QWebSocket *ws, const QByteArray &data);
    void onSocketError(QWebSocket *ws);
    void onEnded(QWebSocket *ws);
    void dispatchPending();
    void handleFrame(const StompFrame &frame);
    void startHeartbeats(const StompFrame &connected);
    void sendFrame(const StompFrame &frame);
    void closeConnection(bool graceful);
    QWebSocket *detach();
    void afterConnectionEnded();
    void protocolError(const QString &why);

    StompClientConfig _config;
    bool _active = false;
    QWebSocket *_ws = nullptr;
    bool _stompConnected = false;
    bool _opened = false;        // the WebSocket handshake completed
    bool _errorReported = false; // the failure of this connection is already printed
    bool _disconnecting = false;
    QByteArray _subscriptionId;
    QByteArray _disconnectReceipt;
    int _subscriptionCount = 0;
    int _receiptCount = 0;
    stomp::Decoder _decoder;
    QList<StompFrame> _pending;
    bool _dispatching = false;
    QTimer _waitTimer;
    QTimer _reconnectTimer;
    QTimer _sendBeatTimer;
    QTimer _checkBeatTimer;
    QTimer _receiptTimer;
    QTimer _handshakeTimer;
    QElapsedTimer _lastReceived;
    qint64 _silenceLimitMs = 0;
};
