#pragma once
// The change of the login number, in two steps that each have a model of their own: the code sent to
// the current number proves the user holds it, then a code sent to the new number goes with the
// change. `msgId` is the id of the last code this model asked for; it travels back with the code the
// user typed, so a code id never passes from one step to the other.
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>

class UpdatePhoneModel : public BaseModel {
    Q_OBJECT
public:
    explicit UpdatePhoneModel(QObject *parent = nullptr);

    const std::optional<QString> &msgId() const { return _msgId; }

    // Asks for an SMS code to `mobile`; true when one was sent. A failure shows the error's text as a
    // plain toast and leaves no code id.
    QCoro::Task<bool> sendSmsCode(QString mobile);
    // Asks whether `code` is the code last sent by this model; "验证码错误" without a request when none
    // was sent.
    QCoro::Task<bool> invalidSmsCode(QString code);
    // Changes the login number to `mobile`, proved by `code`; "验证码错误" without a request when no
    // code was sent.
    QCoro::Task<bool> updatePhone(QString mobile, QString code);

    // The checks the two pages make before they send anything, in their order; the text of the
    // first that fails, or nothing.
    // Step 1, before asking for a code (needsCode false) and before "下一步" (needsCode true).
    static std::optional<QString> checkCurrentNumber(const QString &number, const QString &userMobile,
                                                     const std::optional<QString> &code = std::nullopt);
    // Step 2, before asking for a code (code null) and before "确定".
    static std::optional<QString> checkNewNumber(const QString &number, const std::optional<QString> &code = std::nullopt);

private:
    bool failed(std::exception_ptr error);

    std::optional<QString> _msgId;
    std::uint64_t _sendRun = 0;
};
