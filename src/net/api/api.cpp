#include "net/api/api.h"

#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/api/request_url.h"
#include "net/interceptor/api_interceptor.h"
#include "net/interceptor/error_interceptor.h"
#include "net/interceptor/header_interceptor.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace {

constexpr int kMaxRedirects = 5;
const QByteArray kJsonContentType = "application/json; charset=utf-8";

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
        return true;
    default:
        return false;
    }
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Watches one network reply: runs the connect, send and receive time-outs, reports upload
// progress and streams a download's body into its file.
class ReplyWatch : public QObject {
public:
    enum class Phase { connecting, sending, receiving, done };

    ReplyWatch(QNetworkReply *reply, const RequestOptions &options, bool hasBody, ProgressCallback progress,
               QSaveFile *sink)
        : _reply(reply), _options(options), _hasBody(hasBody), _progress(std::move(progress)), _sink(sink) {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { onTimeout(); });
        // Qt reports the request as sent once its head is written; the body counts as sent when the
        // upload progress reaches its total.
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (total > 0 && sent >= total)
                _bodyWritten = true;
            if (sent > 0)
                connected();
            reportProgress(sent, total);
        });
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this] { connected(); });
        const auto gotData = [this] {
            if (_phase != Phase::done)
                enter(Phase::receiving); // every piece of reply data restarts the receive time-out
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, gotData);
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, gotData);
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this, gotData] {
            gotData();
            drainIntoSink();
        });
        QObject::connect(reply, &QNetworkReply::finished, this, [this] {
            drainIntoSink();
            _phase = Phase::done;
            _timer.stop();
        });
        enter(Phase::connecting);
    }

    std::optional<RequestErrorKind> timedOut() const { return _timedOut; }

    void connected() {
        if (_phase == Phase::connecting)
            enter(_hasBody && !_bodyWritten ? Phase::sending : Phase::receiving);
        else if (_phase == Phase::sending && _bodyWritten)
            enter(Phase::receiving);
    }
    const QString &timeoutText() const { return _timeoutText; }
    bool writeFailed() const { return _writeFailed; }
    qint64 sunkBytes() const { return _sunkBytes; }
    // The body as it arrived, piece by piece, with whatever is still buffered in the reply. Taking
    // each piece as it comes spares the user-interface thread one large copy of the whole body.
    QList<QByteArray> takeBody() {
        if (!_sink)
            drainIntoSink();
        QByteArray rest = _reply->readAll();
        if (!rest.isEmpty())
            _pieces.append(std::move(rest));
        return std::exchange(_pieces, {});
    }

private:
    void enter(Phase phase) {
        _phase = phase;
        int ms = 0;
        switch (phase) {
        case Phase::connecting: ms = _options.connectTimeoutMs; break;
        case Phase::sending: ms = _hasBody ? _options.sendTimeoutMs : 0; break;
        case Phase::receiving: ms = _options.receiveTimeoutMs; break;
        case Phase::done: break;
        }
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
            _timeoutText = QStringLiteral("Sending the request took longer than %1 ms.").arg(_options.sendTimeoutMs);
            break;
        default:
            _timedOut = RequestErrorKind::receiveTimeout;
            _timeoutText = QStringLiteral("No reply data arrived within %1 ms.").arg(_options.receiveTimeoutMs);
            break;
        }
        abortLater();
    }

    // Aborting finishes the reply at once, which resumes the waiting call; doing that from a clean
    // stack keeps this watch alive until its own slot has returned.
    void abortLater() { QMetaObject::invokeMethod(_reply, &QNetworkReply::abort, Qt::QueuedConnection); }

    void reportProgress(qint64 sent, qint64 total) {
        if (!_progress || total <= 0 || sent < _lastSent || (sent == _lastSent && total == _lastTotal))
            return;
        _lastSent = sent;
        _lastTotal = total;
        _progress(sent, total);
    }

    void drainIntoSink() {
        if (!_sink) {
            if (QByteArray piece = _reply->readAll(); !piece.isEmpty())
                _pieces.append(std::move(piece));
            return;
        }
        if (_writeFailed)
            return;
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            return; // an error or redirect body stays in the reply
        const QByteArray chunk = _reply->readAll();
        _sunkBytes += chunk.size();
        if (!chunk.isEmpty() && _sink->write(chunk) != chunk.size()) {
            _writeFailed = true;
            abortLater();
        }
    }

    QNetworkReply *_reply;
    const RequestOptions &_options;
    bool _hasBody;
    ProgressCallback _progress;
    QSaveFile *_sink;
    QList<QByteArray> _pieces;
    QTimer _timer;
    Phase _phase = Phase::connecting;
    std::optional<RequestErrorKind> _timedOut;
    QString _timeoutText;
    bool _writeFailed = false;
    bool _bodyWritten = false;
    qint64 _sunkBytes = 0;
    qint64 _lastSent = -1;
    qint64 _lastTotal = -1;
};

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
};

