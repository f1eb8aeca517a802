/*
 * Turns a repayment plan into the card the case list shows, with its state text and tag colour
 * both taken from the plan's status.
 */
#include "ui/pages/case/repayment/widget/repayment_list_item.h"

#include "res/theme.h"
#include "util/json.h"
#include "util/string_utils.h"

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new state. The return after it covers values outside those listed.
QColor repaymentStatusColor(std::optional<CaseRepaymentStatus> status) {
    if (!status)
        return Colours::argb(Colours::kTextMuted);
    switch (*status) {
    case CaseRepaymentStatus::unRepay: return Colours::argb(Colours::kWarning);
    case CaseRepaymentStatus::inRepayment: return Colours::argb(Colours::kBrightBlue);
    case CaseRepaymentStatus::repaid: return Colours::argb(Colours::kTheme);
    case CaseRepaymentStatus::timedOut: return Colours::argb(Colours::kDanger);
    case CaseRepaymentStatus::abolished: return Colours::argb(Colours::kTextMuted);
    }
    return Colours::argb(Colours::kTextMuted);
}

CaseCard repaymentListItem(const CaseRepaymentInfo &row) {
    CaseCard card;
    card.title = QStringLiteral("债务人：") + row.debtorName.value_or(QString());
    // Each entry is a label and value pair. A missing creditor leaves its value empty instead of
    // dropping the line, so the card keeps four lines.
    card.lines = {
        {QStringLiteral("债权方："), row.creditorName.value_or(QString())},
        {QStringLiteral("账单来源："), getRepaymentSourceTypeDesc(row.sourceType)},
        {QStringLiteral("约定还款总金额："), jsonutil::decimalQString(row.agreedRepaymentAmount) + QStringLiteral("元")},
        {QStringLiteral("约定还款时间："), StringUtils::getYMDDay(row.agreedRepaymentDate)},
    };
    card.status = getCaseRepaymentStatusDesc(row.repaymentStatus);
    card.statusColor = repaymentStatusColor(row.repaymentStatus);
    card.greyLabels = true; // the four lines are grey throughout, under the black debtor line
    return card;
}
