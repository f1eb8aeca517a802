// The forms of the execution steps: the filing of an execution (also its resumption), the court's
// refusal to execute, and the end of an execution without full recovery.
#include "ui/pages/case/litigation/litigation_update_repayment_section.h"
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

using namespace Qt::StringLiterals;

// Builds three input cards from the widget's shared text and file slots and installs a submit
// handler for each through setSubmit. A slot is known by its index alone, so _texts[0] is the case
// number in one form and the reason or the end date in another. On submit the handler runs its
// checks, turns the files into annex records, refills _summary and hands the values to the model;
// a failed check returns std::nullopt before _summary or the model is touched. The filing fee has
// no check, so a blank one reaches the model as empty text.
QList<QWidget *> LitigationUpdateWidget::_buildExecuteCaseWidgets(const QString &taskId, LitigationStatus status) {
    FileBulkUploadWidgetController *notice = _files[0];
    FormTextController *caseNo = _texts[0];
    FormTextController *date = _texts[1];
    FormTextController *fee = _texts[2];
    QList<QWidget *> items{
        formkit::attachmentItem(u"执行立案受理通知书"_s, notice, true, formkit::ocrCaseNoInto(caseNo)),
        formkit::textItem(this, u"执行立案案号"_s, caseNo),
        formkit::dateItem(this, u"执行立案时间"_s, date, FormDateRange::past, {.hint = u"请选择执行立案时间"_s}),
        formkit::amountItem(this, u"执行立案费（选填）"_s, fee, 4, {.required = false}),
    };
    setSubmit([this, taskId, status, notice, caseNo, date, fee]() -> SubmitResult {
        FormChecks checks;
        checks.uploading(notice, u"正在上传执行立案受理通知书，请稍后再试"_s)
            .noFile(notice, u"请上传执行立案受理通知书"_s)
            .empty(caseNo, u"请输入执行立案号"_s)
            .empty(date, u"请选择执行立案时间"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(notice, CaseAnnexType::executeCase, CaseAnnexSubtype::executeCaseNoticeDoc);
        // _summary is shared by the forms of this widget and a handler can run more than once, so
        // it is emptied before the rows go in.
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"执行立案案号"_s, caseNo->text());
        _summary.add(u"执行立案时间"_s, date->text());
        _summary.add(u"执行立案费（选填）"_s, fee->text());
        _summary.add(u"附件上传（执行立案受理通知书）"_s, records);
        // The model turns this into a resumption when the execution had ended.
        return _model->executeCase(records, caseNo->text(), date->text(), fee->text(), taskId);
    });
    return items;
}

QList<QWidget *> LitigationUpdateWidget::_buildNotExecuteWidgets(const QString &taskId, LitigationStatus status) {
    FormTextController *reason = _texts[0];
    FileBulkUploadWidgetController *files = _files[0];
    QList<QWidget *> items{
        formkit::textItem(this, u"原因"_s, reason, {}, 200),
        formkit::attachmentItem(u"附件上传"_s, files, true),
    };
    // The handler runs after this method has returned, so it copies the task id and the slot
    // pointers. The text behind the pointers is read at submit time and is therefore the latest
    // input.
    setSubmit([this, taskId, status, reason, files]() -> SubmitResult {
        FormChecks checks;
        checks.empty(reason, u"请输入原因"_s)
            .uploading(files, u"正在上传附件，请稍后再试"_s)
            .noFile(files, u"请上传附件"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(files, CaseAnnexType::notExecuteCase, CaseAnnexSubtype::notExecuteCase);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"原因"_s, reason->text());
        _summary.add(u"附件上传"_s, records);
        return _model->notExecuteCase(records, taskId, reason->text());
    });
    return items;
}

// The set of fields depends on the answer to the repayment question, so a change of that answer
// asks for a rebuild instead of altering the card in place.
QList<QWidget *> LitigationUpdateWidget::_buildFinalExecutionWidgets(const QString &taskId, LitigationStatus status) {
    FormTextController *date = _texts[0];
    FormTextController *repaid = _texts[1];
    FormTextController *amount = _texts[2];
    FormTextController *judge = _texts[3];
    FileBulkUploadWidgetController *ruling = _files[0];
    const QString yes = u"是"_s;
    // The default is set only on an empty slot, so a rebuild keeps the answer the user gave. It
    // has to come before withAmount is worked out, and it spares the handler an empty check on the
    // answer.
    if (repaid->isEmpty())
        repaid->setText(u"否"_s);
    // The amount belongs to the form only while the debtor has repaid something; an amount typed
    // before "否" was chosen stays in its input, unused.
    const bool withAmount = repaid->text() == yes;
    QList<QWidget *> items{
        formkit::dateItem(this, u"终本日期"_s, date, FormDateRange::past,
                          {.hint = u"请选择终本日期"_s, .calendarIcon = true}),
        formkit::yesNoItem(this, u"是否有还款"_s, repaid, {}, [this](const QString &) { requestRebuild(); }),
    };
    if (withAmount)
        items << formkit::amountItem(this, u"本次执行金额"_s, amount, 6);
    items << _buildJudgeNameWidget(judge) << formkit::attachmentItem(u"附件上传（裁定书）"_s, ruling, true);

    setSubmit([this, taskId, status, date, repaid, amount, judge, ruling, yes]() -> SubmitResult {
        // Read again from the input and used for the check, the summary row and the record alike.
        // With "否" chosen and 500 left in the amount slot, the amount is not checked, gets no row,
        // and repayment stays std::nullopt.
        const bool isRepayment = repaid->text() == yes;
        FormChecks checks;
        checks.empty(date, u"请选择终本日期"_s)
            .rule([&] { return isRepayment && amount->isEmpty(); }, u"请输入本次执行金额"_s)
            .uploading(ruling, u"正在上传裁定书，请稍后再试"_s)
            .noFile(ruling, u"请上传裁定书"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(ruling, CaseAnnexType::executionEnd, CaseAnnexSubtype::executionEnd);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"终本日期"_s, date->text());
        _summary.add(u"是否有还款"_s, repaid->text());
        if (isRepayment)
            _summary.add(u"本次执行金额"_s, amount->text());
        _summary.add(u"法官姓名"_s, judge->text());
        _summary.add(u"附件上传（裁定书）"_s, records);
        // What this execution brought in goes as a record of its own, apart from any agreed plan.
        std::optional<RepaymentInfo> repayment;
        if (isRepayment) {
            repayment = freshRepaymentInfo();
            repayment->agreedRepaymentAmount = repaymentsection::amountOf(amount);
        }
        return _model->executionEnd(records, date->text(), isRepayment, judge->text(), taskId, repayment);
    });
    return items;
}
