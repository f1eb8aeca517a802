/*
 * Shows the withdrawal income as one scrolling list of cards: a gradient total, an optional
 * summary of other settled fees, then one card per withdrawal. The provider owns the flow: it
 * starts the model's first load and calls build() with the widget now on screen, and build()
 * returns a busy, error or empty view or the list. The static line functions supply the text both
 * for the cards and for the rows' plain text, so the two agree. A click on a card or an activated
 * row ends in openRecord() or openSummary(), which open the fee page in a right window.
 */
#include "ui/pages/mine/cash_out_log_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/pages/mine/cash_out_log_detail_page.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/mine/view_data/bill_type.h"
#include "view_model/mine/view_data/cost_type.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The space between cards belongs to the row: the child gets 14 px at each side and the bottom gap
// below it, and the transparent row lets the page's grey show through there.
QWidget *padded(QWidget *child, int bottom = 12) {
    auto *row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *l = new QVBoxLayout(row);
    l->setContentsMargins(14, 0, 14, bottom);
    l->addWidget(child);
    return row;
}

QLabel *arrow() { return financeui::picture(QStringLiteral("assets/images/icon_arrow_right.svg"), 14); }
} // namespace

// buildRecord() reads these lines by position: 0 is the title, 1 the status, 2 the payer, 3 the
// creation time. The payment time and the cancel reason follow only when not empty, so index 4 may
// hold either one. A new line in between means changing the loop there too.
QStringList CashOutLogPage::recordLines(const WithdrawalBillInfo &r) {
    QStringList out{billTypeLabel(getBillType(r.billType)) + QStringLiteral("：") +
                        StringUtils::formatAmount(r.applyAmount) + QStringLiteral("元"),
                    billStatusLook(r.status).text, QStringLiteral("支付机构：") + r.payerCoName,
                    QStringLiteral("创建时间：") + r.applyTime};
    if (!r.repaymentTime.isEmpty())
        out << QStringLiteral("付款时间：") + r.repaymentTime;
    if (!r.cancelRepaymentReason.isEmpty())
        out << r.cancelRepaymentReason;
    return out;
}

// Returns exactly four lines, which buildSummary() picks by index; a missing update time leaves
// its label with nothing after it, so the count holds.
QStringList CashOutLogPage::summaryLines(const WithdrawBillOtherInfo &other) {
    return {QStringLiteral("其他结算费用"), QStringLiteral("提现成功"),
            QStringLiteral("累计账单：") + CashOutLogModel::plainAmount(other.amount) + QStringLiteral("元"),
            QStringLiteral("更新时间：") + other.time.value_or(QString())};
}

CashOutLogPage::CashOutLogPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CashOutLogPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 0);
    _provider = new ProviderWidget<CashOutLogModel>(
        new CashOutLogModel,
        [this](ProviderWidget<CashOutLogModel> *, CashOutLogModel *m, QWidget *current) { return build(m, current); },
        [](CashOutLogModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
}

QWidget *CashOutLogPage::buildTotal(double total) {
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("totalCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#totalCard{border-radius:5px;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                       "stop:0 " QSS_THEME ", stop:1 " QSS_THEME_FADE ");}"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(6);
    v->addWidget(financeui::text(QStringLiteral("累计收益"), 11, Qt::white));
    _total = financeui::text(StringUtils::formatAmount(total), 20, Qt::white, true);
    _total->setObjectName(QStringLiteral("totalIncome"));
    v->addWidget(_total);
    // Reuses the label's own text, so a screen reader hears the same formatted figure that is
    // drawn.
    card->setAccessibleName(QStringLiteral("累计收益 ") + _total->text());
    return padded(card);
}

QWidget *CashOutLogPage::buildSummary(const WithdrawBillOtherInfo &other) {
    const QStringList text = summaryLines(other);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(financeui::text(text.at(0), 13, Qt::black));
    head->addWidget(financeui::tag(text.at(1), financeui::blue()));
    head->addStretch(1);
    head->addWidget(arrow());
    v->addLayout(head);
    v->addWidget(new HDivider);
    auto *amount = financeui::text(text.at(2), 12, financeui::grey());
    amount->setObjectName(QStringLiteral("summaryAmount"));
    v->addWidget(amount);
    v->addWidget(financeui::text(text.at(3), 12, financeui::grey()));
    // Kept in a member so that an activated row can be recognised as the summary by comparing
    // pointers.
    _summary = new RippleWidget(content, [this] { openSummary(); }, Qt::white, 5);
    _summary->setObjectName(QStringLiteral("otherBills"));
    _summary->setAccessibleName(text.join(QLatin1Char(' ')));
    return padded(_summary);
}

