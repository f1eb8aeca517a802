/*
 * Runs the repayment update of one case: a form collects the values, then gives way to the review
 * of what was sent. The model's changed signal drives rebuild(), which picks one view per mode.
 * Pickers and text fields write into _form, _accountText and _amountText, so the values outlive
 * the widgets that show them. submit() gathers them, has the form checked and sends them through
 * the model under a progress dialog. open() learns of the success through the shared _submitted
 * flag.
 */
#include "ui/pages/case/external_mediation/external_mediate_update_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/dialog/installment_method_dialog.h"
#include "ui/pages/case/external_mediation/cell_grid.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/case/external_mediation/external_mediation_list_models.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/my_toast.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
enum class Mode { busy, error, form, review, done };

// Submission is tested first, so a submitted model stays on the review or the closing notice even
// while it is busy or in error. The form is what remains when no other mode applies.
Mode modeOf(const ExternalMediateUpdateModel *m) {
    if (m->submitted())
        return m->reviewId() ? Mode::review : Mode::done;
    if (m->isBusy())
        return Mode::busy;
    if (m->isError())
        return Mode::error;
    return Mode::form;
}
} // namespace

// The case id is read from _info, not from the moved-from parameter; this works because _info is
// declared before _model. The signal is connected and the first view built before initData()
// starts, so no change it signals is missed.
ExternalMediateUpdatePage::ExternalMediateUpdatePage(ExternalMediationInfo info, std::optional<Company> company,
                                                     QWidget *parent)
    : QWidget(parent), _info(std::move(info)),
      _model(new ExternalMediateUpdateModel(_info.caseId.value_or(QString()),
                                            company ? company : CompanySelectModel::sCompany(), this)),
      _uploads(new FileBulkUploadWidgetController(this)), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("externalMediateUpdate"));
    setStyleSheet(Qss::background(u"#externalMediateUpdate", QSS_BACKGROUND));
    setAttribute(Qt::WA_StyledBackground);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    connect(_model, &BaseModel::changed, this, &ExternalMediateUpdatePage::rebuild);
    rebuild();
    (void)_model->initData();
}

ExternalMediateUpdatePage::~ExternalMediateUpdatePage() { _model->dispose(); }

// The flag is copied out of the page before the wait, because closing the window may delete the
// page; the shared pointer keeps the bool readable afterwards. A window closed without a
// successful update yields nullopt, not false.
QCoro::Task<std::optional<bool>> ExternalMediateUpdatePage::open(ExternalMediationInfo info, QWidget *opener) {
    auto *page = new ExternalMediateUpdatePage(std::move(info));
    const std::shared_ptr<bool> submitted = page->_submitted;
    co_await DialogHelper::showRightWindow(page, opener, QStringLiteral("更新还款"), 2.2);
    co_return *submitted ? std::optional(true) : std::nullopt;
}

// The title is the key: the choose methods look fields up by the same literals buildForm() passes,
// so a title must be changed in both places. Outside the form _fields is empty and the result is
// null.
TitleTextFieldItem *ExternalMediateUpdatePage::field(const QString &title) const {
    for (auto *f : _fields)
        if (f && f->title()->title() == title)
            return f;
    return nullptr;
}

void ExternalMediateUpdatePage::rebuild() {
    const Mode mode = modeOf(_model);
    // An error view is built again even when the mode is the same, so that it shows the error of
    // the latest attempt.
    if (_current && _current->property("mode").toInt() == int(mode) && mode != Mode::error)
        return; // the form stays with everything typed and picked
    // Deleting the old view takes its child fields along, so the raw pointers in _fields must be
    // dropped with it. _account and _buttons are QPointers and turn null by themselves.
    delete _current;
    _fields.clear();
    switch (mode) {
    case Mode::busy:
        _current = new ViewStateBusyWidget(this);
        break;
    case Mode::error:
        _current = new ViewStateErrorWidget(_model->viewStateError(), [this] { (void)_model->initData(); }, this);
        break;
    case Mode::review:
        _current = new CaseReviewDetailPage(*_model->reviewId(), CaseHandleType::externalMediate, this);
        break;
    case Mode::done:
        // Taken without the review's id: nothing to show of it, but the update is in.
        _current = new ViewStateEmptyWidget(QStringLiteral("更新成功，等待审核"), std::nullopt, {}, this);
        break;
    case Mode::form:
        _current = buildForm();
        break;
    }
    _current->setProperty("mode", int(mode));
    _layout->addWidget(_current);
}

