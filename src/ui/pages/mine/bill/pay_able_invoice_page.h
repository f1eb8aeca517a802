#pragma once
// The invoice of one agent fee: the invoice files, the invoice type with the settlement to expect, and
// the courier number. Closes its window with the updated bill after a successful submission.
#include "model/entity/bill_info.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AppBottomButton;
class FileBulkUploadWidget;
class FileBulkUploadWidgetController;
class PayAbleInvoiceModel;
class QLabel;
class TitleTextFieldItem;

Q_DECLARE_METATYPE(PayAbleBill)

class PayAbleInvoicePage : public QWidget {
    Q_OBJECT
public:
    explicit PayAbleInvoicePage(PayAbleBill bill, QWidget *parent = nullptr);
    ~PayAbleInvoicePage() override;

    const PayAbleBill &bill() const { return _bill; }
    FileBulkUploadWidget *uploads() const { return _uploads; }
    TitleTextFieldItem *typeField() const { return _type; }
    TitleTextFieldItem *courierField() const { return _courier; }
    QLabel *estimateLabel() const { return _estimate; }
    AppBottomButton *confirmButton() const { return _confirm; }
    std::optional<int> typeIndex() const { return _typeIndex; }

    QCoro::Task<void> chooseType();
    void setTypeIndex(std::optional<int> index);
    QCoro::Task<void> submit();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    PayAbleBill _bill;
    PayAbleInvoiceModel *_model;
    FileBulkUploadWidgetController *_controller;
    FileBulkUploadWidget *_uploads;
    TitleTextFieldItem *_type;
    TitleTextFieldItem *_courier;
    QLabel *_estimate;
    AppBottomButton *_confirm;
    std::optional<int> _typeIndex;
};

// Opens the invoice form for a bill in a side window titled "确认开票并邮寄"; completes with the bill as
// submitted, or none when the window was closed.
QCoro::Task<std::optional<PayAbleBill>> showPayAbleInvoice(QWidget *context, PayAbleBill bill);
