/*
 * Decides from the case record alone whether a litigation case can be updated.
 */
#include "view_model/litigation/litigation_update_access.h"

bool canUpdateLitigationCase(const CaseInfoDetail &info) {
    if (info.isReviewing)
        return false;
    switch (info.caseStage) {
    case LitigationStatus::disagreeToRegister:
    case LitigationStatus::lawsuitRejected:
    case LitigationStatus::withdrawalOfNonRepayment:
    case LitigationStatus::withdrawalOfRepayment:
    case LitigationStatus::executionOfJudgment:
    case LitigationStatus::compromise:
    case LitigationStatus::notExecuteCase:
    case LitigationStatus::executionEnd:
    case LitigationStatus::executionRepayment:
        return false;
    // Stages not listed above count as updatable, so a new final stage has to be added to the
    // list.
    default:
        return true;
    }
}
