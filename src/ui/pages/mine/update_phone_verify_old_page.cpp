/*
 * Confirms the current number with a code before a new one may be entered. The number field is
 * filled from the signed-in user and is read-only, and an accepted code replaces this window with
 * the next step.
 */
#include "ui/pages/mine/update_phone_verify_old_page.h"

#include <QLineEdit>
#include <QPointer>

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/update_phone_verify_new_page.h"
#include "ui/widgets/loading_overlay.h"
#include "view_model/mine/update_phone_model.h"
#include "view_model/base/user_model.h"

namespace {
QString userMobile() {
    const auto &user = UserModel::instance().user();
    return user && user->mobile ? *user->mobile : QString();
}
} // namespace

UpdatePhoneVerifyOldPage::UpdatePhoneVerifyOldPage(QWidget *parent)
    : UpdatePhoneForm(QStringLiteral("当前登录手机号"), false, userMobile(), QStringLiteral("下一步"), parent) {
    setObjectName(QStringLiteral("UpdatePhoneVerifyOldPage"));
}

// The user's number is read again here, so the one shown since the page was built is checked
// together with the present one.
std::optional<QString> UpdatePhoneVerifyOldPage::check(const std::optional<QString> &code) const {
    return UpdatePhoneModel::checkCurrentNumber(numberField()->text(), userMobile(), code);
}

QCoro::Task<void> UpdatePhoneVerifyOldPage::submitChecked(QString, QString code) {
    QPointer<UpdatePhoneVerifyOldPage> self(this);
    QPointer<UpdatePhoneModel> m(model());
    // A true result from invalidSmsCode() is taken as an accepted code, whatever the name
    // suggests.
    const bool accepted = co_await showProgressDialog<bool>([m, code]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->invalidSmsCode(code);
    });
    if (!self || !accepted)
        co_return;
    // The second step takes this window's place on the same stack.
    QPointer<PageStack> stack = PageStack::of(this);
    // The stack is looked up before the close because it, and not this page, is the opener of the
    // next window.
    DialogHelper::close(this);
    if (stack)
        DialogHelper::openRightWindow(new UpdatePhoneVerifyNewPage, stack, QStringLiteral("输入新的手机号"));
}
