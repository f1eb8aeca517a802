#pragma once
// The user's fee bills grouped by case, searched by the defendant's name, 20 cases a page.
#include "model/entity/bill_info.h"
#include "view_model/base/base_refresh_list_search_model.h"

class BillDetailListModel : public BaseRefreshListSearchModel<BillDetailListItem> {
    Q_OBJECT
public:
    using BaseRefreshListSearchModel<BillDetailListItem>::BaseRefreshListSearchModel;

protected:
    QCoro::Task<QList<BillDetailListItem>> loadData(int pageNum, QString keyword) override;
};
