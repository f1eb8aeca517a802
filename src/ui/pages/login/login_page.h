/*
 * Declares the sign-in page, a thin view whose state lives in the model held by its provider; the
 * accessors hand out the parts of the form.
 */
#pragma once
// The login page: mobile number, picture code and SMS code; "注册" leads to the registration.
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/login/login_model.h"

class MyButton;
class MyTextField;
class LoginFrame;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
    LoginModel *model() const { return _provider->model(); }
    MyTextField *mobileField() const { return _mobile; }
    MyTextField *imgCodeField() const { return _imgCode; }
    MyTextField *smsField() const { return _sms; }
    MyButton *loginButton() const { return _login; }
    MyButton *registerButton() const { return _register; }
    LoginFrame *frame() const { return _frame; }

private:
    QCoro::Task<bool> requestSms();
    QCoro::Task<void> onLogin();
    void refresh();

    ProviderWidget<LoginModel> *_provider;
    // These stay null until the provider's builder has made the form. The widget tree owns what
    // they point at, so the page never deletes them itself.
    LoginFrame *_frame = nullptr;
    MyTextField *_mobile = nullptr;
    MyTextField *_imgCode = nullptr;
    MyTextField *_sms = nullptr;
    MyButton *_login = nullptr;
    MyButton *_register = nullptr;
};
