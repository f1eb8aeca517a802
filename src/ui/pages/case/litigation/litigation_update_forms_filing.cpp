// The forms of the filing and trial steps: pre-mediation filing, filing, the announcements after
// filing or judgment, the notice of the hearing, the hearing, and the court's refusal or dismissal.
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "util/date_util.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Collects the input of the steps from pre-mediation to the hearing, with the court's refusals,
// and reports it to the model. A builder binds the widget's numbered slots to fields and leaves a
// submit handler behind, which checks the input, converts files to typed annexes, refills _summary
// and makes one model call. Recognition on the acceptance notice, payment notice and summons is
// given the same text slots the user types in, so the checks see one value per field whatever its
// source. The year helper feeds the case number hint, and fullDateTime widens a hearing time just
// before it is sent.
QString currentYear() { return QString::number(QDate::currentDate().year()); }

// The hearing time as the platform stores it: the picked "yyyy-MM-dd HH:mm" read as a date-time
// and written in full with seconds and milliseconds; a text that is no date-time (a recognised
// time in another layout) goes as it is.
QString fullDateTime(const QString &text) {
    const std::optional<QDateTime> dt = DateUtil::getDateTime(text);
    // Both tests are needed: the parser may give nothing, or a date-time that is not valid, and Qt
    // formats an invalid one as an empty string, which would lose the text the user entered.
    if (!dt || !dt->isValid())
        return text;
    QString out = dt->toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    // The format above has no zone part, so a UTC time is marked by hand. For example, 2024-05-06
    // 09:30 gives "2024-05-06 09:30:00.000", with a "Z" at the end only if the parsed value is in
    // UTC.
    if (dt->timeSpec() == Qt::UTC)
        out += u'Z';
    return out;
}

} // namespace

// The date is the one thing this form insists on. The case number may be blank and then goes to
// the model and into the summary as empty text.
QList<QWidget *> LitigationUpdateWidget::_buildMediateFirstWidgets(const QString &taskId, LitigationStatus status) {
    FormTextController *caseNo = _texts[0];
    FormTextController *date = _texts[1];
    QList<QWidget *> items{
        formkit::textItem(this, u"先调案号"_s, caseNo, {.required = false}),
        formkit::dateItem(this, u"先调时间"_s, date, FormDateRange::past,
                          {.hint = u"请选择先调时间"_s, .calendarIcon = true}),
    };
    setSubmit([this, taskId, status, caseNo, date]() -> SubmitResult {
        FormChecks checks;
        if (!checks.empty(date, u"请选择先调时间"_s).passed())
            return std::nullopt;
        // The summary is rebuilt only after the checks have passed, so a refused submit leaves its
        // former content alone. Emptying it first keeps rows of an earlier submit out of this one.
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"先调案号"_s, caseNo->text());
        _summary.add(u"先调时间"_s, date->text());
        return _model->preMediate(caseNo->text(), date->text(), taskId);
    });
    return items;
}

