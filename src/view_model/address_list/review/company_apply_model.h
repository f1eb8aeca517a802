#pragma once
// The user's applications to create or to join an organisation, in one list: the creation
// applications first, in the platform's order, then the join applications in theirs.
#include "model/entity/company_review_info.h"
#include "view_model/base/base_list_model.h"

class CompanyApplyModel : public BaseListModel<CompanyReviewInfo> {
public:
    using BaseListModel<CompanyReviewInfo>::BaseListModel;

protected:
    // Both lists are asked for at once; when either fails the whole load fails with that error.
    QCoro::Task<QList<CompanyReviewInfo>> loadData() override;
};
