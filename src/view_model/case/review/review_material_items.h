#pragma once
// The rows that show a submitted progress report: label and value lines, then an attachment label
// and the attachment thumbnails. Stateless builders over the report's records, shared by the review
// detail and the case histories; the widgets only lay the rows out.
#include "model/entity/case_litigation_status.h"
#include "model/entity/case_mediate_status.h"
#include "model/entity/case_review_info.h"
#include "model/entity/case_review_execution_info.h"
#include "model/entity/case_review_litigation_info.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"

#include <QList>
#include <QString>
#include <optional>

struct ReviewMaterialRow {
    enum class Kind {
        text,            // a grey label and a black value on one line
        attachmentLabel, // a full-width line with the label alone
        files,           // the thumbnails of `files`
        space            // an empty place holding the line
    };
    Kind kind = Kind::text;
    QString label;
    QString value;
    QList<FileUploadInfo> files;
    bool small = false; // 12 pt instead of 13 pt
};
using ReviewMaterialRows = QList<ReviewMaterialRow>;

namespace reviewformat {
// "<number>元" in the shortest decimal form that reads back the same; a whole amount keeps ".0".
QString decimalAmount(double amount);
// "<number>元" as the record holds the number: an integer without a point.
QString jsonAmount(const JsonNumber &amount);
// Litigation: "分期还款/<n>期", "一次性还款/1期"; empty without a record.
QString instalmentFormA(const std::optional<RepaymentInfo> &repayment);
// Mediation: "分<n>期还款", "一次性还款"; empty without a record.
QString instalmentFormB(const std::optional<RepaymentInfo> &repayment);
} // namespace reviewformat

// The litigation stage of a report, or none when its code is outside the litigation table: such a
// report must not be shown as, or withdrawn on, the pending stage its code falls back to.
std::optional<LitigationStatus> knownLitigationStage(const CaseReviewInfo &info);

ReviewMaterialRows buildLitigationReviewInfoItems(const std::optional<CaseReviewExecutionInfo> &execution,
                                                  const std::optional<CaseReviewLitigationInfo> &litigation,
                                                  const std::optional<RepaymentInfo> &repayment,
                                                  std::optional<LitigationStatus> stage);
ReviewMaterialRows buildLitigationReviewFileItems(const std::optional<QList<FileUploadInfo>> &files,
                                                  std::optional<LitigationStatus> stage);
ReviewMaterialRows buildMediateReviewMaterialItems(const std::optional<QString> &mediationTime,
                                                   const std::optional<QString> &result,
                                                   const std::optional<RepaymentInfo> &repayment,
                                                   std::optional<MediateStatus> stage, bool small = false);
ReviewMaterialRows buildMediateReviewFileItems(const QList<FileUploadInfo> &files, std::optional<MediateStatus> stage);
ReviewMaterialRows buildExternalMediateReviewMaterialItems(const CaseReviewInfo &report);
ReviewMaterialRows buildExternalMediationReviewFileItems(const QList<FileUploadInfo> &files);

// The attachment label of a litigation stage.
QString litigationAttachmentLabel(LitigationStatus stage);
