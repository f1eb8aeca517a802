#pragma once
// What the forms that report an agreed repayment share beside the form kit: the repayment-mode and
// repayment-date inputs, which write the form's repayment record together with their text (so the
// form never shows one plan and sends another), and the rule that an agreed amount may not fall
// below what the debtor has already repaid.
#include "model/entity/repayment_info.h"
#include "ui/pages/case/litigation/litigation_update_form_kit.h"

#include <QString>
#include <optional>

class LitigationStatusUpdateModel;
class QWidget;

namespace repaymentsection {

// The mode input: the instalment picker; a count N writes "一次性还款/1期" (N = 1) or "分期还款/N期",
// the record's mode and its count. No count changes nothing.
QWidget *modeItem(QWidget *context, const QString &label, FormTextController *text, RepaymentInfo *record,
                  FormItemOptions options);
// The repayment date (ten years either way): a day writes "yyyy-MM-dd" into the input and the
// record's agreed date, and its day of the month into the record's instalment day.
QWidget *dateItem(QWidget *context, const QString &label, FormTextController *text, RepaymentInfo *record,
                  FormItemOptions options);

// The case's agreed repayment plan as the model loaded it; none without a case or a plan.
std::optional<RepaymentInfo> casePlan(const LitigationStatusUpdateModel *model);
// The input read as a number; 0 when it does not read as one.
double amountOf(const FormTextController *text);
// True when the entered amount is below what the plan says the debtor has repaid (0 without a plan).
bool belowRepaid(const FormTextController *amount, const std::optional<RepaymentInfo> &plan);

} // namespace repaymentsection
