// The forms that report an agreed repayment (a settlement before the court, a judgment performed by
// repayment, a suit withdrawn because the debtor repays, an execution closed with repayment) and the
// withdrawal without repayment offered beside them. The repayment forms start from the case's plan
// and send the form's repayment record, which the mode and date inputs keep in step with their text.
#include "ui/pages/case/litigation/litigation_update_repayment_section.h"
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

using namespace Qt::StringLiterals;
using namespace repaymentsection;

namespace {
// Gathers repayment terms and sends them with the court step that produced them. A repayment form
// copies the case's plan, seeds its inputs through _initRepaymentInfoView, and binds the mode and
// date fields to _repaymentInfo. The amount field is not bound, so the handler writes it into the
// record after the checks and before the model call. Withdrawal without repayment skips the
// seeding and binds nothing to the record. Slots are shared by index, and _summary is refilled
// only once the checks have passed. The mode hint doubles as the error text for an empty mode.
const QString kModeHint = u"请选择还款方式"_s;
// Serves as the field title in the repayment forms and, where the vouchers are the only files, as
// the summary row's title too.
const QString kVoucherTitle = u"附件上传（还款协议或还款凭证）"_s;
const QString kVoucherUploading = u"正在上传还款协议或还款凭证，请稍后再试"_s;
} // namespace

// The mediation document is required and the repayment vouchers are optional. Two dates are kept
// apart: the mediation date goes to the model as an argument, the agreed repayment date inside the
// record.
QList<QWidget *> LitigationUpdateWidget::_buildCompromiseWidgets(const QString &taskId, LitigationStatus status) {
    FormTextController *mediationDate = _texts[0];
    FormTextController *mode = _texts[1];
    FormTextController *amount = _texts[2];
    FormTextController *agreedDate = _texts[3];
    FormTextController *judge = _texts[4];
    FileBulkUploadWidgetController *mediationDoc = _files[0];
    FileBulkUploadWidgetController *vouchers = _files[1];
    // A copy taken when the card is built. The handler keeps it, so the amount is measured against
    // the plan as it was then, not as it may be at submit.
    const std::optional<RepaymentInfo> plan = casePlan(_model);
    // The order is plan, amount, date, mode. The last three are controllers of one type, so a swap
    // would compile and put the values in the wrong fields.
    _initRepaymentInfoView(plan, amount, agreedDate, mode);
    // The mode and date items get the address of the member _repaymentInfo, not a copy. What they
    // write is what the handler sends later, so the record must not be replaced by a local one.
    QList<QWidget *> items{
        formkit::dateItem(this, u"调解时间"_s, mediationDate, FormDateRange::past,
                          {.hint = u"请选择调解时间"_s, .tip = u"填写文书最后的用印落款时间"_s}),
        modeItem(this, u"还款方式"_s, mode, &_repaymentInfo,
                 {.hint = kModeHint, .tip = u"分期还款的请填写调解时间到最后还款时间的差额，有几个月就分几期"_s}),
        formkit::amountItem(this, u"约定还款总金额"_s, amount, 6, {.tip = u"填写文书上约定的本金+利息+违约金之和"_s}),
        dateItem(this, u"约定还款时间"_s, agreedDate, &_repaymentInfo,
                 {.hint = u"请选择约定还款时间"_s, .tip = u"约定的最后一期还款时间"_s}),
        _buildJudgeNameWidget(judge),
        formkit::attachmentItem(u"附件上传（调解书或\"民特\"案号文书）"_s, mediationDoc, true),
        formkit::attachmentItem(kVoucherTitle, vouchers, false),
    };
    setSubmit([=, this]() -> SubmitResult {
        FormChecks checks;
        // The rule against the plan stands beside the empty checks: a debtor who has already
        // repaid 5000 cannot be given an agreed total of 3000. The vouchers are only checked for
        // an upload in progress, since the form may go without them.
        checks.empty(mediationDate, u"请输入调解时间"_s)
            .empty(mode, kModeHint)
            .empty(amount, u"请输入约定还款总金额"_s)
            .empty(agreedDate, u"请选择约定还款时间"_s)
            .rule([&] { return belowRepaid(amount, plan); }, u"债务方已还款，约定还款总金额不能小于实际还款金额"_s)
            .uploading(mediationDoc, u"正在上传调解书，请稍后再试"_s)
            .noFile(mediationDoc, u"请上传调解书"_s)
            .uploading(vouchers, kVoucherUploading);
        if (!checks.passed())
            return std::nullopt;
        // Without this line the record would go out without the amount the user typed, as no field
        // writes it there.
        _repaymentInfo.agreedRepaymentAmount = amountOf(amount);
        // Both file groups carry the type compromise; the subtype tells the mediation document
        // from the repayment agreement.
        QList<CaseAnnex> records =
            formkit::annexes(mediationDoc, CaseAnnexType::compromise, CaseAnnexSubtype::compromiseMediationDoc);
        records += formkit::annexes(vouchers, CaseAnnexType::compromise, CaseAnnexSubtype::compromiseRepaymentAgreement);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"调解时间"_s, mediationDate->text());
        _summary.add(u"还款方式"_s, mode->text());
        _summary.add(u"约定还款总金额"_s, amount->text());
        _summary.add(u"约定还款时间"_s, agreedDate->text());
        _summary.add(u"法官姓名"_s, judge->text());
        _summary.add(u"附件上传（调解书、还款协议或还款凭证）"_s, records);
        // The amount travels twice, as text and inside the record, and both come from the same
        // input, so they agree as long as the record is updated first.
        return _model->mediateSuccess(records, judge->text(), amount->text(), mediationDate->text(), taskId,
                                      _repaymentInfo);
    });
    return items;
}

