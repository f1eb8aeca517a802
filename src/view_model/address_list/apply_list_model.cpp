/*
 * Fetches the applications for a keyword and sends the decision on one of them. An approval goes
 * out as "1" with an empty remark whatever the caller passed, a refusal as "2" with the remark as
 * given.
 */
#include "view_model/address_list/apply_list_model.h"

#include "net/service/address_service.h"

#include <QPointer>

ApplyListModel::ApplyListModel(QObject *parent) : BaseRefreshListSearchModel<EmpApplyItem>(parent) {}

QCoro::Task<QList<EmpApplyItem>> ApplyListModel::loadData(int pageNum, QString keyword) {
    // An empty keyword gives an empty list without a request, as does a page past the first.
    if (pageNum > 1 || keyword.isEmpty())
        co_return QList<EmpApplyItem>();
    co_return co_await addressService().getNewApplyData(keyword);
}

QCoro::Task<bool> ApplyListModel::handleApply(std::optional<QString> id, bool approve, QString remark) {
    if (!id || id->isEmpty())
        co_return false;
    QPointer<ApplyListModel> self(this);
    std::exception_ptr failure;
    try {
        co_await addressService().handleApply(id, approve ? QStringLiteral("1") : QStringLiteral("2"),
                                              approve ? QString() : remark);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        showErrorToast(failure);
        co_return false;
    }
    co_return true;
}
