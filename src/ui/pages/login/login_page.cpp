/*
 * Lets a user sign in with a mobile number, a picture code and an SMS code. The provider's builder
 * makes the form once and fills the member pointers; later calls of it only refresh the picture
 * and the busy state from the model. The button and the Enter key both lead to the same coroutine,
 * which checks the fields, waits for the model, and then either replaces all pages with the root
 * or shows the model's error.
 */
#include "ui/pages/login/login_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/login/login_common.h"
#include "ui/pages/login/widgets/my_text_field.h"
#include "ui/pages/root/root_nav.h"
#include "ui/pages/login/login_routes.h"
#include "ui/router/app_router.h"
#include "ui/widgets/my_button.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/user_model.h"

LoginPage::LoginPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoginPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<LoginModel>(
        new LoginModel(&UserModel::instance()),
        [this](ProviderWidget<LoginModel> *self, LoginModel *model, QWidget *current) -> QWidget * {
            // The form built before is kept, so typed text and focus survive a change in the
            // model.
            if (current) {
                refresh();
                return current;
            }
            auto *form = new QWidget;
            form->setObjectName(QStringLiteral("loginForm"));
            auto *col = new QVBoxLayout(form);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            // The callbacks below hold this guarded pointer rather than this, and do nothing once
            // the page is gone.
            QPointer<LoginPage> page(this);
            const loginui::CodeFields fields = loginui::buildCodeFields(
                model, loginui::whileAlive(this, [](LoginPage *p) { return p->requestSms(); }), form);
            _mobile = fields.mobile;
            _imgCode = fields.imgCode;
            _sms = fields.sms;
            _login = loginui::buildPrimaryButton(QStringLiteral("登录"), QStringLiteral("login"), form);
            _login->setOnPressed([page] {
                if (page)
                    (void)page->onLogin();
            });
            MyButtonStyle rs;
            rs.fontSize = 13;
            rs.height = 45;
            rs.radius = 22;
            rs.padding = {16, 0, 16, 0};
            rs.outlined = true;
            rs.borderColor = Colours::argb(Colours::kBorderLight);
            rs.backgroundColor = Qt::white;
            rs.textColor = QColor::fromRgba(Colours::kShadeIcon);
            _register = new MyButton(QStringLiteral("注册"), rs, [page] {
                if (page)
                    AppRouter::pushNamed(PageStack::of(page), loginroutes::registerPage);
            }, form);
            _register->setObjectName(QStringLiteral("register"));
            col->addWidget(_mobile);
            col->addSpacing(10);
            col->addWidget(_imgCode);
            col->addSpacing(10);
            col->addWidget(_sms);
            // Of the 50 between the fields and the button 34 may give way in a low window; of the
            // 16 below the button, 6.
            loginui::addGap(col, 50, 16);
            col->addWidget(_login);
            loginui::addGap(col, 16, 10);
            col->addWidget(_register);
            // Enter in any field signs in, as the button does.
            for (MyTextField *f : {_mobile, _imgCode, _sms})
                connect(f->edit(), &QLineEdit::returnPressed, this, [page] {
                    if (page)
                        (void)page->onLogin();
                });
            // Portrait gaps of 60 above the logo, 30 below it and 0 under the form, then the
            // scroll offset of 48. The frame takes the form over as its child.
            _frame = new LoginFrame(form, {60, 30, 0, 48});
            Q_UNUSED(self);
            return _frame;
        },
        [](LoginModel *model) { (void)model->getImgCode(); }, this);
    l->addWidget(_provider);
    // model() goes through _provider, which is set only after the provider's constructor has
    // returned, so the first refresh comes here and not in the builder.
    refresh();
}

void LoginPage::refresh() {
    // Nothing to show until the builder has run; it sets the fields before the button, so the
    // button stands for all of them.
    if (!_login)
        return;
    _imgCode->setImage(model()->imgBytes());
    loginui::setButtonBusy(_login, QStringLiteral("登录"), model()->isBusy());
}

QCoro::Task<bool> LoginPage::requestSms() {
    if (!loginui::smsRequestAllowed({_mobile, _imgCode, _sms}, model()))
        co_return false;
    co_return co_await model()->sendLoginSmsCode(_mobile->text());
}

QCoro::Task<void> LoginPage::onLogin() {
    // The button is disabled while busy, but Enter in a field still arrives here; this keeps a
    // second sign-in from starting.
    if (model()->isBusy())
        co_return;
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    if (!loginui::codeFieldsFilled({_mobile, _imgCode, _sms}))
        co_return;
    // The page may be destroyed during the wait. After it neither the members nor model() may be
    // used until this pointer has been checked.
    QPointer<LoginPage> self(this);
    const bool ok = co_await model()->loginByCode(_mobile->text(), _sms->text(), _imgCode->text());
    if (!self)
        co_return;
    if (ok) {
        MyToast::showSuccess(QStringLiteral("登录成功"));
        (void)CompanySelectModel::instance().preLoad();
        // The preload above is not waited for. This call comes last because it clears the pages,
        // and nothing of this one is used after it.
        rootnav::openAndRemoveAll(self, QStringLiteral("/"));
    } else {
        model()->showErrorMessage();
    }
}
