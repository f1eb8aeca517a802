#pragma once
// The debtor repayments due on one day ("被告还款" of the to-do calendar) as a table: creditor,
// debtor, agreed total, agreed date, instalment and amount paid.
#include "ui/widgets/provider_widget.h"
#include "view_model/case/repayment/repayment_todo_list_model.h"

#include <QDate>

class RefreshListView;

class RepaymentTodoListPage : public QWidget {
    Q_OBJECT
public:
    explicit RepaymentTodoListPage(QDate day, QWidget *parent = nullptr);
    RepaymentTodoListModel *model() const { return _provider->model(); }
    QWidget *content() const { return _provider->content(); }
    // The table while it has rows; null otherwise.
    RefreshListView *table() const;

    // The cells of one row, in column order, as the table shows them.
    static QStringList cells(const CaseTodoRepaymentInfo &row);
    static QStringList headers();

private:
    QWidget *build(RepaymentTodoListModel *model, QWidget *current);
    ProviderWidget<RepaymentTodoListModel> *_provider;
};
