#pragma once
// The errors an HTTP call can end with. Every failure of a call reaches the caller as a RequestError;
// the error inside it tells a server's refusal (NotSuccessException) from a broken connection
// (NetworkSocketError) or anything else that went wrong on the way.
#include "net/api/http_response.h"
#include "util/json.h"

#include <QNetworkReply>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// The platform answered with an envelope whose code is not 200; carries the server's "msg".
class NotSuccessException : public std::exception {
public:
    explicit NotSuccessException(std::optional<QString> message);
    const std::optional<QString> &message() const { return _message; }
    // "NotExpectedException{respData: <msg>}", the technical text view models record.
    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    std::optional<QString> _message;
    std::string _what;
};

// The connection could not be made or broke off (refused, reset, host not found, ...).
class NetworkSocketError : public std::runtime_error {
public:
    NetworkSocketError(QNetworkReply::NetworkError code, const QString &text);
    QNetworkReply::NetworkError code() const { return _code; }
    QString text() const { return QString::fromStdString(what()); }

private:
    QNetworkReply::NetworkError _code;
};

// A local file that a transfer needs could not be read or written.
class LocalFileError : public std::runtime_error {
public:
    explicit LocalFileError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Anything else that ended a transfer (TLS failure, redirect loop, protocol error ...).
class TransferError : public std::runtime_error {
public:
    explicit TransferError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A reply longer than the client keeps in memory; the transfer was stopped when it passed the limit.
// Its text is the user's message.
class ReplyTooLargeError : public ReplyLimitError {
public:
    explicit ReplyTooLargeError(qint64 limit)
        : ReplyLimitError(QStringLiteral("服务器返回的数据过大，已停止接收")), _limit(limit) {}
    qint64 limit() const { return _limit; }

private:
    qint64 _limit;
};

enum class RequestErrorKind { connectTimeout, sendTimeout, receiveTimeout, badResponse, cancelled, otherError };

QString requestErrorKindName(RequestErrorKind kind);

class RequestError : public std::exception {
public:
    // A failure described by a text alone (time-outs, bad status, cancellation).
    RequestError(RequestErrorKind kind, QString message, std::shared_ptr<const HttpResponse> response = {});
    // An otherError wrapping the error that was raised; message becomes that error's text form.
    static RequestError wrap(std::exception_ptr inner, std::shared_ptr<const HttpResponse> response = {});
    // The cancellation of an upload whose signed-in session ended (a sign-out, a 401) while it ran.
    static RequestError sessionEnded();

    RequestErrorKind kind() const { return _kind; }
    // The reply (status, headers and decoded body) for badResponse; may be set for otherError.
    const HttpResponse *response() const { return _response.get(); }
    std::shared_ptr<const HttpResponse> sharedResponse() const { return _response; }
    // For otherError: the error that was raised; null for every other kind.
    std::exception_ptr error() const { return _error; }
    // The text form of the inner error (or the text of a text-only failure); may be empty.
    const QString &message() const { return _message; }

    // The inner error as T, or null when it is something else. Valid while this RequestError lives.
    template <class T>
    const T *errorAs() const {
        if (!_error)
            return nullptr;
        try {
            std::rethrow_exception(_error);
        } catch (const T &e) {
            return &e;
        } catch (...) {
        }
        return nullptr;
    }
    const NotSuccessException *notSuccess() const { return errorAs<NotSuccessException>(); }
    const NetworkSocketError *socketFailure() const { return errorAs<NetworkSocketError>(); }
    bool isTimeout() const;
    // The upload was stopped because its session ended: the sign-out has told the user, and nothing
    // more is to be told of it.
    bool endedWithSession() const { return _endedWithSession; }

    // "RequestError [kind]: message" for diagnostics and technical texts.
    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    RequestError() = default;
    RequestErrorKind _kind = RequestErrorKind::otherError;
    std::shared_ptr<const HttpResponse> _response;
    std::exception_ptr _error;
    QString _message;
    std::string _what;
    bool _endedWithSession = false;
};

// The text form of any caught error: toString() of the client's own errors, what() of the rest.
QString errorText(std::exception_ptr error);
// Whether the error is a RequestError of an upload stopped by its session's end.
bool endedWithSession(std::exception_ptr error);
