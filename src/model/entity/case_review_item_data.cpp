#include "model/entity/case_review_item_data.h"
#include "model/entity/record_reading.h"

using namespace recordjson;

CaseReviewItemData CaseReviewItemData::fromJson(const json::object &o) {
    CaseReviewItemData r;
    r.id = optText(o, "id");
    optText(o, "caseId");
    r.debtorName = optText(o, "debtorName");
    r.reviewStatus = caseReviewStatusFromCode(optText(o, "reviewStatus"));
    const auto stage = optText(o, "caseStage");
    // External mediation ends in "391" (completed) or "392" (closed); every other stage is open.
    r.stageText = codeIs(stage, "391") || codeIs(stage, "392") ? QStringLiteral("已完成") : QStringLiteral("调解中");
    optText(o, "reviewTime");
    optText(o, "createTime");
    optText(o, "cancelTime");
    return r;
}
