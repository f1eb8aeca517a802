#pragma once
// The personal information page's model: its own copy of the signed-in user and his qualification.
// Each change is sent as the whole profile; the copy takes the change only once the platform
// accepted it, so a refused value never shows as if it were saved.
#include "model/entity/account_info.h"
#include "model/entity/address_info.h"
#include "model/entity/user_info.h"
#include "net/api/http_request.h"
#include "view_model/base/base_model.h"
#include "view_model/mine/view_data/receive_order_status.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

class InfoModel : public BaseModel {
    Q_OBJECT
public:
    explicit InfoModel(QObject *parent = nullptr);

    const UserInfo &userInfo() const { return _userInfo; }
    const std::optional<CertificationInfo> &certificationInfo() const { return _certificationInfo; }

    // Starts both loads and returns at once.
    void initData();
    // Refreshes the application's user, then takes his copy and notifies. Never fails.
    QCoro::Task<void> loadUserInfo();
    // The qualification; a failure keeps an empty record (no qualification). Notifies either way.
    QCoro::Task<void> loadAuthStatus();

    // Each sends the whole profile with one field changed; true when the platform accepted it.
    // A refusal shows its text and leaves the copy as it was.
    QCoro::Task<bool> upNickName(QString name);
    QCoro::Task<bool> upUserDesc(QString text);
    QCoro::Task<bool> upPracticeYear(QString code);
    QCoro::Task<bool> upReceiveStatus(ReceiveOrderStatus status);
    QCoro::Task<bool> upServiceArea(QList<AddressIds> areas, QString serviceAreas, QString serviceAreasName);
    // Checks the picture, then uploads it (reporting the upload's progress), then sends the profile.
    // A picture the client would not show is refused with its reason as a toast and sends nothing;
    // a failed upload sends nothing either.
    QCoro::Task<bool> upAvatar(QString path, ProgressCallback onSendProgress = {});

private:
    QCoro::Task<bool> updateUserInfo(UserInfo changed, std::optional<QList<AddressIds>> serviceAreaList = std::nullopt);
    void fail(std::exception_ptr error);

    UserInfo _userInfo;
    std::optional<CertificationInfo> _certificationInfo;
    std::uint64_t _userLoad = 0;
    std::uint64_t _authLoad = 0;
    std::uint64_t _userVersion = 0; // bumped whenever the copy changes
};
