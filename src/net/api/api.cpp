#include "net/api/api.h"

#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/reply_body_stream.h"
#include "net/api/request_url.h"
#include "net/api/response_data.h"
#include "net/api/upload_file_device.h"
#include "net/interceptor/api_interceptor.h"
#include "net/interceptor/error_interceptor.h"
#include "net/interceptor/header_interceptor.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxRedirects = 5;
const QByteArray kJsonContentType = "application/json; charset=utf-8";
// The platform's texts ("msg") in the interface's language; Qt would announce English.
const QByteArray kAcceptLanguage = "zh-CN";
// An error envelope is a few hundred bytes; a plain-text or untyped reply of up to this size is
// looked at, a larger one never is.
constexpr qsizetype kEnvelopeProbeLimit = 64 * 1024;
// The most reply bytes the network thread takes in before this thread has read them. Without a
// bound it reads a fast reply to its end while the pieces wait to be handed over (Qt holds them back
// while more are coming), so a reply without an announced length would be counted only once the
// whole of it sits in memory; with it, the bytes are counted as they arrive.
constexpr qint64 kReadAhead = 1024 * 1024;

// A request body that can be read only once. After a dropped connection Qt sends a request again on
// its own, rewinding its body first; this body refuses to rewind, so the call fails instead of
// reaching the platform a second time (a sign-in, a report, a payment confirmation).
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), _data(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return _data.size() - _pos; }
    bool atEnd() const override { return _pos >= _data.size(); }

protected:
    qint64 readData(char *out, qint64 max) override {
        if (_pos >= _data.size())
            return -1;
        const qint64 n = std::min<qint64>(max, _data.size() - _pos);
        std::memcpy(out, _data.constData() + _pos, std::size_t(n));
        _pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _data;
    qint64 _pos = 0;
};

