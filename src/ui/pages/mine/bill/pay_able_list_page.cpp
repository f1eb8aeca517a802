/*
 * Lists the bills waiting for payment as cards and opens the invoice form from them. Each card
 * takes its wording from the static lines() and its button from actionText(), which the page also
 * uses for the screen reader text and the Enter key. build() picks a busy, error or empty view or
 * the list, from the model's state. openInvoice() awaits the form and writes the returned bill
 * into the model's list, so the page shows the change without another request.
 */
#include "ui/pages/mine/bill/pay_able_list_page.h"

#include "res/theme.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/pages/mine/bill/pay_able_invoice_page.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/mine/view_data/bill_type.h"
#include "view_model/mine/view_data/invoice_status.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The order is a contract with the card, which reads by position: 0 is the title, 1 to 3 are the
// payer, time and contact, and 4 and 5 are the invoice status and mailing address. Just agent
// bills have the last two, so the list holds either 4 or 6 texts. Add new lines with the card's
// indexes in mind.
QStringList PayAbleBillCard::lines(const PayAbleBill &bill) {
    QStringList out{billTypeLabel(getBillType(bill.billType)) + QStringLiteral("：") +
                        StringUtils::formatAmount(bill.applyAmount) + QStringLiteral("元"),
                    QStringLiteral("支付机构：") + bill.payerCoName, QStringLiteral("创建时间：") + bill.applyTime,
                    QStringLiteral("联系电话：") + bill.linkPhone + QStringLiteral("（") + bill.linkName +
                        QStringLiteral("）")};
    if (getBillType(bill.billType) == BillType::agent) {
        out << QStringLiteral("发票状态：") + invoiceStatusText(getInvoiceStatus(bill.invoiceStatus))
            << QStringLiteral("根据账单金额开票并邮寄到") + bill.address;
    }
    return out;
}

// An empty text means that the bill has no action. That holds for bills of another type than agent
// and for invoices already received. The card then has no button and Enter on its row does
// nothing.
QString PayAbleBillCard::actionText(const PayAbleBill &bill) {
    if (getBillType(bill.billType) != BillType::agent)
        return QString();
    switch (getInvoiceStatus(bill.invoiceStatus)) {
    case InvoiceStatus::received: return QString();
    case InvoiceStatus::unReceive: return QStringLiteral("修改发票信息");
    case InvoiceStatus::unOpen: return QStringLiteral("点击确认开票");
    }
    // Reached just for a status value outside the three cases; it gives no action.
    return QString();
}

PayAbleBillCard::PayAbleBillCard(const PayAbleBill &bill, std::function<void()> onAction, QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 12);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("payAbleCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#payAbleCard{background:white;border-radius:5px;}"));
    outer->addWidget(card);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Made once and read by index below, so the card shows the same words that are read out for
    // its row.
    const QStringList text = lines(bill);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(12, 12, 0, 0);
    auto *title = financeui::text(text.at(0), 13, Qt::black);
    title->setObjectName(QStringLiteral("billTitle"));
    title->setWordWrap(true); // a narrow card takes the amount to a second line, beside the badge, never under it
    head->addWidget(title, 1, Qt::AlignTop);
    // "等待付款" in the corner: rounded at the top right and the bottom left.
    auto *badge = financeui::text(QStringLiteral("等待付款"), 12, QColor::fromRgba(Colours::kWarning));
    // This replaces the style sheet that text() set, which is why the colour is repeated. The
    // radii of 5 match the card's own corner, so the badge fits into it.
    badge->setStyleSheet(QStringLiteral("color:" QSS_WARNING ";background:" QSS_WARNING_WASH ";padding:3px 8px;"
                                        "border-top-right-radius:5px;border-bottom-left-radius:5px;"));
    head->addWidget(badge, 0, Qt::AlignTop);
    auto *headBox = new QWidget;
    headBox->setLayout(head);
    // Takes the place of the margins set above. The top 12 moves to the title alone, which leaves
    // the badge flush with the card's upper right corner.
    head->setContentsMargins(12, 0, 0, 0);
    v->addWidget(headBox);
    title->setContentsMargins(0, 12, 0, 0);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 12);
    body->setSpacing(6);
    for (int i = 1; i < 4; ++i) {
        auto *line = financeui::text(text.at(i), 13, financeui::grey());
        line->setWordWrap(true);
        body->addWidget(line);
    }
    // More than 4 lines means an agent bill with 6, so both index 4 and index 5 can be read.
    if (text.size() > 4) {
        body->addSpacing(9);
        auto *status = financeui::text(text.at(4), 15, financeui::blue());
        status->setObjectName(QStringLiteral("invoiceStatus"));
        body->addWidget(status);
        auto *mail = financeui::text(text.at(5), 12, financeui::lightGrey());
        mail->setWordWrap(true);
        body->addWidget(mail);
    }
    v->addLayout(body);
    const QString action = actionText(bill);
    if (!action.isEmpty()) {
        v->addWidget(new HDivider);
        auto *button = new QPushButton(action);
        button->setObjectName(QStringLiteral("invoiceAction"));
        button->setAccessibleName(action);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:" QSS_THEME
                                             ";font-size:13px;}"
                                             "QPushButton:hover{background:" QSS_CARD_TINT ";}"
                                             "QPushButton[keyboardFocus=true]:focus{text-decoration:underline;}"));
        // The handler keeps its own copy of onAction, as the parameter ends with the constructor.
        // It is called without a check, so a bill with an action needs a callable one.
        connect(button, &QPushButton::clicked, this, [onAction] { onAction(); });
        v->addWidget(button);
        _action = button;
    }
}

