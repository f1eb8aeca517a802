#pragma once
// The repayment bill of one case: the agreed plan, what is paid and what is open, and the recorded
// payments with their review state and vouchers.
#include "model/entity/case_repayment_info.h"
#include "model/entity/company.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// The vouchers of a recorded payment as the file viewer opens them: ids and the kinds read from the
// names, paired by position.
struct RepaymentCertificateFiles {
    QStringList urls;
    QStringList suffixes;
};

class RepaymentNoteModel : public BaseModel {
    Q_OBJECT
public:
    using CompanyGetter = std::function<std::optional<Company>()>;

    // `company` is read at every load; without it the application-wide organisation choice.
    explicit RepaymentNoteModel(CompanyGetter company = {}, QObject *parent = nullptr);

    const std::optional<CaseRepaymentInfoDetail> &bill() const { return _bill; }

    // Busy, then the bill; a failure is the error state (no toast). Only the newest load may set
    // the bill: an earlier one that answers last is dropped.
    QCoro::Task<void> getRepaymentBill(QString caseId);

    // The "还款" button shows unless the plan is settled or void.
    static bool canRepay(const CaseRepaymentInfoDetail &bill);
    // The ids of the record's vouchers with their kinds. A name missing for an id gives an empty
    // kind; names beyond the ids are not read. No vouchers: empty lists.
    static RepaymentCertificateFiles certificateFiles(const CaseRepaymentRecord &record);
    // "一次性还款/1期" or "分期还款/<n>期".
    static QString repaymentModeText(const CaseRepaymentInfoDetail &bill);

private:
    CompanyGetter _company;
    std::optional<CaseRepaymentInfoDetail> _bill;
    std::uint64_t _generation = 0;
};
