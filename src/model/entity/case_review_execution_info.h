#pragma once
// The enforcement data that a lawyer reported for a case step. Read only.
#include "model/entity/file_upload_info.h"

#include <QList>
#include <QString>
#include <optional>

struct CaseReviewExecutionInfo {
    std::optional<QString> judgeName;
    std::optional<QString> caseExecutionNo;
    std::optional<QString> refuseExecuteReason;
    std::optional<QString> settlementDate;
    double executionFilingFee = 0.0;
    std::optional<QString> executionRepaymentDate;
    std::optional<QString> executionEndDate;
    bool isRepayment = false;
    QList<FileUploadInfo> fileIds;

    static CaseReviewExecutionInfo fromJson(const json::object &o);
};
