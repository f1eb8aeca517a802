#pragma once
// The second step of the change of mobile number: the new number and a code sent to it. On success
// the user is signed out and signs in again with the new number.
#include "ui/pages/mine/update_phone_form.h"

class UpdatePhoneVerifyNewPage : public UpdatePhoneForm {
    Q_OBJECT
public:
    explicit UpdatePhoneVerifyNewPage(QWidget *parent = nullptr);

protected:
    std::optional<QString> check(const std::optional<QString> &code) const override;
    QCoro::Task<void> submitChecked(QString number, QString code) override;
};
