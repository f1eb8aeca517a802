#pragma once
// The two HTTP clients of the platform. Every call is a task that completes with the reply or
// throws RequestError; the interceptor chain adds the headers, unwraps the envelope and turns a
// 401 into the event "Logout".
#include "net/api/http_request.h"
#include "net/api/http_response.h"
#include "net/api/request_error.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class Interceptor;
struct RequestOptions;

// Time-outs of a client in milliseconds; 0 disables one.
struct ClientTimeouts {
    int connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;
};

class BaseHttp {
public:
    virtual ~BaseHttp();
    BaseHttp(const BaseHttp &) = delete;
    BaseHttp &operator=(const BaseHttp &) = delete;

    QCoro::Task<HttpResponse> get(QString path, QueryParams query = {}, CallOptions options = {});
    QCoro::Task<HttpResponse> post(QString path, RequestBody body = {}, QueryParams query = {},
                                   CallOptions options = {});
    QCoro::Task<HttpResponse> put(QString path, RequestBody body = {}, QueryParams query = {},
                                  CallOptions options = {});
    QCoro::Task<HttpResponse> request(QByteArray method, QString path, QueryParams query = {}, RequestBody body = {},
                                      CallOptions options = {});
    // POST of multipart form data. Every file is opened before anything is sent, so an unreadable
    // path fails the call (otherError with a LocalFileError) without a request.
    QCoro::Task<HttpResponse> postMultipart(QString path, MultipartForm form, ProgressCallback onSendProgress = {},
                                            QueryParams query = {}, CallOptions options = {});
    // GET whose body is written to targetPath (folders created). The file appears only once the whole
    // body has arrived; a failed transfer leaves the target as it was.
    QCoro::Task<HttpResponse> download(QString path, QString targetPath, QueryParams query = {},
                                       CallOptions options = {});
    // Ends the signed-in session for the uploads it began: every file upload under way stops at
    // once, and each of their callers ends with a cancelled RequestError, whatever the platform
    // answered, its progress reports stopping too. Signing out and a 401 call it; an upload begun
    // afterwards belongs to the next session.
    static void endSession();

    const ClientTimeouts &timeouts() const { return _timeouts; }
    // Tests shorten the time-outs of their own client; the defaults of the shared clients stay.
    void setTimeouts(const ClientTimeouts &timeouts) { _timeouts = timeouts; }

    // The largest reply body a call keeps in memory (JSON, text and byte replies, error replies
    // too); a longer one fails the call with a ReplyTooLargeError as soon as it is seen. Downloads
    // stream into their file and have no limit.
    static constexpr qint64 kDefaultReplyLimit = 64LL * 1024 * 1024;
    qint64 replyLimit() const { return _replyLimit; }
    void setReplyLimit(qint64 bytes) { _replyLimit = bytes; } // tests lower it for their own client

    // Decodes a reply body as a JSON call does: UTF-8 with malformed sequences replaced; parsed as
    // JSON when wantJson and the content type is a JSON type, else kept as a text (a JSON string).
    // Throws JsonFormatError for a JSON reply that does not parse, and RecordLimitError for one whose
    // tree would take more than one reply may build (jsonutil::buildLimit()).
    static json::value decodeBody(const QByteArray &body, const QByteArray &contentType, bool wantJson);
    // decodeBody on the decode worker (net/api/decode_worker.h); the body is released there too.
    static QCoro::Task<json::value> decodeBodyInBackground(QByteArray body, QByteArray contentType, bool wantJson);
    // The same for a body taken in the pieces in which it arrived; a JSON body is parsed piece by
    // piece, never joined.
    static json::value decodeBody(const QList<QByteArray> &pieces, const QByteArray &contentType, bool wantJson);
    static QCoro::Task<json::value> decodeBodyInBackground(QList<QByteArray> pieces, QByteArray contentType,
                                                           bool wantJson);
    static bool isJsonContentType(const QByteArray &contentType);

protected:
    explicit BaseHttp(ClientTimeouts timeouts);

private:
    struct Transfer;
    // The network access and the interceptor chain. Every call in flight holds it too: a client
    // destroyed while one of its calls still waits (or is ending after a time-out) leaves the call
    // its requests, and the last holder lets them go from a clean stack.
    struct Shared;
    QCoro::Task<HttpResponse> run(std::shared_ptr<Transfer> transfer);
    static QCoro::Task<HttpResponse> perform(QNetworkAccessManager *manager, std::shared_ptr<Transfer> transfer,
                                             RequestOptions &options);
    // perform() of a file upload on the upload lane (see api.cpp); the caller resumes on its own thread.
    static QCoro::Task<HttpResponse> performOnUploadLane(std::shared_ptr<Transfer> transfer, RequestOptions &options,
                                                         quint64 session);

    ClientTimeouts _timeouts;
    qint64 _replyLimit = kDefaultReplyLimit;
    std::shared_ptr<Shared> _shared;
};

// Ordinary calls: connect and receive time-outs of 10 s, no send time-out.
class ApiClient : public BaseHttp {
public:
    ApiClient();
    static ClientTimeouts defaultTimeouts() { return {10000, 0, 10000}; }
};

// File uploads, downloads and previews: 60 s for connect, send and receive.
class FileClient : public BaseHttp {
public:
    FileClient();
    static ClientTimeouts defaultTimeouts() { return {60000, 60000, 60000}; }
};

// The process-wide clients, created on first use on the user-interface thread.
ApiClient &apiClient();
FileClient &fileClient();
