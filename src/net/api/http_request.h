#pragma once
// What a service hands the client: query parameters, a body, per-call options, multipart forms.
#include "net/api/http_response.h"
#include "util/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class ReplyBodyStream;

// A query parameter's value: its text, or null (sent as the bare key).
class QueryValue {
public:
    QueryValue() = default;                 // null
    QueryValue(std::nullptr_t) {}           // null
    QueryValue(std::nullopt_t) {}           // null
    QueryValue(const QString &s) : _text(s) {}
    QueryValue(const char *s) : _text(s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt) {}
    QueryValue(const std::optional<QString> &s) : _text(s) {}
    QueryValue(bool b) : _text(b ? QStringLiteral("true") : QStringLiteral("false")) {}
    QueryValue(int v) : _text(QString::number(v)) {}
    QueryValue(long v) : _text(QString::number(v)) {}
    QueryValue(long long v) : _text(QString::number(v)) {}
    QueryValue(unsigned v) : _text(QString::number(v)) {}
    QueryValue(unsigned long v) : _text(QString::number(v)) {}
    QueryValue(unsigned long long v) : _text(QString::number(v)) {}
    QueryValue(double v); // the shortest text that reads back the same; whole numbers keep ".0"
    template <class T>
    QueryValue(const std::optional<T> &v) {
        if (v)
            *this = QueryValue(*v);
    }
    const std::optional<QString> &text() const { return _text; }
    bool isNull() const { return !_text.has_value(); }

private:
    std::optional<QString> _text;
};

// Query parameters in the order they are sent.
using QueryParams = std::vector<std::pair<QString, QueryValue>>;

// The body of a request: none, a text sent unchanged, or a JSON value sent as its compact text.
using RequestBody = std::variant<std::monostate, QString, json::value>;

// Upload progress: bytes of the whole body written so far, and the body's total length.
using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

// A caller's way to end its call before its reply has come (a picture no view wants any more):
// stop() aborts the request under way, or keeps it from being sent, and the call ends with a
// cancelled RequestError. Unguarded, so on one thread only, the one that made the call: the first
// thread that uses it, asserted on every later use.
class CallStop {
public:
    void stop() {
        onOneThread();
        _stopped = true;
        if (std::function<void()> abort = std::exchange(_abort, {}))
            abort();
    }
    bool stopped() const {
        onOneThread();
        return _stopped;
    }
    // The transport's: how to abort the request now under way (empty once it has ended).
    void whenStopped(std::function<void()> abort) {
        onOneThread();
        _abort = std::move(abort);
    }

private:
    void onOneThread() const {
        if (!_thread)
            _thread = QThread::currentThread();
        Q_ASSERT_X(_thread == QThread::currentThread(), "CallStop", "used from a second thread");
    }
    mutable QThread *_thread = nullptr;
    bool _stopped = false;
    std::function<void()> _abort;
};

// The slowest a reply may come: once its data has begun to arrive, at least `bytes` more in every
// `windowMs` until it ends.
struct ReplyPace {
    qint64 bytes = 0;
    int windowMs = 0;
};

// What arrived of an accepted reply that did not end whole (its caller's stop, a time-out, a connection
// closed early): its status and headers and the body's pieces, so that a later call may ask for the rest.
// `bytes` counts the body's bytes as they arrive, before the call ends.
struct PartialReply {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QList<QByteArray> pieces;
    qint64 bytes = 0;
};

// Settings a single call may change for itself. A time-out of 0 disables it.
struct CallOptions {
    std::optional<int> connectTimeoutMs;
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    ResponseType responseType = ResponseType::json;
    // A limit of the call's own below the client's (pictures): the smaller one applies.
    std::optional<qint64> replyLimit;
    // A JSON call's accepted body, piece by piece as it arrives (net/api/reply_body_stream.h).
    std::shared_ptr<ReplyBodyStream> bodyStream;
    // Told to stop, the call ends (see CallStop); not for uploads, which the session's end stops.
    std::shared_ptr<CallStop> stop;
    // A reply slower than this ends the call as a receive time-out (pictures). The receive time-out
    // bounds silence alone: a peer that sends a byte now and then within it holds the connection for
    // as long as it likes.
    std::optional<ReplyPace> slowestPace;
    // Headers of the call's own (a picture's range), each replacing the client's of that name.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Given, it holds what arrived of an accepted reply that ended before it was whole (see PartialReply).
    std::shared_ptr<PartialReply> partial;
};

// Multipart form data: text fields and file parts, sent in the order they were added.
class MultipartForm {
public:
    struct Field {
        QString name;
        QString value;     // text fields
        QString localPath; // file parts
        bool isFile = false;
    };
    MultipartForm &addText(const QString &name, const QString &value) {
        _fields.push_back({name, value, {}, false});
        return *this;
    }
    // A file part: its file name is the last segment of the path, its type application/octet-stream.
    MultipartForm &addFile(const QString &name, const QString &localPath) {
        _fields.push_back({name, {}, localPath, true});
        return *this;
    }
    const std::vector<Field> &fields() const { return _fields; }

private:
    std::vector<Field> _fields;
};
