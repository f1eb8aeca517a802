/*
 * Lays out a scrolling form of white cards with a confirm button fixed below it, and runs its
 * pickers and its submission as coroutines. The text fields hold the entered values; form() copies
 * them into a plain struct when submit() validates and sends. The direction takes a longer path:
 * the picker gives the chosen index to the model, and the field is filled from the model's
 * channelChanged signal. The page can be destroyed during a co_await, so its coroutine methods
 * keep a QPointer to it and test that before they touch a member again.
 */
#include "ui/dialog/un_line_repayment_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/file_bulk_upload_controller.h"

#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Returns the card to place on the page and hands out, through the second argument, the layout its
// rows go into. The constructor reuses one pointer for its three cards, so the rows of a card must
// be added before the next call replaces it.
QWidget *whiteCard(QWidget *parent, QVBoxLayout **layout) {
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    *layout = v;
    return buildCardWidget(body, parent);
}

InputFormatters limited() { return {LengthLimitingTextInputFormatter::create(UnLineRepaymentModel::kMaxLength)}; }
} // namespace

UnLineRepaymentPage::UnLineRepaymentPage(QString caseId, QString caseNo, UnLineRepaymentModel::CompanyGetter company,
                                         QWidget *parent)
    : QWidget(parent), _model(new UnLineRepaymentModel(std::move(caseId), std::move(caseNo), std::move(company), this)),
      _controller(new FileBulkUploadWidgetController(this)) {
    setObjectName(QStringLiteral("UnLineRepaymentPage"));
    // A QWidget subclass paints a style sheet background only with this attribute. Selecting by
    // object name keeps the colour from cascading into the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Qss::background(u"#UnLineRepaymentPage", QSS_BACKGROUND));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scrollsControls(scroll);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("formInner"));
    inner->setStyleSheet(Qss::background(u"#formInner", QSS_BACKGROUND));
    auto *cards = new QVBoxLayout(inner);
    cards->setContentsMargins(0, 0, 0, 12);
    cards->setSpacing(0);

    QVBoxLayout *l = nullptr;
    cards->addWidget(whiteCard(inner, &l));
    _vouchers = new FileBulkUploadWidget(new StarText(QStringLiteral("上传还款凭证")), _controller);
    l->addWidget(_vouchers);

    QPointer<UnLineRepaymentPage> self(this);
    // Turns a picker method into a plain callback for a row's onTap. The task can be dropped
    // because a QCoro task starts at once and runs on without its handle; the QPointer makes a tap
    // after the page's end do nothing.
    const auto picker = [self](QCoro::Task<void> (UnLineRepaymentPage::*pick)()) {
        return [self, pick] {
            if (self)
                (void)(self->*pick)();
        };
    };
    cards->addWidget(whiteCard(inner, &l));
    const QString choose = QStringLiteral("请选择");
    const QString type = QStringLiteral("请输入");
    _direction = buildVerticalTitleTextFieldItem(
        QStringLiteral("还款方向"), {.hint = choose, .onTap = picker(&UnLineRepaymentPage::chooseDirection)});
    _mode = buildVerticalTitleTextFieldItem(
        QStringLiteral("还款方式"), {.hint = choose, .onTap = picker(&UnLineRepaymentPage::choosePaymentMode)});
    // Amounts take only what the amount rule allows: digits, a point and two decimals.
    _amount = buildVerticalTitleTextFieldItem(
        QStringLiteral("还款金额"),
        {.hint = type, .inputFormatters = UnLineRepaymentModel::amountFormatters()});
    // The hint only steers the input method's keyboard; the formatters above do the filtering.
    _amount->field()->setInputMethodHints(getTextInputType(InputType::decimal));
    _date = buildVerticalTitleTextFieldItem(QStringLiteral("还款时间"),
                                            {.hint = choose, .onTap = picker(&UnLineRepaymentPage::chooseDate)});
    for (auto *f : {_direction, _mode, _amount, _date})
        l->addWidget(f);

    cards->addWidget(whiteCard(inner, &l));
    _serial = buildVerticalTitleTextFieldItem(QStringLiteral("还款流水号"),
                                              {.hint = type, .inputFormatters = limited(), .showStar = false});
    _account = buildVerticalTitleTextFieldItem(QStringLiteral("收款账号"),
                                               {.hint = type, .inputFormatters = limited(), .showStar = false});
    _account->field()->setInputMethodHints(Qt::ImhDigitsOnly);
    _remark = buildVerticalTitleTextFieldItem(QStringLiteral("备注"),
                                              {.hint = type, .inputFormatters = limited(), .showStar = false});
    for (auto *f : {_serial, _account, _remark})
        l->addWidget(f);
    cards->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    _confirm = new AppBottomButton(QStringLiteral("确认"), [self] {
        if (self)
            (void)self->submit();
    }, true, false, {}, this);
    outer->addWidget(_confirm);

    // Enter in a typed field submits the form, as "确认" does.
    for (auto *f : {_amount, _serial, _account, _remark})
        connect(f->field(), &QLineEdit::returnPressed, this, [self] {
            if (self)
                (void)self->submit();
        });
    // The picker never writes this field itself, so the shown direction always comes from the
    // model.
    connect(_model, &UnLineRepaymentModel::channelChanged, this,
            [this] { _direction->field()->setText(_model->directionText()); });
    // Not awaited: the direction fills in when the channel answers, under the loading indicator.
    [](QPointer<UnLineRepaymentModel> model) -> QCoro::Task<void> {
        // The hold lives in the coroutine's frame, so it lasts until the answer arrives. The model
        // is a parameter, not a capture, because parameters are copied into that frame while
        // captures would die with the temporary lambda.
        LoadingOverlay::Hold hold;
        co_await model->loadChannel();
    }(_model);
}

