#pragma once
// The stages of an external-mediation case. "391" and "392" also occur in other stage tables;
// the key that carries a code decides which table it belongs to.
#include <QString>
#include <array>
#include <optional>

enum class ExternalMediationStatus { defaultStatus, repaymentAgreement, repayment, delay, completed, closed };

struct ExternalMediationStatusRow {
    ExternalMediationStatus value;
    const char *code; // nullptr for `defaultStatus`, which stands for every code not listed
};

inline constexpr std::array<ExternalMediationStatusRow, 6> kExternalMediationStatusTable{{
    {ExternalMediationStatus::defaultStatus, nullptr},
    {ExternalMediationStatus::repaymentAgreement, "381"},
    {ExternalMediationStatus::repayment, "383"},
    {ExternalMediationStatus::delay, "385"},
    {ExternalMediationStatus::completed, "391"},
    {ExternalMediationStatus::closed, "392"},
}};

// Never null: any code outside the table, the empty text and null give `defaultStatus`.
ExternalMediationStatus getExternalMediationStatus(const std::optional<QString> &code);
// The code; null for `defaultStatus` and for null.
std::optional<QString> getExternalMediationStatusCode(std::optional<ExternalMediationStatus> status);
