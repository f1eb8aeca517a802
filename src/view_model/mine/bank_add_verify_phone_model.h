#pragma once
// The SMS check before a bank card is added: sends the code to the mobile number, counts 120 seconds
// down, and confirms a typed code together with the id of the SMS it answers.
//
// A code is confirmed only while a sent SMS is counting down, so the result never carries an empty
// SMS id: a failed request is shown and starts no countdown, and the button then offers a new request.
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QTimer>
#include <QVariantMap>
#include <optional>

class BankAddVerifyPhoneModel : public BaseModel {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 120;
    static constexpr int kCodeLength = 6;

    explicit BankAddVerifyPhoneModel(QString mobile, QObject *parent = nullptr);

    const QString &mobile() const { return _mobile; }
    int currTime() const { return _currTime; }
    bool isCounting() const { return _currTime > 0; }
    bool isRequesting() const { return _requesting; }
    const QString &smsId() const { return _smsId; }
    // "确认提交(118s)" while counting; "重新获取验证码" once at 0.
    QString buttonText() const;

    // Sends the code. On success keeps the SMS id and starts the countdown; a failure (or an answer
    // without an id) shows its message and leaves the countdown at 0. Nothing while a request runs.
    QCoro::Task<bool> requestCode();
    // While counting: {"smsCodeId", "smsCode"} for a code of six characters or more, else none.
    std::optional<QVariantMap> confirm(const QString &code) const;

    void dispose() override;

private:
    void tick();
    QString _mobile;
    QString _smsId;
    int _currTime = 0;
    bool _requesting = false;
    QTimer _timer;
};
