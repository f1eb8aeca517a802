#pragma once
// The signed-in user. Stored without his access token (which the credential store keeps).
#include "util/json.h"

#include <QString>
#include <optional>

struct UserInfo {
    QString id;
    std::optional<QString> accessToken;
    std::optional<QString> employeeName;
    std::optional<QString> headImgUrl;
    std::optional<QString> mobile;
    QString orderReceivingStatus = QStringLiteral("1");     // "1" taking orders, "2" not
    std::optional<QString> role;
    std::optional<QString> description;
    QString isRealNameAuthentication = QStringLiteral("0"); // "1" real-name verified
    bool pushFlag = true;                                   // news pushing on; the platform sends "1" for off
    std::optional<QString> practiceYear;
    std::optional<QString> serviceAreas;
    std::optional<QString> serviceAreasName;

    // Whether a token can stand in a request header: no control characters (a CR or LF would start
    // a header of its own in every request that carries it).
    static bool isUsableToken(QStringView token);

    // Throws JsonTypeError when "id" is not a text or a text key holds another kind, and for an
    // "accessToken" that is not isUsableToken (a sign-in with such a token is refused).
    static UserInfo fromJson(const json::object &o);
    static UserInfo fromJson(const json::value &v); // also throws when v is no object

    // All thirteen keys, "pushFlag" as a JSON boolean, nulls included.
    json::object toJson() const;

    bool operator==(const UserInfo &) const = default;
};