// Multipart form data read once, in order, from texts and open files: like OneShotBody it cannot
// rewind, so Qt cannot send an upload a second time on its own.
class MultipartBody : public QIODevice {
public:
    explicit MultipartBody(QObject *parent = nullptr) : QIODevice(parent) {}
    void addBytes(QByteArray bytes) {
        _total += bytes.size();
        _segments.push_back({std::move(bytes), nullptr});
    }
    // The file's length is taken once (UploadFileDevice keeps it fixed): a file that ends early fails the read.
    void addFile(std::unique_ptr<QIODevice> file) {
        _total += file->size();
        file->setParent(this);
        _segments.push_back({{}, file.release()});
    }
    qint64 total() const { return _total; }
    bool start() { return open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return _total - _read; }
    bool atEnd() const override { return _read >= _total; }

protected:
    qint64 readData(char *out, qint64 max) override {
        qint64 done = 0;
        while (done < max && _index < _segments.size()) {
            Segment &segment = _segments[_index];
            qint64 n = 0;
            if (segment.file) {
                n = segment.file->read(out + done, max - done);
                if (n < 0)
                    return -1;
            } else {
                n = std::min<qint64>(max - done, segment.bytes.size() - _offset);
                std::memcpy(out + done, segment.bytes.constData() + _offset, std::size_t(n));
                _offset += n;
            }
            if (n == 0 || (!segment.file && _offset >= segment.bytes.size())) {
                ++_index;
                _offset = 0;
            }
            done += n;
        }
        _read += done;
        return done == 0 && _index >= _segments.size() ? -1 : done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Segment {
        QByteArray bytes;
        QIODevice *file;
    };
    std::vector<Segment> _segments;
    std::size_t _index = 0;
    qint64 _offset = 0;
    qint64 _read = 0;
    qint64 _total = 0;
};

// How a 2xx reply of a byte or file call is told from the platform's refusal, decided by the
// declared type first and the content last: a JSON type is the platform's own answer and is read
// whole as an envelope, whatever its size; a plain text or untyped reply is looked at when it is
// small; any other type names a file, handed over as it is whatever it holds.
enum class BodyCheck { envelope, probe, none };

BodyCheck bodyCheckFor(const QByteArray &contentType) {
    if (BaseHttp::isJsonContentType(contentType))
        return BodyCheck::envelope;
    QByteArray mime = contentType;
    if (const auto semicolon = mime.indexOf(';'); semicolon >= 0)
        mime.truncate(semicolon);
    mime = mime.trimmed().toLower();
    return mime.isEmpty() || mime == "text/plain" ? BodyCheck::probe : BodyCheck::none;
}

// The platform's refusal in the 200 reply of a byte or file call: a JSON object with an integer
// "code" other than 200, looked for as `check` says (a probe only in a small body).
std::optional<NotSuccessException> errorEnvelope(const QByteArray &body, BodyCheck check) {
    if (check == BodyCheck::none || body.isEmpty() || (check == BodyCheck::probe && body.size() > kEnvelopeProbeLimit))
        return std::nullopt;
    const QByteArray trimmed = body.trimmed();
    if (!trimmed.startsWith('{') || !trimmed.endsWith('}'))
        return std::nullopt;
    try {
        const json::value parsed = jsonutil::parse(trimmed);
        if (const auto *object = parsed.if_object()) {
            const ResponseData envelope = ResponseData::fromJson(*object);
            if (!envelope.success())
                return NotSuccessException(envelope.message);
        }
    } catch (const std::exception &) {
        // Not an envelope: a stored JSON file is handed over as it is.
    }
    return std::nullopt;
}

// Resumes the awaiting call from the event loop of the reply's thread, once whatever runs now has
// returned. The reply is the context: the call holds it, so it outlives the wait.
struct ResumeFromEventLoop {
    QObject *context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> call) const {
        QMetaObject::invokeMethod(context, [call] { call.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QString networkErrorName(QNetworkReply::NetworkError error) {
    // The code's name, not errorString(): Qt's texts can hold the request's address.
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("NetworkError %1").arg(int(error));
}

bool isHttpStatusError(QNetworkReply::NetworkError e) {
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

bool isSocketFailure(QNetworkReply::NetworkError e) {
    if (e >= QNetworkReply::ProxyConnectionRefusedError && e <= QNetworkReply::UnknownProxyError)
        return true;
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ContentReSendError: // the connection dropped and the body may not be sent again
        return true;
    default:
        return false;
    }
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Watches one network reply: runs the connect, send and receive time-outs, reports upload
// progress, stops a reply longer than the limit and streams a download's body into its file.
class ReplyWatch : public QObject {
public:
    // draining: the whole body is in the network's hands but may still be on its way (see below).
    enum class Phase { connecting, sending, draining, receiving, done };

    // bodySize: the bytes of the request body; -1 when the request has none Qt reports as sent.
    // replyLimit: the most reply bytes kept in memory; a download's file body has no limit.
    ReplyWatch(QNetworkReply *reply, const RequestOptions &options, qint64 bodySize, ProgressCallback progress,
               QSaveFile *sink, qint64 replyLimit)
        : _reply(reply), _options(options), _hasBody(bodySize > 0), _bodySize(bodySize),
          _progress(std::move(progress)), _sink(sink), _replyLimit(replyLimit) {
        reply->setReadBufferSize(kReadAhead);
        // A coarse timer may fire up to 5 % early: a 10 s time-out would end a call at 9.5 s.
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { onTimeout(); });
        // Qt reports the request as sent once its head is written; the body counts as handed over
        // when the upload progress reaches its total. For a body read once Qt reports what it has
        // read so far as the total, so the body's own size is the total.
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (_bodySize > 0)
                total = _bodySize;
            if (total > 0 && sent >= total)
                _bodyWritten = true;
            if (sent > _sentSoFar) {
                _sentSoFar = sent;
                if (_phase == Phase::sending && !_bodyWritten)
                    enter(Phase::sending); // data still flows: the send time-out starts again
                connected();
            }
            reportProgress(sent, total);
        });
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this] { connected(); });
        const auto gotData = [this] {
            if (_phase == Phase::done)
                return;
            enter(Phase::receiving); // every piece of reply data restarts the receive time-out
            if (_pace.windowMs > 0 && !_paceTimer.isActive())
                _paceTimer.start(_pace.windowMs);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, gotData] {
            gotData();
            checkAnnouncedLength();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, gotData);
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this, gotData] {
            gotData();
            drainIntoSink();
        });
        QObject::connect(reply, &QNetworkReply::finished, this, [this] {
            drainIntoSink();
            _phase = Phase::done;
            _timer.stop();
            _paceTimer.stop();
        });
        _paceTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_paceTimer, &QTimer::timeout, this, [this] { checkPace(); });
        // An empty body (a POST with its parameters in the query) gives Qt no moment to report the
        // request as sent, so no connection can be seen: its whole wait is a wait for the reply.
        enter(bodySize == 0 ? Phase::receiving : Phase::connecting);
    }

    std::optional<RequestErrorKind> timedOut() const { return _timedOut; }
    // The reply grew past the limit and was stopped.
    bool tooLarge() const { return _tooLarge; }
    // The first bytes written to the file (up to the probe limit), to recognise an error envelope.
    const QByteArray &head() const { return _head; }
    // A download whose reply declared a JSON type: its body was kept in memory, not written.
    bool heldForEnvelope() const { return _holdForEnvelope; }

    void connected() {
        if (_phase == Phase::connecting)
            enter(_hasBody && !_bodyWritten ? Phase::sending : Phase::draining);
        else if (_phase == Phase::sending && _bodyWritten)
            enter(Phase::draining);
    }
    // Hook of the calls that stream their body (CallOptions::bodyStream): an accepted JSON reply's
    // pieces go to the stream as they arrive, and are kept for the ordinary road all the same.
    void streamBodyTo(ReplyBodyStream *stream) { _stream = stream; }
    bool bodyStreamed() const { return _stream && _streamAccepted; }
    // Hook of the calls with a slowest pace (CallOptions::slowestPace): its windows start with the
    // reply's first data.
    void keepPace(const ReplyPace &pace) { _pace = pace; }
    // Hook of the calls that keep what arrived of a reply cut short (CallOptions::partial): the accepted
    // body's bytes are counted there as they arrive.
    void countInto(PartialReply *partial) { _partial = partial; }

    const QString &timeoutText() const { return _timeoutText; }
    bool writeFailed() const { return _writeFailed; }
    qint64 sunkBytes() const { return _sunkBytes; }
    // The body as it arrived, piece by piece, with whatever is still buffered in the reply. Taking
    // each piece as it comes spares the user-interface thread one large copy of the whole body.
    QList<QByteArray> takeBody() {
        if (!_sink || _holdForEnvelope)
            drainIntoSink();
        QByteArray rest = readReply();
        if (!rest.isEmpty())
            _pieces.append(std::move(rest));
        return std::exchange(_pieces, {});
    }

