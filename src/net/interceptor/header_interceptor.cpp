#include "net/interceptor/header_interceptor.h"

#include "net/api/http_environment.h"
#include "net/api/request_url.h"

#include <QDebug>

QCoro::Task<void> HeaderInterceptor::onRequest(RequestOptions &options) {
    const HttpEnvironment &env = HttpEnvironment::current();
    const QString token = env.userToken ? env.userToken() : QString();

    std::optional<QString> version;
    try {
        if (env.appVersion) {
            version = co_await env.appVersion();
        }
    } catch (const std::exception &e) {
        // Without a readable version the request still goes out, only without the header.
        qDebug() << "HeaderInterceptor: version unavailable:" << e.what();
    }

    // The bare token, empty when signed out; only for the platform itself, never for another host
    // that a full address points at.
    if (requesturl::sameOrigin(options.url, options.baseUrl))
        options.setHeader("Authorization", token.isEmpty() ? QByteArray("") : token.toUtf8()); // not null: Qt drops null values
    else
        options.removeHeader("Authorization");
    if (version)
        options.setHeader("version", QStringLiteral("{appVersion: %1}").arg(*version).toUtf8());
    options.setHeader("platform", (env.platformName ? env.platformName() : QString()).toUtf8());
}
