#pragma once
// Unwraps the platform's envelope and signs the user out on an HTTP 401.
#include "net/interceptor/interceptor.h"

class ApiInterceptor : public Interceptor {
public:
    // An envelope with code 200 leaves its "data" as the reply's data; any other code throws
    // NotSuccessException; a body that is no envelope passes unchanged.
    void onResponse(HttpResponse &response) override;
    // An HTTP 401 refusing the token in use ends the session's uploads (BaseHttp::endSession) and
    // raises "Logout" with the envelope's "msg", or null when the body is no envelope. A 401 to a
    // request made with another token (a session that has ended since), or with none (made signed
    // out), ends nothing.
    void onError(const RequestError &error, const RequestOptions &request) override;
};
