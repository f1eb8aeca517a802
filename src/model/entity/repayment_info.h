#pragma once
// The repayment data that progress reports send and case records read back, the way a payment was
// made, and the two organisations of a case's project that may receive repayments.
#include "model/entity/record_reading.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

enum class PaymentModeEnum { bank, weChat, alipay, cash, other };

struct PaymentModeRow {
    PaymentModeEnum value;
    const char *code;
    const char *text;
};

inline constexpr std::array<PaymentModeRow, 5> kPaymentModeTable{{
    {PaymentModeEnum::bank, "1", "银行转账"},
    {PaymentModeEnum::weChat, "2", "微信"},
    {PaymentModeEnum::alipay, "3", "支付宝"},
    {PaymentModeEnum::cash, "4", "现金"},
    {PaymentModeEnum::other, "5", "其他"},
}};

// "1" to "5"; null for no mode.
std::optional<QString> getPaymentModeEnumCode(std::optional<PaymentModeEnum> mode);
// The mode's text; the empty text for no mode.
QString getPaymentModeEnumDesc(std::optional<PaymentModeEnum> mode);

struct RepaymentInfo {
    QString caseNo;
    QString settleCertificateUrl;
    JsonNumber repaymentAmount = 0.0;  // the amount paid, in yuan, as sent
    qint64 instalmentCount = 0;
    qint64 instalmentDate = 0;         // the day of the month of the agreed repayment date
    JsonNumber agreedRepaymentAmount = qint64(0); // a double once read
    std::optional<QString> agreedRepaymentDate;
    bool repaymentMode = false;        // true: by instalments ("2"); false: one-off ("1")
    QString creditorName;
    std::optional<QString> repaymentCompanyId; // set by the forms, never read
    std::optional<QString> repaymentCompanyName;
    std::optional<QString> repaymentChannel;   // "1" party A, "2" party B; set by the forms
    std::optional<PaymentModeEnum> paymentMode;
    std::optional<QString> paymentBankCardNo;
    std::optional<QString> repaymentDate;

    static RepaymentInfo fromJson(const json::object &o);
    json::object toJson() const;
};

struct RepaymentChannel {
    QString partyACoId;
    QString partyACoName;
    QString partyBCoId;
    QString partyBCoName;
    QString repaymentCompanyId; // the receiving organisation; the forms overwrite it

    static RepaymentChannel fromJson(const json::object &o);
    json::object toJson() const;

    QStringList repaymentCompanyIds() const { return {partyACoId, partyBCoId}; }
    QStringList repaymentCompanyNames() const { return {partyACoName, partyBCoName}; }
    // Party A wins when both parties share the receiving id.
    QString repaymentValue() const { return repaymentCompanyId == partyACoId ? QStringLiteral("1") : QStringLiteral("2"); }
    QString repaymentCompany() const { return repaymentCompanyId == partyACoId ? partyACoName : partyBCoName; }
};
