#pragma once
// The signed-in user, application-wide: read from the store when made, kept in memory for the
// pages, stored anew at every change (the access token only in the credential store), refreshed
// from the platform, signed in again quietly with the stored mobile number and the device id, and
// forgotten at sign-out.
#include "model/entity/user_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <cstdint>
#include <optional>

class UserModel : public BaseModel {
    Q_OBJECT
public:
    // Reads the stored user (with his token); the preferences store must be open.
    explicit UserModel(QObject *parent = nullptr);

    // The application's model, made on first use (after the store was opened) and kept until the
    // process ends.
    static UserModel &instance();

    const std::optional<UserInfo> &user() const { return _user; }
    bool isLogin() const { return _user.has_value(); }

    // Holds info, stores it and its push flag, then notifies. Storage failures are printed only.
    QCoro::Task<void> saveUser(UserInfo info);
    // Reloads the profile onto the held user (token and role stay) and stores it. False when signed
    // out, on any failure, and when the user was signed out or replaced while the request ran.
    QCoro::Task<bool> refreshUser();
    // The quiet re-login with the held user's mobile number and the device id. False when signed
    // out, on any failure (the stored user stays), and when a sign-in or sign-out happened while it
    // ran (a late reply never signs a user in again).
    QCoro::Task<bool> autoLogin();
    // Forgets the user and removes him and his token from the stores, then notifies.
    QCoro::Task<void> clearUser();

private:
    // The held user was read before the credential store's token had come (the client reads it
    // after its first frame): the token is filled in when it comes, so that storing the user
    // again keeps it.
    QCoro::Task<void> takeTokenWhenLoaded();

    std::optional<UserInfo> _user;
    std::uint64_t _userVersion = 0;  // bumped whenever the held user is replaced or forgotten
    std::uint64_t _lastRefresh = 0;  // the newest refreshUser
};
