/*
 * Loads one mediation's detail and files its outcome, with a form object that checks the input
 * first. submit checks the fields and uploads, gathers the attachments and calls mediateSuccess or
 * mediateNoResult; both end in report, which sends the request and turns any exception into false.
 * That answer travels back to submit, which stores the summary only on success. _submitting spans
 * the whole request and is read by both classes, while _loadGeneration concerns loading alone.
 */
#include "view_model/case/mediate/mediate_status_update_model.h"

#include "net/service/mediate_service.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"

#include <QPointer>

MediateStatusUpdateModel::MediateStatusUpdateModel(QString mediateId, QObject *parent)
    : BaseModel(parent), _mediateId(std::move(mediateId)) {}

QCoro::Task<void> MediateStatusUpdateModel::initData() {
    QPointer<MediateStatusUpdateModel> self(this);
    // Each call takes a new number, so with two loads running only the later one may set the
    // detail or the state.
    const auto generation = ++_loadGeneration;
    setBusy();
    try {
        auto detail = co_await mediateService().getMediateDetail(_mediateId);
        if (!self || self->_loadGeneration != generation)
            co_return;
        self->_detail = std::move(detail);
        self->setIdle();
    } catch (...) {
        // An overtaken load's failure is dropped too; otherwise its error state would cover the
        // newer load's result.
        if (!self || self->_loadGeneration != generation)
            co_return;
        self->showErrorToast(std::current_exception());
        self->setError(std::current_exception());
    }
}

QCoro::Task<bool> MediateStatusUpdateModel::report(Annexes annexes, QString mediationDate, QString status,
                                                   std::optional<RepaymentInfo> repaymentInfo,
                                                   std::optional<QString> result) {
    if (_submitting)
        co_return false;
    // Test and set happen before the first wait, so a second call cannot slip in between them.
    _submitting = true;
    QPointer<MediateStatusUpdateModel> self(this);
    bool accepted = false;
    try {
        co_await mediateService().mediateRegister(annexes, mediationDate, _mediateId, status, repaymentInfo, result);
        // Reached only when the wait ends without an exception. The value is a local, so it can be
        // returned even if the model is gone.
        accepted = true;
    } catch (...) {
        // A refused report is told, not swallowed: the user may correct and send again.
        MyToast::showErrorToast(std::current_exception());
    }
    // Runs after success and failure alike, since the catch above does not leave the function. A
    // flag left set would make every later report return false.
    if (self)
        self->_submitting = false;
    co_return accepted;
}

// Fills the repayment slot and leaves the result empty; mediateNoResult does the reverse, so a
// report carries one or the other.
QCoro::Task<bool> MediateStatusUpdateModel::mediateSuccess(Annexes annexes, QString mediationDate,
                                                           RepaymentInfo repaymentInfo) {
    return report(std::move(annexes), std::move(mediationDate), getMediateStatusCode(MediateStatus::mediated),
                  std::move(repaymentInfo), std::nullopt);
}

QCoro::Task<bool> MediateStatusUpdateModel::mediateNoResult(Annexes annexes, QString mediationDate, QString result) {
    return report(std::move(annexes), std::move(mediationDate), getMediateStatusCode(MediateStatus::noResult),
                  std::nullopt, std::move(result));
}

// ---- The form

MediateUpdateForm::MediateUpdateForm(MediateStatusUpdateModel *model, QObject *parent)
    : QObject(parent), _model(model), _first(new FileBulkUploadWidgetController(this)),
      _second(new FileBulkUploadWidgetController(this)) {}

// The baseline for a new form, used both as the member's initial value and at every reset. The
// agreed amount is given an integer zero here and a double in submit.
RepaymentInfo MediateUpdateForm::freshRepayment() {
    RepaymentInfo r;
    r.repaymentAmount = 0.0;
    r.instalmentCount = 0;
    r.instalmentDate = 0;
    r.agreedRepaymentAmount = qint64(0);
    r.repaymentMode = false;
    return r;
}

// The reset leaves _choice alone and emits nothing, so the choice is set after it and the signal
// comes last, when listeners can read the emptied form together with the new choice.
void MediateUpdateForm::select(Choice choice) {
    restoreInitialState();
    _choice = choice;
    emit changed();
}

void MediateUpdateForm::restoreInitialState() {
    _summary.clear();
    _repayment = freshRepayment();
    mediationDate.clear();
    // Both forms use this field, so a leftover repayment method would pass the other form's check
    // as a result text.
    second.clear();
    amount.clear();
    agreedDate.clear();
    _first->clear();
    _second->clear();
}

void MediateUpdateForm::setMediationDate(const QDate &date) { mediationDate = date.toString(QStringLiteral("yyyy-MM-dd")); }

// Keeps the shown text and the record in step: 1 gives the one-off text with mode false, 12 gives
// "分期还款/12期" with mode true and a count of 12. The range is left to the caller.
void MediateUpdateForm::setInstalments(int count) {
    if (count == 1) {
        second = QStringLiteral("一次性还款/1期");
        _repayment.repaymentMode = false;
    } else {
        second = QStringLiteral("分期还款/") + QString::number(count) + QStringLiteral("期");
        _repayment.repaymentMode = true;
    }
    _repayment.instalmentCount = count;
}

