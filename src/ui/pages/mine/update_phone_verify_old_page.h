#pragma once
// The first step of the change of mobile number: a code sent to the current number proves the user
// holds it; then the second step opens in this side window's place.
#include "ui/pages/mine/update_phone_form.h"

class UpdatePhoneVerifyOldPage : public UpdatePhoneForm {
    Q_OBJECT
public:
    explicit UpdatePhoneVerifyOldPage(QWidget *parent = nullptr);

protected:
    std::optional<QString> check(const std::optional<QString> &code) const override;
    QCoro::Task<void> submitChecked(QString number, QString code) override;
};
