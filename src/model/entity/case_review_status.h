#pragma once
// The review state of a submitted progress report.
#include <QString>
#include <array>
#include <optional>

enum class CaseReviewStatus { underReview, passed, rejected, cancelled };

struct CaseReviewStatusRow {
    CaseReviewStatus value;
    const char *code;
    const char *name; // the text form, "CaseReviewStatus." + name
    const char *text; // as the review detail shows it
};

inline constexpr std::array<CaseReviewStatusRow, 4> kCaseReviewStatusTable{{
    {CaseReviewStatus::underReview, "0", "underReview", "审核中"},
    {CaseReviewStatus::passed, "1", "passed", "审核通过"},
    {CaseReviewStatus::rejected, "2", "rejected", "审核驳回"},
    {CaseReviewStatus::cancelled, "3", "cancelled", "已取消"},
}};

// The state whose code equals the text exactly; any other text and null give no state.
std::optional<CaseReviewStatus> caseReviewStatusFromCode(const std::optional<QString> &code);
// The code ("0" to "3"); null for no state (the review lists then send no filter).
std::optional<QString> caseReviewStatusCode(std::optional<CaseReviewStatus> status);
// "审核中", "审核通过", "审核驳回", "已取消"; the empty text for no state.
QString caseReviewStatusText(std::optional<CaseReviewStatus> status);
// "CaseReviewStatus.passed" and so on.
QString caseReviewStatusToString(CaseReviewStatus status);
