/*
 * Registers a new user from a name, the three code fields, an optional organisation ID and a
 * ticked agreement. As on the sign-in page, the provider's builder makes the form once and
 * afterwards only refreshes it from the model. The button and Enter share one coroutine, which
 * runs the local checks before it asks the model. The organisation ID can be typed or fetched from
 * another page, whose result is awaited and written into the field.
 */
#include "ui/pages/login/register_page.h"
#include "ui/widgets/fill_background.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/build_config.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/login/login_common.h"
#include "ui/pages/address_list/address_list_routes.h"
#include "ui/pages/login/widgets/my_text_field.h"
#include "ui/pages/root/root_nav.h"
#include "ui/pages/webview_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/titled_text_field.h"
#include "res/theme.h"
#include "view_model/base/my_toast.h"
#include "util/regex_util.h"
#include "view_model/base/user_model.h"

RegisterPage::RegisterPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RegisterPage"));
    fillBackground(this, Qt::white);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new MyAppBar(QString(), Qt::white, this));
    _provider = new ProviderWidget<LoginModel>(
        new LoginModel(&UserModel::instance()),
        [this](ProviderWidget<LoginModel> *, LoginModel *model, QWidget *current) -> QWidget * {
            // Later calls keep the form and whatever has been typed into it; only the picture and
            // the busy state are brought up to date.
            if (current) {
                refresh();
                return current;
            }
            // Shared by the callbacks below, which can be called after the page has gone and then
            // do nothing.
            QPointer<RegisterPage> page(this);
            auto *form = new QWidget;
            auto *col = new QVBoxLayout(form);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            _name = new MyTextField({10, QStringLiteral("请输入真实姓名"), false, {}, {}, {}}, form);
            _name->setObjectName(QStringLiteral("name"));
            const loginui::CodeFields fields = loginui::buildCodeFields(
                model, loginui::whileAlive(this, [](RegisterPage *p) { return p->requestSms(); }), form);
            _mobile = fields.mobile;
            _imgCode = fields.imgCode;
            _sms = fields.sms;
            _organ = new MyTextField({11, QStringLiteral("机构ID（非必填）"), true, {}, {}, [page] {
                                          if (page)
                                              (void)page->queryOrgan();
                                      }},
                                     form);
            _organ->setObjectName(QStringLiteral("organId"));
            _submit = loginui::buildPrimaryButton(QStringLiteral("立即注册"), QStringLiteral("register"), form);
            _submit->setOnPressed([page] {
                if (page)
                    (void)page->onRegister();
            });
            auto *agreeRow = new QWidget(form);
            auto *ar = new QHBoxLayout(agreeRow);
            ar->setContentsMargins(0, 0, 0, 0);
            ar->setSpacing(6);
            auto *marker = new QRadioButton(QStringLiteral("我已阅读并同意："), agreeRow);
            marker->setObjectName(QStringLiteral("agreeMarker"));
            marker->setAutoExclusive(false); // a second click clears it again
            marker->setStyleSheet(QStringLiteral("QRadioButton{color:" QSS_LABEL_GREY ";font-size:12px;}"));
            // Kept for onRegister(), which reads the tick only at the moment of submitting.
            _marker = marker;
            ar->addStretch(1);
            ar->addWidget(marker);
            // Three links of their own, so that a screen reader names and presses each one.
            const std::pair<const char16_t *, QString (BuildConfig::*)() const> links[] = {
                {u"服务协议", &BuildConfig::userAgreementUrl},
                {u"隐私政策", &BuildConfig::privacyAgreementUrl},
                {u"保密协议", &BuildConfig::secrecyAgreementUrl}};
            for (const auto &[text, url] : links) {
                // Text and url come from a local array that is gone when the link is pressed, so
                // url is captured by value. It points to a member function, and the address is
                // asked of the configuration only on the press.
                auto *l = new LinkText(QString::fromUtf16(text), [page, url] {
                    if (page)
                        WebViewPage::nav(page, (buildConfig().*url)());
                }, 12, agreeRow);
                l->setColor(Colours::argb(Colours::kTheme));
                l->setUnderlined(false);
                _links << l;
                ar->addWidget(l);
            }
            ar->addStretch(1);
            col->addWidget(_name);
            col->addSpacing(10);
            col->addWidget(_mobile);
            col->addSpacing(10);
            col->addWidget(_imgCode);
            col->addSpacing(10);
            col->addWidget(_sms);
            col->addSpacing(10);
            col->addWidget(_organ);
            // Only this gap gives way in a low window, by up to 34 of its 50; the spacings of 10
            // between the rows are fixed.
            loginui::addGap(col, 50, 16);
            col->addWidget(_submit);
            col->addSpacing(10);
            col->addWidget(agreeRow);
            // Enter in any field registers, as the button does.
            for (MyTextField *f : {_name, _mobile, _imgCode, _sms, _organ})
                connect(f->edit(), &QLineEdit::returnPressed, this, [page] {
                    if (page)
                        (void)page->onRegister();
                });
            // Portrait gaps of 20 above the logo, 15 below it and 10 under the form. A keyboard
            // covering 300 makes the last one 310. The form then scrolls to 146, or to the end of
            // the bar if that comes first.
            return new LoginFrame(form, {20, 15, 10, 146});
        },
        [](LoginModel *model) { (void)model->getImgCode(); }, this);
    // The stretch gives the provider all the height the app bar leaves.
    l->addWidget(_provider, 1);
    // The picture and the busy state are first set here, since model() cannot be used before
    // _provider has been assigned.
    refresh();
}

