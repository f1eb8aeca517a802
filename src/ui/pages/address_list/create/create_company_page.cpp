/*
 * Shows either an application under review or the form for a new organisation. CreateCompanyPage
 * hands a CompanyCreateModel to a ProviderWidget, whose builder picks the content from the model's
 * state: busy view, waiting view or form. The builder gives back the current widget while its kind
 * still fits, so a notification doesn't throw away what is on screen. form() and waitingView()
 * learn which view is up by casting that content.
 */
#include "ui/pages/address_list/create/create_company_page.h"

#include "res/theme.h"
#include "ui/pages/address_list/create/main_info_widget.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/view_state_widget.h"
#include "util/mask_util.h"
#include "util/string_utils.h"
#include "view_model/address_list/create/company_create_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
QLabel *heading(const QString &text, QWidget *parent = nullptr) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("formHeading"));
    l->setStyleSheet(QStringLiteral("color:black;font-size:15px;font-weight:600;padding:16px 0 8px 0;"));
    l->setAccessibleName(text);
    return l;
}
} // namespace

// Absent values become empty strings, so the list has seven rows whatever the application holds.
// The identity number is masked here, before a cell gets it.
QList<QPair<QString, QString>> CreationInfoReviewWidget::rows(const CompanyCreateInfo &i) {
    const bool lawFirm = i.companyType == CompanyType::lawFirm;
    // Read once because it is also the fallback for the short name: a null nickName shows the full
    // name, while an empty one stays empty.
    const QString name = i.companyName.value_or(QString());
    return {
        {QStringLiteral("统一社会信用代码："), i.socialCreditCode.value_or(QString())},
        {lawFirm ? QStringLiteral("律所全称：") : QStringLiteral("机构名称："), name},
        {lawFirm ? QStringLiteral("律所简称：") : QStringLiteral("机构简称："), i.nickName.value_or(name)},
        {QStringLiteral("负责人姓名："), i.corporateName.value_or(QString())},
        {QStringLiteral("负责人联系方式："), i.corporatePhone.value_or(QString())},
        {QStringLiteral("负责人身份证号："), maskutil::mask(i.corporateIdCard.value_or(QString()))},
        {QStringLiteral("负责人证件有效期："), StringUtils::getYMDDay(i.corporateIdCardExpireDate)},
    };
}

CreationInfoReviewWidget::CreationInfoReviewWidget(const CompanyCreateInfo &info, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CreationInfoReviewWidget"));
    auto *waiting = new DecoratedBox(getCardBoxDecoration(Colours::argb(Colours::kSelectedRow), 5));
    waiting->setFixedHeight(72);
    auto *wl = new QHBoxLayout(waiting);
    wl->setContentsMargins(20, 0, 20, 0);
    wl->setSpacing(12);
    auto *clock = new QSvgWidget(QStringLiteral(":/images/organ/icon_clock.svg"), waiting);
    clock->setFixedSize(32, 32);
    wl->addWidget(clock);
    auto *state = new QLabel(QStringLiteral("等待审核"), waiting);
    state->setObjectName(QStringLiteral("waitingText"));
    state->setStyleSheet(QStringLiteral("color:black;font-size:16px;"));
    state->setAccessibleName(state->text());
    wl->addWidget(state, 1);

    auto *cells = new ColumnGrid(260, 20, 0);
    cells->setCellHeight(40);
    const auto list = rows(info);
    for (int i = 0; i < list.size(); ++i) {
        TextCellOptions o;
        o.content = list[i].second;
        o.contentColor = Colours::argb(Colours::kTextHint);
        o.minHeight = 40;
        auto *cell = new TextCell(list[i].first, o);
        // Object names count from 1, so the row at index 0 is waitingRow1.
        cell->setObjectName(QStringLiteral("waitingRow%1").arg(i + 1));
        cells->addCell(cell);
    }
    // The areas get a wrapping label of their own below the grid, since a long list of names needs
    // more than a cell's fixed 40 pixels.
    auto *areas = new QLabel(info.serviceAreasName.value_or(QString()));
    areas->setObjectName(QStringLiteral("waitingAreas"));
    areas->setWordWrap(true);
    areas->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
    areas->setAccessibleName(areas->text());
    auto *scroll = new MyScrollView({waiting, heading(QStringLiteral("主体信息")), cells,
                                     heading(QStringLiteral("超级管理员信息")), heading(QStringLiteral("服务区域")), areas},
                                    QMargins(20, 20, 20, 20), nullptr, this);
    // As in the form: the columns count the view's whole width, its side margins included.
    cells->countIn(scroll->scrollArea());
    // The viewport and the content widget are separate widgets, so each gets its own fill.
    fillBackground(scroll->scrollArea()->viewport(), Qt::white);
    fillBackground(scroll->scrollArea()->widget(), Qt::white);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

CreateCompanyPage::CreateCompanyPage(CompanyType companyType, CreateCompanyController *controller,
                                     std::optional<CompanyCreateInfo> createInfo, QWidget *parent)
    : QWidget(parent), _companyType(companyType), _controller(controller), _createInfo(std::move(createInfo)) {
    // _createInfo is kept as a member because build() needs it after loading, long after this
    // constructor has returned. The controller is only stored here, to be passed on to the form.
    setObjectName(QStringLiteral("CreateCompanyPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 5), this);
    outer->addWidget(card);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<CompanyCreateModel>(
        new CompanyCreateModel,
        [this](ProviderWidget<CompanyCreateModel> *, CompanyCreateModel *m, QWidget *current) { return build(m, current); },
        [](CompanyCreateModel *m) { (void)m->initDate(); }, card);
    cl->addWidget(_provider);
}

CompanyCreateModel *CreateCompanyPage::model() const { return _provider->model(); }
MainInfoWidget *CreateCompanyPage::form() const { return qobject_cast<MainInfoWidget *>(_provider->content()); }
CreationInfoReviewWidget *CreateCompanyPage::waitingView() const {
    return qobject_cast<CreationInfoReviewWidget *>(_provider->content());
}

// Gets the widget now on show; returning the same pointer keeps it, a new widget takes its place.
// The order of the tests matters: busy comes first, so a pending application or the form appears
// only once the model is idle.
QWidget *CreateCompanyPage::build(CompanyCreateModel *m, QWidget *current) {
    if (m->isBusy()) {
        if (qobject_cast<ViewStateBusyWidget *>(current))
            return current;
        return new ViewStateBusyWidget;
    }
    const auto &pending = m->createInfo();
    // A pending application of the other type doesn't count: with a law firm under review, the
    // external-mediation page still offers its form.
    if (pending && pending->companyType == _companyType) {
        if (qobject_cast<CreationInfoReviewWidget *>(current))
            return current;
        return new CreationInfoReviewWidget(*pending);
    }
    // The form stays as it is through every other notification: its fields are the user's.
    if (qobject_cast<MainInfoWidget *>(current))
        return current;
    std::optional<CompanyCreateInfo> prefill;
    // An earlier application of the other type is left out, and the form starts empty.
    if (_createInfo && _createInfo->companyType == _companyType)
        prefill = _createInfo;
    // Reached only when no form is on show, so the earlier application is filled in again for each
    // new form.
    return new MainInfoWidget(_companyType, prefill, _controller, m);
}
