/*
 * Supplies the call that fetches one join application, and adds cancelling and applying again.
 * Applying again depends on a finished load, as the organisation id comes from info().
 */
#include "view_model/address_list/review/apply_join_company_review_model.h"

#include "net/service/address_service.h"

QCoro::Task<CompanyJoinReviewInfoDetail> ApplyJoinCompanyReviewModel::fetch(QString infoId) {
    // The service's task is passed on unawaited, so its failure reaches whoever awaits it.
    return addressService().getCompanyJoinReviewDetail(infoId);
}

QCoro::Task<bool> ApplyJoinCompanyReviewModel::cancelApplication(QString infoId) {
    return runModelAction(this, addressService().cancelApplyJoinCompany(infoId));
}

QCoro::Task<bool> ApplyJoinCompanyReviewModel::joinCompany() {
    const auto &loaded = info();
    if (!loaded || !loaded->companyId || loaded->companyId->isEmpty()) {
        co_return false;
    }
    co_return co_await runModelAction(this, addressService().applyJoinCompany(*loaded->companyId));
}
