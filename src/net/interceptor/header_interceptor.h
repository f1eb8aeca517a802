#pragma once
// Adds the sign-in and version headers to every request.
#include "net/interceptor/interceptor.h"

class HeaderInterceptor : public Interceptor {
public:
    QCoro::Task<void> onRequest(RequestOptions &options) override;
};
