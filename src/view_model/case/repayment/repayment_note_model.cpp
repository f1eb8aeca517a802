/*
 * Fetches one case's repayment bill and derives display values from it. getRepaymentBill picks the
 * service call by the organisation's type and leaves either a bill with the idle state or the
 * error state; the static helpers work only on the record they are given.
 */
#include "view_model/case/repayment/repayment_note_model.h"

#include "net/service/case_service.h"
#include "util/file_util.h"
#include "view_model/base/company_select_model.h"

#include <QPointer>

RepaymentNoteModel::RepaymentNoteModel(CompanyGetter company, QObject *parent)
    : BaseModel(parent), _company(std::move(company)) {
    if (!_company)
        _company = [] { return CompanySelectModel::sCompany(); };
}

QCoro::Task<void> RepaymentNoteModel::getRepaymentBill(QString caseId) {
    QPointer<RepaymentNoteModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    const std::optional<Company> company = _company();
    // With no organisation selected this is false, and the ordinary call is used.
    const bool mediation = company && company->companyType() == CompanyType::externalMediation;
    try {
        CaseRepaymentInfoDetail bill;
        if (mediation)
            bill = co_await caseService().getMediationRepaymentBill(caseId);
        else
            bill = co_await caseService().getRepaymentBill(caseId);
        // The pointer test comes first because the other two read the model. The error path
        // repeats the check, so a stale failure cannot replace a newer bill.
        if (!self || self->isDisposed() || generation != _generation)
            co_return;
        _bill = std::move(bill);
        setIdle();
    } catch (...) {
        if (!self || self->isDisposed() || generation != _generation)
            co_return;
        setError(std::current_exception());
    }
}

bool RepaymentNoteModel::canRepay(const CaseRepaymentInfoDetail &bill) {
    return bill.repaymentStatus != CaseRepaymentStatus::repaid && bill.repaymentStatus != CaseRepaymentStatus::abolished;
}

RepaymentCertificateFiles RepaymentNoteModel::certificateFiles(const CaseRepaymentRecord &record) {
    RepaymentCertificateFiles files;
    // Splitting an empty string would yield one empty id, so it is treated like a missing one.
    if (!record.certificateUrl || record.certificateUrl->isEmpty())
        return files;
    files.urls = record.certificateUrl->split(QLatin1Char(';'));
    const QStringList names = record.certificateName ? record.certificateName->split(QLatin1Char(';')) : QStringList();
    // Keeps both lists equally long: ids "a;b" with the single name "x.pdf" give two suffixes, the
    // second empty.
    for (qsizetype i = 0; i < files.urls.size(); ++i)
        files.suffixes << (i < names.size() ? FileUtil::fileExtension(names.at(i)) : QString());
    return files;
}

QString RepaymentNoteModel::repaymentModeText(const CaseRepaymentInfoDetail &bill) {
    if (!bill.repaymentMode)
        return QStringLiteral("一次性还款/1期");
    return QStringLiteral("分期还款/%1期").arg(bill.instalmentCount);
}
