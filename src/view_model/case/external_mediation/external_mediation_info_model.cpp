/*
 * Loads a case's detail and its update history together and shows them only as a pair: if either
 * request fails, neither is replaced. cancelReview() and updateRemark() send their change and
 * report success, but do not touch the loaded data. The caller therefore has to run
 * loadData(false) afterwards to see the result.
 */
#include "view_model/case/external_mediation/external_mediation_info_model.h"

#include "net/service/mediate_service.h"
#include "view_model/case/external_mediation/awaited.h"

#include <QPointer>

// _caseId reads the member _listRow, because the parameter has been moved from by then. This
// relies on _listRow being declared before _caseId, as members are initialised in declaration
// order.
ExternalMediationInfoModel::ExternalMediationInfoModel(std::optional<Company> company, ExternalMediationInfo listRow,
                                                       QObject *parent)
    : BaseModel(parent), _company(std::move(company)), _listRow(std::move(listRow)),
      _caseId(_listRow.caseId.value_or(QString())) {}

QCoro::Task<void> ExternalMediationInfoModel::loadData(bool isFirst) {
    QPointer<ExternalMediationInfoModel> self(this);
    const auto generation = ++_generation;
    if (isFirst)
        setBusy();
    const std::optional<QString> companyId = _company ? std::optional(_company->id) : std::nullopt;
    // Both start before either is awaited, so they run at the same time; each is awaited to its end.
    auto detailTask = mediateService().getExternalMediationDetail(_caseId, companyId);
    auto historyTask = mediateService().getExternalMediationUpdateHistories(_caseId, companyId);
    std::optional<ExternalMediationInfo> detail;
    QList<CaseReviewInfo> histories;
    std::exception_ptr failure;
    co_await extmed::awaited(std::move(detailTask), &detail, &failure);
    co_await extmed::awaited(std::move(historyTask), &histories, &failure);
    // A later load (a reload after an action) owns the page now: this answer is stale.
    if (!self || isDisposed() || generation != _generation)
        co_return;
    // A failed detail request leaves detail empty, so this return has to stay ahead of the
    // dereference below.
    if (failure) {
        if (isFirst) {
            showErrorToast(failure);
            setError(failure);
        }
        co_return;
    }
    // The list row's remaining amount is the one the page shows, whatever the detail says.
    detail->remainingAmount = _listRow.remainingAmount;
    _detail = std::move(detail);
    // Exactly one entry starts open, the first. Each load resets the flags, so entries the user
    // opened are closed again by a reload.
    for (auto &h : histories)
        h.expanded = false;
    // first() must not be called on an empty list, and a case may have no updates yet.
    if (!histories.isEmpty())
        histories.first().expanded = true;
    _histories = std::move(histories);
    setIdle();
}

QCoro::Task<bool> ExternalMediationInfoModel::cancelReview(std::optional<QString> caseId, std::optional<QString> id,
                                                           ExternalMediationStatus caseStage) {
    QPointer<ExternalMediationInfoModel> self(this);
    try {
        // A null id goes out as an empty text, while a null caseId is passed on as null.
        co_await mediateService().externalMediateCancelReview(caseId, getExternalMediationStatusCode(caseStage),
                                                              id.value_or(QString()));
        co_return true;
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> ExternalMediationInfoModel::updateRemark(QString content) {
    // The case number and the record id come from the loaded detail. Without it nothing is sent
    // and no toast appears.
    if (!_detail)
        co_return false;
    QPointer<ExternalMediationInfoModel> self(this);
    // A case without a mediation record sends a null record id.
    const std::optional<QString> recordId = _detail->mediateRecord ? _detail->mediateRecord->id : std::nullopt;
    try {
        co_await mediateService().externalMediateUpdateRemark(
            _caseId, _detail->caseNo, content, _company ? std::optional(_company->id) : std::nullopt,
            _company ? _company->companyName : std::nullopt, recordId);
        co_return true;
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
}
