/*
 * An HTTP/1.1 server on the loopback address that records each complete request and answers it
 * from routes a test sets. Bytes from a socket gather in its connection's buffer; processBuffer
 * cuts whole requests out of it, records them and has answer look up a handler and write the
 * reply. The list of routes, the list of requests and the counters of held-back and answered
 * replies are shared by all connections. Everything runs from the event loop, so a test has to
 * keep that loop turning while it waits. The server must be listening before its address is handed
 * out, because the port is part of the base URL.
 */
#include "support/platform_server.h"

#include "config/build_config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <utility>

namespace {
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Any other status gets a neutral word, so a test can send a code that is not listed here.
    default: return "Status";
    }
}

// The first header of that name wins when it is repeated. An absent header and one with an empty
// value both give an empty result; hasHeader() tells them apart.
QByteArray headerValue(const RawHeaders &headers, QByteArrayView name) {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// The value of a parameter in a header such as Content-Disposition or Content-Type.
std::optional<QByteArray> headerParameter(const QByteArray &header, const QByteArray &key) {
    const QByteArray needle = key + '=';
    qsizetype i = 0;
    while ((i = header.indexOf(needle, i)) >= 0) {
        // A match counts only at the start of a parameter: looking for name= in `form-data;
        // filename="a.png"; name="file"` first hits the tail of filename=, where the byte before
        // is an e, and goes on to the real one.
        const bool atStart = i == 0 || header.at(i - 1) == ';' || header.at(i - 1) == ' ';
        i += needle.size();
        if (!atStart)
            continue;
        // A quoted value runs to the next quote, so a semicolon inside it is kept. If the closing
        // quote is missing, mid() with -1 takes all that is left.
        if (i < header.size() && header.at(i) == '"') {
            const qsizetype end = header.indexOf('"', i + 1);
            return header.mid(i + 1, end < 0 ? -1 : end - i - 1);
        }
        const qsizetype end = header.indexOf(';', i);
        return header.mid(i, end < 0 ? -1 : end - i).trimmed();
    }
    return std::nullopt;
}
} // namespace

namespace {
QUrlQuery formQuery(const QByteArray &query) {
    QByteArray q = query;
    // QUrlQuery leaves a plus sign as it is, while form encoding means a space by it. The swap
    // comes before any percent-decoding, so a real plus, sent as %2B, survives: a+b%2Bc reads as
    // "a b+c".
    q.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(q));
}
} // namespace

bool RecordedRequest::hasQueryItem(const QString &key) const { return formQuery(query).hasQueryItem(key); }

QString RecordedRequest::queryItem(const QString &key) const {
    return formQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray RecordedRequest::header(QByteArrayView name) const { return headerValue(headers, name); }

bool RecordedRequest::hasHeader(QByteArrayView name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

json::value RecordedRequest::json() const { return jsonutil::parse(body); }

// Splits a multipart/form-data body into its parts. Another content type or a missing boundary
// gives an empty list, and a body cut short gives the parts that were complete before the cut.
QList<RecordedRequest::Part> RecordedRequest::multipartParts() const {
    QList<Part> parts;
    const QByteArray contentType = header("Content-Type");
    if (!contentType.toLower().startsWith("multipart/form-data"))
        return parts;
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty())
        return parts;
    const QByteArray delimiter = "--" + *boundary;
    qsizetype pos = body.indexOf(delimiter);
    // At the top of each round pos stands on the first byte of a delimiter.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        pos += 2; // CRLF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            break;
        // The line break before the next delimiter belongs to the delimiter, not to the data, so
        // it is searched for together with it and left out of the part. Data that ends in a line
        // break of its own keeps that one.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            break;
        Part part;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                part.headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
        }
        const QByteArray disposition = headerValue(part.headers, "Content-Disposition");
        part.name = headerParameter(disposition, "name").value_or(QByteArray());
        // Stays without a value when the parameter is absent, which tells a plain field from a
        // file sent with an empty name.
        part.fileName = headerParameter(disposition, "filename");
        part.contentType = headerValue(part.headers, "Content-Type");
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Skips the line break only, so that the next round starts on the delimiter itself.
        pos = next + 2;
    }
    return parts;
}

// The code goes into the JSON body alone and the HTTP status keeps its default. A reply that
// should fail on both levels needs its status set as well, as the constructor's fallback does.
PlatformReply PlatformReply::envelope(const json::value &data, int code, const std::optional<QString> &msg) {
    json::object o;
    o["code"] = code;
    o["msg"] = jsonutil::toJson(msg);
    o["data"] = data;
    return jsonBody(o);
}

PlatformReply PlatformReply::jsonBody(const json::value &body, int status) {
    PlatformReply r;
    r.status = status;
    r.body = jsonutil::serialize(body);
    return r;
}

