#pragma once
// One row of the review list, as the external-mediation review list and the review record of an
// external-mediation case carry it.
#include "model/entity/case_review_status.h"
#include "util/json.h"

#include <QString>
#include <optional>

struct CaseReviewItemData {
    std::optional<QString> id; // the id by which the review detail loads the report
    std::optional<QString> debtorName;
    std::optional<QString> stageText;
    std::optional<CaseReviewStatus> reviewStatus;

    // Every key must hold a text or null; "caseId", "reviewTime", "createTime" and "cancelTime"
    // are checked and dropped.
    static CaseReviewItemData fromJson(const json::object &o);
};
