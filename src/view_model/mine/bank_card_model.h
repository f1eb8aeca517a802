#pragma once
// The user's settlement bank cards: the one place that lists, adds and unbinds them. The bank-card
// page loads it; the add form and the card detail use only add and deleteCard and leave the list alone.
#include "model/entity/bank_card_info.h"
#include "net/service/bank_card_service.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

// What the add form holds when "确认" is pressed (a field counts as empty only without any character).
struct BankCardAddForm {
    QString name;     // row 1: the holder's name, or the chosen organisation's name
    QString cardNo;   // row 2, as shown (grouped by four)
    bool bankChosen = false;
    QString openBank; // row 4: the branch
    QString area;     // row 5: "province-city"
};

class BankCardModel : public BaseModel {
    Q_OBJECT
public:
    explicit BankCardModel(QObject *parent = nullptr);

    const QList<BankCardInfo> &list() const { return _list; }

    // Loads the cards (busy first when init). With an external mediation organisation selected the
    // personal cards are left out. True when the list was replaced; a failure puts the model into the
    // error state and keeps the earlier list. A slower earlier load never overwrites a newer one.
    QCoro::Task<bool> initData(bool init = false);
    // Binds a card of the given type ("1" personal, "2" organisation). Toasts "添加成功", or the
    // message of the failure (the model then holds the error).
    QCoro::Task<bool> add(AddBankCardParams params, BankCardType type);
    // Unbinds a card. Toasts "解绑成功", or the failure's message; the view state never changes.
    QCoro::Task<bool> deleteCard(QString id);
    // Takes an unbound card out of the list and notifies.
    void removeCard(const QString &id);

    // The add form's checks in their order: the text of the first that fails, none when all pass.
    static std::optional<QString> invalidReason(BankCardType type, const BankCardAddForm &form);
    // The card number as sent: every blank removed.
    static QString compactCardNo(const QString &shown);

    // Whether the list holds a personal account.
    bool hasPersonCard() const;
    // The personal add tile: no personal card yet and no external mediation organisation selected.
    bool offersPersonAccount() const;

private:
    QList<BankCardInfo> _list;
    std::uint64_t _load = 0;
};
