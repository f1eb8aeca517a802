/*
 * Pure predicates over the case's ids, review flag and stage that decide whether an update may be
 * opened and with which steps. They hold no state and can be called in any order. The list rule
 * combines ownership with the review flag, the case page rule combines the review flag with the
 * stage.
 */
#include "view_model/case/litigation/litigation_update_access.h"

namespace litigationaccess {

bool isOwnCase(const QString &userId, const std::optional<QString> &lawyerId,
               const std::optional<QString> &disposalLawyerId) {
    // Without this check an empty user id would equal a lawyer id stored as an empty string.
    if (userId.isEmpty())
        return false;
    return (lawyerId && *lawyerId == userId) || (disposalLawyerId && *disposalLawyerId == userId);
}

bool isFinalStage(LitigationStatus stage) {
    switch (stage) {
    case LitigationStatus::disagreeToRegister:
    case LitigationStatus::lawsuitRejected:
    case LitigationStatus::withdrawalOfNonRepayment:
    case LitigationStatus::withdrawalOfRepayment:
    case LitigationStatus::executionOfJudgment:
    case LitigationStatus::compromise:
    case LitigationStatus::notExecuteCase:
    case LitigationStatus::executionEnd:
    case LitigationStatus::executionRepayment:
        return true;
    // A stage not listed above counts as open, so a new closing stage must be added here.
    default:
        return false;
    }
}

// Both stages are also final in isFinalStage, so canUpdateLitigationCase is false whenever this is
// true.
bool resumesExecution(const std::optional<QString> &companyId, LitigationStatus stage) {
    return companyId && *companyId == QStringLiteral("1002") &&
           (stage == LitigationStatus::executionEnd || stage == LitigationStatus::executionRepayment);
}

std::optional<QList<LitigationStatus>> initStatusListFor(const std::optional<QString> &companyId,
                                                         LitigationStatus stage) {
    if (resumesExecution(companyId, stage))
        return QList<LitigationStatus>{LitigationStatus::executeCase};
    return std::nullopt;
}

bool mayUpdateFromList(const CaseInfo &row, const QString &userId) {
    return !row.reviewStatus && isOwnCase(userId, row.lawyerId, row.disposalLawyerId);
}

bool canUpdateLitigationCase(const CaseInfoDetail &info) { return !info.isReviewing && !isFinalStage(info.caseStage); }

} // namespace litigationaccess
