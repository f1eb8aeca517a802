#pragma once
// A platform server on 127.0.0.1 for tests (and, fed from data files, for demos). It answers from a
// table of method + path -> reply and records every request exactly as it arrived: method, path,
// raw query, headers in their order and the raw body bytes.
//
// Paths in the table are relative to the base address the client is pointed at (baseUrl(), which
// ends in "/api"), e.g. "/user-service/employeeAppI/login". A path ending in "*" matches every path
// that begins with the rest; the method "*" matches every method.
#include "util/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTimer;
class QTcpSocket;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // the request line's target, as sent
    QByteArray rawPath; // target up to "?", as sent ("/api/user-service/x")
    QString path;       // rawPath without the base path, percent-decoded ("/user-service/x")
    QByteArray query;   // everything after the first "?", exactly as sent
    bool hasQuery = false;
    RawHeaders headers; // in the order they arrived
    QByteArray body;

    QByteArray header(QByteArrayView name) const; // first of that name, case-insensitive
    bool hasHeader(QByteArrayView name) const;
    json::value json() const; // the body parsed; throws JsonFormatError
    // The query read as a form, as the platform's web framework reads it: "+" is a blank, "%2B" a plus.
    bool hasQueryItem(const QString &key) const;
    QString queryItem(const QString &key) const; // fully decoded; empty when absent

    struct Part {
        RawHeaders headers;
        QByteArray name;
        std::optional<QByteArray> fileName;
        QByteArray contentType;
        QByteArray data;
    };
    // The parts of a multipart/form-data body, in order; empty for any other body.
    QList<Part> multipartParts() const;
};

struct PlatformReply {
    enum class Drop {
        none,
        beforeReply, // the connection is cut as soon as the request has arrived
        midBody      // the headers promise the whole body; part of it is sent, then the connection closes
    };

    int status = 200;
    QByteArray contentType = "application/json;charset=UTF-8";
    QByteArray body;
    RawHeaders headers;
    int delayMs = 0; // wait this long before answering
    Drop drop = Drop::none;
    qint64 dropAfterBytes = -1; // midBody: bytes of the body sent first (default: half)
    // Hostile replies. announcedLength: the Content-Length sent instead of the body's own (-1); a
    // reply that announces more than it sends closes its connection after its body. chunked: the body
    // goes as "Transfer-Encoding: chunked", without a length. more: the rest of the body, made while
    // it is sent (after `body`): asked for its next piece whenever the connection has room, until it
    // gives an empty one, so a huge reply never sits in memory; it stops when the client hangs up.
    qint64 announcedLength = -1;
    bool chunked = false;
    std::function<QByteArray()> more;
    // A slow or dripping origin: the body goes `dripBytes` at a time, one piece at once and one more
    // every dripMs, its whole length announced (0: at once, the default).
    int dripMs = 0;
    qint64 dripBytes = 1;

    // {"code": code, "msg": msg or null, "data": data}
    static PlatformReply envelope(const json::value &data, int code = 200,
                                  const std::optional<QString> &msg = std::nullopt);
    static PlatformReply jsonBody(const json::value &body, int status = 200);
    static PlatformReply raw(int status, const QByteArray &contentType, const QByteArray &body);
    static PlatformReply redirect(const QString &location, int status = 302);
    static PlatformReply dropped();

    PlatformReply &delayed(int ms) {
        delayMs = ms;
        return *this;
    }
    PlatformReply &announcing(qint64 length) {
        announcedLength = length;
        return *this;
    }
    PlatformReply &inChunks() {
        chunked = true;
        return *this;
    }
    PlatformReply &dripping(int everyMs, qint64 bytes = 1) {
        dripMs = everyMs;
        dripBytes = std::max<qint64>(bytes, 1);
        return *this;
    }
    PlatformReply &followedBy(std::function<QByteArray()> rest) {
        more = std::move(rest);
        return *this;
    }
    PlatformReply &withHeader(const QByteArray &name, const QByteArray &value) {
        headers.append({name, value});
        return *this;
    }
};

using PlatformHandler = std::function<PlatformReply(const RecordedRequest &)>;

struct PlatformRoute {
    QByteArray method; // "GET", "POST", ... or "*"
    QString path;      // relative to the base path; a trailing "*" matches a prefix
    PlatformHandler handler;
};

class PlatformServer : public QObject {
public:
    explicit PlatformServer(QObject *parent = nullptr);
    ~PlatformServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString origin() const;  // "http://127.0.0.1:<port>"
    QString baseUrl() const; // origin() + basePath()
    QString basePath() const { return _basePath; }
    void setBasePath(const QString &path) { _basePath = path; }

    // Makes this server the platform of the process: the flavour's base address (and so the HTTP
    // clients and every address derived from it) points here. The token is the test's to set.
    void installAsPlatform() const;

    // The route table. A later route for the same method and path replaces the earlier one.
    void addRoute(PlatformRoute route);
    void setReply(const QByteArray &method, const QString &path, const PlatformReply &reply);
    void setHandler(const QByteArray &method, const QString &path, PlatformHandler handler);
    void replyEnvelope(const QByteArray &method, const QString &path, const json::value &data, int code = 200,
                       const std::optional<QString> &msg = std::nullopt);
    void replyRaw(const QByteArray &method, const QString &path, int status, const QByteArray &contentType,
                  const QByteArray &body);
    void clearRoutes();
    // What a request without a route gets (by default an HTTP 404 with an envelope of code 404).
    void setFallback(PlatformHandler handler);

    const QList<RecordedRequest> &requests() const { return _requests; }
    RecordedRequest lastRequest() const; // an empty record when nothing arrived
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { _requests.clear(); }
    // Turns the event loop until count requests have arrived in all, or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Replies written (or dropped as the route asked) since the server started; clearRequests keeps it.
    int answered() const { return _answered; }
    // The bytes of reply bodies written so far (to the connection, whether or not the client read them).
    qint64 bodyBytesSent() const { return *_bodyBytesSent; }
    // Turns the event loop until no reply is still held back (delayed): every request that has arrived
    // has had its answer written, or its connection is gone. The client may not have read it yet.
    bool waitUntilAnswered(int timeoutMs = 5000) const;

    // While stalled, the server stops reading request bodies, so a client's upload stops flowing.
    void setStallReading(bool stall);
    // A slow link: takes in at most `bytes` of every connection per `tickMs` (0 bytes: as fast as
    // the data comes, the default).
    void setReadRate(qint64 bytes, int tickMs);

private:
    struct Connection;
    void onNewConnection();
    void processBuffer(const std::shared_ptr<Connection> &connection);
    void answer(const std::shared_ptr<Connection> &connection, const RecordedRequest &request);
    void writeReply(const std::shared_ptr<Connection> &connection, const PlatformReply &reply);
    void writeHostileBody(QTcpSocket *socket, const PlatformReply &reply);
    void writeDripping(QTcpSocket *socket, const PlatformReply &reply);
    PlatformHandler findHandler(const RecordedRequest &request) const;

    std::unique_ptr<QTcpServer> _server;
    QString _basePath = QStringLiteral("/api");
    QList<PlatformRoute> _routes;
    PlatformHandler _fallback;
    QList<RecordedRequest> _requests;
    QList<std::shared_ptr<Connection>> _connections;
    bool _stallReading = false;
    qint64 _readRate = 0;
    QTimer *_rateTimer = nullptr;
    int _answered = 0;
    // Also counted by a drip's own timer, which may outlive the server's reply.
    std::shared_ptr<qint64> _bodyBytesSent = std::make_shared<qint64>(0);
    int _heldBack = 0; // delayed replies not yet written
};