// The fields start from _form, _accountText and _amountText, so a form built again after a busy or
// error view comes back filled in. The button row sits below the scroll area, not in it, and stays
// in sight while the fields scroll.
QWidget *ExternalMediateUpdatePage::buildForm() {
    auto *page = new QWidget(this);
    auto *pv = new QVBoxLayout(page);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scrollsControls(scroll);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("formInner"));
    inner->setStyleSheet(Qss::background(u"#formInner", QSS_BACKGROUND));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    // The case, in as many columns as whole 240-wide slots fit into the page's width (the form's area spans
    // the page); the cells share what the card leaves inside.
    column->addWidget(buildCardWidget(new CellGrid(
        {{QStringLiteral("案件编号："), StringUtils::getOverflow(_info.caseNo)},
         {QStringLiteral("债务方："), _info.debtorShown()},
         {QStringLiteral("调解金额："), extmed::plainAmount(_info.delegationAmount) + QStringLiteral("元")},
         {QStringLiteral("剩余调解金额："), extmed::remainingAmount(_info.remainingAmount) + QStringLiteral("元")},
         {QStringLiteral("回收到期日："), StringUtils::getYMDDay(_info.delegationEndTime)}},
        240, true, nullptr, scroll)));

    // The repayment.
    auto *inputs = new QWidget;
    auto *iv = new QVBoxLayout(inputs);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(4);
    // Adds a row whose value comes from a picker: a tap runs onTap, and the matching choose method
    // later writes the text back through field(), which is why the row also goes into _fields.
    auto picker = [this, iv](const QString &title, const QString &hint, const QString &text, std::function<void()> onTap) {
        VerticalTitleTextFieldOptions o;
        o.hint = hint;
        o.text = text;
        o.onTap = std::move(onTap);
        auto *item = buildVerticalTitleTextFieldItem(title, o);
        iv->addWidget(item);
        _fields << item;
        return item;
    };
    picker(QStringLiteral("还款方向"), QStringLiteral("请选择还款方向"), _form.payee ? _form.payee->name : QString(),
           [this] { showPayeePicker(); });
    picker(QStringLiteral("还款方式"), QStringLiteral("请选择还款方式"), getPaymentModeEnumDesc(_form.paymentMode),
           [this] { showPaymentModePicker(); });
    {
        VerticalTitleTextFieldOptions o;
        o.showStar = false;
        o.text = _accountText;
        o.inputType = InputType::number;
        o.textLength = 20;
        o.inputFormatters = StringUtils::getBackFormatter();
        _account = buildVerticalTitleTextFieldItem(QStringLiteral("还款账户（非必填）"), o);
        QLineEdit *edit = _account->field();
        // Each change is stored at once, so the text survives the field. The cursor then goes
        // behind the last character, even after an edit in the middle.
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &t) {
            _accountText = t;
            edit->setCursorPosition(int(t.size()));
        });
        iv->addWidget(_account);
        _fields << _account;
    }
    picker(QStringLiteral("结算形式"), QStringLiteral("请选择结算形式"), _form.settlementText(),
           [this] { showInstallmentPicker(); });
    picker(QStringLiteral("还款时间"), QStringLiteral("请选择还款时间"),
           _form.repaymentDate ? _form.repaymentDate->toString(QStringLiteral("yyyy-MM-dd")) : QString(),
           [this] { showRepaymentDatePicker(); });
    {
        VerticalTitleTextFieldOptions o;
        o.text = _amountText;
        o.inputType = InputType::decimal;
        o.textLength = 7;
        auto *amount = buildVerticalTitleTextFieldItem(QStringLiteral("还款金额"), o);
        connect(amount->field(), &QLineEdit::textChanged, this, [this](const QString &t) { _amountText = t; });
        connect(amount->field(), &QLineEdit::returnPressed, this, &ExternalMediateUpdatePage::submit);
        iv->addWidget(amount);
        _fields << amount;
    }
    column->addWidget(buildCardWidget(inputs));

    // The vouchers.
    auto *files = new FileBulkUploadWidget(new StarText(QStringLiteral("上传还款凭证")), _uploads);
    column->addWidget(buildCardWidget(files));
    column->addStretch();
    scroll->setWidget(inner);
    pv->addWidget(scroll, 1);

    _buttons = new AppBottomButtons(QStringLiteral("取消"), QStringLiteral("提交"),
                                    [this] { DialogHelper::close(this); }, [this] { submit(); });
    pv->addWidget(_buttons);
    // Must follow the creation of _account: for a payment mode other than bank the field has to
    // start hidden, also when the form is built again.
    syncAccountVisibility();
    return page;
}

void ExternalMediateUpdatePage::syncAccountVisibility() {
    if (_account)
        _account->setVisible(_form.paymentMode == PaymentModeEnum::bank);
}

void ExternalMediateUpdatePage::showPayeePicker() {
    if (_model->payeeInfoList().isEmpty())
        return;
    QStringList names;
    for (const auto &p : _model->payeeInfoList())
        names << p.name;
    QPointer<ExternalMediateUpdatePage> self(this);
    // The page pointer and the names are parameters, not captures: the closure is a temporary that
    // dies at the end of this statement, while parameters are copied into the coroutine frame and
    // last until the sheet is answered. The other picker coroutine lambdas and submit() do the
    // same.
    [](QPointer<ExternalMediateUpdatePage> self, QStringList names) -> QCoro::Task<void> {
        const auto index = co_await showCupertinoActionSheets(self, names);
        if (self && index)
            self->choosePayee(*index);
    }(self, names);
}

