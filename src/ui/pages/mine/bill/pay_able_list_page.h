#pragma once
// The bills the platform still has to pay ("待付账单"): court fees and agent fees with where their
// invoice stands; an agent fee's action opens the invoice form, whose result updates its card.
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/bill/pay_able_list_model.h"

#include <QPointer>
#include <QWidget>

#include "ui/pages/mine/bill/finance_row_list.h"
class QAbstractButton;

// One bill's card.
class PayAbleBillCard : public QWidget {
    Q_OBJECT
public:
    PayAbleBillCard(const PayAbleBill &bill, std::function<void()> onAction, QWidget *parent = nullptr);
    QAbstractButton *actionButton() const { return _action; } // null without an action
    // The card's visible text, line by line.
    static QStringList lines(const PayAbleBill &bill);
    // "点击确认开票", "修改发票信息", or empty (a court fee, or an invoice received).
    static QString actionText(const PayAbleBill &bill);

private:
    QAbstractButton *_action = nullptr;
};

class PayAbleListPage : public QWidget {
    Q_OBJECT
public:
    explicit PayAbleListPage(QWidget *parent = nullptr);
    PayAbleListModel *model() const { return _provider->model(); }
    FinanceRowList *list() const { return _list; }
    QList<PayAbleBillCard *> cards() const;

    QCoro::Task<void> openInvoice(int index);

private:
    QWidget *build(PayAbleListModel *m, QWidget *current);
    ProviderWidget<PayAbleListModel> *_provider;
    QPointer<FinanceRowList> _list;
};