PlatformReply PlatformReply::raw(int status, const QByteArray &contentType, const QByteArray &body) {
    PlatformReply r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

PlatformReply PlatformReply::redirect(const QString &location, int status) {
    PlatformReply r = raw(status, "text/plain", {});
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

PlatformReply PlatformReply::dropped() {
    PlatformReply r;
    r.drop = Drop::beforeReply;
    return r;
}

// Held by the server's list and by the callbacks of its socket, so a delayed callback can still
// use it after the list has dropped it. The socket pointer turns null once the socket is
// destroyed; check it before use.
struct PlatformServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a reply is pending (delayed); later requests wait behind it
};

PlatformServer::PlatformServer(QObject *parent) : QObject(parent), _server(std::make_unique<QTcpServer>()) {
    QObject::connect(_server.get(), &QTcpServer::newConnection, this, [this] { onNewConnection(); });
    _fallback = [](const RecordedRequest &) {
        PlatformReply r = PlatformReply::envelope(nullptr, 404, QStringLiteral("no route"));
        r.status = 404;
        return r;
    };
}

PlatformServer::~PlatformServer() {
    for (const auto &c : _connections)
        if (c->socket)
            c->socket->abort();
}

// Port 0 lets the system pick a free port, which port() then reports.
bool PlatformServer::listen(quint16 port) { return _server->listen(QHostAddress::LocalHost, port); }

quint16 PlatformServer::port() const { return _server->serverPort(); }

QString PlatformServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

QString PlatformServer::baseUrl() const { return origin() + _basePath; }

// Call after listen(): until then the port is 0 and the address leads nowhere.
void PlatformServer::installAsPlatform() const {
    BuildConfig::setBaseUrlOverrideForTesting(baseUrl());
}

void PlatformServer::addRoute(PlatformRoute route) {
    // A route with the same method and path is replaced, and the new one goes to the end of the
    // list, where findHandler looks first. Setting an exact route again therefore also puts it
    // ahead of a wildcard added in between.
    _routes.removeIf([&](const PlatformRoute &r) { return r.method == route.method && r.path == route.path; });
    _routes.append(std::move(route));
}

void PlatformServer::setReply(const QByteArray &method, const QString &path, const PlatformReply &reply) {
    addRoute({method, path, [reply](const RecordedRequest &) { return reply; }});
}

void PlatformServer::setHandler(const QByteArray &method, const QString &path, PlatformHandler handler) {
    addRoute({method, path, std::move(handler)});
}

void PlatformServer::replyEnvelope(const QByteArray &method, const QString &path, const json::value &data, int code,
                                   const std::optional<QString> &msg) {
    setReply(method, path, PlatformReply::envelope(data, code, msg));
}

void PlatformServer::replyRaw(const QByteArray &method, const QString &path, int status,
                              const QByteArray &contentType, const QByteArray &body) {
    setReply(method, path, PlatformReply::raw(status, contentType, body));
}

void PlatformServer::clearRoutes() { _routes.clear(); }

void PlatformServer::setFallback(PlatformHandler handler) { _fallback = std::move(handler); }

RecordedRequest PlatformServer::lastRequest() const { return _requests.isEmpty() ? RecordedRequest{} : _requests.last(); }

QList<RecordedRequest> PlatformServer::requestsTo(const QString &path) const {
    QList<RecordedRequest> out;
    for (const auto &r : _requests)
        if (r.path == path)
            out.append(r);
    return out;
}

// Counts every request on record, not those since the call: with 3 recorded, waiting for one more
// means passing 4.
bool PlatformServer::waitForRequests(int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    // The sockets are served by the event loop, so a plain sleep here would keep the awaited
    // request from being read.
    while (_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return _requests.size() >= count;
}

// Waits for delayed replies only. With none held back it returns true at once, even while a
// dripped or generated body is still going out.
bool PlatformServer::waitUntilAnswered(int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (_heldBack > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return _heldBack == 0;
}

void PlatformServer::setStallReading(bool stall) {
    _stallReading = stall;
    for (const auto &c : _connections) {
        if (!c->socket)
            continue;
        // With a bounded read buffer Qt stops taking bytes from the system once it is full; the
        // system's own buffers fill next and the client's upload comes to a halt. 0 lifts the
        // bound.
        c->socket->setReadBufferSize(stall ? 4096 : 0);
        if (!stall) {
            // Bytes already waiting in the socket may raise no further readyRead, so they are
            // fetched by hand.
            c->buffer += c->socket->readAll();
            processBuffer(c);
        }
    }
}

// Takes at most `bytes` from each connection per tick: 8192 every 10 ms is about 800 KB a second.
// Zero ends the limit and reads what has piled up.
void PlatformServer::setReadRate(qint64 bytes, int tickMs) {
    _readRate = bytes;
    if (!_rateTimer) {
        // Made once. Its callback reads _readRate at each tick, so a later call changes the rate
        // without connecting again.
        _rateTimer = new QTimer(this);
        QObject::connect(_rateTimer, &QTimer::timeout, this, [this] {
            // Goes over a copy, because processBuffer may abort a socket, and its disconnected
            // signal then removes the entry from _connections.
            for (const auto &c : QList(_connections)) {
                if (!c->socket || _stallReading)
                    continue;
                const QByteArray chunk = _readRate > 0 ? c->socket->read(_readRate) : c->socket->readAll();
                if (chunk.isEmpty())
                    continue;
                c->buffer += chunk;
                processBuffer(c);
            }
        });
    }
    for (const auto &c : _connections)
        if (c->socket && !_stallReading)
            c->socket->setReadBufferSize(bytes);
    if (bytes > 0) {
        _rateTimer->start(tickMs);
        return;
    }
    _rateTimer->stop();
    for (const auto &c : QList(_connections)) {
        if (c->socket && !_stallReading) {
            c->buffer += c->socket->readAll();
            processBuffer(c);
        }
    }
}

void PlatformServer::onNewConnection() {
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        if (_stallReading)
            socket->setReadBufferSize(4096);
        else if (_readRate > 0)
            socket->setReadBufferSize(_readRate);
        _connections.append(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            // While stalled or rate-limited the bytes stay in the socket; setStallReading or the
            // rate timer fetches them later.
            if (_stallReading || _readRate > 0 || !connection->socket)
                return;
            connection->buffer += connection->socket->readAll();
            processBuffer(connection);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            // Deletion is deferred because the socket is still emitting this signal. Its
            // destruction also ends the timers bound to it, so no delayed reply or drip outlives
            // the client.
            if (connection->socket)
                connection->socket->deleteLater();
            _connections.removeOne(connection);
        });
    }
}

void PlatformServer::processBuffer(const std::shared_ptr<Connection> &connection) {
    // One read can bring several requests, or a part of one. Nothing leaves the buffer until a
    // request is whole, and a delayed reply stops the loop so that replies keep the order of their
    // requests.
    while (!connection->busy && connection->socket) {
        QByteArray &buffer = connection->buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        bool lengthOk = true;
        // A request without the header counts as having no body. A value that is no number, or is
        // negative, closes the connection, since the start of the next request could not be found.
        const qint64 length = request.hasHeader("Content-Length") ? request.header("Content-Length").toLongLong(&lengthOk) : 0;
        if (!lengthOk || length < 0) {
            connection->socket->abort();
            return;
        }
        // The 4 is the blank line that ends the head: a head of 40 bytes with a length of 5 needs
        // 49 bytes in the buffer.
        if (buffer.size() < headEnd + 4 + length)
            return; // the body is still arriving
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);

        // The target /a%20b?x=1 gives the raw path /a%20b, the query x=1 and the path "/a b".
        // hasQuery tells "/a?" from "/a", as both have an empty query.
        const qsizetype question = request.target.indexOf('?');
        request.rawPath = question < 0 ? request.target : request.target.left(question);
        request.hasQuery = question >= 0;
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        QString path = QUrl::fromPercentEncoding(request.rawPath);
        if (!_basePath.isEmpty() && path.startsWith(_basePath + u'/'))
            path = path.mid(_basePath.size());
        request.path = path;
        // Recorded before the handler runs, so dropped and delayed requests count too, and a
        // handler that looks at the list finds its own request last.
        _requests.append(request);
        answer(connection, request);
    }
}

