/*
 * Takes the new number and its code, has the model change the number, and on success posts the
 * Logout event. The form drives the order of events; this step supplies only the check and the
 * action.
 */
#include "ui/pages/mine/update_phone_verify_new_page.h"

#include <QLineEdit>
#include <QPointer>

#include "ui/dialog/dialogs.h"
#include "ui/widgets/loading_overlay.h"
#include "util/broadcast/event_bus.h"
#include "view_model/mine/update_phone_model.h"
#include "view_model/base/my_toast.h"

UpdatePhoneVerifyNewPage::UpdatePhoneVerifyNewPage(QWidget *parent)
    : UpdatePhoneForm(QStringLiteral("输入新的登录手机号"), true, QString(), QStringLiteral("确定"), parent) {
    setObjectName(QStringLiteral("UpdatePhoneVerifyNewPage"));
}

std::optional<QString> UpdatePhoneVerifyNewPage::check(const std::optional<QString> &code) const {
    return UpdatePhoneModel::checkNewNumber(numberField()->text(), code);
}

QCoro::Task<void> UpdatePhoneVerifyNewPage::submitChecked(QString number, QString code) {
    QPointer<UpdatePhoneModel> m(model());
    const bool changed = co_await showProgressDialog<bool>([m, number, code]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->updatePhone(number, code);
    });
    // No member is used from here on, so the page need not exist any more. A failed change ends
    // here and leaves the form open for another try.
    if (!changed)
        co_return;
    // The login name changed: the user signs in again with the new number.
    MyToast::showSuccess(QStringLiteral("修改成功，请重新登录"));
    EventBus::instance().commit(QStringLiteral("Logout"));
}
