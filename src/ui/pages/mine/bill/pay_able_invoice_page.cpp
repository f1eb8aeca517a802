/*
 * Collects the invoice files, invoice type and courier number for one bill and submits them. The
 * constructor fills the form from an earlier invoice if the bill has one, and setTypeIndex() keeps
 * the type field, the index and the estimated settlement in step. submit() copies the fields into
 * an InvoiceForm and awaits the model. On success the window closes with the page's own bill as
 * its result, which showPayAbleInvoice() passes to its caller.
 */
#include "ui/pages/mine/bill/pay_able_invoice_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/titled_text_field.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/mine/bill/pay_able_invoice_model.h"

#include <QLabel>
#include <QScrollArea>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QWidget *card(QWidget *child) {
    auto *c = new QWidget;
    c->setObjectName(QStringLiteral("invoiceCard"));
    c->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card alone, so the fields inside do not inherit its white ground and
    // rounding.
    c->setStyleSheet(QStringLiteral("#invoiceCard{background:white;border-radius:5px;}"));
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(15, 12, 15, 12);
    l->addWidget(child);
    return c;
}
} // namespace

PayAbleInvoicePage::PayAbleInvoicePage(PayAbleBill bill, QWidget *parent)
    : QWidget(parent), _bill(std::move(bill)), _model(new PayAbleInvoiceModel(this)),
      _controller(new FileBulkUploadWidgetController(this)) {
    setObjectName(QStringLiteral("PayAbleInvoicePage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));

    // An invoice submitted before: its files (known by id), type and courier number come back.
    std::optional<int> preselected;
    if (!_bill.invoice.isEmpty()) {
        // The ids are separated by commas and empty parts are dropped: "12,,15" gives two files,
        // 12 and 15.
        for (const QString &id : _bill.invoice.split(u',', Qt::SkipEmptyParts)) {
            FileUploadInfo f;
            f.id = id;
            _controller->initFiles << f;
        }
        preselected = invoiceTypeIndexOf(_bill.invoiceType);
    }
    _uploads = new FileBulkUploadWidget(new StarText(QStringLiteral("上传发票附件")), _controller);

    VerticalTitleTextFieldOptions type;
    type.hint = QStringLiteral("请选择");
    // The picker runs as a coroutine of its own; the tap does not wait for it.
    type.onTap = [this] { (void)chooseType(); };
    _type = buildVerticalTitleTextFieldItem(QStringLiteral("请选择发票类型"), type);

    VerticalTitleTextFieldOptions courier;
    courier.hint = QStringLiteral("请输入");
    courier.showStar = false;
    _courier = buildVerticalTitleTextFieldItem(QStringLiteral("请输入快递单号（选填）"), courier);
    // The courier number is optional and comes back just with an earlier invoice, like the files
    // and the type.
    if (!_bill.invoice.isEmpty() && !_bill.courierNote.isEmpty())
        _courier->field()->setText(_bill.courierNote);

    auto *estimateBox = new QWidget;
    auto *ev = new QVBoxLayout(estimateBox);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(6);
    ev->addWidget(financeui::text(QStringLiteral("预估结算金额"), 13, financeui::grey()));
    _estimate = financeui::text(QStringLiteral("-"), 15, financeui::blue());
    _estimate->setObjectName(QStringLiteral("estimate"));
    ev->addWidget(_estimate);

    _confirm = new AppBottomButton(QStringLiteral("确认"), [this] { (void)submit(); });
    auto *body = new MyScrollView({card(_uploads), card(_type), card(_courier), card(estimateBox)},
                                  QMargins(15, 15, 15, 60), _confirm);
    if (auto *column = body->scrollArea()->widget())
        if (auto *cl = column->layout())
            cl->setSpacing(12);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(body);
    // Comes last because it writes to the type field and the estimate, which must exist by then.
    // It also replaces the "-" put in above.
    setTypeIndex(preselected);
}

// The model is a child of the page and is deleted after this body, so it is disposed of while
// still whole.
PayAbleInvoicePage::~PayAbleInvoicePage() { _model->dispose(); }

void PayAbleInvoicePage::mousePressEvent(QMouseEvent *e) {
    KeyboardUtil::closeKeyboard(this);
    QWidget::mousePressEvent(e);
}

// The single way to change the type. An index below 0 or past the last type counts as no choice
// and empties the field. The names are read with the same index, so invoiceTypeNames() must be as
// long as kInvoiceTypes.
void PayAbleInvoicePage::setTypeIndex(std::optional<int> index) {
    if (index && (*index < 0 || *index >= int(kInvoiceTypes.size())))
        index.reset();
    _typeIndex = index;
    _type->field()->setText(index ? invoiceTypeNames().at(*index) : QString());
    _estimate->setText(invoiceEstimateText(_bill.applyAmount, index));
    _estimate->setAccessibleName(_estimate->text());
}

QCoro::Task<void> PayAbleInvoicePage::chooseType() {
    // The window may be closed while the sheet is open, so the page is checked before it is
    // touched again. A sheet left without a choice keeps the present type.
    QPointer<PayAbleInvoicePage> self(this);
    const auto picked = co_await showCupertinoActionSheets(this, invoiceTypeNames());
    if (!self || !picked)
        co_return;
    setTypeIndex(*picked);
}

// A second call during a running submission returns at once, and the button is disabled as well
// until the answer is in.
QCoro::Task<void> PayAbleInvoicePage::submit() {
    if (_model->isSubmitting())
        co_return;
    QPointer<PayAbleInvoicePage> self(this);
    // The fields are copied before the wait, so edits made during the request do not change what
    // is sent.
    InvoiceForm form;
    form.uploadComplete = _controller->isUploadComplete();
    form.files = _controller->uploadInfoList();
    form.typeIndex = _typeIndex;
    form.courierNote = _courier->field()->text();
    _confirm->setEnabledState(false);
    bool ok = false;
    {
        // The busy indicator only while the request runs: the checks answer at once.
        std::optional<LoadingOverlay::Hold> hold;
        if (form.uploadComplete && !form.files.isEmpty() && form.typeIndex)
            hold.emplace();
        ok = co_await _model->submit(&_bill, form);
    }
    // The overlay's hold ended with the block above, so it is released even when the page is gone
    // by now.
    if (!self)
        co_return;
    // Enabled again on failure too, so the user can correct the form and send it once more with
    // the entries still there.
    _confirm->setEnabledState(true);
    if (ok)
        DialogHelper::close(this, QVariant::fromValue(_bill));
}

QCoro::Task<std::optional<PayAbleBill>> showPayAbleInvoice(QWidget *context, PayAbleBill bill) {
    // The window's result type must be the type that submit() wraps in its QVariant, here
    // PayAbleBill.
    return DialogHelper::showRightWindow<PayAbleBill>(new PayAbleInvoicePage(std::move(bill)), context,
                                                      QStringLiteral("确认开票并邮寄"), 2.2);
}
