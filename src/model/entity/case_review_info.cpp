#include "model/entity/case_review_info.h"
#include "model/entity/record_reading.h"
#include "model/entity/field_reader.h"

using namespace recordjson;

namespace {
// A fallback key is asked only when the first key holds null or nothing.
std::optional<QString> optTextOr(const json::object &o, const char *key, const char *fallback) {
    const auto first = optText(o, key);
    return first ? first : optText(o, fallback);
}

const char *presentKey(const json::object &o, const char *key, const char *fallback) {
    return jsonutil::member(o, key).is_null() ? fallback : key;
}

template <typename T>
std::optional<T> optRecord(const json::object &o, const char *key) {
    if (const auto m = optObject(o, key))
        return T::fromJson(*m);
    return std::nullopt;
}
} // namespace

CaseReviewInfo CaseReviewInfo::fromJson(const json::object &o) {
    CaseReviewInfo r;
    r.id = optTextOr(o, "id", "reviewerId");
    r.caseId = optText(o, "caseId");
    optText(o, "caseNo");
    const auto stage = optText(o, "caseStage");
    r.caseStageCode = stage;
    r.caseStage = getLitigationStatus(stage);
    r.externalMediationStatus = getExternalMediationStatus(stage);
    r.reviewStatus = caseReviewStatusFromCode(optText(o, "reviewStatus"));
    r.reviewExplain = optText(o, "reviewExplain");
    r.reviewTime = optText(o, "reviewTime");
    r.cancelTime = optText(o, "cancelTime");
    optText(o, "reviewerName");
    r.createTime = optText(o, "createTime");
    optText(o, "taskId");
    r.debtorName = optText(o, "debtorName");
    r.lawyerName = optTextOr(o, "lawyerName", "applierName");
    for (const char *key : {"waitingTime", "caseManager"})
        optText(o, key);
    r.judgmentResult = fieldread::isCode(o, "judgmentResult", "1");
    for (const char *key : {"oldDelegationEndTime", "delegationEndTime"})
        optText(o, key);
    r.litigationEntity = optRecord<CaseReviewLitigationInfo>(o, "litigationEntity");
    r.caseExecutionEntity = optRecord<CaseReviewExecutionInfo>(o, "caseExecutionEntity");
    r.repaymentInfo = optRecord<RepaymentInfo>(o, presentKey(o, "repaymentInfo", "repaymentInfoEntity"));
    r.repaymentRecord = optRecord<RepaymentInfo>(o, "repaymentRecord");
    r.annexEntityList = listOf<FileUploadInfo>(o, "annexEntityList");
    return r;
}

CaseReviewInfo CaseReviewInfo::fromMediateDetail(const MediateInfoDetail &detail) {
    CaseReviewInfo r;
    r.id = detail.mediateId;
    r.reviewStatus = detail.reviewStatus;
    r.reviewTime = detail.reviewTime;
    r.createTime = detail.createTime;
    r.reviewExplain = detail.reviewExplain;
    r.mediateDetail = std::make_shared<const MediateInfoDetail>(detail);
    r.repaymentInfo = detail.repaymentInfoEntity;
    // QList shares its data: the record and the detail hold the same file list until one changes.
    r.annexEntityList = detail.fileIds;
    return r;
}

QString CaseReviewInfo::getStatusDesc() const {
    if (caseStage == LitigationStatus::judgment)
        return judgmentResult ? QStringLiteral("胜诉判决") : QStringLiteral("败诉判决");
    return getLitigationStatusDescription(caseStage);
}

CaseReviewInfoResponse CaseReviewInfoResponse::fromJson(const json::object &o) {
    CaseReviewInfoResponse r;
    r.content = listOf<CaseReviewInfo>(o, "content");
    JsonTransformUtil::parseInt(jsonutil::member(o, "totalElements"));
    return r;
}

CaseReviewCountInfo CaseReviewCountInfo::fromJson(const json::object &o) {
    CaseReviewCountInfo r;
    r.reviewStatus = caseReviewStatusFromCode(optText(o, "reviewStatus"));
    r.number = JsonTransformUtil::parseInt(jsonutil::member(o, "number"));
    return r;
}