private:
    // Once Qt has taken the whole body, the network still holds what its buffers took (several MB
    // on a fast machine, the whole of a smaller body), and on a slow uplink that takes long to leave;
    // the server answers only after it has read it all, and the client cannot see it leave. How the
    // body was taken tells nothing about that: buffers large enough take it in one step however slow
    // the link behind them is. So every body is given the time it takes to leave on the slowest
    // uplink served, bounded by how long a send may stall (a body that does not move for that long
    // would fail a send anyway), and the receive time-out starts only after that; a reply that comes
    // sooner ends the wait. A small body (a JSON form) is given almost nothing, so a silent server
    // is still told by the receive time-out.
    int drainAllowanceMs() const {
        if (!_hasBody)
            return 0;
        const qint64 leaveMs = (_bodySize * 1000 + kSlowestUplinkBytesPerSecond - 1) / kSlowestUplinkBytesPerSecond;
        return int(std::min<qint64>(leaveMs, sendLimitMs()));
    }
    // 128 kbit/s: a poor mobile uplink.
    static constexpr qint64 kSlowestUplinkBytesPerSecond = 16 * 1024;

    // How long a send may stall. Without a send time-out of its own (the shared client) a body the
    // server stops reading still ends: bounded like a wait for reply data.
    int sendLimitMs() const {
        if (_options.sendTimeoutMs > 0)
            return _options.sendTimeoutMs;
        return _options.receiveTimeoutMs > 0 ? _options.receiveTimeoutMs : _options.connectTimeoutMs;
    }

    void enter(Phase phase) {
        _phase = phase;
        int ms = 0;
        switch (phase) {
        case Phase::connecting: ms = _options.connectTimeoutMs; break;
        case Phase::sending: ms = _hasBody ? sendLimitMs() : 0; break;
        case Phase::draining:
            ms = drainAllowanceMs();
            if (ms <= 0) {
                enter(Phase::receiving);
                return;
            }
            break;
        case Phase::receiving:
            ms = _options.receiveTimeoutMs;
            if (_bodySize == 0 && ms <= 0)
                ms = _options.connectTimeoutMs;
            break;
        case Phase::done: break;
        }
        _phaseMs = ms;
        if (ms > 0)
            _timer.start(ms);
        else
            _timer.stop();
    }

    void onTimeout() {
        if (_phase == Phase::done || _timedOut)
            return;
        switch (_phase) {
        case Phase::connecting:
            _timedOut = RequestErrorKind::connectTimeout;
            _timeoutText = QStringLiteral("The connection took longer than %1 ms.").arg(_options.connectTimeoutMs);
            break;
        case Phase::sending:
            _timedOut = RequestErrorKind::sendTimeout;
            _timeoutText = QStringLiteral("Sending the request took longer than %1 ms.").arg(_phaseMs);
            break;
        case Phase::draining:
            // The body has had the time to leave: from now on the wait is for the reply.
            enter(Phase::receiving);
            return;
        default:
            _timedOut = RequestErrorKind::receiveTimeout;
            _timeoutText = QStringLiteral("No reply data arrived within %1 ms.").arg(_options.receiveTimeoutMs);
            break;
        }
        abortLater();
    }

    // A window of the slowest pace has passed: the reply ends unless enough of it came meanwhile.
    void checkPace() {
        if (_phase == Phase::done || _timedOut)
            return;
        if (_arrived - _arrivedBeforeWindow >= _pace.bytes) {
            _arrivedBeforeWindow = _arrived;
            return;
        }
        _paceTimer.stop();
        _timedOut = RequestErrorKind::receiveTimeout;
        _timeoutText = QStringLiteral("Less than %1 bytes of reply data arrived within %2 ms.")
                           .arg(_pace.bytes)
                           .arg(_pace.windowMs);
        abortLater();
    }

    // Aborting finishes the reply at once, which resumes the waiting call; doing that from a clean
    // stack keeps this watch alive until its own slot has returned (and the call waits in turn for
    // abort() to return before it goes on).
    void abortLater() { QMetaObject::invokeMethod(_reply, &QNetworkReply::abort, Qt::QueuedConnection); }

    void reportProgress(qint64 sent, qint64 total) {
        if (!_progress || total <= 0 || sent < _lastSent || (sent == _lastSent && total == _lastTotal))
            return;
        _lastSent = sent;
        _lastTotal = total;
        _progress(sent, total);
    }

    bool accepted() const {
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status <= 299;
    }

    void stopTooLarge() {
        if (_tooLarge)
            return;
        _tooLarge = true;
        _pieces.clear();
        _kept = 0;
        abortLater();
    }

    // A reply that announces more than the limit is stopped before its body comes. A download
    // decides here whether its body is a file or the platform's answer; its file has no limit.
    void checkAnnouncedLength() {
        bool ok = false;
        const qint64 announced = _reply->hasRawHeader("Content-Encoding")
                                     ? 0
                                     : _reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        const bool over = ok && _replyLimit > 0 && announced > _replyLimit;
        if (_sink && accepted()) {
            if (!_decided) {
                _decided = true;
                _holdForEnvelope =
                    !over && bodyCheckFor(_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()) ==
                                 BodyCheck::envelope;
            }
            return;
        }
        if (over)
            stopTooLarge();
    }

    void keep(QByteArray piece) {
        if (piece.isEmpty() || _tooLarge)
            return;
        if (_partial && accepted())
            _partial->bytes += piece.size();
        _kept += piece.size();
        if (_replyLimit > 0 && _kept > _replyLimit) {
            stopTooLarge();
            return;
        }
        _pieces.append(std::move(piece));
    }

    void writeToSink(const QByteArray &chunk) {
        if (chunk.isEmpty() || _writeFailed)
            return;
        if (_sunkBytes <= kEnvelopeProbeLimit)
            _head += chunk.left(kEnvelopeProbeLimit + 1 - _head.size());
        _sunkBytes += chunk.size();
        if (_sink->write(chunk) != chunk.size()) {
            _writeFailed = true;
            abortLater();
        }
    }

    // What the reply holds for this thread. An abort (a time-out, a reply past the limit, the session's
    // end stopping an upload) closes the reply before it reports its end, and a closed reply has
    // nothing left to read: asked all the same, Qt prints a warning on the console.
    QByteArray readReply() {
        QByteArray out = _reply->isOpen() ? _reply->readAll() : QByteArray();
        _arrived += out.size();
        return out;
    }

    void drainIntoSink() {
        if (_tooLarge) {
            (void)readReply(); // thrown away while the abort is on its way
            return;
        }
        if (!_sink) {
            QByteArray piece = readReply();
            const QByteArray fed = piece; // shared, not copied
            keep(std::move(piece));
            // A reply past the limit is on its way to the abort: the stream sees no more of it.
            if (!_tooLarge && !fed.isEmpty())
                feedStream(fed);
            return;
        }
        if (_writeFailed)
            return;
        if (!accepted()) {
            keep(readReply()); // an error or redirect body is no part of the file
            return;
        }
        if (!_decided)
            checkAnnouncedLength();
        const QByteArray chunk = readReply();
        if (_holdForEnvelope) {
            if (_replyLimit <= 0 || _kept + chunk.size() <= _replyLimit) {
                _kept += chunk.size();
                if (!chunk.isEmpty())
                    _pieces.append(chunk);
                return;
            }
            // Longer than any answer of the platform: the file itself, written as it comes from now on.
            _holdForEnvelope = false;
            _kept = 0;
            for (const QByteArray &piece : std::exchange(_pieces, {}))
                writeToSink(piece);
        }
        writeToSink(chunk);
    }

    void feedStream(const QByteArray &piece) {
        if (!_stream)
            return;
        if (!_streamAccepted) {
            const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299 ||
                !BaseHttp::isJsonContentType(_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray())) {
                _stream = nullptr; // the ordinary road's alone
                return;
            }
            _streamAccepted = true;
            bool ok = false;
            const qint64 announced = _reply->hasRawHeader("Content-Encoding")
                                         ? 0
                                         : _reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
            if (ok && announced > 0)
                _stream->expectBytes(announced);
        }
        _stream->piece(piece);
    }

    ReplyBodyStream *_stream = nullptr;
    bool _streamAccepted = false;
    PartialReply *_partial = nullptr;
    QNetworkReply *_reply;
    const RequestOptions &_options;
    bool _hasBody;
    qint64 _bodySize;
    ProgressCallback _progress;
    QSaveFile *_sink;
    qint64 _replyLimit;
    QList<QByteArray> _pieces;
    qint64 _kept = 0;
    bool _tooLarge = false;
    bool _decided = false;
    bool _holdForEnvelope = false;
    QTimer _timer;
    ReplyPace _pace;
    QTimer _paceTimer;
    qint64 _arrived = 0, _arrivedBeforeWindow = 0;
    int _phaseMs = 0;
    Phase _phase = Phase::connecting;
    std::optional<RequestErrorKind> _timedOut;
    QString _timeoutText;
    bool _writeFailed = false;
    bool _bodyWritten = false;
    qint64 _sunkBytes = 0;
    QByteArray _head;
    qint64 _sentSoFar = 0;
    qint64 _lastSent = -1;
    qint64 _lastTotal = -1;
};

