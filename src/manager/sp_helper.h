#pragma once
// Named access to the stored sign-in data and flags. Accessors based on "kUser" decode the stored
// text anew on each call; the access token comes from the credential store (held in memory).
#include "model/entity/company.h"
#include "model/entity/user_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class SpHelper {
public:
    // The preferences keys (this class owns the list).
    static inline const QString kUser = QStringLiteral("kUser");
    static inline const QString kUserAgree = QStringLiteral("kUserAgree");
    static inline const QString kSelectCompanyId = QStringLiteral("kSelectCompanyId");
    static inline const QString kCompanyList = QStringLiteral("kCompanyList");
    static inline const QString kNewsStatus = QStringLiteral("kNewsStatus");
    static inline const QString kDeviceId = QStringLiteral("kDeviceId");
    static inline const QString kLoginName = QStringLiteral("kLoginName");
    static inline const QString kThemeUserDarkMode = QStringLiteral("kThemeUserDarkMode");

    // The stored user, with the access token from the credential store (null when none); no
    // user when nothing is stored. A stored text that cannot be read as a user counts as no
    // user (said on the debug console) so the client can still start.
    static std::optional<UserInfo> getUserInfo();
    // The access token; the empty text when no user or no token is stored.
    static QString getUserToken();
    static QString getUserId();     // the empty text when no user
    static QString getUserMobile(); // the empty text when no user or no number

    // Stores the user under "kUser" with "accessToken" null and his token in the credential
    // store (a null or empty token removes it). The token takes effect on the next request at
    // once. Completes with true when both were stored.
    static QCoro::Task<bool> saveUser(UserInfo info);
    // saveUser with the two stores told apart: the user under "kUser" and the token in the keychain.
    struct SavedUser {
        bool user = false;
        bool token = false;
    };
    static QCoro::Task<SavedUser> storeUser(UserInfo info);
    // Removes "kUser" and the token; the per-mobile keys and flags stay.
    static QCoro::Task<bool> clearUser();

    static bool getUserAgree();
    static QCoro::Task<bool> setUserAgree();
    static bool getNewsStatus();
    static QCoro::Task<bool> setNewsStatus(bool on);
    static QString getLoginName();
    static QCoro::Task<bool> setLoginName(QString mobile);

    // Per-mobile keys: the prefix, "_" and the stored user's mobile number (nothing without one).
    static QString selectCompanyIdKey();
    static QString companyListKey();
    static QString getSelectCompanyId();
    static QCoro::Task<bool> setSelectCompanyId(QString id);
    // The cached organisation list of the stored user's number; empty when none was stored. A
    // stored list that cannot be read counts as none (said on the debug console): it is only a
    // cache of what the server sends again.
    static QList<Company> getCompanyList();
    static QCoro::Task<bool> setCompanyList(QList<Company> list);
};
