/*
 * Translates between external-mediation stages and their codes by scanning one shared table in
 * both directions, so a new stage needs only its enum value and a row there.
 */
#include "model/entity/external_mediation_status.h"
#include "model/entity/record_reading.h"

ExternalMediationStatus getExternalMediationStatus(const std::optional<QString> &code) {
    for (const auto &row : kExternalMediationStatusTable)
        if (recordjson::codeIs(code, row.code))
            return row.value;
    // Also the answer for null.
    return ExternalMediationStatus::defaultStatus;
}

std::optional<QString> getExternalMediationStatusCode(std::optional<ExternalMediationStatus> status) {
    // The row.code test skips the row without a code, so defaultStatus falls through to null
    // instead of yielding a present but null text.
    if (status)
        for (const auto &row : kExternalMediationStatusTable)
            if (row.value == *status && row.code)
                return QString::fromLatin1(row.code);
    return std::nullopt;
}