// Two amounts are in play: what the court awarded and what the debtor repays. Only the second is
// compared with the repayments already made and stored in the record.
QList<QWidget *> LitigationUpdateWidget::_buildExecutionOfJudgmentWidgets(const QString &taskId,
                                                                         LitigationStatus status) {
    FormTextController *judgmentAmount = _texts[0];
    FormTextController *date = _texts[1];
    FormTextController *mode = _texts[2];
    FormTextController *amount = _texts[3];
    FileBulkUploadWidgetController *vouchers = _files[0];
    const std::optional<RepaymentInfo> plan = casePlan(_model);
    _initRepaymentInfoView(plan, amount, date, mode);
    // The amount the platform knows for the judgment is not the user's to change.
    const std::optional<QString> known = _model ? _model->judgmentAmount() : std::nullopt;
    // Runs on each build and replaces whatever the slot held. Without a model, or when the model
    // knows no amount, the slot is left alone and the user fills it in.
    if (known)
        judgmentAmount->setText(*known);
    // The last argument of the judgment amount follows known: the field is locked exactly when the
    // platform supplied the value, and can be edited otherwise.
    QList<QWidget *> items{
        formkit::amountItem(this, u"判决金额"_s, judgmentAmount, 6, {.hint = u"请输入：判决支持本金+利息+违约金"_s},
                            known.has_value()),
        dateItem(this, u"履行还款时间"_s, date, &_repaymentInfo, {.hint = u"请选择履行还款时间"_s}),
        modeItem(this, u"还款方式"_s, mode, &_repaymentInfo, {.hint = kModeHint}),
        formkit::amountItem(this, u"还款金额"_s, amount, 6),
        formkit::attachmentItem(kVoucherTitle, vouchers, true),
    };
    setSubmit([=, this]() -> SubmitResult {
        FormChecks checks;
        // The judgment amount is checked even when it may have come from the platform, as the same
        // handler serves both cases. The vouchers are the only proof this form takes, so here they
        // are required.
        checks.empty(judgmentAmount, u"请输入判决金额"_s)
            .empty(date, u"请选择履行还款时间"_s)
            .empty(mode, kModeHint)
            .empty(amount, u"请输入还款金额"_s)
            .rule([&] { return belowRepaid(amount, plan); }, u"债务方已还款，还款金额不能小于实际还款金额"_s)
            .uploading(vouchers, kVoucherUploading)
            .noFile(vouchers, u"请上传还款协议或还款凭证"_s);
        if (!checks.passed())
            return std::nullopt;
        _repaymentInfo.agreedRepaymentAmount = amountOf(amount);
        const QList<CaseAnnex> records =
            formkit::annexes(vouchers, CaseAnnexType::executionOfJudgment, CaseAnnexSubtype::executionOfJudgment);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"判决金额"_s, judgmentAmount->text());
        _summary.add(u"履行还款时间"_s, date->text());
        _summary.add(u"还款方式"_s, mode->text());
        _summary.add(u"还款金额"_s, amount->text());
        _summary.add(kVoucherTitle, records);
        // Only the judgment amount is passed as text. The repayment amount, date and mode reach
        // the model through _repaymentInfo alone.
        return _model->executionOfJudgment(records, judgmentAmount->text(), taskId, _repaymentInfo);
    });
    return items;
}

