#include "model/entity/repayment_info.h"

using namespace recordjson;

namespace {
const PaymentModeRow *rowOf(std::optional<PaymentModeEnum> mode) {
    if (mode)
        for (const auto &row : kPaymentModeTable)
            if (row.value == *mode)
                return &row;
    return nullptr;
}

std::optional<PaymentModeEnum> paymentModeFromCode(const std::optional<QString> &code) {
    // No mode stays no mode: written back it must not turn into "5".
    if (!code)
        return std::nullopt;
    // Only the first four codes are looked for: "5" and any other text mean `other`.
    for (const auto &row : kPaymentModeTable)
        if (row.value != PaymentModeEnum::other && codeIs(code, row.code))
            return row.value;
    return PaymentModeEnum::other;
}
} // namespace

std::optional<QString> getPaymentModeEnumCode(std::optional<PaymentModeEnum> mode) {
    const auto *row = rowOf(mode);
    return row ? std::optional<QString>(QString::fromLatin1(row->code)) : std::nullopt;
}

QString getPaymentModeEnumDesc(std::optional<PaymentModeEnum> mode) {
    const auto *row = rowOf(mode);
    return row ? QString::fromUtf8(row->text) : QString();
}

RepaymentInfo RepaymentInfo::fromJson(const json::object &o) {
    RepaymentInfo r;
    textOrEmpty(o, "id");
    textOrEmpty(o, "caseId");
    r.caseNo = textOrEmpty(o, "caseNo");
    textOrEmpty(o, "projectId");
    textOrEmpty(o, "projectName");
    r.settleCertificateUrl = textOrEmpty(o, "settleCertificateUrl");
    r.repaymentAmount = number(o, "repaymentAmount", 0.0);
    textOrEmpty(o, "repaymentStatus");
    textOrEmpty(o, "repaymentStage");
    number(o, "disposalAmount", 0.0);
    textOrEmpty(o, "debtorName");
    r.instalmentCount = JsonTransformUtil::parseInt(jsonutil::member(o, "instalmentCount"));
    r.instalmentDate = JsonTransformUtil::parseInt(jsonutil::member(o, "instalmentDate"));
    r.agreedRepaymentAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "agreedRepaymentAmount"));
    JsonTransformUtil::parseDouble(jsonutil::member(o, "remainingAmount"));
    r.repaymentMode = isText(o, "repaymentMode", "2");
    r.creditorName = textOrEmpty(o, "creditorName");
    r.agreedRepaymentDate = optText(o, "agreedRepaymentDate");
    r.repaymentDate = optText(o, "repaymentDate");
    r.paymentMode = paymentModeFromCode(optText(o, "paymentMode"));
    r.repaymentCompanyName = optText(o, "repaymentCompanyName");
    r.paymentBankCardNo = optText(o, "paymentBankCardNo");
    return r;
}

json::object RepaymentInfo::toJson() const {
    json::object o;
    o["instalmentCount"] = instalmentCount;
    o["instalmentDate"] = instalmentDate;
    o["agreedRepaymentAmount"] = recordjson::toJson(agreedRepaymentAmount);
    o["agreedRepaymentDate"] = jsonutil::toJson(agreedRepaymentDate);
    o["settleCertificateUrl"] = jsonutil::fromQString(settleCertificateUrl);
    o["creditorName"] = jsonutil::fromQString(creditorName);
    o["repaymentAmount"] = recordjson::toJson(repaymentAmount);
    o["repaymentDate"] = jsonutil::toJson(repaymentDate);
    o["paymentBankCardNo"] = jsonutil::toJson(paymentBankCardNo);
    o["paymentMode"] = jsonutil::toJson(getPaymentModeEnumCode(paymentMode));
    o["repaymentMode"] = repaymentMode ? "2" : "1";
    o["repaymentCompanyId"] = jsonutil::toJson(repaymentCompanyId);
    o["repaymentCompanyName"] = jsonutil::toJson(repaymentCompanyName);
    o["repaymentChannel"] = jsonutil::toJson(repaymentChannel);
    return o;
}

RepaymentChannel RepaymentChannel::fromJson(const json::object &o) {
    RepaymentChannel r;
    r.partyACoId = textOrEmpty(o, "partyACoId");
    r.partyACoName = textOrEmpty(o, "partyACoName");
    r.partyBCoId = textOrEmpty(o, "partyBCoId");
    r.partyBCoName = textOrEmpty(o, "partyBCoName");
    r.repaymentCompanyId = textOrEmpty(o, "repaymentCompanyId");
    return r;
}

json::object RepaymentChannel::toJson() const {
    json::object o;
    o["partyACoId"] = jsonutil::fromQString(partyACoId);
    o["partyACoName"] = jsonutil::fromQString(partyACoName);
    o["partyBCoId"] = jsonutil::fromQString(partyBCoId);
    o["partyBCoName"] = jsonutil::fromQString(partyBCoName);
    o["repaymentCompanyId"] = jsonutil::fromQString(repaymentCompanyId);
    return o;
}
