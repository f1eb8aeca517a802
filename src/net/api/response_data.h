#pragma once
// The platform's reply envelope {"code", "msg", "data"}.
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <optional>

class BaseResponseData {
public:
    // Declared because the destructor is: without them a moved envelope is silently copied, and a
    // large "data" list would be copied, and freed, on the user-interface thread.
    BaseResponseData() = default;
    BaseResponseData(const BaseResponseData &) = default;
    BaseResponseData(BaseResponseData &&) noexcept = default;
    BaseResponseData &operator=(const BaseResponseData &) = default;
    BaseResponseData &operator=(BaseResponseData &&) noexcept = default;
    virtual ~BaseResponseData() = default;
    std::int64_t code = 0;
    std::optional<QString> message; // "msg"
    json::value data;               // null when absent
    bool success() const { return code == 200; }
};

class ResponseData : public BaseResponseData {
public:
    // Reads the envelope; throws JsonTypeError when the object is no envelope: "code" absent, null or
    // not a JSON integer, or "msg" neither a text nor null. "data" is copied.
    static ResponseData fromJson(const json::object &o);
    // The same, moving "data" out of the object instead of copying it (large lists).
    static ResponseData take(json::object &&o);
};
