#include "ui/pages/address_list/add_organ_page.h"

#include "res/theme.h"
#include "ui/pages/address_list/widget/organization_search_body.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/page_stack.h"
#include "view_model/address_list/search_organization_model.h"
#include "view_model/base/user_model.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

OrganSearchPage::OrganSearchPage(bool withJoin, QWidget *parent) : QWidget(parent) {
    Q_UNUSED(withJoin)
    setObjectName(QStringLiteral("OrganSearchPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new MyAppBar(QStringLiteral("机构查询"), Qt::white, this);
    col->addWidget(_bar);
    _search = new CommonSearchView(QStringLiteral("机构名称/机构ID"), [this](const QString &text) { _body->search(text); }, this);
    col->addWidget(_search);
    col->addSpacing(10);
    // Signed in or not is decided once, when the page is made; registration opens it signed out.
    const bool signedIn = UserModel::instance().isLogin();
    _body = new OrganizationSearchBody(new SearchOrganizationModel(signedIn), _search->field(), QStringLiteral("机构ID:"),
                                       false, this);
    fillBackground(_body, Qt::white);
    col->addWidget(_body, 1);
    connect(_body, &OrganizationSearchBody::rowActivated, this, &OrganSearchPage::pick);
}

SearchOrganizationModel *OrganSearchPage::model() const { return _body->model(); }

void OrganSearchPage::pick(int row) {
    const OrganizationItem *item = _body->itemAt(row);
    if (!item)
        return;
    PageStack::popFrom(this, QVariant(item->id));
}

void OrganSearchPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (_focused)
        return;
    _focused = true;
    // The page opens with the keyboard in the search field (after its stack has placed the focus).
    QTimer::singleShot(0, _search->field(), [field = QPointer<QLineEdit>(_search->field())] {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void OrganSearchPage::mousePressEvent(QMouseEvent *e) {
    // A tap beside the search field takes the keyboard away from it.
    KeyboardUtil::closeKeyboard(this);
    QWidget::mousePressEvent(e);
}