// The acceptance notice feeds the case number and the payment notice feeds the fee. Both stay
// ordinary inputs, so the user can correct a recognised value, and the handler checks the text as
// it stands at submit.
QList<QWidget *> LitigationUpdateWidget::_buildRegisterWidgets(const QString &taskId, LitigationStatus status) {
    FileBulkUploadWidgetController *acceptance = _files[0];
    FileBulkUploadWidgetController *payment = _files[1];
    FileBulkUploadWidgetController *receipt = _files[2];
    FormTextController *caseNo = _texts[0];
    FormTextController *date = _texts[1];
    FormTextController *fee = _texts[2];
    // Built once per card and copied into the handler, so the hint and the error message quote the
    // same year even if the year turns while the card is open. The year is a sample only; the
    // pattern below accepts any four digits.
    const QString format = u"("_s + currentYear() + u")...民...号"_s;
    QList<QWidget *> items{
        formkit::attachmentItem(u"立案受理通知书"_s, acceptance, true, formkit::ocrCaseNoInto(caseNo)),
        formkit::attachmentItem(u"立案缴费通知书"_s, payment, true, formkit::ocrAmountInto(fee)),
        formkit::attachmentItem(u"法院收款票据（选填）"_s, receipt, false),
        formkit::textItem(this, u"案号"_s, caseNo, {.hint = format, .tip = u"案号由系统自动识别，请注意核对"_s}),
        formkit::dateItem(this, u"立案时间"_s, date, FormDateRange::past,
                          {.hint = u"请选择立案时间"_s, .tip = u"填写立案文书最后的用印落款时间"_s}),
        formkit::amountItem(this, u"立案费"_s, fee, 4, {.tip = u"填写缴费通知书上的合计缴费金额"_s}),
    };
    setSubmit([this, taskId, status, acceptance, payment, receipt, caseNo, date, fee, format]() -> SubmitResult {
        // The match is not anchored: it asks for four digits, later 民, and later still 号.
        // "(2024)京0105民初123号" passes with 2024 as the digits, with or without brackets around
        // them, while "民初123号" fails because no four digits come before 民.
        static const QRegularExpression caseNoPattern(u"(([0-9]{4}).*民.*号)"_s);
        FormChecks checks;
        // The receipt is optional, so it has no check for a missing file, but an upload of it
        // still in progress holds the submit back; otherwise the records would be gathered before
        // it had arrived. The pattern rule comes after the empty check because an empty number
        // fails both.
        checks.uploading(acceptance, u"正在上传受理通知书，请稍后再试"_s)
            .noFile(acceptance, u"请上传受理通知书"_s)
            .uploading(payment, u"正在上传缴费通知书，请稍后再试"_s)
            .noFile(payment, u"请上传缴费通知书"_s)
            .uploading(receipt, u"正在上传立案费收款票据，请稍后再试"_s)
            .empty(caseNo, u"请输入案号"_s)
            .rule([caseNo] { return !caseNoPattern.match(caseNo->text()).hasMatch(); },
                  u"请按\""_s + format + u"\"格式输入案号"_s)
            .empty(date, u"请选择立案时间"_s)
            .empty(fee, u"请输入立案费"_s);
        if (!checks.passed())
            return std::nullopt;
        // The three groups share one annex type and are told apart by subtype alone. They are
        // joined in a fixed order, and with no receipt chosen the last group has nothing to add.
        QList<CaseAnnex> records =
            formkit::annexes(acceptance, CaseAnnexType::registerCase, CaseAnnexSubtype::acceptanceNotice);
        records += formkit::annexes(payment, CaseAnnexType::registerCase, CaseAnnexSubtype::paymentNotice);
        records += formkit::annexes(receipt, CaseAnnexType::registerCase, CaseAnnexSubtype::receipt);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"案号"_s, caseNo->text());
        _summary.add(u"立案时间"_s, date->text());
        _summary.add(u"立案费"_s, fee->text());
        _summary.add(u"附件上传（受理通知书、缴费通知书、立案费收款票据）"_s, records);
        // The fee goes before the date here, although the form and the summary show the date
        // first. Both are text, so the compiler would not notice a swap.
        return _model->caseRegister(records, caseNo->text(), fee->text(), date->text(), taskId);
    });
    return items;
}

