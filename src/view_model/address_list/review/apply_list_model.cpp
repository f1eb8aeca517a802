/*
 * Lists the applications for a keyword and sends the decision on one of them through
 * runModelAction. Neither an empty keyword nor an empty id reaches the service.
 */
#include "view_model/address_list/review/apply_list_model.h"

#include "net/service/address_service.h"
#include "view_model/base/model_action.h"

#include <QPointer>

ApplyListModel::ApplyListModel(QObject *parent) : BaseRefreshListSearchModel<EmpApplyItem>(parent) {}

QCoro::Task<QList<EmpApplyItem>> ApplyListModel::loadData(int pageNum, QString keyword) {
    if (pageNum > 1 || keyword.isEmpty())
        co_return QList<EmpApplyItem>();
    co_return co_await addressService().getNewApplyData(keyword);
}

QCoro::Task<bool> ApplyListModel::handleApply(std::optional<QString> id, bool approve, QString remark) {
    if (!id || id->isEmpty())
        co_return false;
    const QString status = approve ? QStringLiteral("1") : QStringLiteral("2");
    // A remark passed along with an approval is replaced by an empty text.
    co_return co_await runModelAction(this, addressService().handleApply(id, status, approve ? QString() : remark));
}
