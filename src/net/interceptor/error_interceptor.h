#pragma once
// Passes every request, reply and failure on unchanged; kept as the chain's middle step so that
// diagnostics can be hooked in at one place.
#include "net/interceptor/interceptor.h"

class ErrorInterceptor : public Interceptor {};
