#pragma once
// The settings of the mine tab's "系统设置": the push switch, account security (change of mobile
// number, login devices, account cancellation), the cache, the agreements, the version and its check,
// the download page, and "退出登录".
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class RippleWidget;
class SwitchButton;
class SystemSettingsModel;
class MyButton;
template <typename M>
class ProviderWidget;

class SystemSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit SystemSettingPage(QWidget *parent = nullptr);

    SystemSettingsModel *model() const;
    SwitchButton *pushSwitch() const { return _switch; }
    RippleWidget *accountSecurityRow() const { return _securityRow; }
    RippleWidget *clearCacheRow() const { return _cacheRow; }
    RippleWidget *agreementRow() const { return _agreementRow; }
    RippleWidget *versionRow() const { return _versionRow; } // null on macOS
    RippleWidget *downloadRow() const { return _downloadRow; } // null on macOS
    QLabel *cacheTitle() const { return _cacheTitle; }
    QLabel *versionTitle() const { return _versionTitle; }
    QLabel *versionStatus() const { return _versionStatus; } // null on macOS
    MyButton *logoutButton() const { return _logout; }

private:
    void refresh(SystemSettingsModel *m);
    QCoro::Task<void> setNewsNotify(bool value);
    QCoro::Task<void> showAccountSecurityDialog();
    QCoro::Task<void> showClearCacheDialog();
    QCoro::Task<void> showPrivacyPolicyDialog();
    QCoro::Task<void> showUpdateDialog();
    void openDownloadPage();
    void logout();

    ProviderWidget<SystemSettingsModel> *_provider = nullptr;
    SwitchButton *_switch = nullptr;
    RippleWidget *_securityRow = nullptr;
    RippleWidget *_cacheRow = nullptr;
    RippleWidget *_agreementRow = nullptr;
    RippleWidget *_versionRow = nullptr;
    RippleWidget *_downloadRow = nullptr;
    QLabel *_cacheTitle = nullptr;
    QLabel *_versionTitle = nullptr;
    QLabel *_versionStatus = nullptr;
    MyButton *_logout = nullptr;
    bool _pushRunning = false;
    bool _clearing = false;
    bool _checking = false;
};
