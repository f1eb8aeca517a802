/*
 * Loads a debtor's contacts, saves or deletes single ones, and translates between reachability
 * codes and their labels. Saving and deleting leave the loaded list as it was, so the caller runs
 * initData() again to show the change. Failures are reported in three ways: loading sets the error
 * state, saving sets it and toasts, and deleting only toasts.
 */
#include "view_model/case/external_mediation/mediation_contact_model.h"

#include "net/service/mediation_contact_service.h"
#include "view_model/base/my_toast.h"

#include <QDebug>
#include <QPointer>

namespace contactlabels {
// A null code counts as "0" and gives "未验证", whereas an unknown one such as "3" gives nothing, so
// the form can tell the two apart. badge() shows "未验证" for both.
std::optional<QString> formLabel(const std::optional<QString> &isConnect) {
    const QString code = isConnect.value_or(QStringLiteral("0"));
    if (code == u"1")
        return QStringLiteral("是");
    if (code == u"2")
        return QStringLiteral("否");
    if (code == u"0")
        return QStringLiteral("未验证");
    return std::nullopt;
}

// Codes "0", "1" and "2" survive a round trip through formLabel(). An unknown code does not: it
// has no label, and any unlisted text comes back as "0".
QString codeOf(const QString &label) {
    if (label == u"是")
        return QStringLiteral("1");
    if (label == u"否")
        return QStringLiteral("2");
    return QStringLiteral("0");
}

// An empty optional equals neither text, so a null code falls through to the last label.
QString badge(const std::optional<QString> &isConnect) {
    if (isConnect == QStringLiteral("1"))
        return QStringLiteral("可联");
    if (isConnect == QStringLiteral("2"))
        return QStringLiteral("不可联");
    return QStringLiteral("未验证");
}

// isSelf wins over a stored relationship, and a null relationship reads as empty text.
QString relation(const MediationContactInfo &contact) {
    return contact.isSelf ? QStringLiteral("本人") : contact.relationship.value_or(QString());
}

QStringList relationChoices() {
    return {QStringLiteral("父亲"), QStringLiteral("母亲"), QStringLiteral("妻子"), QStringLiteral("丈夫"),
            QStringLiteral("儿子"), QStringLiteral("女儿"), QStringLiteral("兄弟"), QStringLiteral("姐妹"),
            QStringLiteral("同事"), QStringLiteral("自定义")};
}
} // namespace contactlabels

MediationContactModel::MediationContactModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<bool> MediationContactModel::initData(QString relatedIdCard, bool init) {
    QPointer<MediationContactModel> self(this);
    // Loads can overlap, for example when another debtor is opened; only the newest may change the
    // contacts or the state.
    const auto generation = ++_generation;
    if (init)
        setBusy();
    try {
        auto list = co_await mediationContactService().contactList(relatedIdCard);
        // False here means the reply was overtaken or the model is gone, not that loading failed,
        // so a caller should not report an error on false alone.
        if (!self || isDisposed() || generation != _generation)
            co_return false;
        // The debtor's own entries first, the others in the server's order.
        std::stable_partition(list.begin(), list.end(), [](const MediationContactInfo &c) { return c.isSelf; });
        // A server order of A, self, B is stored as self, A, B. The old contacts stay until this
        // point, so a failed load keeps them.
        _contacts = std::move(list);
        notifyListeners();
        setIdle();
        co_return true;
    } catch (...) {
        // The same test as after the reply: a late failure of an older load must not put an error
        // over the newer one.
        if (!self || isDisposed() || generation != _generation)
            co_return false;
        setError(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> MediationContactModel::modify(std::optional<QString> createCoId, std::optional<QString> createCoName,
                                                std::optional<QString> id, std::optional<QString> isConnect,
                                                std::optional<QString> name, std::optional<QString> phone,
                                                std::optional<QString> relatedIdCard,
                                                std::optional<QString> relationship, std::optional<QString> sex) {
    QPointer<MediationContactModel> self(this);
    try {
        co_await mediationContactService().modify(createCoId, createCoName, id, isConnect, name, phone, relatedIdCard,
                                                  relationship, sex);
        co_return true;
    } catch (...) {
        if (self) {
            // The order matters: showErrorMessage() takes no argument and words the error that
            // setError() has just stored. The state stays in error until something such as a
            // successful initData() sets it idle.
            self->setError(std::current_exception());
            self->showErrorMessage();
        }
        co_return false;
    }
}

QCoro::Task<bool> MediationContactModel::modifySelf(std::optional<QString> idCard, std::optional<QString> isConnect,
                                                    std::optional<QString> phone) {
    QPointer<MediationContactModel> self(this);
    try {
        co_await mediationContactService().modifySelf(idCard, isConnect, phone);
        co_return true;
    } catch (...) {
        if (self) {
            self->setError(std::current_exception());
            self->showErrorMessage();
        }
        co_return false;
    }
}

// Nothing of this model is used after the wait, since id is the coroutine's own copy and the
// toasts are static, so no QPointer is needed here.
QCoro::Task<bool> MediationContactModel::delete_(QString id) {
    try {
        co_await mediationContactService().delete_(id);
        MyToast::showSuccess(QStringLiteral("删除成功"));
        co_return true;
    } catch (...) {
        // A throw-away model words the error, so this model's own state stays as it is.
        BaseModel words;
        // setError() turns the exception into a type and a message. A network timeout shows the
        // common network text, other errors their own message, and without a stored error no toast
        // appears.
        words.setError(std::current_exception());
        if (const auto &e = words.viewStateError())
            MyToast::show(e->errorType == ViewStateErrorType::networkTimeOutError ? BaseModel::networkErrorToastText()
                                                                                 : e->message);
        co_return false;
    }
}
