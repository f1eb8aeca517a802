#pragma once
// The paging shared by the pull-to-refresh list models: pages counted from 1, the platform's page
// of 20 items, the controller of the list control, and the rules for a refresh and a load-more.
//
// Overlapping loads: a refresh supersedes every load started before it (its reply, or that of an
// older load-more, is dropped when it arrives late, so stale pages never mix with new ones); a
// load-more asked for while another load is still running is not sent, since the page it would
// ask for is not known yet.
#include "view_model/base/base_list_model.h"
#include "view_model/base/model_refresh_controller.h"

#include <functional>
#include <optional>

template <class T>
class PagedListModel : public ItemListModel<T> {
public:
    // A page of this many items (or more) leaves loading more open.
    static constexpr int kPageSize = 20;
    // A refresh asks at most this many pages past the first while full pages keep none of their rows.
    static constexpr int kMaxSkippedPages = 5;

    using ItemListModel<T>::ItemListModel;

    // The controller the model reports each outcome to; the page attaches its list control.
    ModelRefreshController &refreshController() { return _refreshController; }
    // The number of the last page loaded, counted from 1.
    int currentPage() const { return _currentPage; }
    // Whether a refresh or a load-more is waiting for its reply.
    bool isLoading() const { return _activeRefresh != 0 || _activeLoadMore != 0; }
    // Whether the last page loaded leaves loading more open.
    bool mayHaveMore() const { return _mayHaveMore; }

    void dispose() override {
        _refreshController.dispose();
        BaseModel::dispose();
    }

protected:
    // Whether another page may follow the page just loaded. By default a full page leaves loading
    // more open; a model that drops rows of the server's page decides from the page as sent.
    virtual bool pageHasMore(const QList<T> &items) const { return items.size() >= kPageSize; }

    using PageLoader = std::function<QCoro::Task<QList<T>>(int pageNum)>;

    // Page 1 replaces the list. A full page whose every row the model left out says nothing about the
    // next, so the next pages are asked on until one keeps rows or says no more follow (at most
    // kMaxSkippedPages of them, so a server that sends such pages without end cannot hold the list in
    // its busy state); the page counter stands at the last page asked. Past that bound the list is not
    // empty but idle without rows, and loading more goes on from the next page. Completes with the
    // items shown; nullopt when a load failed or its reply was dropped.
    QCoro::Task<std::optional<QList<T>>> refreshPages(PageLoader load, bool init) {
        QPointer<BaseModel> self(this);
        const auto loadId = this->nextLoadId();
        _activeRefresh = loadId;
        _activeLoadMore = 0; // an older load-more's reply no longer counts
        _currentPage = 1;
        std::exception_ptr failure;
        QList<T> items;
        for (int page = 1;; ++page) {
            try {
                items = co_await load(page);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || _activeRefresh != loadId)
                co_return std::nullopt;
            if (failure)
                break;
            _currentPage = page;
            if (!items.isEmpty() || !pageHasMore(items) || page > kMaxSkippedPages || this->isDisposed())
                break;
        }
        _activeRefresh = 0;
        if (failure) {
            if (init)
                this->_list.clear();
            _refreshController.refreshFailed();
            this->setError(failure);
            co_return std::nullopt;
        }
        if (items.isEmpty() && !pageHasMore(items)) {
            _mayHaveMore = false;
            _refreshController.refreshCompleted(true);
            this->_list.clear();
            this->setEmpty();
            co_return items;
        }
        this->_list = items;
        _refreshController.refreshCompleted();
        reportMore(items);
        this->setIdle();
        co_return items;
    }

    // The next page is appended. Completes with its items (empty when there were none); nullopt when
    // the load failed, was not sent, or its reply was dropped.
    QCoro::Task<std::optional<QList<T>>> loadMorePages(PageLoader load) {
        if (isLoading())
            co_return std::nullopt;
        QPointer<BaseModel> self(this);
        const auto loadId = this->nextLoadId();
        _activeLoadMore = loadId;
        const int page = ++_currentPage;
        std::exception_ptr failure;
        QList<T> items;
        try {
            items = co_await load(page);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || _activeLoadMore != loadId)
            co_return std::nullopt;
        _activeLoadMore = 0;
        if (failure) {
            --_currentPage; // scrolling again asks for the same page
            _refreshController.loadFailed();
            BaseModel::printLoadMoreFailure(failure);
            co_return std::nullopt;
        }
        if (items.isEmpty()) {
            if (pageHasMore(items)) {
                // Every row of a full page was left out: the page counts, the next one may hold rows.
                _mayHaveMore = true;
                _refreshController.loadComplete();
                co_return items;
            }
            --_currentPage;
            _mayHaveMore = false;
            _refreshController.loadNoData();
            co_return items;
        }
        this->_list.append(items);
        reportMore(items);
        this->notifyListeners();
        co_return items;
    }

private:
    void reportMore(const QList<T> &items) {
        _mayHaveMore = pageHasMore(items);
        if (_mayHaveMore)
            _refreshController.loadComplete();
        else
            _refreshController.loadNoData();
    }

    ModelRefreshController _refreshController;
    int _currentPage = 1;
    bool _mayHaveMore = false;
    std::uint64_t _activeRefresh = 0;
    std::uint64_t _activeLoadMore = 0;
};
