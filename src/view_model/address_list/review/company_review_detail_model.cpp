#include "view_model/address_list/review/company_review_detail_model.h"

#include "net/service/address_service.h"

QCoro::Task<CompanyReviewInfoDetail> CompanyReviewDetailModel::fetch(QString infoId) {
    return addressService().getCompanyReviewDetail(infoId);
}

QCoro::Task<bool> CompanyReviewDetailModel::cancelCreateCompany(QString infoId) {
    return runModelAction(this, addressService().cancelCreateCompany(infoId));
}
