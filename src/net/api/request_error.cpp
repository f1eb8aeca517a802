#include "net/api/request_error.h"

#include "util/json.h"

NotSuccessException::NotSuccessException(std::optional<QString> message)
    : _message(std::move(message)), _what(toString().toStdString()) {}

QString NotSuccessException::toString() const {
    return QStringLiteral("NotExpectedException{respData: %1}").arg(_message ? *_message : QStringLiteral("null"));
}

NetworkSocketError::NetworkSocketError(QNetworkReply::NetworkError code, const QString &text)
    : std::runtime_error(text.toStdString()), _code(code) {}

QString requestErrorKindName(RequestErrorKind kind) {
    switch (kind) {
    case RequestErrorKind::connectTimeout: return QStringLiteral("connectTimeout");
    case RequestErrorKind::sendTimeout: return QStringLiteral("sendTimeout");
    case RequestErrorKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case RequestErrorKind::badResponse: return QStringLiteral("badResponse");
    case RequestErrorKind::cancelled: return QStringLiteral("cancelled");
    case RequestErrorKind::otherError: return QStringLiteral("otherError");
    }
    return QStringLiteral("otherError");
}

RequestError::RequestError(RequestErrorKind kind, QString message, std::shared_ptr<const HttpResponse> response)
    : _kind(kind), _response(std::move(response)), _message(std::move(message)), _what(toString().toStdString()) {}

RequestError RequestError::wrap(std::exception_ptr inner, std::shared_ptr<const HttpResponse> response) {
    RequestError e;
    e._kind = RequestErrorKind::otherError;
    e._response = std::move(response);
    e._error = inner;
    e._message = errorText(inner);
    e._what = e.toString().toStdString();
    return e;
}

RequestError RequestError::sessionEnded() {
    RequestError e(RequestErrorKind::cancelled, QStringLiteral("已退出登录，上传已停止"));
    e._endedWithSession = true;
    return e;
}

bool RequestError::isTimeout() const {
    return _kind == RequestErrorKind::connectTimeout || _kind == RequestErrorKind::sendTimeout ||
           _kind == RequestErrorKind::receiveTimeout;
}

QString RequestError::toString() const {
    return QStringLiteral("RequestError [%1]: %2").arg(requestErrorKindName(_kind), _message);
}

QString errorText(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        return e.toString();
    } catch (const NotSuccessException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

bool endedWithSession(std::exception_ptr error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        return e.endedWithSession();
    } catch (...) {
    }
    return false;
}
