#include "net/socket/stomp_client.h"
#include <QNetworkRequest>
#include <QWebSocket>
#include <algorithm>

Q_LOGGING_CATEGORY(lcSocket, "orvalin.socket")

namespace {
// Longest heart-beat interval we honour; a server may announce anything, QTimer takes an int.
constexpr qint64 kMaxBeatMs = 24LL * 3600 * 1000;
// The largest STOMP frame we take, and (with room for its command and headers) the largest
// WebSocket message.
constexpr qsizetype kMaxFrameBytes = 1024 * 1024;
constexpr qsizetype kMaxMessageBytes = kMaxFrameBytes + 64 * 1024;

// "sx,sy" of a CONNECTED frame; nullopt when the value is not two non-negative integers.
std::optional<std::pair<qint64, qint64>> parseHeartbeat(const QByteArray &value)
{
    const QList<QByteArray> parts = value.split(',');
    if (parts.size() != 2)
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    const qint64 sx = parts[0].trimmed().toLongLong(&ok1);
    const qint64 sy = parts[1].trimmed().toLongLong(&ok2);
    if (!ok1 || !ok2 || sx < 0 || sy < 0)
        return std::nullopt;
    return std::pair{std::min(sx, kMaxBeatMs), std::min(sy, kMaxBeatMs)};
}
} // namespace

StompClient::StompClient(StompClientConfig config, QObject *parent)
    : QObject(parent), _config(std::move(config))
{
    // Precise timers: a coarse timer may fire a little early, and none of these is frequent.
    for (QTimer *t : {&_waitTimer, &_reconnectTimer, &_sendBeatTimer, &_checkBeatTimer, &_receiptTimer,
                      &_handshakeTimer})
        t->setTimerType(Qt::PreciseTimer);
    _waitTimer.setSingleShot(true);
    _handshakeTimer.setSingleShot(true);
    connect(&_handshakeTimer, &QTimer::timeout, this, [this] {
        if (!_ws || _stompConnected)
            return;
        qCDebug(lcSocket).noquote() << "KSocket no CONNECTED within" << _config.timings.handshakeTimeoutMs
                                    << "ms, closing the connection";
        closeConnection(false);
    });
    _reconnectTimer.setSingleShot(true);
    _receiptTimer.setSingleShot(true);
    connect(&_waitTimer, &QTimer::timeout, this, &StompClient::attempt);
    connect(&_reconnectTimer, &QTimer::timeout, this, [this] { scheduleAttempt(_config.timings.connectWaitMs); });
    connect(&_sendBeatTimer, &QTimer::timeout, this, [this] {
        if (_ws)
            _ws->sendTextMessage(QStringLiteral("\n"));
    });
    connect(&_checkBeatTimer, &QTimer::timeout, this, [this] {
        if (_ws && _lastReceived.elapsed() > _silenceLimitMs) {
            qCDebug(lcSocket).noquote() << "KSocket heart-beat missed, closing the connection";
            closeConnection(false);
        }
    });
    connect(&_receiptTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcSocket).noquote() << "KSocket no receipt for DISCONNECT, closing anyway";
        closeConnection(true);
    });
}

StompClient::~StompClient()
{
    if (QWebSocket *ws = detach())
        delete ws;
}

void StompClient::activate()
{
    if (_active)
        return;
    if (_ws) // a connection still saying goodbye from an earlier activation
        closeConnection(false);
    _active = true;
    _disconnecting = false;
    scheduleAttempt(_config.timings.connectWaitMs);
}

void StompClient::deactivate()
{
    const bool wasActive = _active;
    _active = false;
    _waitTimer.stop();
    _reconnectTimer.stop();
    if (!_ws) {
        if (wasActive)
            emit finished();
        return;
    }
    if (_disconnecting)
        return;
    if (_stompConnected) {
        _disconnecting = true;
        _disconnectReceipt = "disconnect-" + QByteArray::number(_receiptCount++);
        sendFrame({"DISCONNECT", {{"receipt", _disconnectReceipt}}, {}});
        _receiptTimer.start(_config.timings.disconnectReceiptTimeoutMs);
    } else {
        closeConnection(true);
    }
}

