#pragma once
// The money pages of the personal centre: fee bills by case, other fee items, payable bills and
// their invoice, cash-out records and the bill ranking.
#include "model/entity/bill_info.h"
#include "net/api/http_response.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

struct OpenInvoiceParams {
    std::optional<QString> courierNote;
    std::optional<QString> id;
    std::optional<QString> invoice;
    std::optional<QString> invoiceName;
    std::optional<QString> invoiceType;
};

class WithdrawalApplyService {
public:
    QCoro::Task<QList<BillDetailListItem>> getBillDetailList(std::optional<QString> debtorName, int pageNumber) const;
    QCoro::Task<WithdrawBillOtherInfo> getOtherCashLog(int pageNumber, int pageSize) const;
    QCoro::Task<QList<PayAbleBill>> getPayAbleList(int pageNumber) const;
    QCoro::Task<HttpResponse> openInvoice(OpenInvoiceParams params) const;
    QCoro::Task<QList<WithdrawalBillInfo>> getCashLog(int pageNumber) const;
    QCoro::Task<QList<OrganBillRankInfo>> getOrganBillRank() const;
};

WithdrawalApplyService &withdrawalApplyService();
