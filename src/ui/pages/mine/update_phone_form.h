#pragma once
// What the two steps of the change of mobile number share: a number field, a code field with its
// "获取验证码" button, one button at the foot, and a model of the page's own (so a code id never
// passes from one step to the other). Each step says what its checks are and what its button does.
#include <QCoroTask>
#include <QWidget>

class AppBottomButton;
class QLineEdit;
class SmsCodeBtn;
class TitleTextFieldItem;
class UpdatePhoneModel;

class UpdatePhoneForm : public QWidget {
    Q_OBJECT
public:
    ~UpdatePhoneForm() override;

    UpdatePhoneModel *model() const { return _model; }
    QLineEdit *numberField() const;
    QLineEdit *codeField() const;
    SmsCodeBtn *smsButton() const { return _sms; }
    AppBottomButton *submitButton() const { return _submit; }

protected:
    UpdatePhoneForm(const QString &numberTitle, bool numberEditable, const QString &number, const QString &buttonText,
                    QWidget *parent);

    // The failed check's text before a code is asked for (code null) or before the button's action.
    virtual std::optional<QString> check(const std::optional<QString> &code) const = 0;
    // What the button does once the checks passed (the busy indicator is up meanwhile).
    virtual QCoro::Task<void> submitChecked(QString number, QString code) = 0;

private:
    QCoro::Task<bool> sendSmsCode();
    QCoro::Task<void> submit();

    UpdatePhoneModel *_model;
    TitleTextFieldItem *_number;
    TitleTextFieldItem *_code;
    SmsCodeBtn *_sms;
    AppBottomButton *_submit;
    bool _sending = false;
    bool _submitting = false;
};