void MediateUpdateForm::setAgreedDate(const QDate &date) {
    agreedDate = date.toString(QStringLiteral("yyyy-MM-dd"));
    _repayment.agreedRepaymentDate = agreedDate;
    // Only the day of the month is kept here, so a date on the 15th gives 15.
    _repayment.instalmentDate = date.day();
}

// Tags each uploaded file with its kind. submit joins two such lists in one report, where the
// subtype alone tells the files apart.
QList<CaseAnnex> MediateUpdateForm::annexes(FileBulkUploadWidgetController *files, CaseAnnexType type,
                                            CaseAnnexSubtype subtype) const {
    QList<CaseAnnex> out;
    for (const auto &file : files->uploadInfoList())
        out << CaseAnnex(file, type, subtype);
    return out;
}

namespace {
// A failed item that is uploading again does not count; it is left to the isUploadComplete check
// that follows each call.
bool anyFailed(const FileBulkUploadWidgetController *files) {
    const auto &items = files->items();
    return std::any_of(items.cbegin(), items.cend(), [](const auto *i) { return i->failed() && !i->isUploading(); });
}
const QString kFailedUpload = QStringLiteral("有附件上传失败，请重新上传或删除后再提交");
} // namespace

QCoro::Task<std::optional<bool>> MediateUpdateForm::submit() {
    // Tested before the field checks, so a second call shows no toast; report tests the flag again
    // before sending.
    if (_model->isSubmitting())
        co_return false;
    // Each failed check is an information message; nothing is sent.
    const auto fail = [](const QString &text) {
        MyToast::showInfo(text);
        return std::optional<bool>();
    };
    QPointer<MediateUpdateForm> self(this);
    if (_choice == mediated) {
        if (mediationDate.isEmpty())
            co_return fail(QStringLiteral("请选择调解时间"));
        if (second.isEmpty())
            co_return fail(QStringLiteral("请选择还款方式"));
        if (amount.isEmpty())
            co_return fail(QStringLiteral("请输入约定还款总金额"));
        bool ok = false;
        const double value = amount.toDouble(&ok);
        _repayment.agreedRepaymentAmount = ok ? value : 0.0;
        if (agreedDate.isEmpty())
            co_return fail(QStringLiteral("请选择约定还款时间"));
        // Failure is tested before completeness, so when one file has failed and another is still
        // running, the user is told about the failed one.
        if (anyFailed(_first))
            co_return fail(kFailedUpload);
        if (!_first->isUploadComplete())
            co_return fail(QStringLiteral("正在上传调解书，请稍后再试"));
        if (_first->uploadInfoList().isEmpty())
            co_return fail(QStringLiteral("请上传调解书"));
        // Unlike the first list, this one may be empty: it is checked for failed and running
        // uploads only.
        if (anyFailed(_second))
            co_return fail(kFailedUpload);
        if (!_second->isUploadComplete())
            co_return fail(QStringLiteral("正在上传还款协议或还款凭证，请稍后再试。"));
        auto list = annexes(_first, CaseAnnexType::mediated, CaseAnnexSubtype::mediatedDoc);
        list += annexes(_second, CaseAnnexType::mediated, CaseAnnexSubtype::mediatedRepaymentCertificate);
        // Built before the wait from the values being sent, because the fields can change while
        // the request runs. It reaches _summary only if the report is accepted and the form still
        // exists.
        MediateSummary summary{{QStringLiteral("调解时间"), mediationDate, std::nullopt},
                               {QStringLiteral("还款方式"), second, std::nullopt},
                               {QStringLiteral("约定还款总金额"), amount, std::nullopt},
                               {QStringLiteral("约定还款时间"), agreedDate, std::nullopt},
                               {QStringLiteral("附件上传（调解书、还款协议或凭证）"), {}, list}};
        const bool accepted = co_await _model->mediateSuccess(list, mediationDate, _repayment);
        if (self && accepted)
            self->_summary = std::move(summary);
        co_return accepted;
    }
    if (mediationDate.isEmpty())
        co_return fail(QStringLiteral("请选择调解时间"));
    if (second.isEmpty())
        co_return fail(QStringLiteral("请输入调解结果"));
    // A picked file is never dropped: wait for it (or for its removal) before sending.
    if (anyFailed(_first))
        co_return fail(kFailedUpload);
    if (!_first->isUploadComplete())
        co_return fail(QStringLiteral("正在上传附件，请稍后再试"));
    // Attachments are optional for this outcome, so an empty list is sent as it is. The second
    // file list is not used.
    const auto list = annexes(_first, CaseAnnexType::mediationFailed, CaseAnnexSubtype::mediationFailed);
    MediateSummary summary{{QStringLiteral("调解时间"), mediationDate, std::nullopt},
                           {QStringLiteral("调解结果"), second, std::nullopt},
                           {QStringLiteral("附件上传"), {}, list}};
    const bool accepted = co_await _model->mediateNoResult(list, mediationDate, second);
    if (self && accepted)
        self->_summary = std::move(summary);
    co_return accepted;
}