BaseHttp::BaseHttp(ClientTimeouts timeouts) : _timeouts(timeouts), _manager(std::make_unique<QNetworkAccessManager>()) {
    _interceptors.push_back(std::make_unique<HeaderInterceptor>());
    _interceptors.push_back(std::make_unique<ErrorInterceptor>());
    _interceptors.push_back(std::make_unique<ApiInterceptor>());
}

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

QCoro::Task<HttpResponse> BaseHttp::run(std::shared_ptr<Transfer> t) {
    const HttpEnvironment &env = HttpEnvironment::current();
    const QString base = env.baseUrl ? env.baseUrl() : QString();

    RequestOptions options;
    options.method = t->method;
    options.baseUrl = QUrl(base);
    options.url = requesturl::build(base, t->path, t->query);
    options.connectTimeoutMs = _timeouts.connectMs;
    options.sendTimeoutMs = t->options.sendTimeoutMs.value_or(_timeouts.sendMs);
    options.receiveTimeoutMs = t->options.receiveTimeoutMs.value_or(_timeouts.receiveMs);
    options.responseType = t->options.responseType;

    std::optional<RequestError> failure;
    HttpResponse response;
    try {
        // Each task is named before it is awaited: GCC 12 can destroy the by-value arguments of a
        // coroutine call twice when the call stands inside the co_await expression.
        for (auto &interceptor : _interceptors) {
            co_await interceptor->onRequest(options);
        }
        response = co_await perform(t, options);
    } catch (const RequestError &e) {
        failure = e;
    } catch (...) {
        failure = RequestError::wrap(std::current_exception());
    }

    if (!failure) {
        try {
            for (auto &interceptor : _interceptors)
                interceptor->onResponse(response);
        } catch (...) {
            failure = RequestError::wrap(std::current_exception());
        }
    }

    if (failure) {
        // The chain sees the failure before the caller does (a 401 signs out first).
        for (auto &interceptor : _interceptors) {
            try {
                interceptor->onError(*failure);
            } catch (...) {
            }
        }
        throw *failure;
    }
    co_return response;
}