// The withdrawal date and the agreed repayment date are separate inputs: the first is limited to
// the past and goes as an argument, the second goes into the record.
QList<QWidget *> LitigationUpdateWidget::_buildWithdrawalOfRepaymentWidgets(const QString &taskId,
                                                                           LitigationStatus status) {
    FormTextController *withdrawDate = _texts[0];
    FormTextController *mode = _texts[1];
    FormTextController *amount = _texts[2];
    FormTextController *agreedDate = _texts[3];
    FileBulkUploadWidgetController *withdrawDoc = _files[0];
    FileBulkUploadWidgetController *vouchers = _files[1];
    const std::optional<RepaymentInfo> plan = casePlan(_model);
    // Fills the inputs from the plan before the items that show them are created. The withdrawal
    // date is not part of the plan and is left out of the call.
    _initRepaymentInfoView(plan, amount, agreedDate, mode);
    QList<QWidget *> items{
        formkit::dateItem(this, u"撤诉时间"_s, withdrawDate, FormDateRange::past, {.hint = u"请选择撤诉时间"_s}),
        modeItem(this, u"还款方式"_s, mode, &_repaymentInfo, {.hint = kModeHint}),
        formkit::amountItem(
            this, u"约定还款总金额"_s, amount, 6,
            {.tip = u"如知道具体金额，请按实际填写；如为机构告知还清撤诉，请填写还请诉讼金额"_s}),
        dateItem(this, u"约定还款时间"_s, agreedDate, &_repaymentInfo,
                 {.hint = u"请选择约定还款时间"_s,
                  .tip = u"按还款凭证时间填写；如为机构告知还清撤诉，不知道具体还款时间，请填写撤诉裁定文书时间"_s}),
        // Marked as required, yet the platform takes the withdrawal without it.
        formkit::attachmentItem(u"附件上传（撤诉文书）"_s, withdrawDoc, true),
        formkit::attachmentItem(kVoucherTitle, vouchers, false),
    };
    setSubmit([=, this]() -> SubmitResult {
        FormChecks checks;
        // Neither file group is checked for being absent, so the records may be empty. An upload
        // under way still blocks the submit, because its file would otherwise be missing from the
        // records.
        checks.empty(withdrawDate, u"请选择撤诉时间"_s)
            .empty(mode, kModeHint)
            .empty(amount, u"请输入约定还款总金额"_s)
            .empty(agreedDate, u"请选择约定还款时间"_s)
            .rule([&] { return belowRepaid(amount, plan); }, u"债务方已还款，约定还款总金额不能小于实际还款金额"_s)
            .uploading(withdrawDoc, u"正在上传撤诉文书，请稍后再试"_s)
            .uploading(vouchers, kVoucherUploading);
        if (!checks.passed())
            return std::nullopt;
        _repaymentInfo.agreedRepaymentAmount = amountOf(amount);
        // The document and the certificate keep separate subtypes, although the summary shows them
        // in one row.
        QList<CaseAnnex> records = formkit::annexes(withdrawDoc, CaseAnnexType::withdrawalOfRepayment,
                                                    CaseAnnexSubtype::withdrawalOfRepaymentDoc);
        records += formkit::annexes(vouchers, CaseAnnexType::withdrawalOfRepayment,
                                    CaseAnnexSubtype::withdrawalOfRepaymentRepaymentCertificate);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"撤诉时间"_s, withdrawDate->text());
        _summary.add(u"还款方式"_s, mode->text());
        _summary.add(u"约定还款总金额"_s, amount->text());
        _summary.add(u"约定还款时间"_s, agreedDate->text());
        _summary.add(u"附件上传（撤诉文书、还款协议或还款凭证）"_s, records);
        // The flag true marks a withdrawal with repayment. The form without repayment makes the
        // same call with false and adds a reason, which this one does not ask for.
        return _model->withdrawCase(records, true, withdrawDate->text(), taskId, _repaymentInfo);
    });
    return items;
}

// Reads no plan and has no amount, mode or repayment date. The reason takes their place and is
// required, as is the withdrawal document, which the form with repayment lets pass when missing.
QList<QWidget *> LitigationUpdateWidget::_buildWithdrawalOfNonRepaymentWidgets(const QString &taskId,
                                                                              LitigationStatus status) {
    FormTextController *reason = _texts[0];
    FormTextController *date = _texts[1];
    FileBulkUploadWidgetController *withdrawDoc = _files[0];
    QList<QWidget *> items{
        formkit::textItem(this, u"原因"_s, reason, {.tip = u"填写具体撤诉原因，按照实际情况填写"_s}, 200),
        formkit::dateItem(this, u"撤诉时间"_s, date, FormDateRange::past,
                          {.hint = u"请选择撤诉时间"_s, .tip = u"填写撤诉裁定书上的落款时间"_s, .calendarIcon = true}),
        formkit::attachmentItem(u"附件上传（撤诉文书）"_s, withdrawDoc, true),
    };
    // Captures only what it uses. There is no plan to compare with, so the checks cover presence
    // and upload state alone.
    setSubmit([this, taskId, status, reason, date, withdrawDoc]() -> SubmitResult {
        FormChecks checks;
        checks.empty(reason, u"请输入原因"_s)
            .empty(date, u"请选择撤诉时间"_s)
            .uploading(withdrawDoc, u"正在上传撤诉文书，请稍后再试"_s)
            .noFile(withdrawDoc, u"请上传附件"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records = formkit::annexes(withdrawDoc, CaseAnnexType::withdrawalOfNonRepayment,
                                                          CaseAnnexSubtype::withdrawalOfNonRepayment);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"原因"_s, reason->text());
        _summary.add(u"撤诉时间"_s, date->text());
        _summary.add(u"附件上传（撤诉文书）"_s, records);
        // Nothing was repaid: the record goes at its starting values.
        return _model->withdrawCase(records, false, date->text(), taskId, _repaymentInfo, reason->text());
    });
    return items;
}