void StompClient::scheduleAttempt(int delayMs)
{
    qCDebug(lcSocket).noquote() << "KSocket waiting to connect...";
    _waitTimer.start(delayMs);
}

void StompClient::attempt()
{
    qCDebug(lcSocket).noquote() << "KSocket connecting...";
    if (!_active || _ws)
        return;
    auto *ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A frame is at most 1 MiB; a larger WebSocket message is refused before it fills memory.
    ws->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    ws->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
    _ws = ws;
    _handshakeTimer.start(_config.timings.handshakeTimeoutMs);
    _stompConnected = false;
    _opened = false;
    _errorReported = false;
    _subscriptionCount = 0;
    _decoder.reset();
    _pending.clear();
    connect(ws, &QWebSocket::connected, this, [this, ws] { onOpened(ws); });
    connect(ws, &QWebSocket::textMessageReceived, this,
            [this, ws](const QString &message) { onData(ws, message.toUtf8()); });
    connect(ws, &QWebSocket::binaryMessageReceived, this,
            [this, ws](const QByteArray &message) { onData(ws, message); });
    connect(ws, &QWebSocket::disconnected, this, [this, ws] { onEnded(ws); });
    connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, ws](QAbstractSocket::SocketError) { onSocketError(ws); });
    QNetworkRequest request(_config.url);
    for (const auto &[name, value] : _config.upgradeHeaders)
        request.setRawHeader(stomp::withoutLineBreaks(name), stomp::withoutLineBreaks(value));
    ws->open(request);
}

void StompClient::onOpened(QWebSocket *ws)
{
    if (ws != _ws)
        return;
    _opened = true;
    if (!_active) {
        closeConnection(true);
        return;
    }
    _lastReceived.start();
    StompFrame frame{"CONNECT", _config.connectHeaders, {}};
    frame.headers.append(QPair<QByteArray, QByteArray>("accept-version", "1.0,1.1,1.2"));
    frame.headers.append(QPair<QByteArray, QByteArray>(
        "heart-beat", QByteArray::number(_config.timings.heartbeatOutgoingMs) + ','
                          + QByteArray::number(_config.timings.heartbeatIncomingMs)));
    sendFrame(frame);
}

void StompClient::onData(QWebSocket *ws, const QByteArray &data)
{
    if (ws != _ws)
        return;
    _lastReceived.start();
    std::optional<QString> malformed;
    for (const auto &item : _decoder.feed(data)) {
        if (item.kind == stomp::Decoder::Item::Kind::Malformed) {
            malformed = item.error;
            break; // nothing after a broken frame can be trusted, its body least of all
        }
        if (item.kind == stomp::Decoder::Item::Kind::Frame)
            _pending.append(item.frame);
    }
    if (malformed) {
        protocolError(*malformed);
        return;
    }
    dispatchPending();
}

// A malformed frame is a protocol error (STOMP 1.2): the frames before it are still handled, in
// order, then the connection is dropped and the usual reconnect follows.
void StompClient::protocolError(const QString &why)
{
    qCDebug(lcSocket).noquote() << "KSocket dropped a malformed frame:" << why;
    QWebSocket *ws = _ws;
    const QPointer<StompClient> self(this);
    dispatchPending();
    if (self && _ws == ws && ws)
        closeConnection(false);
}

// Frames are handled one at a time and in order, even when a receiver of messageReceived runs a
// nested event loop (a modal alert) during which more data arrives.
void StompClient::dispatchPending()
{
    if (_dispatching)
        return;
    _dispatching = true;
    const QPointer<StompClient> self(this);
    while (!_pending.isEmpty()) {
        const StompFrame frame = _pending.takeFirst();
        handleFrame(frame);
        if (!self)
            return;
    }
    _dispatching = false;
}

