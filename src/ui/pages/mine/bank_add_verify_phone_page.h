#pragma once
// The SMS check before a bank card is added (route "bankCardAddVerifyPhone", argument: the mobile
// number). Sends the code when it opens; the button confirms a six-digit code while the countdown runs
// and asks for a new code once it ran out. Completes its route with {"smsCodeId", "smsCode"}.
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/bank_add_verify_phone_model.h"

#include <QWidget>

class MyAppBar;
class MyButton;
class SmsInputTextField;

class BankCardAddVerifyPhonePage : public QWidget {
    Q_OBJECT
public:
    explicit BankCardAddVerifyPhonePage(const QString &mobile, QWidget *parent = nullptr);
    BankAddVerifyPhoneModel *model() const { return _provider->model(); }
    SmsInputTextField *codeInput() const { return _code; }
    MyButton *button() const { return _button; }
    MyAppBar *appBar() const { return _bar; }
    void submit();

private:
    void refresh();
    ProviderWidget<BankAddVerifyPhoneModel> *_provider = nullptr;
    MyAppBar *_bar;
    SmsInputTextField *_code;
    MyButton *_button = nullptr;
};
