#pragma once
// The registration page: name, mobile number, picture code, SMS code, an optional organisation ID and
// the acceptance of the agreements.
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/login/login_model.h"

class MyButton;
class MyTextField;
class QAbstractButton;
class LinkText;

class RegisterPage : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPage(QWidget *parent = nullptr);
    LoginModel *model() const { return _provider->model(); }
    MyTextField *nameField() const { return _name; }
    MyTextField *mobileField() const { return _mobile; }
    MyTextField *imgCodeField() const { return _imgCode; }
    MyTextField *smsField() const { return _sms; }
    MyTextField *organField() const { return _organ; }
    MyButton *registerButton() const { return _submit; }
    QAbstractButton *agreeMarker() const { return _marker; }
    QList<LinkText *> agreementLinks() const { return _links; }

private:
    QCoro::Task<bool> requestSms();
    QCoro::Task<void> onRegister();
    QCoro::Task<void> queryOrgan();
    void refresh();

    ProviderWidget<LoginModel> *_provider;
    MyTextField *_name = nullptr;
    MyTextField *_mobile = nullptr;
    MyTextField *_imgCode = nullptr;
    MyTextField *_sms = nullptr;
    MyTextField *_organ = nullptr;
    MyButton *_submit = nullptr;
    QAbstractButton *_marker = nullptr;
    QList<LinkText *> _links;
};
