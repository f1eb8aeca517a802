#pragma once
// Unwraps the platform's envelope and signs the user out on an HTTP 401.
#include "net/interceptor/interceptor.h"

class ApiInterceptor : public Interceptor {
public:
    // An envelope with code 200 leaves its "data" as the reply's data; any other code throws
    // NotSuccessException; a body that is no envelope passes unchanged.
    void onResponse(HttpResponse &response) override;
    // An HTTP 401 ends the session's uploads (BaseHttp::endSession) and raises "Logout" with the
    // envelope's "msg", or null when the body is no envelope.
    void onError(const RequestError &error) override;
};
