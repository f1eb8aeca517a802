#pragma once
// The devices the account signed in on recently: this client's own device first ("（本机）",
// "当前在线"), every other one with "删除", which asks to confirm before the record goes.
#include <QCoroTask>
#include <QWidget>

class LoginDeviceModel;
class QAbstractButton;
template <typename M>
class ProviderWidget;

class LoginDevicePage : public QWidget {
    Q_OBJECT
public:
    explicit LoginDevicePage(QWidget *parent = nullptr);

    LoginDeviceModel *model() const;
    // The "删除" of each shown row, in row order (null for the row that has none).
    QList<QAbstractButton *> deleteButtons() const;

private:
    QWidget *build(LoginDeviceModel *m);
    QCoro::Task<void> removeDevice(QString deviceId, QString brand);

    ProviderWidget<LoginDeviceModel> *_provider = nullptr;
    QList<QAbstractButton *> _deleteButtons;
    bool _removing = false;
};
