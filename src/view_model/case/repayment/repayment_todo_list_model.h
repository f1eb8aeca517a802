#pragma once
// The debtor repayments due on one day of the to-do calendar, page by page.
#include "model/entity/case_repayment_info.h"
#include "view_model/base/base_refresh_list_model.h"

#include <QDate>

class RepaymentTodoListModel : public BaseRefreshListModel<CaseTodoRepaymentInfo> {
    Q_OBJECT
public:
    explicit RepaymentTodoListModel(QDate day, QObject *parent = nullptr)
        : BaseRefreshListModel<CaseTodoRepaymentInfo>(parent), _day(day) {}
    QDate day() const { return _day; }

protected:
    QCoro::Task<QList<CaseTodoRepaymentInfo>> loadData(int pageNum) override;

private:
    QDate _day;
};
