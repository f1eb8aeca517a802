#pragma once
// The platform's cooperation cases, 20 a page: what the case tab shows a user without an
// organisation.
#include "model/entity/information_info.h"
#include "view_model/base/base_refresh_list_model.h"

class VirtualCaseModel : public BaseRefreshListModel<CooperationCase> {
    Q_OBJECT
public:
    using BaseRefreshListModel<CooperationCase>::BaseRefreshListModel;

protected:
    QCoro::Task<QList<CooperationCase>> loadData(int pageNum) override;
};
