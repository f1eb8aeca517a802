/*
 * Turns the data of a creation application into widgets: rows() makes plain label and value pairs,
 * and the builder lays them out as cards.
 */
#include "ui/pages/address_list/review/company_review_info_widget.h"

#include "res/theme.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/text_cell.h"
#include "util/mask_util.h"
#include "util/string_utils.h"

#include <QLabel>
#include <QVBoxLayout>

namespace companyreviewinfo {
// A type other than lawFirm gets the general labels. The full name replaces a short name that is
// missing, not one that is present but empty: with only companyName "A" set, both name rows read
// "A". The identity number is masked here, so the caller gets no clear text.
QList<QPair<QString, QString>> rows(const CompanyCreateInfo &info) {
    const bool lawFirm = info.companyType == CompanyType::lawFirm;
    const QString name = info.companyName.value_or(QString());
    return {
        {QStringLiteral("统一社会信用代码："), info.socialCreditCode.value_or(QString())},
        {lawFirm ? QStringLiteral("律所全称：") : QStringLiteral("机构名称："), name},
        {lawFirm ? QStringLiteral("律所简称：") : QStringLiteral("机构简称："), info.nickName.value_or(name)},
        {QStringLiteral("负责人姓名："), info.corporateName.value_or(QString())},
        {QStringLiteral("负责人联系方式："), info.corporatePhone.value_or(QString())},
        {QStringLiteral("身份证号："), maskutil::mask(info.corporateIdCard.value_or(QString()))},
        {QStringLiteral("证件有效期："), StringUtils::getYMDDay(info.corporateIdCardExpireDate)},
    };
}
} // namespace companyreviewinfo

// Builds new widgets at each call and returns them in display order; the caller has to place them
// in a layout.
QList<QWidget *> buildCompanyReviewInfoCardWidgets(const CompanyCreateInfo &info) {
    auto *first = new QWidget;
    auto *fl = new QVBoxLayout(first);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(0);
    const auto rows = companyreviewinfo::rows(info);
    for (int i = 0; i < rows.size(); ++i) {
        TextCellOptions o;
        o.content = rows[i].second;
        o.contentTextStyle = Qss::text(QSS_TEXT_HINT, Dimens::font_sp13);
        o.contentTextMaxLines = 0;
        auto *cell = new TextCell(rows[i].first, o, first);
        // Object names count from 1, so the seven rows are infoRow1 to infoRow7.
        cell->setObjectName(QStringLiteral("infoRow%1").arg(i + 1));
        fl->addWidget(cell);
        // A divider goes between rows and not after the last, which makes six for seven rows.
        if (i + 1 < rows.size())
            fl->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, first));
    }
    auto *second = new QWidget;
    auto *sl = new QVBoxLayout(second);
    sl->setContentsMargins(0, 0, 0, 4);
    sl->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("服务区域（多选）"), second);
    title->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
    sl->addWidget(title);
    auto *areas = new QLabel(info.serviceAreasName.value_or(QString()), second);
    areas->setObjectName(QStringLiteral("serviceAreasName"));
    areas->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
    areas->setWordWrap(true);
    areas->setAccessibleName(areas->text());
    sl->addWidget(areas);
    // The gap is a widget of its own because the returned list can carry widgets but no layout
    // spacing.
    auto *gap = new QWidget;
    gap->setFixedHeight(10);
    return {buildCardWidget(first), buildCardWidget(second), gap};
}
