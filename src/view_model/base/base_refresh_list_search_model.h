#pragma once
// A paged list filtered by a search keyword; the page passes its current keyword to refresh and to
// loadMore. A subclass supplies loadData(pageNum, keyword).
#include "view_model/base/paged_list_model.h"

template <class T>
class BaseRefreshListSearchModel : public PagedListModel<T> {
public:
    using PagedListModel<T>::PagedListModel;

    // Busy, then the first refresh (which sets busy once more).
    QCoro::Task<void> initData() {
        this->setBusy();
        co_await refresh(true);
    }

    // Reloads page 1 for the keyword, busy first when init. Completes with the page's items, or with
    // an empty list when the load failed.
    QCoro::Task<QList<T>> refresh(bool init = false, QString keyword = QString()) {
        if (init)
            this->setBusy();
        auto items = co_await this->refreshPages(
            [this, keyword](int pageNum) { return loadData(pageNum, keyword); }, init);
        co_return items.value_or(QList<T>());
    }

    // Loads the next page for the keyword. Completes with its items; an empty list when it failed.
    QCoro::Task<QList<T>> loadMore(QString keyword = QString()) {
        auto items = co_await this->loadMorePages([this, keyword](int pageNum) { return loadData(pageNum, keyword); });
        co_return items.value_or(QList<T>());
    }

protected:
    virtual QCoro::Task<QList<T>> loadData(int pageNum, QString keyword) = 0;
};