PlatformHandler PlatformServer::findHandler(const RecordedRequest &request) const {
    // Later routes win, so a test can override a demo data set's answer.
    for (auto it = _routes.crbegin(); it != _routes.crend(); ++it) {
        if (it->method != "*" && it->method != request.method)
            continue;
        if (it->path.endsWith(u'*') ? request.path.startsWith(it->path.chopped(1)) : request.path == it->path)
            return it->handler;
    }
    return _fallback;
}

void PlatformServer::answer(const std::shared_ptr<Connection> &connection, const RecordedRequest &request) {
    // findHandler returns a copy, so a handler may change the routes while it runs.
    const PlatformReply reply = findHandler(request)(request);
    if (reply.delayMs <= 0) {
        writeReply(connection, reply);
        return;
    }
    connection->busy = true;
    // Held back until written, or until the client's connection goes before that.
    ++_heldBack;
    // Both the timer and the socket's destruction call release, and a connection that closes after
    // its reply triggers both. The shared flag lets the first one lower the count and makes the
    // second do nothing.
    auto released = std::make_shared<bool>(false);
    const auto release = [this, released] {
        if (!std::exchange(*released, true))
            --_heldBack;
    };
    QObject::connect(connection->socket.data(), &QObject::destroyed, this, release);
    // The socket is the timer's context, so if it is destroyed first the reply is never written
    // and release comes from the destroyed signal.
    QTimer::singleShot(reply.delayMs, connection->socket.data(), [this, connection, reply, release] {
        release();
        connection->busy = false;
        writeReply(connection, reply);
        // Requests that arrived during the delay are already in the buffer and may raise no new
        // readyRead, so they are taken up here, after the reply that was ahead of them.
        processBuffer(connection);
    });
}

