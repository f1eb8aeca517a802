#pragma once
// A list loaded page by page under the pull-to-refresh list control: pull down to reload from page 1,
// scroll to the end to load the next page. A subclass supplies loadData(pageNum).
#include "view_model/base/paged_list_model.h"

template <class T>
class BaseRefreshListModel : public PagedListModel<T> {
public:
    using PagedListModel<T>::PagedListModel;

    // Busy, then the first refresh.
    QCoro::Task<void> initData() {
        this->setBusy();
        co_await refresh(true);
    }

    // Reloads page 1. Completes with its items, or with an empty list when the load failed.
    QCoro::Task<QList<T>> refresh(bool init = false) {
        auto items = co_await this->refreshPages([this](int pageNum) { return loadData(pageNum); }, init);
        co_return items.value_or(QList<T>());
    }

    // Loads the next page. Completes with its items, or with nullopt when the load failed.
    QCoro::Task<std::optional<QList<T>>> loadMore() {
        return this->loadMorePages([this](int pageNum) { return loadData(pageNum); });
    }

protected:
    // The items of page pageNum (counted from 1).
    virtual QCoro::Task<QList<T>> loadData(int pageNum) = 0;
};
