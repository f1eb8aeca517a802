#include "view_model/address_list/review/company_apply_model.h"

#include "net/service/address_service.h"

namespace {
QCoro::Task<void> collect(QCoro::Task<QList<CompanyReviewInfo>> task, QList<CompanyReviewInfo> *out,
                          std::exception_ptr *failure) {
    try {
        *out = co_await std::move(task);
    } catch (...) {
        if (!*failure)
            *failure = std::current_exception();
    }
}
} // namespace

QCoro::Task<QList<CompanyReviewInfo>> CompanyApplyModel::loadData() {
    // Locals only: the model may be gone when the answers arrive.
    QList<CompanyReviewInfo> created, joined;
    std::exception_ptr failure;
    auto createTask = collect(addressService().getCreateRecord(), &created, &failure);
    auto joinTask = collect(addressService().getApplyJoinRecord(), &joined, &failure);
    co_await std::move(createTask);
    co_await std::move(joinTask);
    if (failure)
        std::rethrow_exception(failure);
    co_return created + joined;
}
