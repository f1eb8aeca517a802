/*
 * Lists, adds and unbinds bank cards through the bank card service, as coroutines that turn a
 * thrown exception into a toast or an error state and a false result. The stored list changes only
 * in initData and removeCard, so a successful add or deleteCard leaves it as it was. The
 * personal-account checks read that stored list, while the form checks are static and need no
 * model.
 */
#include "view_model/mine/bank_card_model.h"

#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"

#include <QDebug>
#include <QPointer>

BankCardModel::BankCardModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<bool> BankCardModel::initData(bool init) {
    QPointer<BankCardModel> self(this);
    // Each call takes a new number. If another call starts during the wait, _load moves on and
    // this reply is dropped: with calls 1 and 2 running, only call 2 may store its cards or its
    // error.
    const auto load = ++_load;
    if (init)
        setBusy();
    try {
        QList<BankCardInfo> cards = co_await bankCardService().bankCardList();
        // self is tested first because _load belongs to this object, which may be destroyed during
        // the wait.
        if (!self || self->isDisposed() || load != _load)
            co_return false;
        if (isExternalMediation())
            cards.removeIf([](const BankCardInfo &c) { return convertBankCardType(c.type) == BankCardType::person; });
        _list = cards;
        // Setting the state notifies the listeners once, with the new list in place.
        setIdle();
        co_return true;
    } catch (...) {
        if (!self || self->isDisposed() || load != _load)
            co_return false;
        setError(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> BankCardModel::add(AddBankCardParams params, BankCardType type) {
    QPointer<BankCardModel> self(this);
    // The type argument replaces whatever type params arrived with.
    params.type = bankCardTypeCode(type);
    try {
        co_await bankCardService().addBankCard(std::move(params));
        MyToast::showSuccess(QStringLiteral("添加成功"));
        co_return true;
    } catch (...) {
        const auto error = std::current_exception();
        if (self && !self->isDisposed()) {
            // setError has to come first, because the toast takes its text from viewStateError().
            setError(error);
            MyToast::show(viewStateError() ? viewStateError()->message : QString());
        } else {
            MyToast::show(describeError(error).error.message);
        }
        co_return false;
    }
}

QCoro::Task<bool> BankCardModel::deleteCard(QString id) {
    if (id.isEmpty()) {
        // Without an id there is nothing to unbind; nothing is sent.
        MyToast::show(QStringLiteral("解绑失败"));
        co_return false;
    }
    try {
        co_await bankCardService().deleteBank(id);
        MyToast::showSuccess(QStringLiteral("解绑成功"));
        co_return true;
    } catch (...) {
        // The text is worked out apart from this model, whose view state stays as it is.
        MyToast::show(describeError(std::current_exception()).error.message);
        co_return false;
    }
}

void BankCardModel::removeCard(const QString &id) {
    // An id that matches no card removes nothing, and the listeners are then not notified.
    if (_list.removeIf([&](const BankCardInfo &c) { return c.id == id; }) > 0)
        notifyListeners();
}

bool BankCardModel::hasPersonCard() const {
    for (const auto &c : _list)
        if (convertBankCardType(c.type) == BankCardType::person)
            return true;
    return false;
}

// The second test is needed because initData drops personal cards under external mediation, so
// hasPersonCard() alone would report none there.
bool BankCardModel::offersPersonAccount() const { return !hasPersonCard() && !isExternalMediation(); }

std::optional<QString> BankCardModel::invalidReason(BankCardType type, const BankCardAddForm &form) {
    if (form.name.isEmpty())
        return type == BankCardType::person ? QStringLiteral("请输入姓名") : QStringLiteral("请选择开户名");
    if (form.cardNo.isEmpty())
        return QStringLiteral("请输入银行卡号");
    if (!form.bankChosen)
        return QStringLiteral("请选择开户行");
    if (form.openBank.isEmpty())
        return QStringLiteral("请输入开户行支行名称");
    if (form.area.isEmpty())
        return QStringLiteral("请选择开户行支行所在地");
    return std::nullopt;
}

QString BankCardModel::compactCardNo(const QString &shown) {
    QString out = shown;
    out.remove(u' ');
    return out;
}
