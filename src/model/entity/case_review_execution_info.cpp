#include "model/entity/case_review_execution_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

CaseReviewExecutionInfo CaseReviewExecutionInfo::fromJson(const json::object &o) {
    CaseReviewExecutionInfo r;
    // Identity of the case and lawyer: checked, not kept.
    for (const char *key : {"id", "caseId", "caseNo", "lawyerCoId", "lawyerCoName", "lawyerId", "lawyerName",
                            "lawyerIdCard", "lawyerPhone", "courtName", "courtAddress"})
        (void)optText(o, key);
    r.judgeName = optText(o, "judgeName");
    r.caseExecutionNo = optText(o, "caseExecutionNo");
    (void)optText(o, "applyDate");
    (void)optText(o, "refuseExecuteDate");
    r.refuseExecuteReason = optText(o, "refuseExecuteReason");
    r.settlementDate = optText(o, "settlementDate");
    r.executionFilingFee = lenientDouble(o, "executionFilingFee");
    r.executionRepaymentDate = optText(o, "executionRepaymentDate");
    (void)lenientDouble(o, "executionRepaymentAmount");
    r.executionEndDate = optText(o, "executionEndDate");
    for (const char *key : {"createTime", "modifyUserId", "modifyUserName", "modifyTime"})
        (void)optText(o, key);
    r.isRepayment = flag(o, "isRepayment");
    r.fileIds = recordList<FileUploadInfo>(o, "fileIds");
    return r;
}