// Serves two steps with one form. The status decides the title, the annex type and subtype, and
// the flag sent to the model; any status other than judgmentAnnouncement is treated as the
// announcement after filing.
QList<QWidget *> LitigationUpdateWidget::_buildAnnouncementWidgets(LitigationStatus status) {
    const bool afterJudgment = status == LitigationStatus::judgmentAnnouncement;
    const QString type = afterJudgment ? u"判决后送达公告"_s : u"立案后送达公告"_s;
    const CaseAnnexType annexType = afterJudgment ? CaseAnnexType::judgmentWin : CaseAnnexType::noticeOfCourtOpening;
    const CaseAnnexSubtype annexSubtype =
        afterJudgment ? CaseAnnexSubtype::judgmentAnnouncementFee : CaseAnnexSubtype::announcementFee;
    FormTextController *date = _texts[0];
    FormTextController *fee = _texts[1];
    FormTextController *remark = _texts[2];
    FileBulkUploadWidgetController *vouchers = _files[0];
    QList<QWidget *> items{
        formkit::displayItem(u"公告类型"_s, type, {.required = false}),
        formkit::dateItem(this, u"公告时间"_s, date, FormDateRange::wide, {.hint = u"请选择公告时间"_s}),
        formkit::amountItem(this, u"公告费金额"_s, fee, 4),
        formkit::textItem(this, u"备注"_s, remark, {.required = false}, 100),
        formkit::attachmentItem(u"附件上传（公告费凭证）"_s, vouchers, true),
    };
    // The captured copies include the type text and the annex kinds chosen above, so the handler
    // reports the variant the card was built for. The remark is the one input without a check and
    // may be empty.
    setSubmit([=, this]() -> SubmitResult {
        FormChecks checks;
        checks.empty(date, u"请选择公告时间"_s)
            .empty(fee, u"请输入公告费"_s)
            .uploading(vouchers, u"正在上传公告费凭证，请稍后再试"_s)
            .noFile(vouchers, u"请上传公告费凭证"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records = formkit::annexes(vouchers, annexType, annexSubtype);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"公告类型"_s, type);
        _summary.add(u"公告时间"_s, date->text());
        _summary.add(u"公告费金额"_s, fee->text());
        _summary.add(u"备注"_s, remark->text());
        _summary.add(u"附件上传（公告费凭证）"_s, records);
        // The announcement belongs to no platform task: no task id goes with it.
        return _model->registrationAnnouncementFee(records, date->text(), afterJudgment, fee->text(), remark->text());
    });
    return items;
}

// A hearing may be announced without a summons, so the file is optional and the time is required.
// When there is a summons, recognition can fill in the time. The hearing may lie ahead, hence the
// wide date range.
QList<QWidget *> LitigationUpdateWidget::_buildCourtOpeningWidgets(const QString &taskId, LitigationStatus status) {
    FileBulkUploadWidgetController *summons = _files[0];
    FormTextController *time = _texts[0];
    QList<QWidget *> items{
        formkit::attachmentItem(u"开庭传票"_s, summons, false, formkit::ocrArriveTimeInto(time)),
        formkit::dateItem(this, u"开庭时间"_s, time, FormDateRange::wide,
                          {.hint = u"请选择开庭时间"_s,
                           .tip = u"填写开庭传票上的开庭时间；若为电话通知等无开庭传票的情况，请直接填写开庭时间"_s},
                          true),
    };
    setSubmit([this, taskId, status, summons, time]() -> SubmitResult {
        FormChecks checks;
        // There is no check for a missing file, only for one still uploading, so a submit without
        // a summons goes through with no summons among its records.
        checks.uploading(summons, u"正在上传开庭传票，请稍后再试"_s).empty(time, u"请选择开庭时间"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(summons, CaseAnnexType::noticeOfCourtOpening, CaseAnnexSubtype::noticeOfCourtOpening);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"开庭时间"_s, time->text());
        _summary.add(u"附件上传（开庭传票）"_s, records);
        // The summary keeps the time as the user sees it in the field; only the model gets the
        // long form. A recognised time that cannot be parsed is sent unchanged and does not stop
        // the submit.
        return _model->noticeOfCourtOpening(records, fullDateTime(time->text()), taskId);
    });
    return items;
}

