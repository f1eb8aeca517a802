#include "manager/sp_helper.h"

#include "manager/storage_manager.h"

#include <QDebug>

namespace {
// The stored user as written, without the token; no user when absent or unreadable.
std::optional<UserInfo> storedUser() {
    try {
        const auto object = StorageManager::getObject(SpHelper::kUser);
        if (!object)
            return std::nullopt;
        return UserInfo::fromJson(*object);
    } catch (const std::exception &e) {
        // Said once per stored text, not on every read.
        static QString reported;
        const QString stored = StorageManager::getString(SpHelper::kUser);
        if (stored != reported) {
            reported = stored;
            qDebug().noquote() << "SpHelper: the stored user is unreadable (" << e.what() << "); treated as no user stored";
        }
        return std::nullopt;
    }
}
} // namespace

std::optional<UserInfo> SpHelper::getUserInfo() {
    auto user = storedUser();
    if (!user)
        return user;
    if (user->accessToken && !user->accessToken->isEmpty()) {
        // A token written into "kUser" is read with the user, then moves to the credential store.
        (void)saveUser(*user);
        return user;
    }
    const QString token = StorageManager::accessToken();
    user->accessToken = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
    return user;
}

QString SpHelper::getUserToken() {
    // Called for every request: the stored user is decoded only when its text has changed.
    if (StorageManager::isOpen()) {
        if (!StorageManager::contains(kUser))
            return {};
        static bool checked = false;
        static QString checkedText;
        static bool readable = false;
        const QString stored = StorageManager::getString(kUser);
        if (!checked || stored != checkedText) {
            checked = true;
            checkedText = stored;
            readable = storedUser().has_value();
        }
        if (!readable) {
            // A user that cannot be read is no user: his token goes out with no request, from the
            // first one on, and is forgotten here rather than when the user model comes.
            if (!StorageManager::accessToken().isEmpty()) {
                qDebug().noquote() << "SpHelper: the stored user is unreadable; its access token is removed";
                (void)StorageManager::removeAccessToken();
            }
            return {};
        }
    }
    return StorageManager::accessToken();
}

QString SpHelper::getUserId() {
    const auto user = storedUser();
    return user ? user->id : QString();
}

QString SpHelper::getUserMobile() {
    const auto user = storedUser();
    return user ? user->mobile.value_or(QString()) : QString();
}

QCoro::Task<bool> SpHelper::saveUser(UserInfo info) {
    const SavedUser saved = co_await storeUser(std::move(info));
    co_return saved.user && saved.token;
}

QCoro::Task<SpHelper::SavedUser> SpHelper::storeUser(UserInfo info) {
    const QString token = info.accessToken.value_or(QString());
    info.accessToken = std::nullopt;
    // The token first: a request sent meanwhile already carries it.
    auto tokenStored = StorageManager::putAccessToken(token);
    SavedUser saved;
    saved.user = co_await StorageManager::putObject(kUser, info.toJson());
    saved.token = co_await tokenStored;
    co_return saved;
}

QCoro::Task<bool> SpHelper::clearUser() {
    auto tokenRemoved = StorageManager::removeAccessToken();
    const bool userRemoved = co_await StorageManager::remove(kUser);
    const bool tokenOk = co_await tokenRemoved;
    co_return userRemoved && tokenOk;
}

bool SpHelper::getUserAgree() { return StorageManager::getBool(kUserAgree, false); }
QCoro::Task<bool> SpHelper::setUserAgree() { return StorageManager::putBool(kUserAgree, true); }
bool SpHelper::getNewsStatus() { return StorageManager::getBool(kNewsStatus, true); }
QCoro::Task<bool> SpHelper::setNewsStatus(bool on) { return StorageManager::putBool(kNewsStatus, on); }
QString SpHelper::getLoginName() { return StorageManager::getString(kLoginName); }
QCoro::Task<bool> SpHelper::setLoginName(QString mobile) { return StorageManager::putString(kLoginName, std::move(mobile)); }

QString SpHelper::selectCompanyIdKey() { return kSelectCompanyId + QLatin1Char('_') + getUserMobile(); }
QString SpHelper::companyListKey() { return kCompanyList + QLatin1Char('_') + getUserMobile(); }

QString SpHelper::getSelectCompanyId() { return StorageManager::getString(selectCompanyIdKey()); }
QCoro::Task<bool> SpHelper::setSelectCompanyId(QString id) {
    return StorageManager::putString(selectCompanyIdKey(), std::move(id));
}

QList<Company> SpHelper::getCompanyList() {
    QList<Company> companies;
    try {
        const auto stored = StorageManager::getObjectList(companyListKey());
        if (!stored)
            return companies;
        for (const auto &object : *stored)
            companies.append(Company::fromJson(object));
    } catch (const std::exception &e) {
        qDebug().noquote() << "SpHelper: the stored organisation list is unreadable (" << e.what()
                           << "); treated as none stored";
        companies.clear();
    }
    return companies;
}

QCoro::Task<bool> SpHelper::setCompanyList(QList<Company> list) {
    std::vector<json::object> objects;
    objects.reserve(std::size_t(list.size()));
    for (const auto &company : list)
        objects.push_back(company.toJson());
    return StorageManager::putObjectList(companyListKey(), std::move(objects));
}
