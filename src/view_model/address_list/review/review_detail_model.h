#pragma once
// What the two application results share: one application loaded by its id (busy, then the
// record and idle, or the error state, keeping what it held), and the foot actions that report
// success as true and a refusal through the error toast.
#include "view_model/base/model_action.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

template <class Detail>
class ReviewDetailModel : public BaseModel {
public:
    using BaseModel::BaseModel;

    const std::optional<Detail> &info() const { return _info; }

    // A reply to an older load, or one arriving after the model went, is dropped.
    QCoro::Task<void> getReviewInfo(QString infoId) {
        QPointer<BaseModel> self(this);
        const auto generation = ++_generation;
        setBusy();
        std::exception_ptr failure;
        std::optional<Detail> loaded;
        try {
            loaded = co_await fetch(infoId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || isDisposed() || generation != _generation)
            co_return;
        if (failure) {
            setError(failure);
            co_return;
        }
        _info = std::move(loaded);
        setIdle();
    }

protected:
    virtual QCoro::Task<Detail> fetch(QString infoId) = 0;

private:
    std::optional<Detail> _info;
    std::uint64_t _generation = 0;
};
