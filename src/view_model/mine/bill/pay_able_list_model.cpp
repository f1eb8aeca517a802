/*
 * Supplies the list base class with one page of payable bills.
 */
#include "view_model/mine/bill/pay_able_list_model.h"

#include "net/service/withdrawal_apply_service.h"

QCoro::Task<QList<PayAbleBill>> PayAbleListModel::loadData(int pageNum) {
    return withdrawalApplyService().getPayAbleList(pageNum);
}
