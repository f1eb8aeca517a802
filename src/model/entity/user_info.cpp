#include "model/entity/user_info.h"

namespace {
std::optional<QString> text(const json::object &o, const char *key) { return jsonutil::optString(jsonutil::member(o, key), key); }
} // namespace

bool UserInfo::isUsableToken(QStringView token) {
    for (const QChar c : token)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

UserInfo UserInfo::fromJson(const json::value &v) {
    const auto *o = v.if_object();
    if (!o)
        throw JsonTypeError("UserInfo: expected an object");
    return fromJson(*o);
}

UserInfo UserInfo::fromJson(const json::object &o) {
    UserInfo u;
    const auto id = text(o, "id");
    if (!id)
        throw JsonTypeError("UserInfo: id is required");
    u.id = *id;
    u.role = text(o, "role");
    u.accessToken = text(o, "accessToken");
    if (u.accessToken && !isUsableToken(*u.accessToken))
        throw JsonTypeError("UserInfo: accessToken holds control characters");
    u.employeeName = text(o, "employeeName");
    u.headImgUrl = text(o, "headImgUrl");
    u.orderReceivingStatus = text(o, "orderReceivingStatus").value_or(QStringLiteral("1"));
    u.description = text(o, "description");
    u.mobile = text(o, "mobile");
    u.isRealNameAuthentication = text(o, "isRealNameAuthentication").value_or(QStringLiteral("0"));
    const auto *push = jsonutil::member(o, "pushFlag").if_string();
    u.pushFlag = !(push && *push == "1");
    u.practiceYear = text(o, "practiceYear");
    u.serviceAreas = text(o, "serviceAreas");
    u.serviceAreasName = text(o, "serviceAreasName");
    return u;
}

json::object UserInfo::toJson() const {
    json::object o;
    o["id"] = jsonutil::fromQString(id);
    o["accessToken"] = jsonutil::toJson(accessToken);
    o["employeeName"] = jsonutil::toJson(employeeName);
    o["headImgUrl"] = jsonutil::toJson(headImgUrl);
    o["mobile"] = jsonutil::toJson(mobile);
    o["description"] = jsonutil::toJson(description);
    o["orderReceivingStatus"] = jsonutil::fromQString(orderReceivingStatus);
    o["role"] = jsonutil::toJson(role);
    o["isRealNameAuthentication"] = jsonutil::fromQString(isRealNameAuthentication);
    o["pushFlag"] = pushFlag;
    o["practiceYear"] = jsonutil::toJson(practiceYear);
    o["serviceAreas"] = jsonutil::toJson(serviceAreas);
    o["serviceAreasName"] = jsonutil::toJson(serviceAreasName);
    return o;
}
