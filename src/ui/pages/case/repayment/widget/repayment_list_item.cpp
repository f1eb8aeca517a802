#include "ui/pages/case/repayment/widget/repayment_list_item.h"

#include "util/json.h"
#include "util/string_utils.h"

QColor repaymentStatusColor(std::optional<CaseRepaymentStatus> status) {
    if (!status)
        return QColor(0xBB, 0xBB, 0xBB);
    switch (*status) {
    case CaseRepaymentStatus::unRepay:
        return QColor(0xFA, 0x8C, 0x16);
    case CaseRepaymentStatus::inRepayment:
        return QColor(0x18, 0x90, 0xFF);
    case CaseRepaymentStatus::repaid:
        return QColor(0x62, 0xB9, 0xF6);
    case CaseRepaymentStatus::timedOut:
        return QColor(0xFF, 0x4D, 0x4F);
    case CaseRepaymentStatus::abolished:
        return QColor(0xBB, 0xBB, 0xBB);
    }
    return QColor(0xBB, 0xBB, 0xBB);
}

CaseCard repaymentListItem(const CaseRepaymentInfo &row) {
    CaseCard card;
    card.title = QStringLiteral("债务人：") + row.debtorName.value_or(QString());
    card.lines = {
        {QStringLiteral("债权方："), row.creditorName.value_or(QString())},
        {QStringLiteral("账单来源："), getRepaymentSourceTypeDesc(row.sourceType)},
        {QStringLiteral("约定还款总金额："), jsonutil::decimalQString(row.agreedRepaymentAmount) + QStringLiteral("元")},
        {QStringLiteral("约定还款时间："), StringUtils::getYMDDay(row.agreedRepaymentDate)},
    };
    card.status = getCaseRepaymentStatusDesc(row.repaymentStatus);
    card.statusColor = repaymentStatusColor(row.repaymentStatus);
    return card;
}
