/*
 * Loads the mediation case page and the litigation time line, and hands a case over to litigation.
 * Each load takes a new generation number and, once its answers are in, writes to the model only
 * if it still exists and the number is still current. The page load needs the detail but treats
 * the history as optional.
 */
#include "view_model/case/mediate/mediate_info_model.h"

#include "net/service/case_service.h"
#include "net/service/mediate_service.h"
#include "util/json.h"
#include "view_model/base/my_toast.h"

#include <QDebug>
#include <QPointer>

// Catching here means initData can await the history without its own handler; a failed load looks
// the same as an empty history.
QCoro::Task<QList<CaseMediateDealTimeLine>> MediateInfoModel::_getTimeline(QString caseId) {
    try {
        co_return co_await mediateService().getTimeLine(caseId);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("mediation history not loaded:") << MyToast::errorText(std::current_exception(), {}).value_or(QString());
        co_return QList<CaseMediateDealTimeLine>();
    }
}

QCoro::Task<void> MediateInfoModel::initData(QString caseId, QString mediateId, bool isFirst) {
    QPointer<MediateInfoModel> self(this);
    const auto generation = ++_generation;
    if (isFirst)
        setBusy();
    // Both requests start before either is awaited; the history never fails.
    auto detailTask = mediateService().getMediateDetail(mediateId);
    auto historyTask = _getTimeline(caseId);
    // The failure is kept rather than handled in the catch block, because the history still has to
    // be awaited and co_await is not allowed inside a handler.
    std::exception_ptr failure;
    std::optional<MediateInfoDetail> detail;
    try {
        detail = co_await std::move(detailTask);
    } catch (...) {
        failure = std::current_exception();
    }
    auto history = co_await std::move(historyTask);
    // With two loads running, the first holds 1 while _generation is 2, so its result and its
    // failure are both ignored. self comes first because the member cannot be read after
    // destruction.
    if (!self || self->_generation != generation)
        co_return;
    if (failure) {
        if (isFirst) {
            self->showErrorToast(failure);
            self->setError(failure);
        }
        co_return;
    }
    // Detail and history are replaced together, only after both requests finished, so the page
    // never mixes two loads.
    self->_info = std::move(detail);
    self->_history = std::move(history);
    self->setIdle();
}

QCoro::Task<bool> MediateInfoModel::startLitigationProcess(QString caseId) {
    try {
        co_await mediateService().startLitigationProcess(caseId);
    } catch (const JsonTypeError &) {
        // The platform accepted (code 200) and said nothing more: that is success.
    } catch (...) {
        MyToast::showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

// Unlike the page load above, every call shows busy, and a failure sets the error state without a
// toast.
QCoro::Task<void> MediateCaseStatusModel::initData(QString caseId) {
    QPointer<MediateCaseStatusModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    try {
        auto steps = co_await caseService().getTimelinePass(caseId);
        if (!self || self->_generation != generation)
            co_return;
        self->_steps = std::move(steps);
        self->setIdle();
    } catch (...) {
        if (self && self->_generation == generation)
            self->setError(std::current_exception());
    }
}
