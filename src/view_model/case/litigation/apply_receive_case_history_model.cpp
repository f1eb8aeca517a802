/*
 * Backs the pages for a user's applications: a paged list, one application's detail and the calls
 * that act on it. loadData notes how many entries the server sent, and pageHasMore reads that
 * count to decide on a further page. getApplyDetail publishes the detail and starts loadRank,
 * which adds the queue position later; both compare the same generation number, so an answer to a
 * superseded load is dropped. Each coroutine holds a QPointer to the model and tests it after a
 * wait, because the model may be destroyed meanwhile.
 */
#include "view_model/case/litigation/apply_receive_case_history_model.h"

#include "net/service/case_service.h"
#include "util/json.h"

#include <QPointer>

// Pairs a time line step with the current status, so the same step can show different content as
// the application moves on. For example, the waitingToSign step shows waitingToSign while that is
// current, and viewContract once the status is confirmed. An empty `current` equals none of the
// values compared here.
ApplyStepContent applyStepContent(std::optional<CaseApplyStatus> step, std::optional<CaseApplyStatus> current,
                                  const std::optional<QString> &rejectionReason) {
    if (!step)
        return ApplyStepContent::none;
    switch (*step) {
    case CaseApplyStatus::submit:
        return current == CaseApplyStatus::submit || current == CaseApplyStatus::waitingToSign ||
                       current == CaseApplyStatus::waitingToConfirm
                   ? ApplyStepContent::submitted
                   : ApplyStepContent::none;
    case CaseApplyStatus::waitingToSign:
        if (current == CaseApplyStatus::waitingToSign)
            return ApplyStepContent::waitingToSign;
        if (current == CaseApplyStatus::waitingToConfirm || current == CaseApplyStatus::confirmed)
            return ApplyStepContent::viewContract;
        return ApplyStepContent::none;
    case CaseApplyStatus::confirmed: return ApplyStepContent::confirmed;
    case CaseApplyStatus::reject:
        // Depends on the reason alone, not on `current`; a missing or empty reason leaves the step
        // without content.
        return rejectionReason && !rejectionReason->isEmpty() ? ApplyStepContent::rejected : ApplyStepContent::none;
    case CaseApplyStatus::cancel:
    case CaseApplyStatus::waitingToConfirm: return ApplyStepContent::none;
    }
    return ApplyStepContent::none;
}

ApplyReceiveCaseHistoryModel::ApplyReceiveCaseHistoryModel(QObject *parent)
    : BaseRefreshListModel<CaseAssetPackageInfo>(parent) {}

QCoro::Task<QList<CaseAssetPackageInfo>> ApplyReceiveCaseHistoryModel::loadData(int pageNum) {
    QPointer<ApplyReceiveCaseHistoryModel> self(this);
    CaseService::CaseApplyHistoryPage page = co_await caseService().getCaseApplyHistoryPage(pageNum);
    // Applications whose package is gone are left out of the rows, but a full page as the server
    // sent it still means another page may follow.
    if (self)
        _lastRawCount = page.rawCount;
    co_return std::move(page.packages);
}

bool ApplyReceiveCaseHistoryModel::pageHasMore(const QList<CaseAssetPackageInfo> &) const {
    // Compares the server's count, not the rows: with a page size of 20, a page of 20 that lost 3
    // packages shows 17 rows and still allows another page.
    return _lastRawCount >= kPageSize;
}

bool ApplyReceiveCaseHistoryModel::isActive(std::optional<CaseApplyStatus> status) {
    // An empty optional is unequal to each of these values, which is how an unknown status comes
    // out as active.
    return status != CaseApplyStatus::cancel && status != CaseApplyStatus::reject &&
           status != CaseApplyStatus::confirmed;
}

bool ApplyReceiveCaseHistoryModel::showsQueueBanner(const CaseApplyReceiveDetail &detail) {
    // Tests presence, not value, so a position of 0 still counts as known.
    if (!detail.realOrderNum)
        return false;
    for (const CaseApplyTimeLine &step : detail.applyTimeLine) {
        if (step.operationCode && !isActive(step.operationCode))
            return false;
    }
    return true;
}

QCoro::Task<void> ApplyReceiveCaseHistoryModel::getApplyDetail(std::optional<QString> applyId,
                                                               std::optional<QString> assetPkgId) {
    QPointer<ApplyReceiveCaseHistoryModel> self(this);
    // Makes every earlier detail load and rank request stale before this one starts.
    const auto generation = ++_detailGeneration;
    setBusy();
    std::optional<CaseApplyReceiveDetail> detail;
    std::exception_ptr failure;
    try {
        detail = co_await caseService().getCaseApplyDetail(applyId, assetPkgId);
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` must be tested first, since the other two conditions read the model. A superseded
    // load leaves the state alone, whether it succeeded or failed, because the newer load owns it.
    if (!self || isDisposed() || generation != _detailGeneration)
        co_return;
    if (failure) {
        setError(failure);
        co_return;
    }
    _applyDetail = std::move(detail);
    // Started but not awaited, so the detail goes idle without waiting for the queue position.
    // Passing this load's generation ties the rank to this detail.
    if (_applyDetail->applyRecordId)
        loadRank(*_applyDetail->applyRecordId, generation);
    setIdle();
}

QCoro::Task<void> ApplyReceiveCaseHistoryModel::loadRank(QString applyId, std::uint64_t generation) {
    QPointer<ApplyReceiveCaseHistoryModel> self(this);
    std::optional<std::int64_t> rank;
    try {
        rank = co_await caseService().getCaseApplyRank(applyId);
    } catch (...) {
        co_return; // no banner; nothing else
    }
    // The detail may have been replaced during the wait; without the generation test one
    // application's position could land on another.
    if (!self || isDisposed() || generation != _detailGeneration || !_applyDetail)
        co_return;
    _applyDetail->realOrderNum = rank;
    notifyListeners();
}

// Leaves the stored detail and the list rows as they are; a caller that wants the new status has
// to load again.
QCoro::Task<bool> ApplyReceiveCaseHistoryModel::cancelApply(QString applyId) {
    QPointer<ApplyReceiveCaseHistoryModel> self(this);
    try {
        co_await caseService().cancelApply(applyId);
    } catch (...) {
        // Only the toast needs the model; the awaiting caller gets its result even if the model is
        // gone.
        if (self)
            showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QList<FileUploadInfo>>> ApplyReceiveCaseHistoryModel::getUploadedContract(QString applyId) {
    QPointer<ApplyReceiveCaseHistoryModel> self(this);
    try {
        co_return co_await caseService().getUploadedContract(applyId);
    } catch (...) {
        if (self)
            showErrorToast(std::current_exception());
    }
    // An empty optional means the fetch failed, which keeps it distinct from a fetched list that
    // has no files.
    co_return std::nullopt;
}

QCoro::Task<bool> ApplyReceiveCaseHistoryModel::uploadContract(QString applyId, QList<FileUploadInfo> files) {
    QPointer<ApplyReceiveCaseHistoryModel> self(this);
    try {
        co_await caseService().uploadContract(applyId, std::move(files));
    } catch (...) {
        if (self)
            showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
