#include "net/interceptor/interceptor.h"

QByteArray RequestOptions::header(QByteArrayView name) const { return headerIn(headers, name); }

bool RequestOptions::hasHeader(QByteArrayView name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void RequestOptions::setHeader(const QByteArray &name, const QByteArray &value) {
    removeHeader(name);
    headers.append({name, value});
}

void RequestOptions::removeHeader(QByteArrayView name) {
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QCoro::Task<void> Interceptor::onRequest(RequestOptions &) { co_return; }
void Interceptor::onResponse(HttpResponse &) {}
void Interceptor::onError(const RequestError &, const RequestOptions &) {}
