#pragma once
// The repayment bill of one case ("被告还款单"): the agreed plan with its state, paid and open amounts,
// the recorded payments with their review state and vouchers, and "还款", which records a payment
// made outside the platform.
#include "ui/widgets/provider_widget.h"
#include "view_model/case/repayment/repayment_note_model.h"

#include <QCoroTask>

#include "ui/widgets/app_bottom_button.h"

class RepaymentNotePage : public QWidget {
    Q_OBJECT
public:
    // `company` is for tests; the bill otherwise follows the application-wide organisation choice.
    explicit RepaymentNotePage(QString caseId, RepaymentNoteModel::CompanyGetter company = {},
                               QWidget *parent = nullptr);
    const QString &caseId() const { return _caseId; }
    RepaymentNoteModel *model() const { return _provider->model(); }
    QWidget *content() const { return _provider->content(); }
    // The "还款" button; null while it is not shown.
    AppBottomButton *repayButton() const { return _repay; }
    // What "还款" does: the offline repayment form, then the bill again, whatever the form did.
    void repay();

private:
    QWidget *build(RepaymentNoteModel *model, QWidget *current);
    QString _caseId;
    QPointer<AppBottomButton> _repay;
    ProviderWidget<RepaymentNoteModel> *_provider = nullptr;
};

// The repayment bill of a case in the side window titled "被告还款单"; completes when it closes.
QCoro::Task<void> showRepaymentNote(QWidget *opener, QString caseId);

// The state tag of a plan ("待还款" on orange, ...) and of a recorded payment's review; nothing for
// no state.
QWidget *buildRepaymentStatusBadge(std::optional<CaseRepaymentStatus> status, QWidget *parent = nullptr);
QWidget *buildRepaymentRecordStatusBadge(std::optional<CaseRepaymentReviewStatus> status, QWidget *parent = nullptr);
