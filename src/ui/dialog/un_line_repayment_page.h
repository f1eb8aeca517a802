#pragma once
// The form "被告线下转账": a payment the debtor made outside the platform, recorded against the case's
// repayment plan with its vouchers.
#include "view_model/case/repayment/unline_repayment_model.h"

#include <QCoroTask>
#include <QWidget>

class AppBottomButton;
class FileBulkUploadWidget;
class FileBulkUploadWidgetController;
class TitleTextFieldItem;

class UnLineRepaymentPage : public QWidget {
    Q_OBJECT
public:
    // `company` is for tests; the record otherwise follows the application-wide organisation choice.
    UnLineRepaymentPage(QString caseId, QString caseNo, UnLineRepaymentModel::CompanyGetter company = {},
                        QWidget *parent = nullptr);
    ~UnLineRepaymentPage() override;

    UnLineRepaymentModel *model() const { return _model; }
    FileBulkUploadWidget *vouchers() const { return _vouchers; }
    TitleTextFieldItem *directionField() const { return _direction; }
    TitleTextFieldItem *paymentModeField() const { return _mode; }
    TitleTextFieldItem *amountField() const { return _amount; }
    TitleTextFieldItem *dateField() const { return _date; }
    TitleTextFieldItem *serialField() const { return _serial; }
    TitleTextFieldItem *accountField() const { return _account; }
    TitleTextFieldItem *remarkField() const { return _remark; }
    AppBottomButton *confirmButton() const { return _confirm; }

    // The pickers and "确认", as their rows and button run them.
    QCoro::Task<void> chooseDirection();
    QCoro::Task<void> choosePaymentMode();
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> submit();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    UnLineRepaymentForm form() const;

    UnLineRepaymentModel *_model;
    FileBulkUploadWidgetController *_controller;
    FileBulkUploadWidget *_vouchers = nullptr;
    TitleTextFieldItem *_direction = nullptr;
    TitleTextFieldItem *_mode = nullptr;
    TitleTextFieldItem *_amount = nullptr;
    TitleTextFieldItem *_date = nullptr;
    TitleTextFieldItem *_serial = nullptr;
    TitleTextFieldItem *_account = nullptr;
    TitleTextFieldItem *_remark = nullptr;
    AppBottomButton *_confirm = nullptr;
};

// Opens the form for a case in the side window (title "被告线下转账", width factor 2.2); completes
// when the window closes, whether a record was saved or not.
QCoro::Task<void> showUnLineRepayment(QString caseId, QString caseNo, QWidget *context);
