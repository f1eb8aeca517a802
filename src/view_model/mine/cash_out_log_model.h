#pragma once
// The withdrawal records, 20 a page, with the total income and the summary of the other settled fees.
#include "model/entity/bill_info.h"
#include "view_model/base/base_refresh_list_model.h"

#include <cstdint>
#include <optional>

class CashOutLogModel : public BaseRefreshListModel<WithdrawalBillInfo> {
    Q_OBJECT
public:
    using BaseRefreshListModel<WithdrawalBillInfo>::BaseRefreshListModel;

    double totalIncome() const { return _totalIncome; }
    const std::optional<WithdrawBillOtherInfo> &otherBills() const { return _otherBills; }
    // The summary block shows only for a loaded summary whose amount is not 0.
    bool showsOtherBills() const { return _otherBills && _otherBills->amount != 0.0; }

    // "累计账单：" writes the amount as a plain decimal that always has a fractional part (100.0).
    static QString plainAmount(double amount);

protected:
    // Asks for the page of records, the total and (for page 1) the summary at once. Only the
    // records' failure fails the page; a failed total or summary keeps the earlier value.
    QCoro::Task<QList<WithdrawalBillInfo>> loadData(int pageNum) override;

private:
    double _totalIncome = 0.0;
    std::optional<WithdrawBillOtherInfo> _otherBills;
    std::uint64_t _generation = 0;
};