// The attendance answer has no default here, so the user has to choose and the handler can check
// for an empty answer. The judge's name and the files may be left out.
QList<QWidget *> LitigationUpdateWidget::_buildInCourtWidgets(const QString &taskId) {
    FormTextController *present = _texts[0];
    FormTextController *result = _texts[1];
    FormTextController *judge = _texts[2];
    FileBulkUploadWidgetController *files = _files[0];
    QList<QWidget *> items{
        formkit::yesNoItem(this, u"被告是否出席"_s, present),
        formkit::textItem(this, u"开庭结果"_s, result,
                          {.tip = u"填写案件开庭过程中的特殊情况，若无特殊情况可填写胜诉"_s}),
        _buildJudgeNameWidget(judge),
        formkit::attachmentItem(u"附件上传"_s, files, false),
    };
    setSubmit([this, taskId, present, result, judge, files]() -> SubmitResult {
        FormChecks checks;
        checks.empty(present, u"请输入被告是否出席"_s)
            .empty(result, u"请输入开庭结果"_s)
            .uploading(files, u"正在上传附件，请稍后再试"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records = formkit::annexes(files, CaseAnnexType::inCourt, CaseAnnexSubtype::inCourt);
        // No next status: the hearing leaves the case where it stands until the judgment.
        _summary.clear();
        _summary.add(u"被告是否出席"_s, present->text());
        _summary.add(u"开庭结果"_s, result->text());
        _summary.add(u"法官姓名"_s, judge->text());
        _summary.add(u"附件上传"_s, records);
        // The answer becomes a flag by comparison with "是", so any other text would count as
        // absent. The empty check has already ruled out an unanswered question being reported as
        // an absence.
        return _model->inCourt(present->text() == u"是"_s, records, judge->text(), taskId, result->text());
    });
    return items;
}

// Needs a reason and the court's ruling; a refusal is not sent on with either of them lacking.
QList<QWidget *> LitigationUpdateWidget::_buildDisagreeToRegisterWidgets(const QString &taskId,
                                                                        LitigationStatus status) {
    FormTextController *reason = _texts[0];
    FileBulkUploadWidgetController *files = _files[0];
    QList<QWidget *> items{
        formkit::textItem(this, u"原因"_s, reason, {}, 200),
        formkit::attachmentItem(u"附件上传（不予受理裁定书）"_s, files, true),
    };
    setSubmit([this, taskId, status, reason, files]() -> SubmitResult {
        FormChecks checks;
        checks.empty(reason, u"请输入原因"_s)
            .uploading(files, u"正在上传不予受理裁定书，请稍后再试"_s)
            .noFile(files, u"请上传附件"_s);
        if (!checks.passed())
            return std::nullopt;
        const QList<CaseAnnex> records =
            formkit::annexes(files, CaseAnnexType::disagreeToRegisterCase, CaseAnnexSubtype::disagreeToRegisterCase);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"原因"_s, reason->text());
        _summary.add(u"附件上传（不予受理裁定书）"_s, records);
        // The task id comes before the reason, and both are strings, so their order has to be kept
        // by hand.
        return _model->disagreeToRegisterCase(records, taskId, reason->text());
    });
    return items;
}

// Has the same shape as the refusal to register, slots included, but it uses its own annex type
// and model call. A change to the shared pattern has to be made in both.
QList<QWidget *> LitigationUpdateWidget::_buildLawsuitRejectedWidgets(const QString &taskId, LitigationStatus status) {
    FormTextController *reason = _texts[0];
    FileBulkUploadWidgetController *files = _files[0];
    QList<QWidget *> items{
        formkit::textItem(this, u"驳回原因"_s, reason, {}, 200),
        formkit::attachmentItem(u"附件上传（裁定书）"_s, files, true),
    };
    setSubmit([this, taskId, status, reason, files]() -> SubmitResult {
        FormChecks checks;
        checks.empty(reason, u"请输入驳回原因"_s)
            .uploading(files, u"正在上传裁定书，请稍后再试"_s)
            .noFile(files, u"请上传附件"_s);
        if (!checks.passed())
            return std::nullopt;
        // The files are turned into records only after the upload check, so the list is not built
        // from a ruling still on its way.
        const QList<CaseAnnex> records =
            formkit::annexes(files, CaseAnnexType::lawsuitRejected, CaseAnnexSubtype::lawsuitRejected);
        _summary.clear();
        _summary.setNextStatus(status);
        _summary.add(u"驳回原因"_s, reason->text());
        _summary.add(u"附件上传（裁定书）"_s, records);
        return _model->lawsuitRejected(records, taskId, reason->text());
    });
    return items;
}