QWidget *CashOutLogPage::buildRecord(const WithdrawalBillInfo &r, int index) {
    const QStringList text = recordLines(r);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *title = financeui::text(text.at(0), 13, Qt::black);
    title->setObjectName(QStringLiteral("recordTitle"));
    head->addWidget(title, 1);
    const BillStatusLook look = billStatusLook(r.status);
    auto *state = financeui::tag(look.text, QColor::fromRgba(look.color));
    state->setObjectName(QStringLiteral("recordState"));
    head->addWidget(state);
    head->addWidget(arrow());
    v->addLayout(head);
    int at = 2;
    for (; at < text.size(); ++at) {
        if (at >= 4 && !text.at(at).startsWith(QStringLiteral("付款时间：")))
            break;
        v->addWidget(financeui::text(text.at(at), 12, financeui::grey()));
    }
    if (!r.cancelRepaymentReason.isEmpty()) {
        auto *reason = new QHBoxLayout;
        reason->setSpacing(4);
        reason->addWidget(financeui::picture(QStringLiteral("assets/images/icon_alert.png"), 24));
        auto *why = financeui::text(r.cancelRepaymentReason, 11, QColor::fromRgba(Colours::kAlert));
        why->setObjectName(QStringLiteral("cancelReason"));
        why->setWordWrap(true);
        reason->addWidget(why, 1);
        v->addLayout(reason);
    }
    // The index is the record's position in the model's list. It stays right because build() makes
    // every card anew from that list.
    auto *card = new RippleWidget(content, [this, index] { openRecord(index); }, Qt::white, 5);
    card->setObjectName(QStringLiteral("recordCard"));
    card->setAccessibleName(text.join(QLatin1Char(' ')));
    // Cards are added in list order, so a card's place in _records is also its record's index; the
    // row activation handler relies on this.
    _records << card;
    return padded(card);
}

QWidget *CashOutLogPage::build(CashOutLogModel *m, QWidget *current) {
    // Checked before emptiness, since a first load still has an empty list and would show the
    // empty view. A busy view already on screen is handed back rather than made again.
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->refresh(); });
    // Empty needs both parts to be missing: with other bills and no withdrawals the list is still
    // shown.
    if (m->list().isEmpty() && !m->otherBills())
        return new ViewStateEmptyWidget(QStringLiteral("暂无收益账单"));
    // A list is reused only while it is the widget on screen. After a busy or error view took its
    // place a new one is made, and the controller and signals are tied to that one; doing this on
    // every build would connect the signals repeatedly.
    if (!_list || current != _list) {
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("cashOutList"));
        _list->setAccessibleName(QStringLiteral("累计收益"));
        m->refreshController().attach(_list.data());
        connect(_list, &RefreshListView::refreshRequested, _list, [m] { (void)m->refresh(); });
        connect(_list, &RefreshListView::loadMoreRequested, _list, [m] {
            if (m->list().isEmpty())
                return;
            (void)m->loadMore();
        });
        connect(_list, &FinanceRowList::rowActivated, this, [this](int row) {
            // Goes by the card found inside the row, not by row number: records start at row 1 or
            // 2 depending on whether the summary is shown. The total's row has no RippleWidget, so
            // activating it does nothing.
            if (auto *w = _list->rowWidget(row))
                if (auto *r = w->findChild<RippleWidget *>()) {
                    if (r == _summary)
                        openSummary();
                    else if (_records.contains(r))
                        openRecord(int(_records.indexOf(r)));
                }
        });
    }
    // Pulling is offered only while there are records.
    const bool records = !m->list().isEmpty();
    _list->setEnablePullDown(records);
    _list->setEnablePullUp(records);
    // The total and the summary change with every page, so every row is made again.
    _records.clear();
    // buildRecord() fills _records again while these rows are made. Without the clear above, ten
    // old cards would make the first record's index 10.
    QList<FinanceRowList::Row> rows;
    rows.append({buildTotal(m->totalIncome()), QStringLiteral("累计收益 ") + StringUtils::formatAmount(m->totalIncome())});
    // Reset first so that summary() gives null when the summary is not shown this time.
    _summary = nullptr;
    if (m->showsOtherBills())
        rows.append({buildSummary(*m->otherBills()), summaryLines(*m->otherBills()).join(QLatin1Char(' '))});
    const auto &list = m->list();
    for (int i = 0; i < list.size(); ++i)
        rows.append({buildRecord(list.at(i), i), recordLines(list.at(i)).join(QLatin1Char(' '))});
    // Replacing the rows can move the view, so the position is kept across setRows(). Should the
    // new content be shorter, the scroll bar clamps the value to its range.
    const int scroll = _list->verticalScrollBar()->value();
    _list->setRows(rows);
    _list->verticalScrollBar()->setValue(scroll);
    return _list;
}

// An index outside the current list is ignored, so a caller need not check it first.
void CashOutLogPage::openRecord(int index) {
    const auto &list = model()->list();
    if (index < 0 || index >= list.size())
        return;
    DialogHelper::openRightWindow(new CashOutLogDetailPage(list.at(index).expenditureBillList), this,
                                  QStringLiteral("提现记录"));
}

// Passing no bills selects the detail page's paged mode, where it loads the other settled fees
// itself.
void CashOutLogPage::openSummary() {
    DialogHelper::openRightWindow(new CashOutLogDetailPage(), this, QStringLiteral("提现记录"));
}
