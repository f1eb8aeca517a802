/*
 * Shows the repayment plans as cards under a row of state chips and a search field, and opens a
 * plan's bill on a tap. The chips filter through the model, while searches, retries and pulls go
 * through refresh(), which reads the search field. The model's state then decides in build()
 * between the busy, error and empty views and the card list. Card positions equal row positions in
 * the model, and the tap handling depends on that.
 */
#include "ui/pages/case/repayment/repayment_list_page.h"

#include "ui/pages/case/repayment/repayment_note_page.h"
#include "ui/pages/case/repayment/widget/repayment_list_item.h"
#include "ui/pages/case/widget/case_card_list.h"
#include "ui/pages/case/widget/case_search_widget.h"
#include "ui/pages/case/widget/repayment_filter_toolbar.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/tappable_rows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RepaymentListPage::RepaymentListPage(RepaymentListModel::CompanyGetter company, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RepaymentListPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(14, 0, 20, 0);
    h->setSpacing(12);
    _toolbar = new RepaymentFilterToolbar(std::nullopt, [this](std::optional<CaseRepaymentStatus> status) {
        // The search field keeps its text, but the chip's reload asks without a keyword.
        (void)model()->filter(status);
    }, bar);
    h->addWidget(_toolbar, 1);
    _search = new CaseSearchWidget([this](const QString &) { refresh(); }, Qt::white, bar);
    h->addWidget(_search);
    v->addWidget(bar);

    auto *model = new RepaymentListModel(std::move(company));
    _body = new ProviderWidget<RepaymentListModel>(
        model, [this](ProviderWidget<RepaymentListModel> *, RepaymentListModel *m, QWidget *current) {
            // The builder uses _toolbar, so the bar has to be created before the provider. Passing
            // the condition on each build keeps the chips in step with the model.
            _toolbar->setCondition(m->searchCondition());
            return build(m, current);
        },
        [](RepaymentListModel *m) { (void)m->initData(); }, this);
    v->addWidget(_body, 1);
}

RepaymentListModel *RepaymentListPage::model() const { return _body->model(); }
QWidget *RepaymentListPage::content() const { return _body->content(); }
// The cast yields null while a busy, error or empty view is the content.
CaseCardList *RepaymentListPage::cardList() const { return qobject_cast<CaseCardList *>(_body->content()); }

QWidget *RepaymentListPage::build(RepaymentListModel *m, QWidget *current) {
    switch (m->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), [this] { refresh(); });
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    // The model can be idle and still have no rows; that looks the same as the empty state.
    if (m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    auto *list = qobject_cast<CaseCardList *>(current);
    // An existing list is reused and only gets new cards. The controller and the signals are
    // attached just once per list, so one pull or tap is handled once.
    if (!list) {
        list = new CaseCardList(4);
        // As many 360-wide columns as fit, 20 between the cards and at the sides.
        list->setGrid(360, 20);
        list->setAccessibleName(QStringLiteral("还款列表"));
        m->refreshController().attach(list);
        // A pull starts over without a keyword: true empties the search field before page 1 is
        // asked for.
        connect(list, &RefreshListView::refreshRequested, this, [this] { refresh(true); });
        QPointer<RepaymentListModel> guard(m);
        connect(list, &RefreshListView::loadMoreRequested, this, [guard] {
            // The next page continues the search of page 1 (the model keeps its keyword).
            if (guard)
                (void)guard->loadMore(guard->searchKeyword());
        });
        tappablerows::onTap(list, this, [this](const QModelIndex &i) { openBill(i.row()); });
    }
    list->setEnablePullUp(!m->list().isEmpty());
    QList<CaseCard> cards;
    cards.reserve(m->list().size());
    for (const auto &row : m->list())
        cards << repaymentListItem(row);
    // One card per model row in the same order, so that the index of a tapped card can go straight
    // to openBill().
    list->setCards(cards);
    return list;
}

void RepaymentListPage::caseTabRebuilt(bool caseTabShown) {
    if (caseTabShown)
        refresh();
}

void RepaymentListPage::refresh(bool clearSearchKey) {
    // Has to come before the text is read below, or the old keyword would still be sent.
    if (clearSearchKey)
        _search->clear();
    QPointer<RepaymentListPage> self(this);
    // The page and keyword are parameters, not captures: parameters are copied into the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    [](QPointer<RepaymentListPage> self, QString keyword) -> QCoro::Task<void> {
        co_await self->model()->refresh(false, keyword);
        // The page may have been destroyed during the request, and a hidden page shows no message.
        if (self && self->isVisible())
            self->model()->showErrorMessage(); // nothing when there is no error
    }(self, _search->text());
}

void RepaymentListPage::openBill(int row) {
    const auto &list = model()->list();
    // Rejects an index outside the current rows, for instance -1 or, with 20 rows, 20.
    if (row < 0 || row >= list.size())
        return;
    const CaseRepaymentInfo &item = list.at(row);
    if (item.repaymentStatus == CaseRepaymentStatus::abolished || !item.caseId || item.caseId->isEmpty())
        return;
    (void)showRepaymentNote(this, *item.caseId);
}
