#pragma once
// Finds organisations on the platform by a name or an ID, 20 to a page. Signed in it asks the
// signed-in search; before an account exists (registration) it asks the open search, which needs no
// token. An empty keyword asks nothing and gives no hits.
#include "model/entity/address_info.h"
#include "view_model/base/base_refresh_list_search_model.h"

class SearchOrganizationModel : public BaseRefreshListSearchModel<OrganizationItem> {
public:
    // signedIn is fixed for the model's life.
    explicit SearchOrganizationModel(bool signedIn, QObject *parent = nullptr);
    bool signedIn() const { return _signedIn; }

protected:
    QCoro::Task<QList<OrganizationItem>> loadData(int pageNum, QString keyword) override;

private:
    const bool _signedIn;
};
