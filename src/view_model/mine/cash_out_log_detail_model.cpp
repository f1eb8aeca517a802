/*
 * Passes on the bill list of one answered page; a failed request throws through to the caller.
 */
#include "view_model/mine/cash_out_log_detail_model.h"

#include "net/service/withdrawal_apply_service.h"

QCoro::Task<QList<ExpenditureBill>> CashOutLogDetailModel::loadData(int pageNum) {
    const WithdrawBillOtherInfo page = co_await withdrawalApplyService().getOtherCashLog(pageNum, kPageSize);
    co_return page.billList;
}
