#include "net/interceptor/header_interceptor.h"

#include "net/api/http_environment.h"
#include "net/api/request_url.h"
#include "model/entity/user_info.h"

#include <QDebug>

QCoro::Task<void> HeaderInterceptor::onRequest(RequestOptions &options) {
    const HttpEnvironment &env = HttpEnvironment::current();
    if (env.userTokenReady) {
        co_await env.userTokenReady();
    }
    QString token = env.userToken ? env.userToken() : QString();
    options.token = token;
    if (!UserInfo::isUsableToken(token)) {
        // Never a header built from it: the request goes out as a signed-out one.
        qWarning().noquote() << "HeaderInterceptor: the stored access token holds control characters; sent without it";
        token.clear();
    }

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
