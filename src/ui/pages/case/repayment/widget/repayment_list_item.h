#pragma once
// One repayment plan as a card of the repayment list: the debtor, the creditor, where the plan came
// from, the agreed total and date, and the plan's state as a coloured tag in the corner.
#include "model/entity/case_repayment_info.h"
#include "ui/pages/case/widget/case_card_list.h"

#include <QColor>

// The tag colour of a plan state; grey for none.
QColor repaymentStatusColor(std::optional<CaseRepaymentStatus> status);

CaseCard repaymentListItem(const CaseRepaymentInfo &row);
