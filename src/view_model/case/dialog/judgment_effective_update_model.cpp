/*
 * Finds the open task for the judgment-takes-effect step and reports the step against it.
 * initData() must succeed first, because it stores the task id that judgmentTakesEffect() needs.
 */
#include "view_model/case/dialog/judgment_effective_update_model.h"

#include "net/service/litigation_service.h"

#include <QPointer>

JudgmentEffectiveUpdateModel::JudgmentEffectiveUpdateModel(QString caseId, QObject *parent)
    : BaseModel(parent), _caseId(std::move(caseId)) {}

QCoro::Task<void> JudgmentEffectiveUpdateModel::initData() {
    QPointer<JudgmentEffectiveUpdateModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    try {
        const QList<CaseDealProcess> tasks = co_await litigationService().getCaseNextProcess(_caseId);
        // The model may be gone, disposed or loading anew after the wait; self is tested first
        // because the other checks read the object.
        if (!self || self->isDisposed() || generation != self->_generation)
            co_return;
        std::optional<QString> found;
        // A later task that also offers the step replaces an earlier one.
        for (const CaseDealProcess &task : tasks)
            if (task.taskDefinitionKey.contains(LitigationStatus::judgmentTakesEffect))
                found = task.taskId;
        // Also clears an old id when no task matches; a failed load leaves the id untouched.
        self->_taskId = found;
        if (found)
            self->setIdle();
        else
            self->setEmpty();
    } catch (...) {
        if (!self || self->isDisposed() || generation != self->_generation)
            co_return;
        self->setError(std::current_exception());
    }
}

// The arguments are taken by value, so they live in the coroutine's frame until the request ends.
QCoro::Task<bool> JudgmentEffectiveUpdateModel::judgmentTakesEffect(QList<CaseAnnex> annexes,
                                                                    QString judgmentEffectiveDate) {
    if (!_taskId || _submitting || isDisposed())
        co_return false;
    QPointer<JudgmentEffectiveUpdateModel> self(this);
    // Set before the first wait, so a second tap already meets the guard above.
    _submitting = true;
    bool ok = false;
    try {
        co_await litigationService().judgmentTakesEffect(annexes, _caseId, _taskId, judgmentEffectiveDate);
        ok = true;
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
    }
    if (self)
        self->_submitting = false;
    co_return ok;
}
