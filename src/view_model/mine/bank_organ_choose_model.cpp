/*
 * Loads the full bank list once per initData call and derives the shown list from it and the
 * current keyword. Searching works on the loaded banks and sends no request.
 */
#include "view_model/mine/bank_organ_choose_model.h"

#include "net/service/bank_card_service.h"

#include <QPointer>

BankOrganChooseModel::BankOrganChooseModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<bool> BankOrganChooseModel::initData(bool init) {
    QPointer<BankOrganChooseModel> self(this);
    const auto load = ++_load;
    if (init)
        setBusy();
    try {
        QList<BankOrgan> banks = co_await bankCardService().bankOrganList();
        if (!self || self->isDisposed() || load != _load)
            co_return false;
        _all = banks;
        // Filtering again here applies a keyword that was entered while the request was running.
        searchList();
        setIdle();
        co_return true;
    } catch (...) {
        if (!self || self->isDisposed() || load != _load)
            co_return false;
        setError(std::current_exception());
        co_return false;
    }
}

void BankOrganChooseModel::search(const QString &keyword) {
    _keyword = keyword;
    searchList();
}

void BankOrganChooseModel::searchList() {
    _shown.clear();
    // The match works both ways and is case-sensitive: keyword "ABC Bank North" still finds a bank
    // named "ABC Bank".
    for (const auto &bank : _all)
        if (_keyword.isEmpty() || bank.bankName.contains(_keyword) || _keyword.contains(bank.bankName))
            _shown.append(bank);
    notifyListeners();
}
