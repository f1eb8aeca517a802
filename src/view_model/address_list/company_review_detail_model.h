#pragma once
// One application of the user to create an organisation: its loading and its cancellation.
#include "model/entity/company_review_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <cstdint>
#include <optional>

class CompanyReviewDetailModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;

    const std::optional<CompanyReviewInfoDetail> &info() const { return _info; }

    // Busy, then the application and idle, or the error state (info keeps what it held). A reply
    // to an older load is dropped.
    QCoro::Task<void> getReviewInfo(QString infoId);
    // Status "3". True when the platform took it; a failure shows the error toast.
    QCoro::Task<bool> cancelCreateCompany(QString infoId);

private:
    std::optional<CompanyReviewInfoDetail> _info;
    std::uint64_t _generation = 0;
};
