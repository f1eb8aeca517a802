/*
 * Loads the parties that can receive a repayment, checks the filled-in form and sends it with its
 * vouchers as one record. loadChannel fills _channel, chooseDirection changes the chosen party in
 * it, and submit reads it when sending. The checks in invalid are not run by submit, so the caller
 * has to run them first. Both coroutines use a flag against overlapping calls and a QPointer,
 * because the model may be destroyed while they wait for a reply.
 */
#include "view_model/case/repayment/unline_repayment_model.h"

#include "net/service/repayment_service.h"
#include "util/input_type.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"

#include <QPointer>

namespace {
// The text a failure is shown with: the one the error state would carry.
void toastFailure(std::exception_ptr error) { MyToast::show(BaseModel::describeError(error).error.message); }

QString safeName(const QString &name) { return filelist::entryName(name); }
} // namespace

UnLineRepaymentModel::UnLineRepaymentModel(QString caseId, QString caseNo, CompanyGetter company, QObject *parent)
    : BaseModel(parent), _caseId(std::move(caseId)), _caseNo(std::move(caseNo)), _company(std::move(company)) {
    // submit calls _company without testing it, and calling an empty std::function throws, so a
    // missing getter is replaced here.
    if (!_company)
        _company = [] { return CompanySelectModel::sCompany(); };
}

// Built once, on the first call. submit sends a position in this list, so reordering
// kPaymentModeTable changes what is sent for the same text.
const QStringList &UnLineRepaymentModel::paymentModes() {
    static const QStringList modes = [] {
        QStringList out;
        for (const auto &row : kPaymentModeTable)
            out << QString::fromUtf8(row.text);
        return out;
    }();
    return modes;
}

InputFormatters UnLineRepaymentModel::amountFormatters() { return getTextInputFormatters(InputType::decimal, 10); }

QString UnLineRepaymentModel::directionText() const { return _channel ? _channel->repaymentCompany() : QString(); }

QCoro::Task<bool> UnLineRepaymentModel::loadChannel() {
    // A channel already held is kept, and with it the party chosen through chooseDirection.
    if (_channel)
        co_return true;
    if (_channelLoading)
        co_return false;
    QPointer<UnLineRepaymentModel> self(this);
    _channelLoading = true;
    try {
        RepaymentChannel channel = co_await repaymentService().paymentChannel(_caseId);
        // self is tested first: once the model is destroyed, isDisposed() and every member are out
        // of reach.
        if (!self || self->isDisposed())
            co_return false;
        _channelLoading = false;
        _channel = std::move(channel);
        emit channelChanged();
        co_return true;
    } catch (...) {
        if (!self || self->isDisposed())
            co_return false;
        _channelLoading = false;
        toastFailure(std::current_exception());
        co_return false;
    }
}

void UnLineRepaymentModel::chooseDirection(int index) {
    if (!_channel)
        return;
    const QStringList ids = _channel->repaymentCompanyIds();
    if (index < 0 || index >= ids.size())
        return;
    // Changes only the held channel and sends nothing; submit picks up the choice later through
    // repaymentValue().
    _channel->repaymentCompanyId = ids.at(index);
    emit channelChanged();
}

std::optional<QString> UnLineRepaymentModel::invalid(const QList<FileUploadInfo> &uploads, bool uploadComplete,
                                                     const UnLineRepaymentForm &form) {
    if (uploads.isEmpty())
        return QStringLiteral("请上传还款凭证");
    if (!uploadComplete)
        return QStringLiteral("正在上传还款凭证，请稍后再试");
    if (form.direction.isEmpty())
        return QStringLiteral("请选择还款方向");
    if (form.paymentMode.isEmpty())
        return QStringLiteral("请选择还款方式");
    if (form.amount.isEmpty())
        return QStringLiteral("请输入还款金额");
    if (form.repaymentDate.isEmpty())
        return QStringLiteral("请选择还款时间");
    // An id holding ";" or "," would split the list of ids, and the names would no longer pair with
    // them: nothing is sent, and the vouchers stay for the user to upload again.
    if (!filelist::areListable(uploads))
        return filelist::unlistableIdText();
    return std::nullopt;
}

QString UnLineRepaymentModel::certificateNames(const QList<FileUploadInfo> &uploads) {
    QStringList names;
    for (const FileUploadInfo &f : uploads)
        names << safeName(f.fileName.value_or(QString()));
    return names.join(QLatin1Char(';'));
}

// A missing id still adds an empty entry, which keeps the positions paired: ids "a", none and "c"
// give "a;;c".
QString UnLineRepaymentModel::certificateUrls(const QList<FileUploadInfo> &uploads) {
    QStringList ids;
    for (const FileUploadInfo &f : uploads)
        ids << f.id.value_or(QString());
    return ids.join(QLatin1Char(';'));
}

// The vouchers and the form are taken by value, so the coroutine owns them for as long as it
// waits.
QCoro::Task<bool> UnLineRepaymentModel::submit(QList<FileUploadInfo> uploads, UnLineRepaymentForm form) {
    if (_submitting)
        co_return false;
    QPointer<UnLineRepaymentModel> self(this);
    _submitting = true;
    const std::optional<Company> company = _company();
    // The last argument of the request is "4" for a mediation company and "3" for any other, also
    // when no company is chosen.
    const bool mediationOrg = company && company->companyType() == CompanyType::mediation;
    const qsizetype mode = paymentModes().indexOf(form.paymentMode);
    // The first mode is sent as "1" and the fourth as "4"; a text outside the list has index -1
    // and is sent as an empty string.
    const QString paymentMode = mode >= 0 ? QString::number(mode + 1) : QString();
    const QString channel = _channel ? _channel->repaymentValue() : QStringLiteral("1");
    try {
        co_await repaymentService().unLineRepayment(
            _caseId, _caseNo, certificateNames(uploads), form.serialNo, form.payeeBankCardNo, paymentMode,
            form.remark, form.amount, certificateUrls(uploads), channel, form.repaymentDate,
            mediationOrg ? QStringLiteral("4") : QStringLiteral("3"));
    } catch (...) {
        // The flag is reached through self because the model may be gone; the toast needs no model
        // and is shown either way.
        if (self)
            self->_submitting = false;
        toastFailure(std::current_exception());
        co_return false;
    }
    if (self)
        self->_submitting = false;
    MyToast::showSuccess(QStringLiteral("确认成功"));
    co_return true;
}
