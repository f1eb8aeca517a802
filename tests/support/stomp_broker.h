#pragma once
// A small STOMP 1.2 broker on a loopback WebSocket server, for tests and the demo platform. It
// records every upgrade request and every frame it receives, answers CONNECT and frames that ask
// for a receipt, pushes MESSAGE frames to subscriptions, and can be told to misbehave: go silent,
// drop connections, refuse new ones.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <optional>
#include "net/socket/stomp_frame.h"

class QWebSocket;
class QWebSocketServer;

class StompBroker : public QObject {
    Q_OBJECT
public:
    struct Upgrade {
        QString path;
        StompHeaders headers;
        QByteArray header(QByteArrayView name) const; // case-insensitive, as HTTP headers are
    };
    struct Connection {
        int id = 0;
        Upgrade upgrade;
        QList<StompFrame> frames;    // every frame received, in order
        QList<qint64> heartbeats;    // when each bare line feed arrived (elapsed() clock)
        int malformed = 0;           // frames the codec rejected
        qint64 openedAt = 0;
        qint64 closedAt = -1;        // -1 while open
        bool stompConnected = false; // CONNECTED sent
        QByteArray subscriptionId;   // of the last SUBSCRIBE
        QByteArray destination;
        bool isOpen() const { return closedAt < 0; }
    };

    explicit StompBroker(QObject *parent = nullptr);
    ~StompBroker() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const { return _port; }
    QUrl url(const QString &path = QStringLiteral("/api/web-socket/ws")) const;

    // What CONNECTED says: "version" (default "1.2") and "heart-beat" (default "0,0"; nullopt
    // leaves the header out).
    void setConnectedVersion(const QByteArray &version) { _version = version; }
    void setConnectedHeartbeat(std::optional<QByteArray> value) { _heartbeat = std::move(value); }
    // How often the broker sends a line feed to each connected client; 0 never.
    void setHeartbeatInterval(int ms);
    // Silent: no CONNECTED, RECEIPT or heart-beat goes out, as a server that hangs.
    void setSilent(bool silent) { _silent = silent; }
    // Refusing: the port stops listening (a connection attempt is refused); false listens again
    // on the same port.
    bool setRefusing(bool refusing);

    // Sends MESSAGE with the body to the subscription of every open connection (or just one).
    void sendMessage(const QByteArray &body, int connection = -1);
    void sendFrame(int connection, const StompFrame &frame);
    void sendRaw(int connection, const QByteArray &bytes); // exactly these bytes, one text message
    void closeConnection(int connection);
    void closeAll();

    const QList<Connection> &connections() const { return _connections; }
    const Connection &connection(int id) const { return _connections.at(id); }
    int openCount() const;
    int lastOpen() const; // id of the newest open connection, or -1
    // The broker's clock, in milliseconds since it was created.
    qint64 elapsed() const { return _clock.elapsed(); }

signals:
    void connectionOpened(int id);
    void frameReceived(int id, const StompFrame &frame);
    void subscribed(int id);
    void heartbeatReceived(int id);
    void connectionClosed(int id);

private:
    void onNewConnection();
    void onData(int id, const QByteArray &data);
    void handleFrame(int id, const StompFrame &frame);
    void sendHeartbeats();

    QWebSocketServer *_server = nullptr;
    quint16 _port = 0;
    QElapsedTimer _clock;
    QList<Connection> _connections;
    QHash<int, QWebSocket *> _sockets;
    QHash<int, stomp::Decoder> _decoders;
    QByteArray _version = "1.2";
    std::optional<QByteArray> _heartbeat = QByteArray("0,0");
    bool _silent = false;
    QTimer _beatTimer;
    int _messageCount = 0;
};
