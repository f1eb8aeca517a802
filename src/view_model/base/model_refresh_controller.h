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
    template <class W>
        requires std::is_base_of_v<QObject, W> && std::is_base_of_v<RefreshController, W>
    void attach(W *list) {
        _target = list;
        _guard = list;
        _guarded = list != nullptr;
    }
    // Any controller whose lifetime the caller keeps longer than the attachment (tests).
    void attachUnguarded(RefreshController *target) {
        _target = target;
        _guard = nullptr;
        _guarded = false;
    }
    void detach() { attachUnguarded(nullptr); }
    RefreshController *attached() const { return target(); }

    void dispose() {
        detach();
        _disposed = true;
    }
    bool isDisposed() const { return _disposed; }

    void refreshCompleted(bool resetFooter = false) override {
        if (auto *t = target())
            t->refreshCompleted(resetFooter);
    }
    void refreshFailed() override {
        if (auto *t = target())
            t->refreshFailed();
    }
    void loadComplete() override {
        if (auto *t = target())
            t->loadComplete();
    }
    void loadNoData() override {
        if (auto *t = target())
            t->loadNoData();
    }
    void loadFailed() override {
        if (auto *t = target())
            t->loadFailed();
    }

private:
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