QCoro::Task<HttpResponse> BaseHttp::perform(std::shared_ptr<Transfer> t, RequestOptions &options) {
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

    QHttpMultiPart *multipart = nullptr; // handed to the first reply, which owns it
    std::unique_ptr<QHttpMultiPart> multipartOwner;
    if (t->form) {
        multipartOwner = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        for (const auto &field : t->form->fields()) {
            QHttpPart part;
            QByteArray disposition = "form-data; name=\"" + escapeDispositionValue(field.name) + "\"";
            if (field.isFile) {
                const QFileInfo info(field.localPath);
                auto file = std::make_unique<QFile>(field.localPath);
                if (!info.isFile() || !file->open(QIODevice::ReadOnly))
                    throw LocalFileError(QStringLiteral("Cannot read the file %1").arg(field.localPath));
                disposition += "; filename=\"" + escapeDispositionValue(info.fileName()) + "\"";
                part.setRawHeader("Content-Disposition", disposition);
                part.setRawHeader("Content-Type", "application/octet-stream");
                part.setBodyDevice(file.get());
                file.release()->setParent(multipartOwner.get());
            } else {
                part.setRawHeader("Content-Disposition", disposition);
                part.setBody(field.value.toUtf8());
            }
            multipartOwner->append(part);
        }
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
    const bool bodyHasBytes = !payload.isEmpty() || t->form.has_value();
    ReplyPtr reply;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : options.headers) {
            // A redirect may lead to another host; the token stays with the platform.
            if (name.compare("Authorization", Qt::CaseInsensitive) == 0 &&
                !requesturl::sameOrigin(url, options.baseUrl))
                continue;
            request.setRawHeader(name, value);
        }
        if (sendBody && hasPayload)
            request.setRawHeader("Content-Type", kJsonContentType);

        if (sendBody && multipartOwner) {
            multipart = multipartOwner.release();
            reply.reset(_manager->sendCustomRequest(request, method, multipart));
            multipart->setParent(reply.get());
        } else if (sendBody && hasPayload) {
            reply.reset(_manager->sendCustomRequest(request, method, payload));
        } else if (method == "POST" || method == "PUT") {
            reply.reset(_manager->sendCustomRequest(request, method, QByteArray()));
        } else {
            reply.reset(_manager->sendCustomRequest(request, method));
        }

        ReplyWatch watch(reply.get(), options, sendBody && bodyHasBytes, t->onSendProgress, sink.get());
        co_await reply.get();

        if (const auto kind = watch.timedOut())
            throw RequestError(*kind, watch.timeoutText());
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
        qint64 bodySize = 0;
        for (const QByteArray &piece : pieces)
            bodySize += piece.size();
        const auto joinedBody = [&pieces] { return joinPieces(pieces); };
        const bool accepted = status >= 200 && status <= 299;
        // A connection that closes early can end a reply without an error; a body shorter than its
        // announced length is a broken transfer, never a complete file or document.
        if (!reply->hasRawHeader("Content-Encoding") && reply->hasRawHeader("Content-Length")) {
            bool ok = false;
            const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
            const qint64 received = (sink && accepted) ? watch.sunkBytes() + bodySize : bodySize;
            if (ok && received < announced)
                throw NetworkSocketError(QNetworkReply::RemoteHostClosedError,
                                         QStringLiteral("The connection closed before the whole reply arrived."));
        }

        if (!accepted) {
            if (options.responseType == ResponseType::json || options.responseType == ResponseType::plain) {
                // The error's reply carries the decoded body; a broken one stays text.
                json::value decoded = json::string();
                if (const QByteArray body = joinedBody(); !body.isEmpty()) {
                    auto job = decodeBodyInBackground(body, contentType, options.responseType == ResponseType::json);
                    try {
                        decoded = co_await std::move(job);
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
            if (sink && !sink->commit())
                throw LocalFileError(QStringLiteral("Cannot write the file %1").arg(*t->downloadPath));
            break;
        case ResponseType::bytes:
            result->bytes = joinedBody();
            break;
        case ResponseType::json:
        case ResponseType::plain:
            if (bodySize == 0)
                result->data = json::string();
            else {
                result->data = co_await decodeBodyInBackground(std::move(pieces), contentType,
                                                               options.responseType == ResponseType::json);
            }
            break;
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
        // Parsed piece by piece: the whole body is never copied into one block.
        json::stream_parser parser;
        boost::system::error_code ec;
        for (const QByteArray &piece : pieces) {
            parser.write(piece.constData(), std::size_t(piece.size()), ec);
            if (ec)
                break;
        }
        if (!ec)
            parser.finish(ec);
        if (!ec)
            return parser.release();
        // A body that does not parse takes the ordinary road: the UTF-8 repair, then the error.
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
