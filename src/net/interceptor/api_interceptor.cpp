#include "net/interceptor/api_interceptor.h"

#include "net/api/api.h"
#include "net/api/http_environment.h"
#include "net/api/request_error.h"
#include "net/api/response_data.h"

#include <QDebug>

void ApiInterceptor::onResponse(HttpResponse &response) {
    if (response.streamed)
        return; // the call's body stream has taken the envelope
    auto *object = response.data.if_object();
    if (!object) {
        qDebug().noquote() << "---------ApiInterceptor: " << "the reply body is not a JSON object";
        return;
    }
    ResponseData envelope;
    try {
        envelope = ResponseData::take(std::move(*object));
    } catch (const std::exception &e) {
        qDebug().noquote() << "---------ApiInterceptor: " << e.what();
        return;
    }
    if (!envelope.success())
        throw NotSuccessException(envelope.message);
    response.data = std::move(envelope.data);
}

void ApiInterceptor::onError(const RequestError &error, const RequestOptions &request) {
    const HttpResponse *response = error.response();
    const int status = response ? response->statusCode : 500;
    if (status != 401)
        return;
    // A call made signed out refused no token: there is no session for it to end, whatever the user
    // has done since. A refusal of an earlier session's token arriving after a new sign-in is no word
    // on the new one.
    if (request.token.isEmpty())
        return;
    const HttpEnvironment &env = HttpEnvironment::current();
    if (request.token != (env.userToken ? env.userToken() : QString()))
        return;
    // The token is refused: no upload goes on with it, whether or not anyone listens for the sign-out.
    BaseHttp::endSession();
    std::optional<QString> message;
    if (const auto *object = response->data.if_object()) {
        try {
            message = ResponseData::fromJson(*object).message;
        } catch (const std::exception &) {
            message.reset();
        }
    }
    try {
        if (const auto &logout = env.logout)
            logout(message);
    } catch (...) {
        // The listener's failure must not replace the error the caller is about to see.
    }
}
