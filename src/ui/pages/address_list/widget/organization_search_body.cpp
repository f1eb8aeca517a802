/*
 * Shows one widget at a time for the state of the search model: busy, error, no result or the
 * list. The provider calls build() with the widget now shown; returning that same widget keeps it,
 * so an existing list stays and only its adapter is synced. The first load, a submitted search, a
 * retry, a pull-down and a further page all go through the model, and its state decides what is
 * built next.
 */
#include "ui/pages/address_list/widget/organization_search_body.h"

#include "ui/pages/address_list/widget/organization_list_view.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/view_state_widget.h"

#include <QLineEdit>
#include <QVBoxLayout>

OrganizationSearchBody::OrganizationSearchBody(SearchOrganizationModel *model, QLineEdit *field,
                                               const QString &idPrefix, bool withJoinButton, QWidget *parent)
    : QWidget(parent), _field(field), _idPrefix(idPrefix), _withButton(withJoinButton) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<SearchOrganizationModel>(
        model,
        [this](ProviderWidget<SearchOrganizationModel> *, SearchOrganizationModel *m, QWidget *current) {
            return build(m, current);
        },
        [](SearchOrganizationModel *m) { (void)m->initData(); }, this);
    l->addWidget(_provider);
}

OrganizationListView *OrganizationSearchBody::listView() const {
    return qobject_cast<OrganizationListView *>(_provider->content());
}

const OrganizationItem *OrganizationSearchBody::itemAt(int row) const { return _adapter ? _adapter->itemAt(row) : nullptr; }

void OrganizationSearchBody::search(const QString &keyword) { (void)model()->refresh(false, keyword); }

QWidget *OrganizationSearchBody::build(SearchOrganizationModel *m, QWidget *current) {
    // Read when called, not when the view is built, so a retry uses the text then in the field; a
    // deleted field gives an empty keyword.
    const auto keyword = [this] { return _field ? _field->text() : QString(); };
    if (m->isBusy()) {
        if (qobject_cast<ViewStateBusyWidget *>(current))
            return current;
        return new ViewStateBusyWidget;
    }
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m, keyword] { (void)m->refresh(false, keyword()); });
    if (m->isEmpty() || m->list().isEmpty()) {
        if (qobject_cast<ViewStateNoSearchWidget *>(current))
            return current;
        return new ViewStateNoSearchWidget;
    }
    if (auto *list = qobject_cast<OrganizationListView *>(current)) {
        if (_adapter)
            _adapter->sync();
        return list;
    }
    // Copies, so that the adapter's text function does not reach into this body.
    const QString prefix = _idPrefix;
    const bool withButton = _withButton;
    auto *adapter = new ItemListAdapter<OrganizationItem>(
        m, [prefix, withButton](const OrganizationItem &i) { return OrganizationListView::spokenText(i, prefix, withButton); });
    auto *list = new OrganizationListView(adapter, _idPrefix, _withButton);
    // The list needs the adapter in its constructor, so the parent is set after; the adapter then
    // goes with the list and _adapter clears itself.
    adapter->setParent(list);
    _adapter = adapter;
    list->setObjectName(QStringLiteral("organizationList"));
    list->setAccessibleName(QStringLiteral("机构列表"));
    m->refreshController().attach(list);
    // The coroutine lambda captures nothing: its parameters are copied into the coroutine frame,
    // while captures would end with the temporary closure at the first suspension.
    connect(list, &RefreshListView::refreshRequested, list, [m, keyword] {
        // A failed pull-down also says why in a toast.
        [](QPointer<SearchOrganizationModel> model, QString text) -> QCoro::Task<void> {
            co_await model->refresh(false, text);
            // The model may have been deleted during the wait.
            if (model && model->isError())
                model->showErrorMessage();
        }(m, keyword());
    });
    connect(list, &RefreshListView::loadMoreRequested, list, [this, m, keyword] {
        if (m->list().isEmpty())
            return;
        if (_adapter)
            _adapter->expectAppend();
        (void)m->loadMore(keyword());
    });
    connect(list, &OrganizationListView::joinClicked, this, &OrganizationSearchBody::joinClicked);
    connect(list, &OrganizationListView::rowActivated, this, &OrganizationSearchBody::rowActivated);
    return list;
}
