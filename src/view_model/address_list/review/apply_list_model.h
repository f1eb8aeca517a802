#pragma once
// The pending applications of other users to join one organisation, and the administrator's decision
// on each. The search keyword of the paged base carries the organisation's id. The platform answers
// with the whole list at once: there is no second page.
#include "model/entity/address_info.h"
#include "view_model/base/base_refresh_list_search_model.h"

#include <optional>

class ApplyListModel : public BaseRefreshListSearchModel<EmpApplyItem> {
    Q_OBJECT
public:
    explicit ApplyListModel(QObject *parent = nullptr);

    // Approves (approveStatus "1", an empty remark) or refuses ("2", the reason as remark). True on
    // success; a failure shows the error toast and completes with false. No id sends nothing.
    QCoro::Task<bool> handleApply(std::optional<QString> id, bool approve, QString remark);

protected:
    // An empty organisation id asks nothing and lists nothing.
    QCoro::Task<QList<EmpApplyItem>> loadData(int pageNum, QString keyword) override;
    bool pageHasMore(const QList<EmpApplyItem> &) const override { return false; }
};
