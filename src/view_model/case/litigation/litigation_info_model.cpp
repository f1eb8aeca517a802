/*
 * Loads a litigation case and decides which action its page offers. initData requests the record
 * and the history side by side, stores both, and starts a separate document load that uses ids
 * from the record. Case loads and document loads are counted separately, so refreshing the
 * documents does not cancel a case load in progress. startExecution just sends the request and
 * changes nothing stored here, so a caller who wants the new state has to load the case again.
 */
#include "view_model/case/litigation/litigation_info_model.h"

#include "net/service/case_service.h"
#include "view_model/base/my_toast.h"
#include "view_model/case/litigation/litigation_update_access.h"

#include <QDebug>
#include <QPointer>

namespace {

// The status history of a case; a failure is only printed, and gives no steps.
QCoro::Task<QList<CaseLitigationDealTimeLine>> fetchTimeline(QString caseId) {
    try {
        co_return co_await caseService().getTimeline(caseId);
    } catch (...) {
        qDebug().noquote() << "LitigationInfoModel: the status history did not load:"
                           << MyToast::errorText(std::current_exception(), QStringLiteral("?")).value_or(QString());
    }
    co_return QList<CaseLitigationDealTimeLine>();
}

} // namespace

// The order of the tests matters, as the first match wins. A failed case with judgeNumber 1 gets
// no action even when startExecution is set, and a complete case can still offer resuming, because
// that is tested before isComplete.
LitigationCaseAction LitigationCaseAction::forCase(const CaseInfoDetail &info, const std::optional<Company> &company) {
    const bool notReviewing = !info.isReviewing;
    if (info.caseStage == LitigationStatus::failed) {
        // A lost judgment is taken further only as the second instance or the retrial the case is in.
        if (info.judgeNumber == 2)
            return {Kind::secondInstance, QStringLiteral("二审判决"), notReviewing, {}};
        if (info.judgeNumber == 3)
            return {Kind::retrial, QStringLiteral("再审判决"), notReviewing, {}};
        return {};
    }
    if (litigationaccess::resumesExecution(company ? std::optional(company->id) : std::nullopt, info.caseStage))
        return {Kind::resumeExecution, QStringLiteral("恢复执行"), notReviewing, {}};
    if (info.isComplete)
        return {};
    // Enabled even while the case is being reviewed, unlike the actions that use notReviewing.
    if (info.startExecution)
        return {Kind::startExecution, QStringLiteral("启动执行"), true,
                QStringLiteral("若案件诉讼阶段以调解结案，法院出具调解书，需做执行，请点击开启执行按钮，更新执行文书")};
    return {Kind::updateStatus, QStringLiteral("更新案件状态"), litigationaccess::canUpdateLitigationCase(info), {}};
}

LitigationInfoModel::LitigationInfoModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<void> LitigationInfoModel::initData(QString caseId, bool isFirst) {
    QPointer<LitigationInfoModel> self(this);
    const auto generation = ++_loadGeneration;
    // Set before the answer arrives, so startExecution() has an id even when the record does not
    // load.
    _caseId = caseId;
    if (isFirst)
        setBusy();
    // The record and the history are asked for at once; the history never fails.
    QCoro::Task<QList<CaseLitigationDealTimeLine>> timeline = fetchTimeline(caseId);
    std::optional<CaseInfoDetail> info;
    std::exception_ptr failure;
    try {
        info = co_await caseService().getCaseInfo(caseId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited even when the record failed, so both requests have ended before the model is
    // touched.
    QList<CaseLitigationDealTimeLine> steps = co_await std::move(timeline);
    // One test covers both answers: a load that was overtaken changes nothing and shows no error.
    if (!self || isDisposed() || generation != _loadGeneration)
        co_return;
    if (failure) {
        if (isFirst) {
            showErrorToast(failure);
            setError(failure);
        } else {
            // A quiet reload keeps what is shown and only leaves the busy state behind it.
            qDebug().noquote() << "LitigationInfoModel: a reload failed:"
                               << MyToast::errorText(failure, QStringLiteral("?")).value_or(QString());
            if (_caseInfo)
                setIdle();
            else
                setError(failure); // nothing to keep: the error view offers "重试"
        }
        co_return;
    }
    // Stored first, because the document request below reads its ids from _caseInfo.
    _caseInfo = std::move(info);
    // The documents follow on their own; their answer may arrive after this load has finished.
    loadDocuments(_caseInfo->assetPkgId.value_or(QString()), caseId, _caseInfo->projectEvidenceId);
    _timeline = std::move(steps);
    setIdle();
}

void LitigationInfoModel::getCaseTemplateInfo() {
    if (!_caseInfo)
        return;
    loadDocuments(_caseInfo->assetPkgId.value_or(QString()), _caseId.value_or(QString()),
                  _caseInfo->projectEvidenceId);
}

QCoro::Task<void> LitigationInfoModel::loadDocuments(std::optional<QString> assetPkgId, std::optional<QString> caseId,
                                                     std::optional<QString> projectEvidenceId) {
    QPointer<LitigationInfoModel> self(this);
    // Counts document requests: if initData() asks and getCaseTemplateInfo() asks again before the
    // answer, the first answer no longer matches and is dropped.
    const auto generation = ++_documentGeneration;
    QList<CaseDocTemplateInfo> groups;
    try {
        groups = co_await caseService().getCaseDocTemplateList(assetPkgId, caseId, projectEvidenceId);
    } catch (...) {
        qDebug().noquote() << "LitigationInfoModel: the case-file documents did not load:"
                           << MyToast::errorText(std::current_exception(), QStringLiteral("?")).value_or(QString());
        // The previous documents stay in the list.
        co_return;
    }
    if (!self || isDisposed() || generation != _documentGeneration)
        co_return;
    // The list is emptied only once a current answer is there, then filled flat: groups of 2 and 3
    // documents become 5 rows in the order received.
    _documents.clear();
    for (const CaseDocTemplateInfo &group : groups) {
        for (CaseDocTemplateDetail detail : group.evidenceDetails) {
            detail.need = false; // nothing starts selected for printing
            _documents.append(std::move(detail));
        }
    }
    notifyListeners();
}

QCoro::Task<bool> LitigationInfoModel::startExecution() {
    if (!_caseId)
        co_return false;
    QPointer<LitigationInfoModel> self(this);
    try {
        co_await caseService().startExecution(*_caseId);
    } catch (...) {
        if (self)
            showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
