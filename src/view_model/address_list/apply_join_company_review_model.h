#pragma once
// One application of the user to join an organisation: its loading, its cancellation and a new
// application to the same organisation after a refusal.
#include "model/entity/company_review_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <cstdint>
#include <optional>

class ApplyJoinCompanyReviewModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;

    const std::optional<CompanyJoinReviewInfoDetail> &info() const { return _info; }

    // Busy, then the application and idle, or the error state (info keeps what it held). A reply
    // to an older load is dropped.
    QCoro::Task<void> getReviewInfo(QString infoId);
    // Status "8". True when the platform took it; a failure shows the error toast.
    QCoro::Task<bool> cancelApplication(QString infoId);
    // A new application to the loaded application's organisation; false without one (nothing sent).
    QCoro::Task<bool> joinCompany();

private:
    std::optional<CompanyJoinReviewInfoDetail> _info;
    std::uint64_t _generation = 0;
};
