/*
 * Turns the repayment form into a request. check() names the first gap, repaymentInfo() and
 * annexes() convert the choices, and submit() sends the results together with the model's own case
 * and company. Neither the conversions nor submit() call check(), so a caller has to run it first.
 * initData() loads the payees separately and replaces them only when both of its requests succeed.
 */
#include "view_model/case/external_mediation/external_mediate_update_model.h"

#include "net/service/mediate_service.h"
#include "view_model/case/external_mediation/awaited.h"
#include "manager/sp_helper.h"

#include <QPointer>

// A party with only an id or only a name is skipped. If A lacks its name and B is complete, the
// list has one entry with channel "2", so take the party from repaymentChannel and not from the
// position.
QList<PayeeInfo> payeesOf(const RepaymentChannel &channel) {
    QList<PayeeInfo> payees;
    if (!channel.partyACoId.isEmpty() && !channel.partyACoName.isEmpty())
        payees.append({channel.partyACoId, channel.partyACoName, QStringLiteral("1")});
    if (!channel.partyBCoId.isEmpty() && !channel.partyBCoName.isEmpty())
        payees.append({channel.partyBCoId, channel.partyBCoName, QStringLiteral("2")});
    return payees;
}

QString ExternalMediateUpdateForm::settlementText() const {
    if (!instalments)
        return {};
    // The limit is the same as in repaymentInfo(), which sets the instalment mode above 1. Change
    // both together, or the text shown disagrees with the record sent.
    if (*instalments <= 1)
        return QStringLiteral("一次性还款/1期");
    return QStringLiteral("分期还款/%1期").arg(*instalments);
}

std::optional<ExternalMediateUpdateForm::Failure> ExternalMediateUpdateForm::check() const {
    if (!payee || payee->name.isEmpty())
        return Failure{QStringLiteral("请选择还款方向")};
    if (!paymentMode)
        return Failure{QStringLiteral("请选择还款方式")};
    if (!instalments)
        return Failure{QStringLiteral("请选择结算形式")};
    if (!repaymentDate)
        return Failure{QStringLiteral("请选择还款时间")};
    if (amount.isEmpty())
        return Failure{QStringLiteral("请输入还款金额")};
    // Tested before the empty list: while the first voucher is still uploading the list may be
    // empty, and the user should be told to wait, not to upload.
    if (!uploadsComplete)
        return Failure{QStringLiteral("正在上传还款凭证，请稍后再试"), true};
    if (vouchers.isEmpty())
        return Failure{QStringLiteral("请上传还款凭证"), true};
    return std::nullopt;
}

RepaymentInfo ExternalMediateUpdateForm::repaymentInfo() const {
    RepaymentInfo r; // empty texts, zero amounts and the one-off mode to start with
    const QString date = repaymentDate ? repaymentDate->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    if (instalments) {
        r.instalmentCount = *instalments;
        r.repaymentMode = *instalments > 1;
    }
    // The 15th of March 2024 gives day 15 and "2024-03-15" for both dates. Without a date all
    // three keep their defaults.
    if (repaymentDate) {
        r.instalmentDate = repaymentDate->day();
        r.agreedRepaymentDate = date;
        r.repaymentDate = date;
    }
    bool ok = false;
    const double value = amount.toDouble(&ok);
    r.repaymentAmount = ok ? value : 0.0;
    // The account belongs to a bank transfer only: an account typed before switching to another
    // way of paying is not sent.
    QString account = bankAccount;
    // Undoes the display grouping on a copy: "1234 5678" becomes "12345678", and the form's own
    // text keeps its spaces.
    account.remove(QLatin1Char(' '));
    r.paymentBankCardNo = paymentMode == PaymentModeEnum::bank ? account : QString();
    r.paymentMode = paymentMode;
    if (payee) {
        r.repaymentChannel = payee->repaymentChannel;
        r.repaymentCompanyId = payee->id;
        r.repaymentCompanyName = payee->name;
    }
    return r;
}

QList<CaseAnnex> ExternalMediateUpdateForm::annexes() const {
    QList<CaseAnnex> list;
    for (const auto &file : vouchers)
        list.append(CaseAnnex(file, CaseAnnexType::externalMediation, CaseAnnexSubtype::externalMediationRepayment));
    return list;
}

ExternalMediateUpdateModel::ExternalMediateUpdateModel(QString caseId, std::optional<Company> company, QObject *parent)
    : BaseModel(parent), _caseId(std::move(caseId)), _company(std::move(company)) {}

QCoro::Task<void> ExternalMediateUpdateModel::initData() {
    QPointer<ExternalMediateUpdateModel> self(this);
    // Marks this call as the newest; an earlier call still waiting sees another number when it
    // resumes and gives up.
    const auto generation = ++_generation;
    setBusy();
    const std::optional<QString> companyId = _company ? std::optional(_company->id) : std::nullopt;
    auto previous = mediateService().getExternalMediatePreviousUpdateInfo(_caseId, companyId);
    auto payees = mediateService().getExternalMediatePayeeList(_caseId);
    RepaymentChannel channel;
    // The previous update is asked for beside the payees; its answer is not used.
    std::exception_ptr failure;
    // This request yields no value, so the null pointer only gives awaited() a type to deduce and
    // is not written through. Its failure still counts: it fails the whole load, and it is the one
    // reported when both requests fail, because it is awaited first.
    co_await extmed::awaited(std::move(previous), static_cast<void *>(nullptr), &failure);
    co_await extmed::awaited(std::move(payees), &channel, &failure);
    // self must be tested first, since the other two conditions read members of a model that may
    // have been destroyed during the wait.
    if (!self || isDisposed() || generation != _generation)
        co_return;
    if (failure) {
        showErrorToast(failure);
        setError(failure);
        co_return;
    }
    _payees = payeesOf(channel);
    setIdle();
}

QCoro::Task<bool> ExternalMediateUpdateModel::submit(QList<CaseAnnex> annexes, std::optional<QString> caseNo,
                                                     RepaymentInfo repayment) {
    QPointer<ExternalMediateUpdateModel> self(this);
    const auto user = SpHelper::getUserInfo();
    try {
        auto reviewId = co_await mediateService().externalMediateUpdate(
            std::move(annexes), _caseId, caseNo, _company ? std::optional(_company->id) : std::nullopt,
            _company ? _company->companyName : std::nullopt, user ? std::optional(user->id) : std::nullopt,
            user ? user->employeeName : std::nullopt, std::move(repayment));
        // The platform has already taken the update, so the answer stays true although there is no
        // model left to record it in.
        if (!self)
            co_return true;
        // Code 200 is success, with or without the review's id.
        _submitted = true;
        // Both fields are set before the listeners run, so they read the new result. A later
        // failed submission leaves both untouched.
        _reviewId = std::move(reviewId);
        notifyListeners();
        co_return true;
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
}
