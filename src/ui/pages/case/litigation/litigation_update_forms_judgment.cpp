// The forms of the judgment steps: a judgment won, a judgment lost, and the judgment taking effect.
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

using namespace Qt::StringLiterals;

// Reports the outcome of a trial: a win with its date and amount, a loss with its reason, or the
// day the judgment takes effect. Each builder ties numbered slots to fields and installs a handler
// that checks the input, gathers annexes, refills _summary and then calls the model. A failed
// check returns std::nullopt and leaves both _summary and the model untouched. The win form
// requires the judgment document, date and amount, while the judge's name may be blank.
QList<QWidget *> LitigationUpdateWidget::_buildJudgementWinWidgets(const QString &taskId, LitigationStatus status) {
    FileBulkUploadWidgetController *judgment = _files[0];
    FormTextController *date = _texts[0];
    FormTextController *amount = _texts[1];
    FormTextController *judge = _texts[2];
    QList<QWidget *> items{
        // A recognised amount replaces what is typed, whenever it arrives.
        formkit::attachmentItem(u"判决书"_s, judgment, true, formkit::ocrAmountInto(amount)),
        formkit::dateItem(this, u"判决时间"_s, date, FormDateRange::past, {.hint = u"请选择判决时间"_s}),
        formkit::amountItem(this, u"判决金额"_s, amount, 6, {.hint = u"请输入：判决支持本金+利息+违约金"_s}),
        _buildJudgeNameWidget(judge),
    };
    setSubmit([this, taskId, status, judgment, date, amount, judge]() -> SubmitResult {
        FormChecks checks;
        checks.uploading(judgment, u"正在上传判决书，请稍后再试"_s)
            .noFile(judgment, u"请上传判决书"_s)
            .empty(date, u"请选择判决时间"_s)
            .empty(amount, u"请输入判决金额"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(judgment, CaseAnnexType::judgmentWin, CaseAnnexSubtype::judgmentWin);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"判决时间"_s, date->text());
        _summary.add(u"判决金额"_s, amount->text());
        _summary.add(u"法官姓名"_s, judge->text());
        _summary.add(u"附件上传（判决书）"_s, records);
        // Judge, amount and date go in this order, which is not the order of the fields or the
        // summary rows. They are all text, so a mix-up would still compile.
        return _model->judgmentWin(records, judge->text(), amount->text(), date->text(), taskId);
    });
    return items;
}

// The reason and the judgment document are required and the judge's name is not. No status is
// passed in, unlike in the other two builders.
QList<QWidget *> LitigationUpdateWidget::_buildJudgementFailedWidgets(const QString &taskId) {
    FormTextController *reason = _texts[0];
    FormTextController *judge = _texts[1];
    FileBulkUploadWidgetController *judgment = _files[0];
    QList<QWidget *> items{
        formkit::textItem(this, u"败诉原因"_s, reason, {}, 200),
        _buildJudgeNameWidget(judge),
        formkit::attachmentItem(u"附件上传（判决书）"_s, judgment, true),
    };
    setSubmit([this, taskId, reason, judge, judgment]() -> SubmitResult {
        FormChecks checks;
        checks.empty(reason, u"请输入败诉原因"_s)
            .uploading(judgment, u"正在上传判决书，请稍后再试"_s)
            .noFile(judgment, u"请上传判决书"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(judgment, CaseAnnexType::judgmentFailed, CaseAnnexSubtype::judgmentFailed);
        // No next status: the completion view shows the stage the case stands at.
        _summary.clear();
        _summary.add(u"败诉原因"_s, reason->text());
        _summary.add(u"法官姓名"_s, judge->text());
        _summary.add(u"附件上传（判决书）"_s, records);
        return _model->judgmentFailure(records, judge->text(), taskId, reason->text());
    });
    return items;
}

// Only the date is required. It uses the wide range where the judgment date uses the past one,
// since a judgment can take effect on a later day.
QList<QWidget *> LitigationUpdateWidget::_buildJudgmentTakesEffectWidgets(const QString &taskId,
                                                                         LitigationStatus status) {
    FormTextController *date = _texts[0];
    FileBulkUploadWidgetController *certificate = _files[0];
    QList<QWidget *> items{
        formkit::dateItem(this, u"生效时间"_s, date, FormDateRange::wide,
                          {.hint = u"请选择生效时间"_s, .calendarIcon = true}),
        formkit::attachmentItem(u"附件上传（生效凭证）"_s, certificate, false),
    };
    setSubmit([this, taskId, status, date, certificate]() -> SubmitResult {
        FormChecks checks;
        // The certificate may be missing, but one still uploading blocks the submit so that it is
        // not silently left out of the records.
        checks.empty(date, u"请选择生效时间"_s).uploading(certificate, u"正在上传生效凭证，请稍后再试"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(certificate, CaseAnnexType::judgmentTakesEffect, CaseAnnexSubtype::judgmentTakesEffect);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"生效时间"_s, date->text());
        _summary.add(u"附件上传（生效凭证）"_s, records);
        return _model->judgmentTakesEffect(records, date->text(), taskId);
    });
    return items;
}