// The thread on which file uploads run, with its own network access. Qt hands a request body to its
// network thread through the thread that made the request, one piece of 16 KB at a time: made on the
// user-interface thread, an upload of a few MB waits for that thread hundreds of times, and a window
// busy painting (a loading ring on a loaded machine) stretches a second's upload to many. This thread
// does nothing else, so each piece is handed over at once.
struct UploadLane {
    QThread thread;
    QObject *context = nullptr;            // lives on the thread
    QNetworkAccessManager *manager = nullptr; // made and used on the thread
};

UploadLane *theUploadLane = nullptr;

// The signed-in session the uploads belong to, counted up each time one ends. An upload remembers
// the session it began in; one whose session has ended answers no caller but with its cancellation.
std::atomic<quint64> theUploadSession{0};

// The lane's access and its replies go on its own thread, and the thread ends, before the
// application's own objects go.
void stopUploadLane() {
    UploadLane *lane = theUploadLane;
    if (!lane || !lane->context)
        return;
    QMetaObject::invokeMethod(
        lane->context, [lane] { delete std::exchange(lane->context, nullptr); }, Qt::BlockingQueuedConnection);
    lane->thread.quit();
    lane->thread.wait();
}

UploadLane &uploadLane() {
    if (!theUploadLane) {
        auto *lane = new UploadLane; // lives until the process ends, like the shared clients
        lane->thread.setObjectName(QStringLiteral("upload lane"));
        lane->thread.start();
        lane->context = new QObject;
        lane->context->moveToThread(&lane->thread);
        QMetaObject::invokeMethod(
            lane->context, [lane] { lane->manager = new QNetworkAccessManager(lane->context); },
            Qt::BlockingQueuedConnection);
        theUploadLane = lane;
        qAddPostRoutine(stopUploadLane);
    }
    return *theUploadLane;
}

QByteArray joinPieces(const QList<QByteArray> &pieces) {
    if (pieces.size() == 1)
        return pieces.front();
    QByteArray all;
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    all.reserve(size);
    for (const QByteArray &piece : pieces)
        all += piece;
    return all;
}

QByteArray escapeDispositionValue(const QString &value) {
    // As browsers do: a quote or line break would end the header value early.
    QByteArray v = value.toUtf8();
    v.replace("\r", "%0D").replace("\n", "%0A").replace("\"", "%22");
    return v;
}

} // namespace

