#pragma once
// The result area of the organisation search, shared by the address book's join view and the page
// "机构查询": the busy view, the error view with "重试", the no-result view, or the hits in the
// pull-to-refresh list. It reads the keyword from the search field whenever it reloads.
#include "model/entity/address_info.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/address_list/search_organization_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class OrganizationListView;

class OrganizationSearchBody : public QWidget {
    Q_OBJECT
public:
    // Takes the model (disposed with the body) and runs its first load; `field` holds the keyword.
    OrganizationSearchBody(SearchOrganizationModel *model, QLineEdit *field, const QString &idPrefix,
                           bool withJoinButton, QWidget *parent = nullptr);

    SearchOrganizationModel *model() const { return _provider->model(); }
    // The hit list while hits are shown, else null.
    OrganizationListView *listView() const;
    const OrganizationItem *itemAt(int row) const;
    // A submitted search: a refresh for the text as typed, the old hits staying until it answers.
    void search(const QString &keyword);

signals:
    void joinClicked(int row);
    void rowActivated(int row);

private:
    QWidget *build(SearchOrganizationModel *m, QWidget *current);

    ProviderWidget<SearchOrganizationModel> *_provider;
    QPointer<QLineEdit> _field;
    QString _idPrefix;
    bool _withButton;
    QPointer<ItemListAdapter<OrganizationItem>> _adapter;
};
