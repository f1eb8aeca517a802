#pragma once
// One submitted progress report with its review, as the review detail shows it, and its withdrawal.
#include "model/entity/case_review_info.h"
#include "view_model/case/case_handle_type.h"
#include "view_model/case/case_list_status.h"
#include "view_model/base/base_model.h"
#include "view_model/case/review/review_material_items.h"

#include <QCoroTask>
#include <cstdint>
#include <optional>

class CaseReviewModel : public BaseModel {
    Q_OBJECT
public:
    explicit CaseReviewModel(CaseHandleType handleType, QObject *parent = nullptr);

    CaseHandleType handleType() const { return _handleType; }
    const std::optional<CaseReviewInfo> &reviewInfo() const { return _reviewInfo; }

    // isFirst: busy, load, then idle or the error state. Otherwise the view state stays and an
    // error goes to the caller. A reply to a load older than the newest one is dropped.
    QCoro::Task<void> loadReviewInfo(QString id, bool isFirst = false);
    // Withdraws the report; true when the platform took it. A failure shows the error toast.
    QCoro::Task<bool> cancelReview();

private:
    QCoro::Task<std::optional<CaseReviewInfo>> fetch(QString id);

    CaseHandleType _handleType;
    std::optional<CaseReviewInfo> _reviewInfo;
    std::uint64_t _generation = 0;
};

// The report card's rows for a report of the section: data rows, then the attachments.
ReviewMaterialRows buildReviewDetailItems(CaseHandleType handleType, const CaseReviewInfo &info);
