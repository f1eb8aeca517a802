/*
 * Reads mediation records from parsed JSON: list rows, the page holding them, a case in full and a
 * step of its history. Status codes pass through getMediateStatus or caseReviewStatusFromCode, so
 * the structs hold enum values and not raw codes. The detail and the history step share
 * optRepayment for their nested repayment and listOf for their files. Nothing here is written back
 * to JSON.
 */
#include "model/entity/mediate_info.h"
#include "model/entity/record_reading.h"

using namespace recordjson;

namespace {
// Keeps "no repayment" apart from a repayment with default fields: without an object under the key
// the result is empty.
std::optional<RepaymentInfo> optRepayment(const json::object &o, const char *key) {
    if (const auto m = optObject(o, key))
        return RepaymentInfo::fromJson(*m);
    return std::nullopt;
}
} // namespace

MediateInfo MediateInfo::fromJson(const json::object &o) {
    MediateInfo r;
    r.caseId = text(o, "caseId");
    r.creditorName = optText(o, "creditorName");
    r.debtorName = optText(o, "debtorName");
    r.jurisdictions = optText(o, "jurisdictions");
    r.disposalAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "disposalAmount"));
    // The result is dropped because the row has no field for it. All such a call can still do is
    // fail the read, as with the two unassigned optText calls below.
    JsonTransformUtil::parseDouble(jsonutil::member(o, "adjustmentFee"));
    r.incentiveAmount = JsonTransformUtil::parseDoubleOrNull(jsonutil::member(o, "incentiveAmount"));
    r.reviewStatus = caseReviewStatusFromCode(optText(o, "reviewStatus"));
    r.mediateId = text(o, "mediateId");
    optText(o, "caseOfAction");
    r.mediationStatus = getMediateStatus(optText(o, "mediationStatus"));
    optText(o, "contractFileId");
    return r;
}

MediateInfoResponse MediateInfoResponse::fromJson(const json::object &o) {
    MediateInfoResponse r;
    r.content = listOf<MediateInfo>(o, "content");
    JsonTransformUtil::parseInt(jsonutil::member(o, "totalElements"));
    return r;
}

MediateInfoDetail MediateInfoDetail::fromJson(const json::object &o) {
    MediateInfoDetail r;
    r.mediateId = optText(o, "mediateId");
    // Gets o itself and not a member of it, so an error thrown in there ends this read before the
    // keys below are looked at.
    r.caseInfo = CaseInfoDetail::fromJson(o);
    r.caseId = optText(o, "caseId");
    r.caseNo = optText(o, "caseNo");
    r.creditorName = optText(o, "creditorName");
    r.debtorName = optText(o, "debtorName");
    r.note = optText(o, "note");
    r.mediateDate = optText(o, "mediateDate");
    r.mediateStage = getMediateStatus(optText(o, "mediateStage"));
    r.sueAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "sueAmount"));
    r.contractFileId = optText(o, "contractFileId");
    r.disposalMode = optText(o, "disposalMode");
    r.reviewStatus = caseReviewStatusFromCode(optText(o, "reviewStatus"));
    r.reviewTime = optText(o, "reviewTime");
    optText(o, "mediatorName");
    r.reviewExplain = optText(o, "reviewExplain");
    r.createTime = optText(o, "createTime");
    r.isLitigation = flag(o, "isLitigation");
    r.isComplete = flag(o, "isComplete");
    r.fileIds = listOf<FileUploadInfo>(o, "fileIds");
    r.repaymentInfoEntity = optRepayment(o, "repaymentInfoEntity");
    return r;
}

// The three ids are read without being stored. The flag expanded is page state that does not come
// from the JSON, so each step starts collapsed.
CaseMediateDealTimeLine CaseMediateDealTimeLine::fromJson(const json::object &o) {
    CaseMediateDealTimeLine r;
    optText(o, "id");
    optText(o, "caseId");
    optText(o, "caseNo");
    r.note = optText(o, "note");
    r.mediationStatus = getMediateStatus(optText(o, "mediationStatus"));
    r.createTime = optText(o, "createTime");
    r.reviewDate = optText(o, "reviewDate");
    r.approved = caseReviewStatusFromCode(optText(o, "approved"));
    r.mediatorName = optText(o, "mediatorName");
    r.mediationDate = optText(o, "mediationDate");
    r.repaymentInfoEntity = optRepayment(o, "repaymentInfoEntity");
    r.fileIds = listOf<FileUploadInfo>(o, "fileIds");
    return r;
}
