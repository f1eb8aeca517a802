#include "ui/pages/address_list/join_company_page.h"

#include "ui/dialog/dialogs.h"
#include "ui/pages/address_list/widget/organization_search_body.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/page_stack.h"
#include "view_model/address_list/address_list_model.h"
#include "view_model/address_list/search_organization_model.h"
#include "view_model/base/my_toast.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

JoinCompanyPage::JoinCompanyPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JoinCompanyPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 5), this);
    outer->addWidget(card);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 6, 0, 6);
    col->setSpacing(0);
    _search = new CommonSearchView(QStringLiteral("机构名称/机构ID"), [this](const QString &text) { _body->search(text); }, card);
    col->addWidget(_search);
    // The page lives only inside the signed-in main window: the signed-in search.
    _body = new OrganizationSearchBody(new SearchOrganizationModel(true), _search->field(), QStringLiteral("机构ID："),
                                       true, card);
    col->addWidget(_body, 1);
    connect(_body, &OrganizationSearchBody::joinClicked, this, &JoinCompanyPage::applyToJoin);
}

SearchOrganizationModel *JoinCompanyPage::model() const { return _body->model(); }

void JoinCompanyPage::applyToJoin(int row) {
    const OrganizationItem *item = _body->itemAt(row);
    if (!item || _applying)
        return;
    _applying = true;
    [](QPointer<JoinCompanyPage> self, QString companyId) -> QCoro::Task<void> {
        // The row's own model: made for this application and gone with it.
        auto *rowModel = new AddressListModel;
        bool joined = false;
        {
            LoadingOverlay::Hold busy;
            joined = co_await rowModel->joinCompany(companyId);
        }
        const QString failure = rowModel->viewStateError() ? rowModel->viewStateError()->message : QString();
        rowModel->dispose();
        rowModel->deleteLater();
        if (!self)
            co_return;
        self->_applying = false;
        if (!joined) {
            if (!failure.isEmpty())
                MyToast::showError(failure);
            co_return;
        }
        MyToast::showSuccess(QStringLiteral("申请成功！"));
        // Then the stack closes the page that holds the row if it may; the address book is the root
        // of its tab and stays, with its hits.
        QTimer::singleShot(500, self, [self] {
            if (self)
                PageStack::maybePopFrom(self);
        });
    }(this, item->id);
}
