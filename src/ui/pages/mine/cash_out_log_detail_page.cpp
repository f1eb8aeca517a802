/*
 * Shows the fees behind a cash-out record as white cards, from one of two sources settled at
 * construction. Given a list of bills, the constructor fills the cards once and creates no model
 * or provider. Given none, it sets up a provider whose callback, build(), picks the busy, error,
 * empty or list view from the model's state. Both paths make a row from buildCard() and the joined
 * text of lines(), so the two always carry the same words.
 */
#include "ui/pages/mine/cash_out_log_detail_page.h"

#include "model/entity/case_litigation_status.h"
#include "res/theme.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/mine/view_data/cost_type.h"

#include <QLabel>
#include <QVBoxLayout>

// The order matters: buildCard() puts entries 0 to 2 in the left column and entry 3 at the right
// as the amount, so a new or moved line needs a change there too.
QStringList CashOutLogDetailPage::lines(const ExpenditureBill &bill) {
    return {QStringLiteral("被告姓名：") + bill.debtorName,
            QStringLiteral("案件状态：") + getLitigationStatusDescription(getLitigationStatus(bill.costCode)),
            QStringLiteral("费用类型：") + convertBillSubTypeLabel(bill.billType, bill.subBillType),
            StringUtils::formatAmount(bill.payableAmount) + QStringLiteral("元")};
}

QWidget *CashOutLogDetailPage::buildCard(const ExpenditureBill &bill) const {
    const QStringList text = lines(bill);
    auto *row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(14, 0, 14, 12);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("feeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white, rounded background on the card itself; a bare rule would
    // also reach the labels inside it.
    card->setStyleSheet(QStringLiteral("#feeCard{background:white;border-radius:5px;}"));
    outer->addWidget(card);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 12, 12, 12);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    for (int i = 0; i < 3; ++i)
        left->addWidget(financeui::text(text.at(i), 12, i == 0 ? Qt::black : financeui::grey()));
    h->addLayout(left, 1);
    auto *amount = financeui::text(text.at(3), 15, QColor::fromRgba(Colours::kTextSlate));
    amount->setObjectName(QStringLiteral("feeAmount"));
    h->addWidget(amount, 0, Qt::AlignVCenter);
    return row;
}

CashOutLogDetailPage::CashOutLogDetailPage(std::optional<QList<ExpenditureBill>> bills, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CashOutLogDetailPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 8);
    // An empty list is not the same as no list: it shows the empty view at once, while nullopt
    // leads to loading through the model.
    if (bills) {
        // A record's own fees: shown as they came, nothing is asked of the platform.
        if (bills->isEmpty()) {
            l->addWidget(new ViewStateEmptyWidget(QStringLiteral("暂无收益账单")));
            return;
        }
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("feeList"));
        _list->setAccessibleName(QStringLiteral("提现记录"));
        _list->setEnablePullDown(false);
        _list->setEnablePullUp(false);
        const QList<ExpenditureBill> fees = *bills;
        // The callback borrows the local list by reference, so it may run only before this block
        // ends.
        _list->showItems(int(fees.size()), [this, &fees](int i) {
            return FinanceRowList::Row{buildCard(fees.at(i)), lines(fees.at(i)).join(QLatin1Char(' '))};
        });
        l->addWidget(_list);
        return;
    }
    _provider = new ProviderWidget<CashOutLogDetailModel>(
        new CashOutLogDetailModel,
        [this](ProviderWidget<CashOutLogDetailModel> *, CashOutLogDetailModel *m, QWidget *current) {
            return build(m, current);
        },
        [](CashOutLogDetailModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
}

QWidget *CashOutLogDetailPage::build(CashOutLogDetailModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    // Tested before emptiness, so a failed load with no rows offers a retry instead of claiming
    // there are no bills.
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->refresh(); });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无收益账单"));
    // After another view has replaced the list, current differs from _list and a new one is made
    // and bound. The null test covers a first build where both are null and so compare equal.
    if (!_list || current != _list) {
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("feeList"));
        _list->setAccessibleName(QStringLiteral("提现记录"));
        _list->bindPaged(m);
    }
    const auto &fees = m->list();
    _list->showItems(int(fees.size()), [this, &fees](int i) {
        return FinanceRowList::Row{buildCard(fees.at(i)), lines(fees.at(i)).join(QLatin1Char(' '))};
    });
    return _list;
}
