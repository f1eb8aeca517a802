#pragma once
// The bills the platform still has to pay to the user's organisation, 20 a page.
#include "model/entity/bill_info.h"
#include "view_model/base/base_refresh_list_model.h"

class PayAbleListModel : public BaseRefreshListModel<PayAbleBill> {
    Q_OBJECT
public:
    using BaseRefreshListModel<PayAbleBill>::BaseRefreshListModel;

    // An invoice submission changed the bill at `index` (the list's own record was updated): notify.
    void billChanged() { notifyListeners(); }

protected:
    QCoro::Task<QList<PayAbleBill>> loadData(int pageNum) override;
};
