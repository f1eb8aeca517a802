#pragma once
// The signed-in user's address book: his organisations, each with its members, and the three
// membership actions of the client (applying to join, leaving or removing, appointing or revoking an
// administrator).
//
// The address book comes whole in one request; there is no second page. The model keeps the paged
// base (its pull-to-refresh controller and the load-more the my-case page uses) but a further page
// never asks the platform again and is always empty, so the list is never doubled.
#include "model/entity/address_info.h"
#include "view_model/base/base_refresh_list_model.h"

#include <QString>

class AddressListModel : public BaseRefreshListModel<AddressListItem> {
    Q_OBJECT
public:
    explicit AddressListModel(QObject *parent = nullptr);

    // Applies to join the organisation. True on success. On failure the model goes to the error
    // state and viewStateError()->message holds the text for the user; no toast is shown. An empty
    // id sends nothing and completes with false, leaving the model alone.
    QCoro::Task<bool> joinCompany(QString companyId);

    // The member with this membership id leaves (his own entry) or is removed. True on success; a
    // failure shows the error toast and completes with false. An empty id sends nothing.
    QCoro::Task<bool> applyResign(QString ecId);

    // flag true revokes the administrator ("isAdmin" "0"), false appoints him ("isAdmin" "1"). True on
    // success; a failure shows the error toast and completes with false. An empty id sends nothing.
    QCoro::Task<bool> setAdmin(QString ecId, bool flag);

protected:
    QCoro::Task<QList<AddressListItem>> loadData(int pageNum) override;
    bool pageHasMore(const QList<AddressListItem> &) const override { return false; }
};
