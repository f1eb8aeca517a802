#pragma once
// The other settled fees, 20 a page: the fees of the summary "其他结算费用" of the withdrawal records.
#include "model/entity/bill_info.h"
#include "view_model/base/base_refresh_list_model.h"

class CashOutLogDetailModel : public BaseRefreshListModel<ExpenditureBill> {
    Q_OBJECT
public:
    using BaseRefreshListModel<ExpenditureBill>::BaseRefreshListModel;

protected:
    QCoro::Task<QList<ExpenditureBill>> loadData(int pageNum) override;
};
