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

// What the main window shows first: three banners with their pictures, two notices, one settlement.
// The pictures' ids are the caller's, so that no earlier test left them in the picture cache.
inline void installFirstScreen(PlatformServer &s, const QString &pictureTag) {
    json::array banners;
    for (int i = 1; i <= 3; ++i) {
        const QString id = QStringLiteral("banner-%1-%2").arg(pictureTag).arg(i);
        banners.push_back(json::object{{"fileId", id.toStdString()}, {"articleAddress", "https://example.com/"}});
        s.replyRaw("GET", QStringLiteral("/file-service/file/preview/") + id, 200, "image/png",
                   QByteArray::fromBase64(kPng));
    }
    s.replyEnvelope("GET", "/order-service/appBanners/getAll", banners);
    json::array notices;
    for (int i = 1; i <= 2; ++i)
        notices.push_back(json::object{{"id", "m" + std::to_string(i)},
                                       {"command", "101"},
                                       {"content", json::object{{"title", "通知" + std::to_string(i)}}},
                                       {"createTime", "2026-12-01 10:00:00"}});
    s.replyEnvelope("POST", "/msg-service/msgRecord/findPage", json::object{{"content", notices}});
    s.replyEnvelope("GET", "/order-service/withdrawalApply/getLastBill",
                    json::array{json::object{{"applierName", "李律师"}, {"applyAmount", 1200.0}}});
}
} // namespace signinfixture
