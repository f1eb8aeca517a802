/*
 * Lays out one code field and one button, and lets the state of a BankAddVerifyPhoneModel decide
 * what the button says and does. The ProviderWidget serves only as a listener: its builder calls
 * refresh(), which copies the model's text and busy state to the button. The button and the return
 * key both end in submit(), which either confirms the typed code and closes the page with the
 * result, or asks for another code.
 */
#include "ui/pages/mine/bank_add_verify_phone_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/code_boxes.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/my_button.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

BankCardAddVerifyPhonePage::BankCardAddVerifyPhonePage(const QString &mobile, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BankCardAddVerifyPhonePage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    _bar = new MyAppBar(QStringLiteral("添加银行卡"));
    l->addWidget(_bar);

    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(15, 15, 15, 15);
    v->setSpacing(12);
    v->addWidget(financeui::text(QStringLiteral("请输入手机号验证码"), 14, Colours::argb(Colours::kTextSecondary)));
    _code = new SmsInputTextField(BankAddVerifyPhoneModel::kCodeLength);
    // Only the number of typed characters is logged, so the code itself stays out of the log.
    _code->setOnChanged([](const QString &code) { qDebug().noquote() << "bank card SMS code typed:" << code.size(); });
    _code->controller()->setAccessibleName(QStringLiteral("请输入手机号验证码"));
    v->addWidget(_code, 0, Qt::AlignLeft);
    v->addSpacing(18);
    MyButtonStyle style = MyButton::primaryStyle();
    style.height = 45;
    style.fontSize = 16;
    style.radius = 6;
    _button = new MyButton(QStringLiteral("重新获取验证码"), style, [this] { submit(); });
    _button->setObjectName(QStringLiteral("smsSubmit"));
    v->addWidget(_button);
    v->addStretch(1);
    l->addWidget(body, 1);
    // The return key reaches submit() even while the button is disabled, so submit() has to test
    // isRequesting() itself.
    connect(_code->controller(), &QLineEdit::returnPressed, this, [this] { submit(); });

    // The page shows the model's countdown; the code is asked for as soon as the page opens.
    _provider = new ProviderWidget<BankAddVerifyPhoneModel>(
        new BankAddVerifyPhoneModel(mobile),
        [this](ProviderWidget<BankAddVerifyPhoneModel> *, BankAddVerifyPhoneModel *, QWidget *current) {
            refresh();
            return current;
        },
        [](BankAddVerifyPhoneModel *m) { (void)m->requestCode(); }, this);
    _provider->hide();
    refresh();
}

void BankCardAddVerifyPhonePage::refresh() {
    // A builder call made while the ProviderWidget is still being constructed would find _provider
    // null; the refresh() at the end of the constructor makes up for it.
    if (!_button || !_provider)
        return;
    BankAddVerifyPhoneModel *m = _provider->model();
    _button->setText(m->buttonText());
    _button->setAccessibleName(m->buttonText());
    _button->setEnabled(!m->isRequesting());
}

void BankCardAddVerifyPhonePage::submit() {
    BankAddVerifyPhoneModel *m = model();
    if (m->isRequesting())
        return;
    if (m->isCounting()) {
        // Without a result the page stays open with the typed code, and the return below keeps a
        // rejected code from requesting a new one.
        if (const auto result = m->confirm(_code->text()))
            DialogHelper::close(this, *result);
        return;
    }
    _code->clear();
    (void)m->requestCode();
}