// The model is still alive here: as a child object it is deleted only afterwards, by the base
// class destructor.
UnLineRepaymentPage::~UnLineRepaymentPage() { _model->dispose(); }

// Presses that no child widget handles arrive here, such as those on the empty background.
void UnLineRepaymentPage::mousePressEvent(QMouseEvent *event) {
    KeyboardUtil::closeKeyboard(this);
    QWidget::mousePressEvent(event);
}

// Takes the texts as typed, with no trimming or parsing, so checks on them belong to the model.
UnLineRepaymentForm UnLineRepaymentPage::form() const {
    UnLineRepaymentForm f;
    f.direction = _direction->text();
    f.paymentMode = _mode->text();
    f.amount = _amount->text();
    f.repaymentDate = _date->text();
    f.serialNo = _serial->text();
    f.payeeBankCardNo = _account->text();
    f.remark = _remark->text();
    return f;
}

QCoro::Task<void> UnLineRepaymentPage::chooseDirection() {
    QPointer<UnLineRepaymentPage> self(this);
    bool ready = false;
    {
        // The inner block ends the hold before the action sheet opens; otherwise the loading
        // indicator would stay up while the user chooses.
        LoadingOverlay::Hold hold;
        ready = co_await _model->loadChannel();
    }
    // The order matters: the page is tested first, since _model is a member and may be read only
    // while the page exists.
    if (!self || !ready || !_model->channel())
        co_return;
    const std::optional<int> index = co_await showCupertinoActionSheets(this, _model->channel()->repaymentCompanyNames());
    // An empty index means that nothing was chosen, and the earlier direction stays.
    if (self && index)
        _model->chooseDirection(*index);
}

QCoro::Task<void> UnLineRepaymentPage::choosePaymentMode() {
    QPointer<UnLineRepaymentPage> self(this);
    const std::optional<int> index = co_await showCupertinoActionSheets(this, UnLineRepaymentModel::paymentModes());
    // The range test keeps at() from being called outside the list: with two modes, only 0 and 1
    // pass.
    if (self && index && *index >= 0 && *index < UnLineRepaymentModel::paymentModes().size())
        _mode->field()->setText(UnLineRepaymentModel::paymentModes().at(*index));
}

QCoro::Task<void> UnLineRepaymentPage::chooseDate() {
    QPointer<UnLineRepaymentPage> self(this);
    const std::optional<QDateTime> day = co_await showCupertinoDatePicker(this);
    // Only the day is kept, zero-padded: 5 March 2024 becomes "2024-03-05", and the time of day is
    // dropped.
    if (self && day)
        _date->field()->setText(day->date().toString(QStringLiteral("yyyy-MM-dd")));
}

QCoro::Task<void> UnLineRepaymentPage::submit() {
    // Enter in a text field also leads here and does not depend on the button's state, so
    // disabling the button alone would not stop a second submission.
    if (_model->isSubmitting())
        co_return;
    KeyboardUtil::closeKeyboard(this);
    // One copy of the list serves both the check and the request, so what is sent is what was
    // checked.
    const QList<FileUploadInfo> uploads = _controller->uploadInfoList();
    // Returns before the button is disabled, so the user can correct the input and confirm again
    // at once.
    if (const auto message = UnLineRepaymentModel::invalid(uploads, _controller->isUploadComplete(), form())) {
        MyToast::showInfo(*message);
        co_return;
    }
    QPointer<UnLineRepaymentPage> self(this);
    _confirm->setEnabledState(false);
    bool saved = false;
    {
        LoadingOverlay::Hold hold;
        // form() is read again, but nothing has been awaited since the check, and the arguments
        // are evaluated before the wait begins.
        saved = co_await _model->submit(uploads, form());
    }
    // With the page gone, the button is gone too, so this test must come before it is enabled
    // again.
    if (!self)
        co_return;
    _confirm->setEnabledState(true);
    if (saved)
        DialogHelper::close(this); // a failure keeps every value and voucher in place
}

// Both strings are taken by value, so the coroutine owns them and can move them into the page.
QCoro::Task<void> showUnLineRepayment(QString caseId, QString caseNo, QWidget *context) {
    co_await DialogHelper::showRightWindow(new UnLineRepaymentPage(std::move(caseId), std::move(caseNo)), context,
                                           QStringLiteral("被告线下转账"), 2.2);
}