void StompClient::handleFrame(const StompFrame &frame)
{
    if (frame.command == "CONNECTED") {
        if (_stompConnected)
            return;
        if (!_active) {
            closeConnection(true);
            return;
        }
        _stompConnected = true;
        _handshakeTimer.stop();
        startHeartbeats(frame);
        qCDebug(lcSocket).noquote() << "KSocket connect success ";
        _subscriptionId = "sub-" + QByteArray::number(_subscriptionCount++);
        sendFrame({"SUBSCRIBE", {{"destination", _config.destination}, {"id", _subscriptionId}}, {}});
    } else if (frame.command == "MESSAGE") {
        if (_active && _stompConnected && frame.header("subscription") == _subscriptionId)
            emit messageReceived(frame);
    } else if (frame.command == "RECEIPT") {
        if (_disconnecting && frame.header("receipt-id") == _disconnectReceipt)
            closeConnection(true);
    } else if (frame.command == "ERROR") {
        // A broker may keep the connection open after an ERROR (for a minute, or for ever) while
        // nothing arrives on it any more: end it here and let the reconnect run.
        qCDebug(lcSocket).noquote() << "KSocket ERROR frame:" << QString::fromUtf8(frame.headerValue("message"))
                                    << QString::fromUtf8(frame.body.left(200));
        closeConnection(false);
    }
}

void StompClient::startHeartbeats(const StompFrame &connected)
{
    const auto version = connected.header("version");
    const auto value = connected.header("heart-beat");
    if (!version || *version == "1.0" || !value)
        return;
    const auto beat = parseHeartbeat(*value);
    if (!beat)
        return;
    const auto [sx, sy] = *beat;
    if (sy > 0)
        _sendBeatTimer.start(int(std::max<qint64>(_config.timings.heartbeatOutgoingMs, sy)));
    if (sx > 0) {
        const qint64 interval = std::max<qint64>(_config.timings.heartbeatIncomingMs, sx);
        _silenceLimitMs = 2 * interval;
        _checkBeatTimer.start(int(interval));
    }
}

void StompClient::sendFrame(const StompFrame &frame)
{
    if (_ws)
        _ws->sendTextMessage(QString::fromUtf8(stomp::encode(frame)));
}

void StompClient::onSocketError(QWebSocket *ws)
{
    qCDebug(lcSocket).noquote() << "KSocket onWebSocketError:" << ws->errorString();
    if (ws != _ws)
        return;
    _errorReported = true;
    // A failed opening may not be followed by "disconnected"; look once the socket has settled.
    QTimer::singleShot(0, this, [this, ws] {
        if (ws == _ws && ws->state() == QAbstractSocket::UnconnectedState)
            onEnded(ws);
    });
}

void StompClient::onEnded(QWebSocket *ws)
{
    if (ws != _ws)
        return;
    // A refused opening may end the socket before (or without) its error signal.
    if (!_opened && !_errorReported)
        qCDebug(lcSocket).noquote() << "KSocket onWebSocketError:" << ws->errorString();
    detach();
    ws->deleteLater();
    afterConnectionEnded();
}

// Our own decision to end the connection (heart-beat silence, DISCONNECT done, deactivated). A
// graceful close lets the close handshake finish on its own, within bounds.
void StompClient::closeConnection(bool graceful)
{
    QWebSocket *ws = detach();
    if (!ws)
        return;
    if (graceful && ws->state() == QAbstractSocket::ConnectedState) {
        connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
        QTimer::singleShot(2000, ws, [ws] {
            ws->abort();
            ws->deleteLater();
        });
        ws->close();
    } else {
        ws->abort();
        ws->deleteLater();
    }
    afterConnectionEnded();
}

QWebSocket *StompClient::detach()
{
    QWebSocket *ws = _ws;
    if (!ws)
        return nullptr;
    disconnect(ws, nullptr, this, nullptr);
    _ws = nullptr;
    _stompConnected = false;
    _disconnecting = false;
    _pending.clear();
    _decoder.reset();
    _sendBeatTimer.stop();
    _checkBeatTimer.stop();
    _receiptTimer.stop();
    _handshakeTimer.stop();
    return ws;
}

void StompClient::afterConnectionEnded()
{
    if (_active) {
        _reconnectTimer.start(_config.timings.reconnectDelayMs);
    } else {
        emit finished();
    }
}
