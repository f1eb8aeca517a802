/*
 * Loads one join application and lets the user cancel it or apply again to the same organisation.
 * joinCompany takes the organisation id from the record that getReviewInfo stored, so it sends
 * nothing until a load has succeeded.
 */
#include "view_model/address_list/apply_join_company_review_model.h"

#include "net/service/address_service.h"

#include <QPointer>

QCoro::Task<void> ApplyJoinCompanyReviewModel::getReviewInfo(QString infoId) {
    QPointer<ApplyJoinCompanyReviewModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    std::exception_ptr failure;
    std::optional<CompanyJoinReviewInfoDetail> loaded;
    try {
        loaded = co_await addressService().getCompanyJoinReviewDetail(infoId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The guard is tested first, as members may be read only while the model exists. With two
    // loads running, the first holds generation 1 while the counter stands at 2, so its reply or
    // error is dropped.
    if (!self || isDisposed() || generation != _generation)
        co_return;
    if (failure) {
        setError(failure);
        co_return;
    }
    _info = std::move(loaded);
    setIdle();
}

QCoro::Task<bool> ApplyJoinCompanyReviewModel::cancelApplication(QString infoId) {
    QPointer<ApplyJoinCompanyReviewModel> self(this);
    try {
        co_await addressService().cancelApplyJoinCompany(infoId);
        co_return true;
    } catch (...) {
        if (self && !isDisposed())
            showErrorToast(std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ApplyJoinCompanyReviewModel::joinCompany() {
    if (!_info || !_info->companyId || _info->companyId->isEmpty())
        co_return false;
    QPointer<ApplyJoinCompanyReviewModel> self(this);
    // Copied before the wait, since a load finishing meanwhile replaces _info.
    const QString companyId = *_info->companyId;
    try {
        co_await addressService().applyJoinCompany(companyId);
        co_return true;
    } catch (...) {
        if (self && !isDisposed())
            showErrorToast(std::current_exception());
    }
    co_return false;
}