struct BaseHttp::Transfer {
    QByteArray method;
    QString path;
    QueryParams query;
    RequestBody body;
    std::optional<MultipartForm> form;
    ProgressCallback onSendProgress;
    std::optional<QString> downloadPath;
    CallOptions options;
    qint64 replyLimit = BaseHttp::kDefaultReplyLimit;
};

struct BaseHttp::Shared {
    Shared() : manager(new QNetworkAccessManager) {
        interceptors.push_back(std::make_unique<HeaderInterceptor>());
        interceptors.push_back(std::make_unique<ErrorInterceptor>());
        interceptors.push_back(std::make_unique<ApiInterceptor>());
    }
    ~Shared() {
        // The last holder may be a call that ends inside a signal of one of the manager's own
        // replies (a time-out's abort emits "finished"); deleting the manager, and with it that
        // reply, there would pull the reply from under its own running function.
        if (QCoreApplication::instance())
            manager->deleteLater();
        else
            delete manager;
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    QNetworkAccessManager *manager;
    std::vector<std::unique_ptr<Interceptor>> interceptors;
};

BaseHttp::BaseHttp(ClientTimeouts timeouts) : _timeouts(timeouts), _shared(std::make_shared<Shared>()) {}

BaseHttp::~BaseHttp() = default;

ApiClient::ApiClient() : BaseHttp(defaultTimeouts()) {}
FileClient::FileClient() : BaseHttp(defaultTimeouts()) {}

ApiClient &apiClient() {
    static ApiClient *client = new ApiClient; // lives until the process ends, like its replies
    return *client;
}

FileClient &fileClient() {
    static FileClient *client = new FileClient;
    return *client;
}

QCoro::Task<HttpResponse> BaseHttp::get(QString path, QueryParams query, CallOptions options) {
    return request("GET", std::move(path), std::move(query), {}, std::move(options));
}

QCoro::Task<HttpResponse> BaseHttp::post(QString path, RequestBody body, QueryParams query, CallOptions options) {
    return request("POST", std::move(path), std::move(query), std::move(body), std::move(options));
}

QCoro::Task<HttpResponse> BaseHttp::put(QString path, RequestBody body, QueryParams query, CallOptions options) {
    return request("PUT", std::move(path), std::move(query), std::move(body), std::move(options));
}

QCoro::Task<HttpResponse> BaseHttp::request(QByteArray method, QString path, QueryParams query, RequestBody body,
                                            CallOptions options) {
    auto t = std::make_shared<Transfer>();
    t->method = std::move(method);
    t->path = std::move(path);
    t->query = std::move(query);
    t->body = std::move(body);
    t->options = std::move(options);
    return run(std::move(t));
}

QCoro::Task<HttpResponse> BaseHttp::postMultipart(QString path, MultipartForm form, ProgressCallback onSendProgress,
                                                  QueryParams query, CallOptions options) {
    auto t = std::make_shared<Transfer>();
    t->method = "POST";
    t->path = std::move(path);
    t->query = std::move(query);
    t->form = std::move(form);
    t->onSendProgress = std::move(onSendProgress);
    t->options = std::move(options);
    return run(std::move(t));
}

QCoro::Task<HttpResponse> BaseHttp::download(QString path, QString targetPath, QueryParams query,
                                             CallOptions options) {
    auto t = std::make_shared<Transfer>();
    t->method = "GET";
    t->path = std::move(path);
    t->query = std::move(query);
    t->downloadPath = std::move(targetPath);
    t->options = std::move(options);
    t->options.responseType = ResponseType::stream;
    return run(std::move(t));
}

void BaseHttp::endSession() {
    ++theUploadSession;
    UploadLane *lane = theUploadLane;
    if (!lane || !lane->context)
        return;
    // Every reply of the lane's access is an upload; one that has ended already ignores the abort.
    QMetaObject::invokeMethod(
        lane->context,
        [lane] {
            for (QNetworkReply *reply : lane->manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
                reply->abort();
        },
        Qt::QueuedConnection);
}

QCoro::Task<HttpResponse> BaseHttp::run(std::shared_ptr<Transfer> t) {
    // Nothing of the client itself is used once the first step has suspended: the client may be
    // gone by then, the shared part stays while this call runs.
    const std::shared_ptr<Shared> shared = _shared;
    const quint64 session = theUploadSession;
    const auto sessionEnded = [&t, session] { return t->form && session != theUploadSession; };
    const auto endedBySignOut = [] { return RequestError::sessionEnded(); };
    t->replyLimit = _replyLimit;
    if (const auto own = t->options.replyLimit; own && *own > 0 && (t->replyLimit <= 0 || *own < t->replyLimit))
        t->replyLimit = *own;
    const HttpEnvironment &env = HttpEnvironment::current();
    const QString base = env.baseUrl ? env.baseUrl() : QString();

    RequestOptions options;
    options.method = t->method;
    options.baseUrl = QUrl(base);
    options.url = requesturl::build(base, t->path, t->query);
    options.connectTimeoutMs = t->options.connectTimeoutMs.value_or(_timeouts.connectMs);
    options.sendTimeoutMs = t->options.sendTimeoutMs.value_or(_timeouts.sendMs);
    options.receiveTimeoutMs = t->options.receiveTimeoutMs.value_or(_timeouts.receiveMs);
    options.responseType = t->options.responseType;
    for (const auto &[name, value] : t->options.headers)
        options.setHeader(name, value);

    std::optional<RequestError> failure;
    HttpResponse response;
    try {
        // Each task is named before it is awaited: GCC 12 can destroy the by-value arguments of a
        // coroutine call twice when the call stands inside the co_await expression.
        for (auto &interceptor : shared->interceptors) {
            co_await interceptor->onRequest(options);
        }
        if (sessionEnded()) // while the token was on its way: nothing is sent with it
            throw endedBySignOut();
        if (t->form)
            response = co_await performOnUploadLane(t, options, session);
        else
            response = co_await perform(shared->manager, t, options);
    } catch (const RequestError &e) {
        failure = e;
    } catch (...) {
        failure = RequestError::wrap(std::current_exception());
    }
    // An answer that was on its way when the session ended is no answer to give.
    if (sessionEnded())
        failure = endedBySignOut();

    if (!failure) {
        try {
            for (auto &interceptor : shared->interceptors)
                interceptor->onResponse(response);
        } catch (...) {
            failure = RequestError::wrap(std::current_exception());
        }
    }

    if (failure) {
        // The chain sees the failure before the caller does (a 401 signs out first).
        for (auto &interceptor : shared->interceptors) {
            try {
                interceptor->onError(*failure, options);
            } catch (...) {
            }
        }
        throw *failure;
    }
    co_return response;
}

QCoro::Task<HttpResponse> BaseHttp::performOnUploadLane(std::shared_ptr<Transfer> t, RequestOptions &options,
                                                        quint64 session) {
    // Progress is reported on the caller's thread, in order, before the call resumes: each report is
    // queued to `relay`, which lives here until the result has come back. None comes once the
    // session has ended.
    QObject relay;
    if (t->onSendProgress) {
        ProgressCallback report = std::move(t->onSendProgress);
        QObject *to = &relay;
        t->onSendProgress = [to, report, session](qint64 sent, qint64 total) {
            QMetaObject::invokeMethod(
                to,
                [report, sent, total, session] {
                    if (session == theUploadSession)
                        report(sent, total);
                },
                Qt::QueuedConnection);
        };
    }
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    QFuture<HttpResponse> result = promise->future();
    promise->start();
    UploadLane &lane = uploadLane();
    QMetaObject::invokeMethod(
        lane.context,
        [manager = lane.manager, t, &options, promise] {
            // Runs on the lane; `options` stays in the caller's frame, which waits for the result.
            [](QNetworkAccessManager *manager, std::shared_ptr<Transfer> t, RequestOptions *options,
               std::shared_ptr<QPromise<HttpResponse>> promise) -> QCoro::Task<void> {
                try {
                    HttpResponse response = co_await perform(manager, std::move(t), *options);
                    promise->addResult(std::move(response));
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            }(manager, t, &options, promise);
        },
        Qt::QueuedConnection);
    co_return co_await result;
}

QCoro::Task<HttpResponse> BaseHttp::perform(QNetworkAccessManager *manager, std::shared_ptr<Transfer> t,
                                            RequestOptions &options) {
    // Everything local is prepared before the first byte goes out.
    QByteArray payload;
    bool hasPayload = false;
    if (const auto *text = std::get_if<QString>(&t->body)) {
        payload = text->toUtf8();
        hasPayload = true;
    } else if (const auto *value = std::get_if<json::value>(&t->body)) {
        payload = jsonutil::serialize(*value);
        hasPayload = true;
    }

    std::unique_ptr<MultipartBody> multipart; // handed to the first reply, which owns it
    QByteArray multipartType;
    if (t->form) {
        multipart = std::make_unique<MultipartBody>();
        const QByteArray boundary =
            "----OrvalinFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        multipartType = "multipart/form-data; boundary=" + boundary;
        for (const auto &field : t->form->fields()) {
            QByteArray head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                              escapeDispositionValue(field.name) + "\"";
            if (field.isFile) {
                const QFileInfo info(field.localPath);
                auto file = std::make_unique<UploadFileDevice>(field.localPath);
                if (!info.isFile() || !file->openForUpload())
                    throw LocalFileError(QStringLiteral("Cannot read the file %1").arg(field.localPath));
                head += "; filename=\"" + escapeDispositionValue(info.fileName()) +
                        "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
                multipart->addBytes(head);
                multipart->addFile(std::move(file));
            } else {
                multipart->addBytes(head + "\r\n\r\n");
                multipart->addBytes(field.value.toUtf8());
            }
            multipart->addBytes("\r\n");
        }
        multipart->addBytes("--" + boundary + "--\r\n");
        multipart->start();
    }

    std::unique_ptr<QSaveFile> sink;
    if (t->downloadPath) {
        const QFileInfo target(*t->downloadPath);
        if (!QDir().mkpath(target.absolutePath()))
            throw LocalFileError(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));
        sink = std::make_unique<QSaveFile>(target.absoluteFilePath());
        if (!sink->open(QIODevice::WriteOnly))
            throw LocalFileError(QStringLiteral("Cannot write the file %1").arg(target.absoluteFilePath()));
    }

    QUrl url = options.url;
    QByteArray method = options.method;
    bool sendBody = hasPayload || t->form.has_value();
    ReplyPtr reply;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setRawHeader("Accept-Language", kAcceptLanguage);
        for (const auto &[name, value] : options.headers) {
            // A redirect may lead to another host; the token stays with the platform.
            if (name.compare("Authorization", Qt::CaseInsensitive) == 0 &&
                !requesturl::sameOrigin(url, options.baseUrl))
                continue;
            request.setRawHeader(name, value);
        }
        if (sendBody && hasPayload)
            request.setRawHeader("Content-Type", kJsonContentType);

        // Every request that may change something goes with a body that cannot be sent twice (see
        // OneShotBody), an empty one included. A GET or HEAD without a body only reads: Qt may
        // repeat it after a dropped connection, as HTTP allows for such requests.
        const bool readOnlyMethod = method == "GET" || method == "HEAD";
        qint64 bodySize = -1;
        if (sendBody && multipart) {
            bodySize = multipart->total();
            request.setRawHeader("Content-Type", multipartType);
            request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
            MultipartBody *body = multipart.release();
            reply.reset(manager->sendCustomRequest(request, method, body));
            body->setParent(reply.get());
        } else if ((sendBody && hasPayload) || !readOnlyMethod) {
            const QByteArray bytes = sendBody ? payload : QByteArray();
            bodySize = bytes.size();
            request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
            auto *body = new OneShotBody(bytes, nullptr);
            reply.reset(manager->sendCustomRequest(request, method, body));
            body->setParent(reply.get());
        } else {
            reply.reset(manager->sendCustomRequest(request, method));
        }

        ReplyWatch watch(reply.get(), options, bodySize, t->onSendProgress, sink.get(), t->replyLimit);
        if (t->options.bodyStream && options.responseType == ResponseType::json)
            watch.streamBodyTo(t->options.bodyStream.get());
        if (const std::optional<ReplyPace> &pace = t->options.slowestPace; pace && pace->windowMs > 0)
            watch.keepPace(*pace);
        PartialReply *const partial = sink ? nullptr : t->options.partial.get();
        if (partial) {
            *partial = {};
            watch.countInto(partial);
        }
        // What arrived of an accepted reply that ends before it is whole, for the caller to go on from.
        const auto keepWhatArrived = [&reply, partial](QList<QByteArray> pieces) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!partial || status < 200 || status > 299)
                return;
            partial->statusCode = status;
            partial->headers = reply->rawHeaderPairs();
            partial->bytes = 0;
            for (const QByteArray &piece : pieces)
                partial->bytes += piece.size();
            partial->pieces = std::move(pieces);
        };
        const std::shared_ptr<CallStop> &stop = t->options.stop;
        if (stop) {
            // Aborted from a clean stack, as a time-out's abort is.
            stop->whenStopped([reply = QPointer<QNetworkReply>(reply.get())] {
                if (reply)
                    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            });
            if (stop->stopped()) // told before this request went out
                reply->abort();
        }
        if (!reply->isFinished())
            co_await reply.get();
        if (stop)
            stop->whenStopped({});
        // A time-out, a reply past the limit, a failed write or the caller's stop ends the reply by its
        // abort(), which finishes it at once: this call, and with it its caller, would go on inside
        // abort(). A caller that runs an event loop there (a dialog opened on the failure, a nested
        // wait) would free the reply under abort() itself. The call goes on once abort() has returned.
        if (watch.timedOut() || watch.tooLarge() || watch.writeFailed() || (stop && stop->stopped()))
            co_await ResumeFromEventLoop{reply.get()};
        if (!watch.tooLarge() && (watch.timedOut() || (stop && stop->stopped()) ||
                                  (reply->error() != QNetworkReply::NoError && !isHttpStatusError(reply->error()))))
            keepWhatArrived(watch.takeBody());

