#pragma once
// One application of the user to join an organisation: its loading, its cancellation and a new
// application to the same organisation after a refusal.
#include "model/entity/company_review_info.h"
#include "view_model/address_list/review/review_detail_model.h"

class ApplyJoinCompanyReviewModel : public ReviewDetailModel<CompanyJoinReviewInfoDetail> {
public:
    using ReviewDetailModel::ReviewDetailModel;

    // Status "8". True when the platform took it; a failure shows the error toast.
    QCoro::Task<bool> cancelApplication(QString infoId);
    // A new application to the loaded application's organisation; false without one (nothing sent).
    QCoro::Task<bool> joinCompany();

protected:
    QCoro::Task<CompanyJoinReviewInfoDetail> fetch(QString infoId) override;
};
