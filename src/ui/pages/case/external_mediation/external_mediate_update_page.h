#pragma once
// The repayment update of an external-mediation case in the side window "更新还款": the case, the
// repayment (payee, way of paying, account, settlement, date, amount), the vouchers, and after a
// successful submission the review of the update in place of the form.
#include "model/entity/external_mediation_info.h"
#include "ui/widgets/app_bottom_button.h"
#include "view_model/case/external_mediation/external_mediate_update_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class FileBulkUploadWidgetController;
class TitleTextFieldItem;
class QVBoxLayout;

class ExternalMediateUpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit ExternalMediateUpdatePage(ExternalMediationInfo info, std::optional<Company> company = std::nullopt,
                                       QWidget *parent = nullptr);
    ~ExternalMediateUpdatePage() override;

    // Opens the page in the side window; true once it closes after a successful submission.
    static QCoro::Task<std::optional<bool>> open(ExternalMediationInfo info, QWidget *opener);

    ExternalMediateUpdateModel *model() const { return _model; }
    FileBulkUploadWidgetController *uploads() const { return _uploads; }
    const ExternalMediateUpdateForm &form() const { return _form; }
    TitleTextFieldItem *field(const QString &title) const;
    AppBottomButtons *buttons() const { return _buttons; }

    // The pickers, and the outcome each hands over.
    void showPayeePicker();
    void choosePayee(int index);
    void showPaymentModePicker();
    void choosePaymentMode(PaymentModeEnum mode);
    void showInstallmentPicker();
    void chooseInstalments(int count);
    void showRepaymentDatePicker();
    void chooseDate(const QDate &date);
    void submit();

private:
    void rebuild();
    QWidget *buildForm();
    void syncAccountVisibility();

    ExternalMediationInfo _info;
    ExternalMediateUpdateModel *_model;
    FileBulkUploadWidgetController *_uploads;
    ExternalMediateUpdateForm _form;
    std::shared_ptr<bool> _submitted = std::make_shared<bool>(false);
    QVBoxLayout *_layout;
    QPointer<QWidget> _current;
    QList<TitleTextFieldItem *> _fields;
    QPointer<TitleTextFieldItem> _account;
    QPointer<AppBottomButtons> _buttons;
    QString _accountText; // kept while a way of paying without account hides the field
    QString _amountText;
    bool _running = false;
};
