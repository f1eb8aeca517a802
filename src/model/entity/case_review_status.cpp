#include "model/entity/case_review_status.h"
#include "model/entity/record_reading.h"

namespace {
const CaseReviewStatusRow *rowOf(CaseReviewStatus status) {
    for (const auto &row : kCaseReviewStatusTable)
        if (row.value == status)
            return &row;
    return nullptr;
}
} // namespace

std::optional<CaseReviewStatus> caseReviewStatusFromCode(const std::optional<QString> &code) {
    for (const auto &row : kCaseReviewStatusTable)
        if (recordjson::codeIs(code, row.code))
            return row.value;
    return std::nullopt;
}

std::optional<QString> caseReviewStatusCode(std::optional<CaseReviewStatus> status) {
    const auto *row = status ? rowOf(*status) : nullptr;
    return row ? std::optional<QString>(QString::fromLatin1(row->code)) : std::nullopt;
}

QString caseReviewStatusText(std::optional<CaseReviewStatus> status) {
    const auto *row = status ? rowOf(*status) : nullptr;
    return row ? QString::fromUtf8(row->text) : QString();
}

QString caseReviewStatusToString(CaseReviewStatus status) {
    const auto *row = rowOf(status);
    return QStringLiteral("CaseReviewStatus.") + (row ? QString::fromLatin1(row->name) : QString());
}