        if (const auto kind = watch.timedOut())
            throw RequestError(*kind, watch.timeoutText());
        if (watch.tooLarge())
            throw ReplyTooLargeError(t->replyLimit);
        if (watch.writeFailed())
            throw LocalFileError(QStringLiteral("Cannot write the file %1").arg(*t->downloadPath));

        const QNetworkReply::NetworkError networkError = reply->error();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (networkError != QNetworkReply::NoError && (!statusAttribute.isValid() || !isHttpStatusError(networkError))) {
            if (networkError == QNetworkReply::OperationCanceledError)
                throw RequestError(RequestErrorKind::cancelled, QStringLiteral("The request was cancelled."));
            if (isSocketFailure(networkError))
                throw NetworkSocketError(networkError, networkErrorName(networkError));
            throw TransferError(networkErrorName(networkError));
        }
        const int status = statusAttribute.toInt();

        if (isRedirect(status) && reply->hasRawHeader("Location")) {
            const bool readOnly = method == "GET" || method == "HEAD";
            if (readOnly || status == 303) {
                if (redirects >= kMaxRedirects)
                    throw TransferError(QStringLiteral("Too many redirects."));
                const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
                const QString scheme = next.scheme().toLower();
                if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                    throw TransferError(QStringLiteral("Redirect to an unsupported address."));
                if (url.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
                    throw TransferError(QStringLiteral("Redirect from HTTPS to HTTP refused."));
                if (!readOnly) { // 303: fetch the answer with a GET, without the body
                    method = "GET";
                    sendBody = false;
                }
                url = next;
                continue;
            }
        }

        auto result = std::make_shared<HttpResponse>();
        result->statusCode = status;
        result->statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        result->headers = reply->rawHeaderPairs();
        result->url = reply->url();
        result->responseType = options.responseType;
        const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        QList<QByteArray> pieces = watch.takeBody();
        qint64 replySize = 0;
        for (const QByteArray &piece : pieces)
            replySize += piece.size();
        const auto joinedBody = [&pieces] { return joinPieces(pieces); };
        const bool accepted = status >= 200 && status <= 299;
        // A connection that closes early can end a reply without an error; a body shorter than its
        // announced length is a broken transfer, never a complete file or document.
        if (!reply->hasRawHeader("Content-Encoding") && reply->hasRawHeader("Content-Length")) {
            bool ok = false;
            const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
            const qint64 received = (sink && accepted) ? watch.sunkBytes() + replySize : replySize;
            if (ok && received < announced) {
                keepWhatArrived(std::move(pieces));
                throw NetworkSocketError(QNetworkReply::RemoteHostClosedError,
                                         QStringLiteral("The connection closed before the whole reply arrived."));
            }
        }

        if (!accepted) {
            if (options.responseType == ResponseType::json || options.responseType == ResponseType::plain) {
                // The error's reply carries the decoded body; a broken one stays text.
                json::value decoded = json::string();
                if (const QByteArray body = joinedBody(); !body.isEmpty()) {
                    try {
                        decoded =
                            co_await decodeBodyInBackground(body, contentType, options.responseType == ResponseType::json);
                    } catch (const std::exception &) {
                        decoded = decodeBody(body, contentType, false);
                    }
                }
                result->data = std::move(decoded);
            } else {
                result->bytes = joinedBody();
            }
            throw RequestError(RequestErrorKind::badResponse, QStringLiteral("Http status error [%1]").arg(status),
                               result);
        }

        switch (options.responseType) {
        case ResponseType::stream:
            if (sink) {
                if (watch.heldForEnvelope()) {
                    // Declared JSON: the platform's answer, read whole before anything is written.
                    const QByteArray body = joinedBody();
                    if (auto refusal = errorEnvelope(body, BodyCheck::envelope)) {
                        sink->cancelWriting(); // the target keeps what it held
                        throw *refusal;
                    }
                    if (sink->write(body) != body.size())
                        throw LocalFileError(QStringLiteral("Cannot write the file %1").arg(*t->downloadPath));
                } else if (watch.sunkBytes() + replySize <= kEnvelopeProbeLimit) {
                    if (auto refusal = errorEnvelope(watch.head() + joinedBody(), bodyCheckFor(contentType))) {
                        sink->cancelWriting(); // the target keeps what it held
                        throw *refusal;
                    }
                }
                if (!sink->commit())
                    throw LocalFileError(QStringLiteral("Cannot write the file %1").arg(*t->downloadPath));
            }
            break;
        case ResponseType::bytes:
            result->bytes = joinedBody();
            if (auto refusal = errorEnvelope(result->bytes, bodyCheckFor(contentType)))
                throw *refusal;
            break;
        case ResponseType::pieces:
            // Handed over unjoined: joining copies the whole body on this thread, and forty pictures of
            // 20 MiB would hold it for seconds. The platform's refusal is a small body.
            if (replySize <= kEnvelopeProbeLimit) {
                if (auto refusal = errorEnvelope(joinedBody(), bodyCheckFor(contentType)))
                    throw *refusal;
            }
            result->pieces = std::move(pieces);
            break;
        case ResponseType::json:
        case ResponseType::plain: {
            // A streamed body may be settled by its stream already; otherwise the ordinary road.
            bool settled = false;
            if (replySize > 0 && watch.bodyStreamed()) {
                QCoro::Task<bool> settling = t->options.bodyStream->finish();
                settled = co_await std::move(settling);
            }
            if (settled) {
                result->streamed = true;
                // The pieces are freed on the worker, like a decoded body.
                decodeworker::pool().start([done = std::move(pieces)] {});
            } else if (replySize == 0)
                result->data = json::string();
            else {
                result->data = co_await decodeBodyInBackground(std::move(pieces), contentType,
                                                               options.responseType == ResponseType::json);
            }
            break;
        }
        }
        co_return std::move(*result);
    }
}

