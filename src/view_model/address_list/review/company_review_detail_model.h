#pragma once
// One application of the user to create an organisation: its loading and its cancellation.
#include "model/entity/company_review_info.h"
#include "view_model/address_list/review/review_detail_model.h"

class CompanyReviewDetailModel : public ReviewDetailModel<CompanyReviewInfoDetail> {
public:
    using ReviewDetailModel::ReviewDetailModel;

    // Status "3". True when the platform took it; a failure shows the error toast.
    QCoro::Task<bool> cancelCreateCompany(QString infoId);

protected:
    QCoro::Task<CompanyReviewInfoDetail> fetch(QString infoId) override;
};
