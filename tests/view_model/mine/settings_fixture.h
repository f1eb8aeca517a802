/*
 * Gives the settings tests their request paths and builds the user and the JSON bodies they feed
 * to the loopback server. The functions build a new value on each call and keep no state, so tests
 * can alter the results freely. signedInUser and profile describe the same person, with equal id,
 * mobile and name, so a refresh from that profile can differ from the stored user in the push
 * flag.
 */
#pragma once
// What the tests of the settings models share: running a model's coroutine to its end, and a
// signed-in user whose profile the loopback platform answers.
#include "model/entity/user_info.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "util/json.h"

#include <QtGlobal>

namespace settingsfixture {

inline const QString kProfilePath = QStringLiteral("/user-service/employeeI/getEmployeeInfo");
inline const QString kVersionPath = QStringLiteral("/version-service/version/checkVersion");
inline const QString kSmsPath = QStringLiteral("/user-service/employeeAppI/getVCode");
inline const QString kCheckCodePath = QStringLiteral("/user-service/employeeI/checkCode");
inline const QString kUpdateMobilePath = QStringLiteral("/user-service/employeeI/updateMobile");
inline const QString kDevicesPath = QStringLiteral("/user-service/employeeAppI/getLastEmployeeLogin");
// Ends with a slash, as kPushPath does, so whatever is appended must not begin with one.
inline const QString kDeletePath = QStringLiteral("/user-service/employeeAppI/delete/");
inline const QString kCancelPath = QStringLiteral("/user-service/employeeAppI/cancelAccount");
inline const QString kPushPath = QStringLiteral("/user-service/employeeI/updatePushFlag/");



inline UserInfo signedInUser(bool push = true) {
    UserInfo u;
    u.id = QStringLiteral("u1");
    u.mobile = QStringLiteral("13800001234");
    u.employeeName = QStringLiteral("张三");
    u.accessToken = QStringLiteral("tok-1");
    u.pushFlag = push;
    return u;
}

// The profile as the platform sends it, with its push flag ("1" off).
inline json::object profile(bool push) {
    // The flag is inverted on the wire: push true gives "0" and push false gives "1", while
    // UserInfo holds a plain bool.
    return json::object{{"id", "u1"}, {"mobile", "13800001234"}, {"employeeName", "张三"}, {"pushFlag", push ? "0" : "1"}};
}

// A version answer.
inline json::object version(const json::value &path, bool hasUpdate, bool isForce, const QString &content = {}) {
    // The path is a json::value rather than a string, so a test can also send null or another type
    // for it.
    json::object o{{"hasUpdate", hasUpdate}, {"isForce", isForce}, {"fileSize", 35.5}, {"version", "1.1.0"}};
    o["path"] = path;
    o["content"] = jsonutil::fromQString(content);
    return o;
}

// Without an id the record gets one derived from the device: "d1" becomes "r-d1", which keeps
// record id and device id distinguishable. The login time is the same for each device, so it
// cannot be used to tell them apart or to order them.
inline json::object device(const QString &deviceId, const QString &brand, const QString &id = {}) {
    return json::object{{"id", jsonutil::fromQString(id.isEmpty() ? QStringLiteral("r-") + deviceId : id)},
                        {"model", "M"},
                        {"devicePlatform", "linux"},
                        {"brand", jsonutil::fromQString(brand)},
                        {"deviceId", jsonutil::fromQString(deviceId)},
                        {"loginTime", "2026-12-01 10:00:00"}};
}

} // namespace settingsfixture
