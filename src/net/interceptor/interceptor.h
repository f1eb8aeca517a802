#pragma once
// One step of a client's chain. Each request passes every interceptor's onRequest in the chain's
// order, each accepted reply every onResponse, and each failure every onError before it reaches
// the caller.
#include "net/api/http_request.h"
#include "net/api/http_response.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

class RequestError;

// A request on its way out, as the interceptors see and change it.
struct RequestOptions {
    QByteArray method;
    QUrl url;
    QUrl baseUrl; // the platform's base address; its origin alone receives the access token
    QList<QPair<QByteArray, QByteArray>> headers;
    int connectTimeoutMs = 0;
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    ResponseType responseType = ResponseType::json;
    // The access token of the session the request was made in (empty when signed out), whether or
    // not it went out with it: a reply refusing it is about that session only.
    QString token;

    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    void setHeader(const QByteArray &name, const QByteArray &value); // replaces one of the same name
    void removeHeader(QByteArrayView name);
};

class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<void> onRequest(RequestOptions &options);
    // May throw to turn an accepted reply into a failure.
    virtual void onResponse(HttpResponse &response);
    // `request` is the request as it went out (its failure before that: as far as it was made).
    virtual void onError(const RequestError &error, const RequestOptions &request);
};
