#pragma once
// View models that hold one list of items. ItemListModel keeps the list the page builds its rows
// from; BaseListModel loads the whole list at once. The paged models (base_refresh_list_model.h,
// base_refresh_list_search_model.h) share ItemListModel, not BaseListModel, so that a paged
// subclass supplies only its page loader.
//
// A subclass's loader should only fetch: the model may be destroyed while the loader waits, so the
// loader must not touch the model's members after its own co_await.
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <cstdint>

template <class T>
class ItemListModel : public BaseModel {
public:
    using Item = T;
    using BaseModel::BaseModel;

    // The items on show. Pages may change it (an item removed after an action) and notify.
    QList<T> &list() { return _list; }
    const QList<T> &list() const { return _list; }

protected:
    // A number for every load, so a reply can tell whether a newer load has started meanwhile.
    std::uint64_t nextLoadId() { return ++_lastLoadId; }

    QList<T> _list;

private:
    std::uint64_t _lastLoadId = 0;
};

template <class T>
class BaseListModel : public ItemListModel<T> {
public:
    using ItemListModel<T>::ItemListModel;

    // Busy, then the first load. Pages start it when they are built.
    QCoro::Task<void> initData() {
        this->setBusy();
        co_await refresh(true);
    }

    // Reloads the whole list: no items give the empty state, items the idle state. A failure
    // clears the list only on the first load (a failed manual refresh keeps what is shown) and sets
    // the error state. A reply that arrives after a newer refresh started is dropped.
    QCoro::Task<void> refresh(bool init = false) {
        QPointer<BaseModel> self(this);
        const auto loadId = this->nextLoadId();
        _activeRefresh = loadId;
        std::exception_ptr failure;
        QList<T> items;
        try {
            items = co_await loadData();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || _activeRefresh != loadId)
            co_return;
        _activeRefresh = 0;
        if (failure) {
            if (init)
                this->_list.clear();
            this->setError(failure);
        } else if (items.isEmpty()) {
            this->_list.clear();
            this->setEmpty();
        } else {
            this->_list = std::move(items);
            this->setIdle();
        }
    }

protected:
    // The whole list.
    virtual QCoro::Task<QList<T>> loadData() = 0;

private:
    std::uint64_t _activeRefresh = 0;
};
