#pragma once
// The withdrawal records ("累计收益"): the total income, the summary of the other settled fees and the
// withdrawal records; a record or the summary opens the fees it paid out.
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/cash_out_log_model.h"

#include <QPointer>
#include <QWidget>

#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/widgets/ripple_widget.h"
#include <QLabel>

class CashOutLogPage : public QWidget {
    Q_OBJECT
public:
    explicit CashOutLogPage(QWidget *parent = nullptr);
    CashOutLogModel *model() const { return _provider->model(); }
    FinanceRowList *list() const { return _list; }
    QLabel *totalLabel() const { return _total; }
    RippleWidget *summary() const { return _summary; } // null while not shown
    QList<RippleWidget *> recordCards() const { return _records; }

    // A record card's lines, and the summary's.
    static QStringList recordLines(const WithdrawalBillInfo &record);
    static QStringList summaryLines(const WithdrawBillOtherInfo &other);

    void openRecord(int index);
    void openSummary();

private:
    QWidget *build(CashOutLogModel *m, QWidget *current);
    QWidget *buildTotal(double total);
    QWidget *buildSummary(const WithdrawBillOtherInfo &other);
    QWidget *buildRecord(const WithdrawalBillInfo &record, int index);
    ProviderWidget<CashOutLogModel> *_provider;
    QPointer<FinanceRowList> _list;
    QPointer<QLabel> _total;
    QPointer<RippleWidget> _summary;
    QList<RippleWidget *> _records;
};
