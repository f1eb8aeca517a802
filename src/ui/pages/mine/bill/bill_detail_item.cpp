/*
 * Builds one case of the fee details as an opening row. The header names the defendant and case
 * number with a tag beside them, and the body holds one box per bill. The constructor makes the
 * bill boxes at once, hands them with the header to a MyExpansionTile and relays the tile's
 * opening and closing as toggled(). The text helpers are static, so a caller can get a row's
 * wording from the data without a widget.
 */
#include "ui/pages/mine/bill/bill_detail_item.h"

#include "res/theme.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/common_search_view.h"
#include "util/string_utils.h"
#include "view_model/mine/view_data/cost_type.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A radius of 3 on a 6 by 6 square makes a full circle. name() writes the colour without its
// alpha, so the dot is opaque.
QWidget *dot(QColor color) {
    auto *d = new QWidget;
    d->setFixedSize(6, 6);
    d->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(color.name()));
    d->setAttribute(Qt::WA_StyledBackground);
    return d;
}

QWidget *billBox(const ExpenditureBill &bill) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("billBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The #billBox selector keeps the ground and the rounding off the labels inside the box.
    box->setStyleSheet(QStringLiteral("#billBox{background:" QSS_STEP_BACKGROUND ";border-radius:4px;}"));
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(12, 8, 12, 8);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(financeui::text(QStringLiteral("费用类型：") + bill.billType, 12, financeui::grey()));
    lines->addWidget(financeui::text(
        QStringLiteral("账单金额：") + StringUtils::formatAmount(bill.payableAmount) + QStringLiteral("元"), 12,
        financeui::grey()));
    h->addLayout(lines, 1);
    // One look supplies both the colour and the words, so the dot and the state text cannot
    // disagree.
    const BillStatusLook look = billStatusLook(bill.status);
    h->addWidget(dot(QColor::fromRgba(look.color)), 0, Qt::AlignVCenter);
    auto *state = financeui::text(look.text, 12, QColor::fromRgba(look.color));
    state->setObjectName(QStringLiteral("billState"));
    h->addWidget(state, 0, Qt::AlignVCenter);
    return box;
}
} // namespace

// A case status that is set but empty still wins over the cost name; the result is then empty and
// the tag is hidden.
QString BillDetailItem::tagText(const BillDetailListItem &item) {
    if (item.caseStatus)
        return *item.caseStatus;
    return item.costName.value_or(QString());
}

QString BillDetailItem::billLine(const ExpenditureBill &bill) {
    return QStringLiteral("费用类型：") + bill.billType + QStringLiteral(" 账单金额：") +
           StringUtils::formatAmount(bill.payableAmount) + QStringLiteral("元 ") + billStatusLook(bill.status).text;
}

// The space goes in only with a tag: debtor A, case B and no tag give "被告：A 案件编号：B" with nothing
// trailing.
QString BillDetailItem::accessibleText(const BillDetailListItem &item) {
    QString text = QStringLiteral("被告：") + item.debtorName + QStringLiteral(" 案件编号：") + item.caseNo;
    if (!tagText(item).isEmpty())
        text += QLatin1Char(' ') + tagText(item);
    return text;
}

BillDetailItem::BillDetailItem(const BillDetailListItem &item, QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *title = new QWidget;
    title->setAttribute(Qt::WA_TranslucentBackground);
    auto *th = new QHBoxLayout(title);
    th->setContentsMargins(0, 0, 0, 0);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *debtor = financeui::text(QStringLiteral("被告：") + item.debtorName, 13, Qt::black);
    debtor->setObjectName(QStringLiteral("debtor"));
    debtor->setWordWrap(true);
    names->addWidget(debtor);
    // Long case numbers wrap in a narrow window rather than being cut.
    auto *caseNo = financeui::text(QStringLiteral("案件编号：") + item.caseNo, 12, financeui::grey());
    caseNo->setWordWrap(true);
    names->addWidget(caseNo);
    th->addLayout(names, 1);
    auto *tag = financeui::tag(tagText(item), QColor::fromRgba(Colours::kBrightBlue));
    tag->setObjectName(QStringLiteral("caseTag"));
    // A hidden tag takes no room in the layout, so the names get the full width.
    tag->setVisible(!tagText(item).isEmpty());
    th->addWidget(tag, 0, Qt::AlignVCenter);

    QList<QWidget *> bills;
    for (const auto &bill : item.billList)
        bills << billBox(bill);
    // The list sizes its rows by their widgets, so each opening or closing is passed on for the
    // row to be measured again.
    _tile = new MyExpansionTile(title, bills, false, QMargins(12, 10, 12, 10), QMargins(12, 0, 12, 10),
                                [this](bool expanded) { emit toggled(expanded); });
    _tile->setObjectName(QStringLiteral("billDetailTile"));
    _tile->setAttribute(Qt::WA_StyledBackground);
    _tile->setStyleSheet(QStringLiteral("#billDetailTile{background:white;border-radius:5px;}"));
    _tile->header()->setAccessibleName(accessibleText(item));
    auto *l = new QVBoxLayout(this);
    // The bottom margin of 10 separates this case from the next one.
    l->setContentsMargins(14, 0, 14, 10);
    l->addWidget(_tile);
}
