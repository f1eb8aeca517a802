#pragma once
// The members of each of the user's organisations ranked by the amount billed, in one request.
#include "model/entity/bill_info.h"
#include "view_model/base/base_refresh_list_model.h"

class OrganBillModel : public BaseRefreshListModel<OrganBillRankInfo> {
    Q_OBJECT
public:
    using BaseRefreshListModel<OrganBillRankInfo>::BaseRefreshListModel;

    // Opening or closing a group is kept in its record until the next load.
    void setExpanded(int index, bool expanded) {
        if (index >= 0 && index < _list.size())
            _list[index].expanded = expanded;
    }

    // The rank mark of the member at `position` (from 0): a picture for the first three, else the
    // rank as two digits at least ("04", "10").
    static QString rankPicture(int position);
    static QString rankText(int position);

protected:
    // The whole ranking; the first organisation opens expanded.
    QCoro::Task<QList<OrganBillRankInfo>> loadData(int pageNum) override;
    // Everything comes in one request: there is never a further page.
    bool pageHasMore(const QList<OrganBillRankInfo> &) const override { return false; }
};
