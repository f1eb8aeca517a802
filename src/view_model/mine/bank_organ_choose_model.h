#pragma once
// The banks of the bank chooser, filtered by a keyword.
#include "model/entity/bank_card_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>

class BankOrganChooseModel : public BaseModel {
    Q_OBJECT
public:
    explicit BankOrganChooseModel(QObject *parent = nullptr);

    const QList<BankOrgan> &allBanks() const { return _all; }
    const QList<BankOrgan> &list() const { return _shown; } // the banks shown
    const QString &keyword() const { return _keyword; }

    // Loads every bank (busy first when init) and filters by the current keyword. False on failure,
    // which puts the model into the error state.
    QCoro::Task<bool> initData(bool init = false);
    // Keeps the banks whose name contains the keyword or is contained in it; an empty keyword keeps all.
    void search(const QString &keyword);

private:
    void searchList();
    QList<BankOrgan> _all;
    QList<BankOrgan> _shown;
    QString _keyword;
    std::uint64_t _load = 0;
};