void PlatformServer::writeReply(const std::shared_ptr<Connection> &connection, const PlatformReply &reply) {
    QTcpSocket *socket = connection->socket;
    if (!socket)
        return;
    // Counts dropped replies as well, but not those whose socket was gone.
    ++_answered;
    if (reply.drop == PlatformReply::Drop::beforeReply) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // A chunked reply carries no length. Otherwise an announced length of 0 or more replaces the
    // real one, so a reply can promise 500 bytes and hold 100.
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " +
                QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (reply.drop == PlatformReply::Drop::midBody) {
        // Without a set count half the body is sent, rounded down: 500 of 1001 bytes. The head has
        // already announced the full length, so the client can tell that the body was cut.
        const qint64 sent = reply.dropAfterBytes >= 0 ? reply.dropAfterBytes : reply.body.size() / 2;
        *_bodyBytesSent += socket->write(reply.body.left(sent));
        // Unlike abort(), this sends what is still queued before it closes, so the partial body
        // does reach the client.
        socket->disconnectFromHost();
        return;
    }
    if (reply.chunked || reply.more || reply.announcedLength >= 0) {
        writeHostileBody(socket, reply);
        return;
    }
    if (reply.dripMs > 0) {
        writeDripping(socket, reply);
        return;
    }
    *_bodyBytesSent += socket->write(reply.body);
}

void PlatformServer::writeDripping(QTcpSocket *socket, const PlatformReply &reply) {
    auto *timer = new QTimer(socket); // stops with the connection
    auto sent = std::make_shared<qint64>(0);
    // Captures the counter instead of the server. A body of 10 bytes in pieces of 4 goes out as 4,
    // 4 and 2; the position ends at 12, past the size, which stops the timer. The piece size must
    // be above zero for that end to be reached.
    const auto drip = [socket, timer, sent, body = reply.body, piece = reply.dripBytes, counted = _bodyBytesSent] {
        *counted += socket->write(body.mid(*sent, piece));
        *sent += piece;
        if (*sent >= body.size())
            timer->stop();
    };
    connect(timer, &QTimer::timeout, socket, drip);
    // The first piece goes out at once, and the timer starts only when something is left.
    drip();
    if (*sent < reply.body.size())
        timer->start(reply.dripMs);
}

void PlatformServer::writeHostileBody(QTcpSocket *socket, const PlatformReply &reply) {
    const bool chunked = reply.chunked;
    const auto frame = [chunked](const QByteArray &piece) {
        // A chunk is its size in hexadecimal, a line break, the bytes and another line break: 26
        // bytes start with 1a. An empty piece would read as the end of the body, so none is ever
        // framed.
        return chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
    };
    auto sent = std::make_shared<qint64>(reply.body.size());
    const auto finish = [socket, chunked, sent, announced = reply.announcedLength] {
        // Chunked bodies end with the zero-sized chunk. A plain one that fell short of its
        // announced length closes the connection, or the client would wait for the rest; otherwise
        // the connection stays open.
        if (chunked)
            socket->write("0\r\n\r\n");
        else if (announced > *sent)
            socket->disconnectFromHost(); // the lie ends with the connection
    };
    if (!reply.body.isEmpty()) {
        socket->write(frame(reply.body));
        *_bodyBytesSent += reply.body.size();
    }
    if (!reply.more) {
        finish();
        return;
    }
    // The rest is made while the client takes it: at most a few pieces wait in the socket.
    auto link = std::make_shared<QMetaObject::Connection>();
    const auto pump = [socket, next = reply.more, frame, finish, sent, link, counted = _bodyBytesSent] {
        // Tops up the socket until 256 KB wait in it, then leaves it to the next bytesWritten. An
        // endless source thus costs little memory, and the client's pace sets how fast pieces are
        // made.
        while (socket->bytesToWrite() < 256 * 1024) {
            const QByteArray piece = next();
            if (piece.isEmpty()) {
                // Without this the bytes written by the ending itself would call pump again and
                // end the body twice.
                QObject::disconnect(*link);
                finish();
                return;
            }
            *sent += piece.size();
            *counted += piece.size();
            socket->write(frame(piece));
        }
    };
    *link = QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // The link is set before this first run, so a source that is already at its end finds a
    // connection to cut.
    pump();
}
