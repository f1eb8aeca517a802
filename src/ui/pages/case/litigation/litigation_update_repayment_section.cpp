/*
 * Connects the repayment inputs of a form to that form's RepaymentInfo record and reads amounts
 * back for comparison. A pick in the mode or date input writes straight into the record through a
 * raw pointer, so the record must live as long as the widget passed as context. The remaining
 * functions only read: they fetch the loaded plan and compare an entered amount with what was
 * repaid.
 */
#include "ui/pages/case/litigation/litigation_update_repayment_section.h"

#include "ui/pages/case/dialog/installment_method_dialog.h"
#include "view_model/case/litigation/litigation_status_update_model.h"
#include "view_model/case/review/review_material_items.h"

#include <QPointer>
#include <QWidget>

namespace repaymentsection {
namespace {

// The guarded pointers are taken by value because they must last in the coroutine while the picker
// is open.
QCoro::Task<void> pickMode(QPointer<QWidget> opener, QPointer<FormTextController> text, RepaymentInfo *record) {
    const std::optional<int> count = co_await showInstallmentMethodPicker(opener);
    // The record lives in the form that owns the input; both go together.
    if (!count || !opener || !text)
        co_return;
    // A count of 1 means a single payment: mode false, count 1. A count of 6 gives mode true,
    // count 6. The text is made from the record, so both fields must be set before it.
    record->repaymentMode = *count != 1;
    record->instalmentCount = *count;
    text->setText(reviewformat::instalmentFormA(*record));
}

} // namespace

QWidget *modeItem(QWidget *context, const QString &label, FormTextController *text, RepaymentInfo *record,
                  FormItemOptions options) {
    QPointer<QWidget> opener(context);
    QPointer<FormTextController> target(text);
    return formkit::choiceItem(
        context, label, text, [opener, target, record] { pickMode(opener, target, record); }, options);
}

QWidget *dateItem(QWidget *context, const QString &label, FormTextController *text, RepaymentInfo *record,
                  FormItemOptions options) {
    QPointer<QWidget> owner(context);
    return formkit::dateItem(context, label, text, FormDateRange::wide, options, false,
                             [owner, record](const QDateTime &day) {
                                 // The record is a plain pointer, so the context's life stands in
                                 // for the record's.
                                 if (!owner)
                                     return;
                                 record->agreedRepaymentDate = day.toString(QStringLiteral("yyyy-MM-dd"));
                                 // Picking 2024-03-15 stores "2024-03-15" and instalment day 15.
                                 record->instalmentDate = day.date().day();
                             });
}

std::optional<RepaymentInfo> casePlan(const LitigationStatusUpdateModel *model) {
    if (!model || !model->caseDetail())
        return std::nullopt;
    return model->caseDetail()->repaymentInfo;
}

double amountOf(const FormTextController *text) {
    bool ok = false;
    const double value = text ? text->text().toDouble(&ok) : 0.0;
    return ok ? value : 0.0;
}

bool belowRepaid(const FormTextController *amount, const std::optional<RepaymentInfo> &plan) {
    const double repaid = plan ? recordjson::toDouble(plan->repaymentAmount) : 0.0;
    // The comparison is strict: with 500 repaid, 499.99 is below and 500 is not. Unreadable input
    // counts as 0 and so is below any positive repaid sum.
    return amountOf(amount) < repaid;
}

} // namespace repaymentsection