PayAbleListPage::PayAbleListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PayAbleListPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 0);
    // The provider calls build() with the model and the view on show; the last function starts the
    // first load.
    _provider = new ProviderWidget<PayAbleListModel>(
        new PayAbleListModel,
        [this](ProviderWidget<PayAbleListModel> *, PayAbleListModel *m, QWidget *current) { return build(m, current); },
        [](PayAbleListModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
}

// Gives the cards in row order, and an empty list before the first rows were shown.
QList<PayAbleBillCard *> PayAbleListPage::cards() const {
    QList<PayAbleBillCard *> out;
    if (_list)
        for (int i = 0; i < _list->rowCount(); ++i)
            if (auto *c = qobject_cast<PayAbleBillCard *>(_list->rowWidget(i)))
                out << c;
    return out;
}

QWidget *PayAbleListPage::build(PayAbleListModel *m, QWidget *current) {
    // The busy check comes first, then error, then empty, so the bills are read only when none of
    // these applies. A busy view already on show is kept.
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->refresh(); });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无待付账单"));
    // The list is reused while it is the view on show, which keeps its scroll position for a
    // load-more. After a busy, error or empty view, current is another widget, so a new list is
    // made and bound to the model.
    if (!_list || current != _list) {
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("payAbleList"));
        _list->setAccessibleName(QStringLiteral("待付账单"));
        _list->bindPaged(m);
        connect(_list, &FinanceRowList::rowActivated, this, [this, m](int row) {
            // Enter does what the card's button does, and nothing where there is no button. The
            // range is checked against the model, whose list can differ from the rows.
            if (row >= 0 && row < m->list().size() && !PayAbleBillCard::actionText(m->list().at(row)).isEmpty())
                (void)openInvoice(row);
        });
    }
    const auto &bills = m->list();
    _list->showItems(int(bills.size()), [this, &bills](int i) {
        // The card keeps its index rather than the bill, so a click opens the record that the
        // model holds at that moment. Appending leaves the earlier indexes valid.
        auto *card = new PayAbleBillCard(bills.at(i), [this, i] { (void)openInvoice(i); });
        return FinanceRowList::Row{card, PayAbleBillCard::lines(bills.at(i)).join(QLatin1Char(' '))};
    });
    return _list;
}

// An index outside the list is ignored, which covers a click on a card whose bill has gone from
// the model.
QCoro::Task<void> PayAbleListPage::openInvoice(int index) {
    PayAbleListModel *m = model();
    if (index < 0 || index >= m->list().size())
        co_return;
    QPointer<PayAbleListPage> self(this);
    // The id is remembered because the list may be reloaded or grow while the form is open; the
    // index could then point to another bill.
    const QString id = m->list().at(index).id;
    const auto updated = co_await showPayAbleInvoice(this, m->list().at(index));
    // Closing the form without submitting gives no bill, and the list is left as it was.
    if (!self || !updated)
        co_return;
    // The list's own record takes the submission; nothing is loaded again.
    for (PayAbleBill &bill : model()->list())
        if (bill.id == id) {
            // The first bill with the id is replaced and the search stops. If the id is no longer
            // in the list, no record changes.
            bill = *updated;
            break;
        }
    // Cards take their status and button from the list when build() runs, so the record must be
    // replaced before this call.
    model()->billChanged();
}
