/*
 * Loads one application to create an organisation and cancels it on request. Each load takes a
 * number from _generation and only the newest may change the state, so a slow earlier reply cannot
 * replace a later one.
 */
#include "view_model/address_list/company_review_detail_model.h"

#include "net/service/address_service.h"

#include <QPointer>

QCoro::Task<void> CompanyReviewDetailModel::getReviewInfo(QString infoId) {
    QPointer<CompanyReviewDetailModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    std::exception_ptr failure;
    std::optional<CompanyReviewInfoDetail> loaded;
    try {
        loaded = co_await addressService().getCompanyReviewDetail(infoId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed() || generation != _generation)
        co_return;
    if (failure) {
        setError(failure);
        co_return;
    }
    _info = std::move(loaded);
    setIdle();
}

QCoro::Task<bool> CompanyReviewDetailModel::cancelCreateCompany(QString infoId) {
    QPointer<CompanyReviewDetailModel> self(this);
    try {
        co_await addressService().cancelCreateCompany(infoId);
        // The platform's acceptance is reported even if the model has gone by now.
        co_return true;
    } catch (...) {
        if (self && !isDisposed())
            showErrorToast(std::current_exception());
    }
    co_return false;
}
