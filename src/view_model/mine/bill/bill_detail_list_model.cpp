#include "view_model/mine/bill/bill_detail_list_model.h"

#include "net/service/withdrawal_apply_service.h"

QCoro::Task<QList<BillDetailListItem>> BillDetailListModel::loadData(int pageNum, QString keyword) {
    // The keyword goes as typed; an empty field searches with the empty text.
    return withdrawalApplyService().getBillDetailList(keyword.isNull() ? QStringLiteral("") : keyword, pageNum);
}
