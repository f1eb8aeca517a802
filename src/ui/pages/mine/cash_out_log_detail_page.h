#pragma once
// The fees a withdrawal paid out: a record's own list as it came, or (without a list) the other
// settled fees loaded page by page.
#include "model/entity/bill_info.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/cash_out_log_detail_model.h"

#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/pages/mine/bill/finance_row_list.h"

class CashOutLogDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit CashOutLogDetailPage(std::optional<QList<ExpenditureBill>> bills = std::nullopt, QWidget *parent = nullptr);
    CashOutLogDetailModel *model() const { return _provider ? _provider->model() : nullptr; } // paged mode only
    FinanceRowList *list() const { return _list; }
    // A fee card's lines: defendant, case stage, fee kind, amount.
    static QStringList lines(const ExpenditureBill &bill);

private:
    QWidget *build(CashOutLogDetailModel *m, QWidget *current);
    QWidget *buildCard(const ExpenditureBill &bill) const;
    ProviderWidget<CashOutLogDetailModel> *_provider = nullptr;
    QPointer<FinanceRowList> _list;
};