// The ruling is required, while the vouchers and the judge's name are optional. The closing date
// belongs to the execution and the repayment date to the record, so the two may differ.
QList<QWidget *> LitigationUpdateWidget::_buildExecutionAndClosureWidgets(const QString &taskId,
                                                                         LitigationStatus status) {
    FormTextController *closingDate = _texts[0];
    FormTextController *mode = _texts[1];
    FormTextController *amount = _texts[2];
    FormTextController *repaymentDate = _texts[3];
    FormTextController *judge = _texts[4];
    FileBulkUploadWidgetController *ruling = _files[0];
    FileBulkUploadWidgetController *vouchers = _files[1];
    const std::optional<RepaymentInfo> plan = casePlan(_model);
    // The repayment date stands in the date position, not the closing date; the plan has nothing
    // to say about when the execution was closed.
    _initRepaymentInfoView(plan, amount, repaymentDate, mode);
    QList<QWidget *> items{
        formkit::dateItem(this, u"执结日期"_s, closingDate, FormDateRange::past, {.hint = u"请选择执结日期"_s}),
        modeItem(this, u"还款方式"_s, mode, &_repaymentInfo, {.hint = kModeHint, .tip = u"结案文书选择一次性还款"_s}),
        formkit::amountItem(this, u"还款金额"_s, amount, 6, {.tip = u"填写文书上的执行到位金额"_s}),
        dateItem(this, u"还款时间"_s, repaymentDate, &_repaymentInfo, {.hint = u"请选择还款时间"_s}),
        _buildJudgeNameWidget(judge),
        formkit::attachmentItem(u"附件上传（裁定书）"_s, ruling, true),
        formkit::attachmentItem(kVoucherTitle, vouchers, false),
    };
    // Copies the controllers, the plan and the task id. _repaymentInfo is reached through this, so
    // the handler sees the mode and date as last written by their fields.
    setSubmit([=, this]() -> SubmitResult {
        FormChecks checks;
        checks.empty(closingDate, u"请选择执结日期"_s)
            .empty(mode, kModeHint)
            .empty(amount, u"请输入还款金额"_s)
            .empty(repaymentDate, u"请选择还款时间"_s)
            .rule([&] { return belowRepaid(amount, plan); }, u"债务方已还款，还款金额不能小于实际还款金额"_s)
            .uploading(ruling, u"正在上传裁定书，请稍后再试"_s)
            .noFile(ruling, u"请上传裁定书"_s)
            .uploading(vouchers, kVoucherUploading);
        if (!checks.passed())
            return std::nullopt;
        // This form passes no amount as an argument, so the record is its only way to the model
        // and has to be set before the call below.
        _repaymentInfo.agreedRepaymentAmount = amountOf(amount);
        QList<CaseAnnex> records =
            formkit::annexes(ruling, CaseAnnexType::executionRepayment, CaseAnnexSubtype::executionRepaymentDoc);
        // Vouchers are appended after the ruling; if none were chosen, the ruling is all that is
        // sent.
        records += formkit::annexes(vouchers, CaseAnnexType::executionRepayment,
                                    CaseAnnexSubtype::executionRepaymentRepaymentCertificate);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"执结日期"_s, closingDate->text());
        _summary.add(u"还款方式"_s, mode->text());
        _summary.add(u"还款金额"_s, amount->text());
        _summary.add(u"还款时间"_s, repaymentDate->text());
        _summary.add(u"法官姓名"_s, judge->text());
        _summary.add(u"附件上传（裁定书、还款协议或还款凭证）"_s, records);
        // The closing date goes before the judge's name here, while the summary lists the judge
        // last. Both are text, so the order has to be watched when the call changes.
        return _model->executionRepayment(records, closingDate->text(), judge->text(), taskId, _repaymentInfo);
    });
    return items;
}
