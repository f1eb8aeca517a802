#pragma once
// What the HTTP clients need from the rest of the client, read afresh for every request: the base
// address, the stored access token, the version name, the platform's name, and where a 401 goes.
// By default they come from the build configuration, the stored sign-in data, the device
// information and the event bus; a test may replace single members with values of its own.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

struct HttpEnvironment {
    std::function<QString()> baseUrl;
    std::function<QString()> userToken;            // empty when signed out
    // Completes once userToken() can be read: the stored token is loaded after the first frame,
    // and no request goes out before it.
    std::function<QCoro::Task<void>()> userTokenReady;
    std::function<QCoro::Task<QString>()> appVersion; // may throw; the header is then left out
    std::function<QString()> platformName;
    std::function<void(const std::optional<QString> &message)> logout; // the event "Logout"

    // The environment of the running client.
    static HttpEnvironment defaults();
    // The one the clients use; replace members (tests) or the whole of it.
    static HttpEnvironment &current();
};
