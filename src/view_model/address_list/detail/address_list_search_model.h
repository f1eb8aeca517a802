#pragma once
// The members of the user's organisations that match a keyword, grouped by organisation. The answer
// is complete in one request: there is no second page.
#include "model/entity/address_info.h"
#include "view_model/base/base_refresh_list_search_model.h"

class AddressListSearchModel : public BaseRefreshListSearchModel<AddressListItem> {
    Q_OBJECT
public:
    explicit AddressListSearchModel(QObject *parent = nullptr);

protected:
    // The keyword is sent as typed, the empty one as an empty text.
    QCoro::Task<QList<AddressListItem>> loadData(int pageNum, QString keyword) override;
    bool pageHasMore(const QList<AddressListItem> &) const override { return false; }
};
