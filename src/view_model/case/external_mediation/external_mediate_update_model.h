#pragma once
// The repayment update of an external-mediation case: the parties that may receive the money, the
// form's choices, their checks in the form's fixed order, and the submission for review.
#include "model/entity/case_annex.h"
#include "model/entity/company.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <cstdint>
#include <optional>

// One organisation that may receive the repayment.
struct PayeeInfo {
    QString id;
    QString name;
    QString repaymentChannel; // "1" party A, "2" party B

    bool operator==(const PayeeInfo &) const = default;
};

// The payees of a case's project: party A, then party B, each only with both id and name.
QList<PayeeInfo> payeesOf(const RepaymentChannel &channel);

// What the user chose and typed in the form.
struct ExternalMediateUpdateForm {
    std::optional<PayeeInfo> payee;
    std::optional<PaymentModeEnum> paymentMode;
    QString bankAccount;            // as shown, grouped by four
    std::optional<int> instalments; // 1: one-off
    std::optional<QDate> repaymentDate;
    QString amount;                 // as typed
    bool uploadsComplete = true;
    QList<FileUploadInfo> vouchers;

    // "一次性还款/1期", "分期还款/12期"; empty before a choice.
    QString settlementText() const;
    // The first failing check's text and whether it is an information (not an error) toast.
    struct Failure {
        QString text;
        bool info = false;
    };
    std::optional<Failure> check() const;
    // The repayment record sent for the form.
    RepaymentInfo repaymentInfo() const;
    // One attachment per voucher, in order.
    QList<CaseAnnex> annexes() const;
};

class ExternalMediateUpdateModel : public BaseModel {
    Q_OBJECT
public:
    ExternalMediateUpdateModel(QString caseId, std::optional<Company> company, QObject *parent = nullptr);

    const QList<PayeeInfo> &payeeInfoList() const { return _payees; }
    const QString &caseId() const { return _caseId; }

    // Busy, both requests at once, then idle; a failure gives the error toast and the error state.
    QCoro::Task<void> initData();
    // Sends the update. True when the platform took it (with or without a review id, see reviewId);
    // false after the error toast.
    QCoro::Task<bool> submit(QList<CaseAnnex> annexes, std::optional<QString> caseNo, RepaymentInfo repayment);
    // The review the platform opened for the last successful submission, when it named one.
    const std::optional<QString> &reviewId() const { return _reviewId; }
    bool submitted() const { return _submitted; }

private:
    QString _caseId;
    std::optional<Company> _company;
    QList<PayeeInfo> _payees;
    std::optional<QString> _reviewId;
    bool _submitted = false;
    std::uint64_t _generation = 0;
};
