#pragma once
// What a case list page shows for its model's state: the spinner, the error panel with "重试", the
// empty panel with the page's text, or the card list (kept while the model stays loaded).
#include "ui/pages/case/widget/case_card_list.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/paged_list_model.h"

#include <QPointer>
#include <functional>

template <class M>
QWidget *buildCaseListState(M *model, QWidget *current, const QString &emptyText, int lineCount,
                            std::function<CaseCard(const typename M::Item &)> toCard,
                            std::function<void(CaseCardList *)> onListMade = {}) {
    QPointer<M> guard(model);
    const auto pullRefresh = [guard] {
        if (!guard)
            return;
        (void)[](QPointer<M> m) -> QCoro::Task<void> {
            co_await m->refresh();
            if (m && m->isError())
                m->showErrorMessage();
        }(guard);
    };
    switch (model->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(model->viewStateError(), pullRefresh);
    case ViewState::empty:
        return new ViewStateEmptyWidget(emptyText);
    case ViewState::idle:
        break;
    }
    auto *list = qobject_cast<CaseCardList *>(current);
    if (!list) {
        list = new CaseCardList(lineCount);
        model->refreshController().attach(list);
        QObject::connect(list, &RefreshListView::refreshRequested, list, pullRefresh);
        QObject::connect(list, &RefreshListView::loadMoreRequested, list, [guard] {
            if (guard)
                (void)guard->loadMore();
        });
        if (onListMade)
            onListMade(list);
    }
    QList<CaseCard> cards;
    cards.reserve(model->list().size());
    for (const auto &item : model->list())
        cards << toCard(item);
    list->setCards(cards);
    return list;
}