void RegisterPage::refresh() {
    // The button is made after the code fields, so once it exists the picture field does too.
    if (!_submit)
        return;
    _imgCode->setImage(model()->imgBytes());
    loginui::setButtonBusy(_submit, QStringLiteral("立即注册"), model()->isBusy());
}

QCoro::Task<bool> RegisterPage::requestSms() {
    // A failed check has already shown its toast; false tells the SMS field that no code was
    // requested.
    if (!loginui::smsRequestAllowed({_mobile, _imgCode, _sms}, model()))
        co_return false;
    co_return co_await model()->sendRegisterSmsCode(_mobile->text());
}

QCoro::Task<void> RegisterPage::queryOrgan() {
    // The user may stay on the opened page for any length of time, and this page may be gone by
    // the time the wait ends.
    QPointer<RegisterPage> self(this);
    Route *r = AppRouter::pushNamed(PageStack::of(this), addresslistroutes::organization);
    const std::optional<QVariant> v = co_await awaitRoute<QVariant>(r, this);
    // Coming back without a choice gives no value or an invalid one. In that case, as with an
    // empty ID below, the field keeps what it held.
    if (!self || !v || !v->isValid())
        co_return;
    const QString id = v->toString();
    if (!id.isEmpty())
        _organ->setText(id);
}

// The checks run from the name through the code fields to the agreement, and the first failure
// ends the attempt with its own toast. The organisation ID is not checked, since it may be left
// empty.
QCoro::Task<void> RegisterPage::onRegister() {
    // Enter in a field gets here even while the button is disabled, so the busy state is tested
    // again.
    if (model()->isBusy())
        co_return;
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        MyToast::showInfo(QStringLiteral("请输入真实姓名！"));
        co_return;
    }
    // Comes after the test for an empty name, so that a missing name and one not in Chinese get
    // different toasts.
    if (!RegexUtil::isZh(name)) {
        MyToast::showInfo(QStringLiteral("请输入中文姓名！"));
        co_return;
    }
    if (!loginui::codeFieldsFilled({_mobile, _imgCode, _sms}))
        co_return;
    if (!_marker->isChecked()) {
        MyToast::showInfo(QStringLiteral("请阅读并同意协议！"));
        co_return;
    }
    // Taken before the wait and tested right after it: the page, its fields and its model may all
    // be gone when the answer arrives.
    QPointer<RegisterPage> self(this);
    const bool ok =
        co_await model()->registerUser(_name->text(), _mobile->text(), _imgCode->text(), _sms->text(), _organ->text());
    if (!self)
        co_return;
    if (ok) {
        MyToast::showSuccess(QStringLiteral("注册成功"));
        // Last step on success, as it clears the pages, this one among them.
        rootnav::openAndRemoveAll(self, QStringLiteral("/"));
    } else {
        // On failure the page stays open with its fields as typed, so the user can correct them
        // and try again.
        model()->showErrorMessage();
    }
}