// The index is checked against the list as it is now, which may differ from the one the sheet was
// opened with. With three payees 0 to 2 are taken; other values leave the earlier choice in place.
void ExternalMediateUpdatePage::choosePayee(int index) {
    if (index < 0 || index >= _model->payeeInfoList().size())
        return;
    _form.payee = _model->payeeInfoList().at(index);
    if (auto *f = field(QStringLiteral("还款方向")))
        f->field()->setText(_form.payee->name);
}

void ExternalMediateUpdatePage::showPaymentModePicker() {
    QPointer<ExternalMediateUpdatePage> self(this);
    (void)showPaymentModelPicker(this, [self](PaymentModeEnum mode) {
        if (self)
            self->choosePaymentMode(mode);
    });
}

// The mode must be stored before syncAccountVisibility(), which reads it from _form to show or
// hide the account field.
void ExternalMediateUpdatePage::choosePaymentMode(PaymentModeEnum mode) {
    _form.paymentMode = mode;
    if (auto *f = field(QStringLiteral("还款方式")))
        f->field()->setText(getPaymentModeEnumDesc(mode));
    syncAccountVisibility();
}

void ExternalMediateUpdatePage::showInstallmentPicker() {
    QPointer<ExternalMediateUpdatePage> self(this);
    [](QPointer<ExternalMediateUpdatePage> self) -> QCoro::Task<void> {
        const auto count = co_await showInstallmentMethodPicker(self);
        if (self && count)
            self->chooseInstalments(*count);
    }(self);
}

// A count below 1 leaves the earlier choice in place. The count is stored first because
// settlementText() takes no argument and works from the form.
void ExternalMediateUpdatePage::chooseInstalments(int count) {
    if (count < 1)
        return;
    _form.instalments = count;
    if (auto *f = field(QStringLiteral("结算形式")))
        f->field()->setText(_form.settlementText());
}

void ExternalMediateUpdatePage::showRepaymentDatePicker() {
    QPointer<ExternalMediateUpdatePage> self(this);
    [](QPointer<ExternalMediateUpdatePage> self) -> QCoro::Task<void> {
        const auto date = co_await showCupertinoDatePicker(self);
        if (self && date)
            self->chooseDate(date->date());
    }(self);
}

void ExternalMediateUpdatePage::chooseDate(const QDate &date) {
    if (!date.isValid())
        return;
    _form.repaymentDate = date;
    if (auto *f = field(QStringLiteral("还款时间")))
        f->field()->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Reached from the button and from the return key in the amount field. The _running test is what
// stops the key during a submission, as disabling the button does not affect it.
void ExternalMediateUpdatePage::submit() {
    if (_running || modeOf(_model) != Mode::form)
        return;
    _form.bankAccount = _accountText;
    _form.amount = _amountText;
    _form.uploadsComplete = _uploads->isUploadComplete();
    _form.vouchers = _uploads->uploadInfoList();
    // The check runs before _running is set, so a refused form can be corrected and sent again at
    // once.
    if (const auto failure = _form.check()) {
        if (failure->info)
            MyToast::showInfo(failure->text);
        else
            MyToast::showError(failure->text);
        return;
    }
    _running = true; // one submission per click; the button stays off until it ends
    if (_buttons && _buttons->rightButton())
        _buttons->rightButton()->setEnabled(false);
    QPointer<ExternalMediateUpdatePage> self(this);
    [](QPointer<ExternalMediateUpdatePage> self, QList<CaseAnnex> annexes, std::optional<QString> caseNo,
       RepaymentInfo repayment) -> QCoro::Task<void> {
        QPointer<ExternalMediateUpdateModel> model(self->_model);
        // Captures are fine here: this closure belongs to the awaited expression and lives until
        // the wait ends. The model has its own guarded pointer, as the page may be deleted before
        // the request starts.
        const bool ok = co_await showProgressDialog<bool>([model, annexes, caseNo, repayment]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            co_return co_await model->submit(annexes, caseNo, repayment);
        });
        if (!self)
            co_return;
        self->_running = false;
        // On success the button stays disabled, and the flag set here is what open() reads once
        // the window has closed.
        if (ok) {
            *self->_submitted = true;
            MyToast::showSuccess(QStringLiteral("更新成功"));
        } else if (self->_buttons && self->_buttons->rightButton()) {
            self->_buttons->rightButton()->setEnabled(true); // everything typed and picked stays
        }
    }(self, _form.annexes(), _info.caseNo, _form.repaymentInfo());
}
