#pragma once
// The platform answers the sign-in pages need, kept out of the test file (moc and braces).
#include "support/platform_server.h"

namespace signinfixture {
// A 2-by-2 PNG, Base64.
inline const char *kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==";
inline const char *kImgPath = "/user-service/employeeAppI/getImgCode";
inline const char *kSmsPath = "/user-service/employeeAppI/getVCode";
inline const char *kLoginPath = "/user-service/employeeAppI/loginWithCode";
inline const char *kRegisterPath = "/user-service/employeeAppI/register";
inline const char *kFastLoginPath = "/user-service/employeeAppI/fastLogin";
inline const char *kCompanyPath = "/user-service/companyI/getLoginUserFirmAndMediationOrg";
inline const char *kUnreadPath = "/msg-service/msgRecord/getUnReadCount";

inline json::value user() {
    return json::object{{"id", "u1"}, {"accessToken", "tok-1"}, {"employeeName", "张三"}, {"mobile", "13800001234"}};
}

// Every answer of a platform that accepts everything.
inline void install(PlatformServer &s) {
    s.replyEnvelope("POST", kImgPath, json::object{{"codeImage", kPng}, {"imgCode", "AbCd"}, {"id", "img1"}});
    s.replyEnvelope("POST", kSmsPath, json::object{{"id", "sms1"}});
    s.replyEnvelope("POST", kLoginPath, user());
    s.replyEnvelope("POST", kRegisterPath, user());
    s.replyEnvelope("GET", kFastLoginPath, user());
    s.replyEnvelope("GET", kCompanyPath, json::array{json::object{{"id", "c1"}, {"companyName", "甲律所"}}});
    s.replyEnvelope("GET", kUnreadPath, 3);
    s.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
}
} // namespace signinfixture
