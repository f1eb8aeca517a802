#pragma once
// The pull-to-refresh controller a paged list model owns. The list control on screen is the one that
// shows the outcomes; the page attaches it here, and the model reports to this controller without
// knowing whether (or which) list is attached. Once disposed with its model it reports nowhere, so a
// load that ends after its page closed never reaches a list that is gone.
#include "view_model/base/refresh_controller.h"

#include <QObject>
#include <QPointer>
#include <type_traits>

class ModelRefreshController : public RefreshController {
public:
    // A list control that is both a QObject and a RefreshController (RefreshListView): reports stop
    // by themselves when it is destroyed.
    // A list attached after a load has ended (a page makes its list when the first page is there)
    // is told at once whether loading more is still open, so it never asks for a page after the last.
    template <class W>
        requires std::is_base_of_v<QObject, W> && std::is_base_of_v<RefreshController, W>
    void attach(W *list) {
        _target = list;
        _guard = list;
        _guarded = list != nullptr;
        replayFooter();
    }
    // Any controller whose lifetime the caller keeps longer than the attachment (tests).
    void attachUnguarded(RefreshController *target) {
        _target = target;
        _guard = nullptr;
        _guarded = false;
        replayFooter();
    }
    void detach() { attachUnguarded(nullptr); }
    RefreshController *attached() const { return target(); }

    void dispose() {
        detach();
        _disposed = true;
    }
    bool isDisposed() const { return _disposed; }

    void refreshCompleted(bool resetFooter = false) override {
        if (resetFooter)
            _footer = Footer::open;
        if (auto *t = target())
            t->refreshCompleted(resetFooter);
    }
    void refreshFailed() override {
        if (auto *t = target())
            t->refreshFailed();
    }
    void loadComplete() override {
        _footer = Footer::open;
        if (auto *t = target())
            t->loadComplete();
    }
    void loadNoData() override {
        _footer = Footer::noMore;
        if (auto *t = target())
            t->loadNoData();
    }
    void loadFailed() override {
        _footer = Footer::failed;
        if (auto *t = target())
            t->loadFailed();
    }

private:
    // What the footer shows after the last load: loading more open, no more data, or failed.
    enum class Footer { open, noMore, failed };
    void replayFooter() {
        RefreshController *t = target();
        if (!t)
            return;
        if (_footer == Footer::noMore)
            t->loadNoData();
        else if (_footer == Footer::failed)
            t->loadFailed();
    }

    Footer _footer = Footer::open;
    RefreshController *target() const {
        if (_disposed || (_guarded && !_guard))
            return nullptr;
        return _target;
    }

    RefreshController *_target = nullptr;
    QPointer<QObject> _guard;
    bool _guarded = false;
    bool _disposed = false;
};