bool BaseHttp::isJsonContentType(const QByteArray &contentType) {
    QByteArray mime = contentType;
    if (const auto semicolon = mime.indexOf(';'); semicolon >= 0)
        mime.truncate(semicolon);
    mime = mime.trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

json::value BaseHttp::decodeBody(const QByteArray &body, const QByteArray &contentType, bool wantJson) {
    if (body.isEmpty())
        return json::string();
    if (wantJson && isJsonContentType(contentType)) {
        try {
            return jsonutil::parse(body);
        } catch (const JsonFormatError &) {
            // Malformed UTF-8 is replaced, as a text decode does, before the parse is given up.
            const QByteArray repaired = QString::fromUtf8(body).toUtf8();
            if (repaired == body)
                throw;
            return jsonutil::parse(repaired);
        }
    }
    return jsonutil::fromQString(QString::fromUtf8(body));
}

json::value BaseHttp::decodeBody(const QList<QByteArray> &pieces, const QByteArray &contentType, bool wantJson) {
    if (wantJson && isJsonContentType(contentType)) {
        // Parsed piece by piece: the whole body is never copied into one block. A tree past the
        // build limit fails the call (RecordLimitError).
        try {
            return jsonutil::parse(pieces);
        } catch (const JsonFormatError &) {
            // A body that does not parse takes the ordinary road: the UTF-8 repair, then the error.
        }
    }
    return decodeBody(joinPieces(pieces), contentType, wantJson);
}

QCoro::Task<json::value> BaseHttp::decodeBodyInBackground(QList<QByteArray> pieces, QByteArray contentType,
                                                          bool wantJson) {
    co_return co_await decodeworker::run([pieces = std::move(pieces), contentType = std::move(contentType), wantJson] {
        return decodeBody(pieces, contentType, wantJson);
    });
}

QCoro::Task<json::value> BaseHttp::decodeBodyInBackground(QByteArray body, QByteArray contentType, bool wantJson) {
    // The body's bytes are released on the worker too, once parsed.
    co_return co_await decodeworker::run([body = std::move(body), contentType = std::move(contentType), wantJson] {
        return decodeBody(body, contentType, wantJson);
    });
}
