/*
 * Builds the form that two steps share and runs its two actions, sending a code and submitting, as
 * coroutines. Both first call the step's check(), without a code when one is only being requested,
 * and show its text if it fails. Sending goes to the model from here, while submitting is passed
 * on to the step's submitChecked(). Each action has its own flag against a second start and looks
 * at a QPointer after waiting, since the form may be closed meanwhile.
 */
#include "ui/pages/mine/update_phone_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/dialog/dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/verification_code_button.h"
#include "view_model/mine/update_phone_model.h"
#include "view_model/base/my_toast.h"

UpdatePhoneForm::UpdatePhoneForm(const QString &numberTitle, bool numberEditable, const QString &number,
                                 const QString &buttonText, QWidget *parent)
    : QWidget(parent), _model(new UpdatePhoneModel(this)) {
    fillBackground(this, Qt::white);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *body = new QWidget(this);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 8, 16, 8);
    bl->setSpacing(8);

    VerticalTitleTextFieldOptions numberOptions;
    numberOptions.text = number;
    numberOptions.hint = QStringLiteral("请输入");
    numberOptions.inputType = InputType::phone;
    numberOptions.textLength = 11;
    numberOptions.showStar = numberEditable;
    _number = buildVerticalTitleTextFieldItem(numberTitle, numberOptions, body);
    _number->field()->setObjectName(QStringLiteral("numberField"));
    _number->field()->setReadOnly(!numberEditable);
    bl->addWidget(_number);

    VerticalTitleTextFieldOptions codeOptions;
    codeOptions.hint = QStringLiteral("请输入");
    codeOptions.inputType = InputType::number;
    codeOptions.textLength = 6;
    _code = buildVerticalTitleTextFieldItem(QStringLiteral("输入手机验证码"), codeOptions, body);
    _code->field()->setObjectName(QStringLiteral("codeField"));
    _code->field()->setMaxLength(6);
    QPointer<UpdatePhoneForm> self(this);
    _sms = new SmsCodeBtn([self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->sendSmsCode();
    }, 60, false, _code);
    // The button at the right end of the code field.
    if (auto *column = qobject_cast<QVBoxLayout *>(_code->layout())) {
        // The field is taken out of the column and put back at the same index inside a row with
        // the button: if it was at 1, the row goes in at 1, and the items around it keep their
        // order.
        const int at = column->indexOf(_code->field());
        column->removeWidget(_code->field());
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 4);
        row->setSpacing(8);
        row->addWidget(_code->field(), 1);
        row->addWidget(_sms, 0, Qt::AlignVCenter);
        column->insertLayout(at, row);
    }
    bl->addWidget(_code);
    bl->addStretch(1);
    col->addWidget(body, 1);

    _submit = new AppBottomButton(buttonText, [this] { (void)submit(); }, true, false, {}, this);
    col->addWidget(_submit);

    // Enter in the code field runs the button, as in every form.
    connect(_code->field(), &QLineEdit::returnPressed, this, [this] { (void)submit(); });
    if (numberEditable)
        connect(_number->field(), &QLineEdit::returnPressed, this, [this] { _code->field()->setFocus(); });
    // Focus given to the form goes to the first field the user can fill in, which is the code
    // field when the number is read-only.
    setFocusProxy(numberEditable ? _number->field() : _code->field());
}

// Disposed here, while the model still exists: as a child of the form it is deleted only later, by
// the QObject base.
UpdatePhoneForm::~UpdatePhoneForm() { _model->dispose(); }

QLineEdit *UpdatePhoneForm::numberField() const { return _number->field(); }
QLineEdit *UpdatePhoneForm::codeField() const { return _code->field(); }

QCoro::Task<bool> UpdatePhoneForm::sendSmsCode() {
    if (_sending)
        co_return false;
    if (const auto failure = check(std::nullopt)) {
        MyToast::showInfo(*failure);
        co_return false;
    }
    _sending = true;
    QPointer<UpdatePhoneForm> self(this);
    QPointer<UpdatePhoneModel> m(_model);
    const QString number = _number->field()->text();
    const bool sent = co_await showProgressDialog<bool>([m, number]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->sendSmsCode(number);
    });
    if (!self)
        co_return false;
    _sending = false;
    if (sent)
        _code->field()->setFocus();
    co_return sent;
}

QCoro::Task<void> UpdatePhoneForm::submit() {
    if (_submitting)
        co_return;
    const QString code = _code->field()->text();
    if (const auto failure = check(code)) {
        MyToast::showInfo(*failure);
        co_return;
    }
    _submitting = true;
    _submit->setEnabledState(false);
    QPointer<UpdatePhoneForm> self(this);
    // Nothing is awaited between the check and this call, so both values are still the ones that
    // were checked.
    co_await submitChecked(_number->field()->text(), code);
    // A step may close its own window in submitChecked(), so the form can be gone here even after
    // a success.
    if (!self)
        co_return;
    _submitting = false;
    _submit->setEnabledState(true);
}
