#include "ui/pages/mine/auth_qualification_status_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "manager/sp_helper.h"
#include "res/theme.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/pages/mine/qualification_flow.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/view_state_widget.h"
#include "util/date_util.h"
#include "util/mask_util.h"
#include "util/string_utils.h"
#include "view_model/mine/view_data/certification_status.h"

namespace {
QWidget *group(const QList<QPair<QString, QString>> &rows) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("statusGroup"));
    box->setStyleSheet(QStringLiteral("#statusGroup{background:white;}"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(16, 0, 16, 0);
    l->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            l->addWidget(new HDivider);
        TextCellOptions o;
        o.content = rows.at(i).second;
        o.contentTextMaxLines = 1;
        o.expand = true;
        o.titleTextStyle = Qss::text(QSS_TEXT_HINT, Dimens::font_sp13);
        auto *cell = new TextCell(rows.at(i).first, o);
        cell->setAccessibleName(rows.at(i).first + QLatin1Char(' ') + rows.at(i).second);
        l->addWidget(cell);
    }
    return box;
}
} // namespace

AuthQualificationStatusPage::AuthQualificationStatusPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AuthQualificationStatusPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<AuthQualificationModel>(
        new AuthQualificationModel,
        [this](ProviderWidget<AuthQualificationModel> *, AuthQualificationModel *m, QWidget *) { return build(m); },
        [](AuthQualificationModel *m) { (void)m->loadCertificationStatus(); });
    l->addWidget(_provider);
}

QWidget *AuthQualificationStatusPage::build(AuthQualificationModel *m) {
    _action = nullptr;
    if (m->isBusy())
        return new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->loadCertificationStatus(); });
    const CertificationInfo info = m->certification().value_or(CertificationInfo{});
    const CertificationStatus status = certification::fromCode(info.status);

    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QWidget;
    QVBoxLayout *col = fillWithScrollColumn(area, QStringLiteral("statusColumn"), QStringLiteral(QSS_DIVIDER));
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(10);
    col->addWidget(minewidgets::qualificationSteps(true, true, QStringLiteral("上传执业资格证")));

    auto *state = new QWidget;
    state->setObjectName(QStringLiteral("statusRow"));
    state->setStyleSheet(QStringLiteral("#statusRow{background:white;}"));
    auto *sr = new QHBoxLayout(state);
    sr->setContentsMargins(16, 12, 16, 12);
    sr->addWidget(minewidgets::svgIcon(certification::statusIcon(status), 28, 28));
    auto *stateText = new QLabel(certification::statusText(status));
    stateText->setObjectName(QStringLiteral("statusText"));
    stateText->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp15));
    sr->addWidget(stateText, 1);
    state->setAccessibleName(stateText->text());
    col->addWidget(state);

    col->addWidget(group({{QStringLiteral("身份证号"), QStringLiteral("已上传")},
                          {QStringLiteral("执业资格证"), QStringLiteral("已上传")}}));
    col->addWidget(group({{QStringLiteral("执业机构"), info.lawyerCoName},
                          {QStringLiteral("执业证类别"), info.type},
                          {QStringLiteral("执业证号"), maskutil::mask(info.certificateId)},
                          {QStringLiteral("发证机关"), info.authorName},
                          {QStringLiteral("发证日期"), DateUtil::formatDateStr(info.authorTime, QStringLiteral("yyyy-MM-dd"))}}));
    if (info.refuseReason && !info.refuseReason->isEmpty()) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("reasonCard"));
        card->setStyleSheet(QStringLiteral("#reasonCard{background:white;border-radius:5px;}"));
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(16, 12, 16, 12);
        auto *title = new QLabel(QStringLiteral("原因"));
        title->setStyleSheet(QStringLiteral("color:" QSS_TEXT_BLACK ";font-size:14px;font-weight:bold;"));
        auto *reason = new QLabel(*info.refuseReason);
        reason->setObjectName(QStringLiteral("refuseReason"));
        reason->setWordWrap(true);
        reason->setStyleSheet(Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp13));
        cl->addWidget(title);
        cl->addWidget(reason);
        col->addWidget(card);
    }
    col->addStretch(1);
    scrollsText(area->findChild<QScrollArea *>(), qualificationflow::kTitle); // text alone; its button stands under it
    outer->addWidget(area, 1);
    const QString button = certification::buttonText(status);
    if (!button.isEmpty()) {
        auto *bar = new AppBottomButton(button, [this] { restart(); });
        _action = bar->button();
        outer->addWidget(bar);
    }
    return page;
}

void AuthQualificationStatusPage::restart() {
    // The stored user decides: a real-name verified one has no identity card to upload again, so both
    // "变更认证" and "重新认证" take him straight to the certificate.
    const std::optional<UserInfo> user = SpHelper::getUserInfo();
    const bool realName = user && user->isRealNameAuthentication == u"1";
    qualificationflow::replace(
        this, qualificationflow::makePage(realName ? certification::Step::licence : certification::Step::idCard));
}
