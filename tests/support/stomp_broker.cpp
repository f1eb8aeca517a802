/*
 * Plays the server end of STOMP over a local WebSocket and records what its clients do, with
 * times. A new socket gets an id that indexes _connections and keys _sockets and _decoders.
 * Incoming data passes through that connection's decoder into onData, which logs heartbeats and
 * frames, lets handleFrame answer, and then emits signals. Outgoing frames go through sendFrame
 * and sendRaw. A closed connection leaves _sockets but keeps its record, so ids stay valid.
 * listen() must come first, since it creates the server.
 */
#include "support/stomp_broker.h"
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketServer>

// Returns the first header whose name matches without regard to case. An absent header and one
// with an empty value both give an empty result.
QByteArray StompBroker::Upgrade::header(QByteArrayView name) const
{
    for (const auto &[n, v] : headers) {
        if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

StompBroker::StompBroker(QObject *parent) : QObject(parent)
{
    _clock.start();
    _beatTimer.setTimerType(Qt::PreciseTimer);
    connect(&_beatTimer, &QTimer::timeout, this, &StompBroker::sendHeartbeats);
}

StompBroker::~StompBroker()
{
    for (QWebSocket *ws : std::as_const(_sockets)) {
        // Disconnecting first keeps the abort from running the disconnected handler, which would
        // remove entries from _sockets during this loop.
        disconnect(ws, nullptr, this, nullptr);
        ws->abort();
    }
}

bool StompBroker::listen()
{
    if (!_server) {
        _server = new QWebSocketServer(QStringLiteral("stomp-broker"), QWebSocketServer::NonSecureMode, this);
        connect(_server, &QWebSocketServer::newConnection, this, &StompBroker::onNewConnection);
    }
    if (!_server->listen(QHostAddress::LocalHost, _port))
        return false;
    // Keeping the port that was bound makes a later listen() ask for the same one, so URLs handed
    // out earlier still apply after a spell of refusing.
    _port = _server->serverPort();
    return true;
}

QUrl StompBroker::url(const QString &path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("ws"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(_port);
    u.setPath(path);
    return u;
}

// Zero or a negative value stops the beats. This interval is independent of the heart-beat header
// sent in CONNECTED.
void StompBroker::setHeartbeatInterval(int ms)
{
    if (ms > 0)
        _beatTimer.start(ms);
    else
        _beatTimer.stop();
}

bool StompBroker::setRefusing(bool refusing)
{
    if (refusing) {
        _server->close();
        return true;
    }
    return _server->isListening() || listen();
}

int StompBroker::openCount() const
{
    return int(std::count_if(_connections.begin(), _connections.end(), [](const Connection &c) { return c.isOpen(); }));
}

// The id of the newest connection still open, or -1: with 0 and 1 open and 2 closed, it is 1.
int StompBroker::lastOpen() const
{
    for (qsizetype i = _connections.size() - 1; i >= 0; --i) {
        if (_connections[i].isOpen())
            return int(i);
    }
    return -1;
}

void StompBroker::onNewConnection()
{
    while (QWebSocket *ws = _server->nextPendingConnection()) {
        const int id = int(_connections.size());
        Connection c;
        c.id = id;
        c.openedAt = elapsed();
        const QNetworkRequest request = ws->request();
        c.upgrade.path = request.url().path();
        for (const QByteArray &name : request.rawHeaderList())
            c.upgrade.headers.append({name, request.rawHeader(name)});
        // The record, socket and decoder must be in place before the signals are connected,
        // because onData looks them up by id.
        _connections.append(c);
        _sockets.insert(id, ws);
        _decoders.insert(id, stomp::Decoder());
        ws->setParent(this);
        connect(ws, &QWebSocket::textMessageReceived, this,
                [this, id](const QString &m) { onData(id, m.toUtf8()); });
        connect(ws, &QWebSocket::binaryMessageReceived, this, [this, id](const QByteArray &m) { onData(id, m); });
        connect(ws, &QWebSocket::disconnected, this, [this, id, ws] {
            _connections[id].closedAt = elapsed();
            _sockets.remove(id);
            ws->deleteLater();
            emit connectionClosed(id);
        });
        emit connectionOpened(id);
    }
}

void StompBroker::onData(int id, const QByteArray &data)
{
    for (const auto &item : _decoders[id].feed(data)) {
        switch (item.kind) {
        case stomp::Decoder::Item::Kind::HeartBeat:
            _connections[id].heartbeats.append(elapsed());
            emit heartbeatReceived(id);
            break;
        case stomp::Decoder::Item::Kind::Malformed:
            ++_connections[id].malformed;
            break;
        case stomp::Decoder::Item::Kind::Frame:
            _connections[id].frames.append(item.frame);
            // Replies are sent before frameReceived is emitted, so a listener sees the state after
            // handling, such as the stored subscription.
            handleFrame(id, item.frame);
            emit frameReceived(id, item.frame);
            break;
        }
    }
}

void StompBroker::handleFrame(int id, const StompFrame &frame)
{
    Connection &c = _connections[id];
    if (frame.command == "CONNECT" || frame.command == "STOMP") {
        // While silent, a connect request gets no answer and stompConnected stays unset; a
        // SUBSCRIBE is still recorded, but no receipt is sent.
        if (_silent)
            return;
        StompFrame reply{"CONNECTED", {{"version", _version}}, {}};
        if (_heartbeat)
            reply.headers.append(QPair<QByteArray, QByteArray>("heart-beat", *_heartbeat));
        sendFrame(id, reply);
        c.stompConnected = true;
    } else if (frame.command == "SUBSCRIBE") {
        // One subscription is held per connection, so a later SUBSCRIBE replaces the earlier one.
        c.subscriptionId = frame.headerValue("id");
        c.destination = frame.headerValue("destination");
        emit subscribed(id);
    }
    if (const auto receipt = frame.header("receipt"); receipt && !_silent)
        sendFrame(id, {"RECEIPT", {{"receipt-id", *receipt}}, {}});
}

void StompBroker::sendHeartbeats()
{
    if (_silent)
        return;
    for (auto it = _sockets.cbegin(); it != _sockets.cend(); ++it) {
        // A lone newline is a STOMP heartbeat; it goes only to connections already answered with
        // CONNECTED.
        if (_connections[it.key()].stompConnected)
            it.value()->sendTextMessage(QStringLiteral("\n"));
    }
}

// A negative connection addresses every open connection with a subscription id. Each recipient
// gets its own message-id, and content-length counts bytes, so a body of "é" in UTF-8 gives 2.
void StompBroker::sendMessage(const QByteArray &body, int connection)
{
    for (auto it = _sockets.cbegin(); it != _sockets.cend(); ++it) {
        const Connection &c = _connections[it.key()];
        if ((connection >= 0 && it.key() != connection) || c.subscriptionId.isEmpty())
            continue;
        sendFrame(it.key(), {"MESSAGE",
                             {{"destination", c.destination},
                              {"subscription", c.subscriptionId},
                              {"message-id", "m-" + QByteArray::number(_messageCount++)},
                              {"content-type", "application/json;charset=UTF-8"},
                              {"content-length", QByteArray::number(body.size())}},
                             body});
    }
}

void StompBroker::sendFrame(int connection, const StompFrame &frame)
{
    sendRaw(connection, stomp::encode(frame));
}

// Bytes go out as a text message without STOMP encoding, which permits malformed input to a
// client. An id that is no longer open is ignored.
void StompBroker::sendRaw(int connection, const QByteArray &bytes)
{
    if (QWebSocket *ws = _sockets.value(connection))
        ws->sendTextMessage(QString::fromUtf8(bytes));
}

void StompBroker::closeConnection(int connection)
{
    if (QWebSocket *ws = _sockets.value(connection))
        ws->close();
}

void StompBroker::closeAll()
{
    // Works on a copy, as the disconnected handler removes entries from _sockets.
    const auto sockets = _sockets.values();
    for (QWebSocket *ws : sockets)
        ws->close();
}
