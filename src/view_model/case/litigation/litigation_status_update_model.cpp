/*
 * Prepares the status changes offered for one case and sends the one chosen. initData loads the
 * case detail and the choices together and stores them only when both succeeded; the judgment
 * amount is fetched apart and may be missing. The submission methods wrap a service call and pass
 * it to submit, which allows one at a time, signals start and end through submittingChanged and
 * turns an exception into a toast and false. The two verdict methods and executeCase also read the
 * stored detail, so they depend on an earlier load. A successful submission does not reload the
 * case.
 */
#include "view_model/case/litigation/litigation_status_update_model.h"

#include "net/service/case_service.h"
#include "net/service/litigation_service.h"

#include <QPointer>
#include <exception>

namespace {

LitigationService &svc() { return litigationService(); }

CaseDealProcess choice(const std::optional<QString> &taskId, LitigationStatus status,
                       const std::optional<QString> &title = std::nullopt) {
    CaseDealProcess c;
    c.taskId = taskId;
    c.taskDefinitionKey = {status};
    c.title = title;
    return c;
}

} // namespace

// Marks choices that belong to no task of the process; initData() gives it to the second-instance
// and retrial verdicts it adds.
QString LitigationStatusUpdateModel::uselessTaskId() { return QStringLiteral("useless"); }

LitigationStatusUpdateModel::LitigationStatusUpdateModel(QString caseId, QObject *parent)
    : BaseModel(parent), _caseId(std::move(caseId)) {}

QCoro::Task<void> LitigationStatusUpdateModel::initData(std::optional<QList<LitigationStatus>> initStatusList) {
    QPointer<LitigationStatusUpdateModel> self(this);
    const auto generation = ++_loadGeneration;
    setBusy();
    // Not awaited: the amount only pre-fills one form and its failure shows nothing.
    (void)loadJudgmentAmount();

    // Both requests run side by side; each is awaited to its end so that neither outlives the load.
    auto detailTask = caseService().getCaseInfo(_caseId);
    auto choicesTask = _getDealProcess(std::move(initStatusList));
    std::exception_ptr failure;
    std::optional<CaseInfoDetail> detail;
    QList<CaseDealProcess> choices;
    try {
        detail = co_await std::move(detailTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited in its own try, so an error from the detail does not skip this wait.
    try {
        choices = co_await std::move(choicesTask);
    } catch (...) {
        // The first error is kept: when both requests fail, the detail's error is the one shown.
        if (!failure)
            failure = std::current_exception();
    }
    if (!self || self->isDisposed() || generation != self->_loadGeneration)
        co_return;
    if (failure) {
        // The earlier detail and choices stay.
        self->showErrorToast(failure);
        self->setError(failure);
        co_return;
    }
    self->_caseDetail = std::move(detail);
    const CaseInfoDetail &d = *self->_caseDetail;
    // For a won or lost case whose judgeNumber is 2 or 3, two verdicts are added after the process
    // choices. With 2 the titles begin "二审判决", with 3 "再审判决"; other numbers, or none, add nothing.
    if ((d.caseStage == LitigationStatus::win || d.caseStage == LitigationStatus::failed) && d.judgeNumber &&
        (*d.judgeNumber == 2 || *d.judgeNumber == 3)) {
        const QString prefix = *d.judgeNumber == 2 ? QStringLiteral("二审") : QStringLiteral("再审");
        choices.append(choice(uselessTaskId(), LitigationStatus::win, prefix + QStringLiteral("判决\n（胜诉）")));
        choices.append(choice(uselessTaskId(), LitigationStatus::failed, prefix + QStringLiteral("判决\n（败诉）")));
    }
    self->_choices = std::move(choices);
    self->setIdle();
}

// Gives the choices in the order of the tasks and their statuses. After the answer it works on
// local values and stores nothing in the model; initData() decides whether the result is still
// wanted.
QCoro::Task<QList<CaseDealProcess>>
LitigationStatusUpdateModel::_getDealProcess(std::optional<QList<LitigationStatus>> initStatusList) {
    QList<CaseDealProcess> out;
    // Given statuses are used as they stand, without a request: they get no task id, and a
    // judgment among them is not split in two.
    if (initStatusList && !initStatusList->isEmpty()) {
        for (LitigationStatus status : *initStatusList)
            out.append(choice(std::nullopt, status));
        co_return out;
    }
    const QList<CaseDealProcess> tasks = co_await svc().getCaseNextProcess(_caseId);
    for (const CaseDealProcess &task : tasks) {
        if (!task.taskId)
            continue;
        for (LitigationStatus status : task.taskDefinitionKey) {
            // Some statuses stand for two outcomes, which share the task id. A task with judgment
            // and one status handled by the last branch gives three choices: win, failed and that
            // status.
            if (status == LitigationStatus::judgment) {
                out.append(choice(task.taskId, LitigationStatus::win));
                out.append(choice(task.taskId, LitigationStatus::failed));
            } else if (status == LitigationStatus::withdrawalOfRepayment) {
                out.append(choice(task.taskId, LitigationStatus::withdrawalOfRepayment));
                out.append(choice(task.taskId, LitigationStatus::withdrawalOfNonRepayment));
            } else {
                out.append(choice(task.taskId, status));
            }
        }
    }
    co_return out;
}

QCoro::Task<void> LitigationStatusUpdateModel::loadJudgmentAmount() {
    QPointer<LitigationStatusUpdateModel> self(this);
    // A counter of its own, since this call is not awaited and can outlast the load that started
    // it.
    const auto generation = ++_amountGeneration;
    try {
        std::optional<QString> amount = co_await svc().getJudgmentAmount(_caseId);
        // An older answer arriving late must not overwrite a newer one; listeners are not told.
        if (self && generation == self->_amountGeneration)
            self->_judgmentAmount = std::move(amount);
    } catch (...) {
    }
}

void LitigationStatusUpdateModel::setSubmitting(bool submitting) {
    if (_submitting == submitting)
        return;
    // Changed before the signal, so a slot that reads the state sees the new value. Setting the
    // same value again sends no signal.
    _submitting = submitting;
    emit submittingChanged(submitting);
}

// Runs one submission. send is held by value in this coroutine, so the values its lambda captured
// live until the service call has ended. The result is true when the call finished without an
// exception, even if the model was destroyed meanwhile.
QCoro::Task<bool> LitigationStatusUpdateModel::submit(std::function<QCoro::Task<void>()> send) {
    // A second press during a running submission returns false without a toast and without calling
    // send.
    if (_submitting || isDisposed())
        co_return false;
    QPointer<LitigationStatusUpdateModel> self(this);
    // Set before the first wait, so a call made while send() is pending already finds the flag.
    setSubmitting(true);
    bool ok = false;
    try {
        co_await send();
        ok = true;
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
    }
    // Reached after success and after an error alike; if the flag stayed set, later submissions
    // would be refused.
    if (self)
        self->setSubmitting(false);
    co_return ok;
}

// Not a coroutine itself: it hands back the task of submit(). The case id is copied into the
// lambda, so the service call does not read it from the model. The methods below follow the same
// pattern.
QCoro::Task<bool> LitigationStatusUpdateModel::startExecution() {
    return submit([id = _caseId] { return caseService().startExecution(id); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::preMediate(Text casePreNo, Text preMediateDate, Text taskId) {
    // The service takes the task id before the date. Both are Text, so the compiler would not
    // notice them swapped; the other calls with several Text values need the same care.
    return submit([=, id = _caseId] { return svc().preMediate(id, casePreNo, taskId, preMediateDate); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::caseRegister(Annexes annexes, Text caseLitigationNo,
                                                            Text courtFilingFee, Text caseReceivingDate,
                                                            Text taskId) {
    return submit([=, id = _caseId] {
        return svc().caseRegister(annexes, id, caseLitigationNo, courtFilingFee, taskId, caseReceivingDate);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::noticeOfCourtOpening(Annexes annexes, Text trialSessionsDate,
                                                                    Text taskId) {
    return submit([=, id = _caseId] { return svc().noticeOfCourtOpening(annexes, id, taskId, trialSessionsDate); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::inCourt(bool defendantPresent, Annexes annexes, Text judgeName,
                                                       Text taskId, Text trialSessionsResult) {
    return submit([=, id = _caseId] {
        // judgeName and taskId change places between the parameters and the service call.
        return svc().inCourt(defendantPresent, annexes, id, taskId, judgeName, trialSessionsResult);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::judgmentWin(Annexes annexes, Text judgeName, Text judgmentAmount,
                                                           Text judgmentDate, Text taskId) {
    // Read before the lambda is made, so the number sent belongs to the detail loaded at this
    // moment. Without a loaded detail it stays empty.
    const std::optional<std::int64_t> judgeNumber = _caseDetail ? _caseDetail->judgeNumber : std::nullopt;
    return submit([=, id = _caseId] {
        // judgment() serves both verdicts: true with an amount and a date but no reason here,
        // false with a reason but no amount or date in judgmentFailure().
        return svc().judgment(annexes, id, taskId, true, judgeName, judgeNumber, judgmentAmount, judgmentDate,
                              std::nullopt);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::judgmentFailure(Annexes annexes, Text judgeName, Text taskId,
                                                               Text loseTheLawsuitReason) {
    const std::optional<std::int64_t> judgeNumber = _caseDetail ? _caseDetail->judgeNumber : std::nullopt;
    return submit([=, id = _caseId] {
        return svc().judgment(annexes, id, taskId, false, judgeName, judgeNumber, std::nullopt, std::nullopt,
                              loseTheLawsuitReason);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::judgmentTakesEffect(Annexes annexes, Text judgmentEffectiveDate,
                                                                   Text taskId) {
    return submit(
        [=, id = _caseId] { return svc().judgmentTakesEffect(annexes, id, taskId, judgmentEffectiveDate); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::lawsuitRejected(Annexes annexes, Text taskId,
                                                               Text lawsuitRejectedReason) {
    return submit([=, id = _caseId] { return svc().lawsuitRejected(annexes, id, taskId, lawsuitRejectedReason); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::disagreeToRegisterCase(Annexes annexes, Text taskId,
                                                                      Text dismissSuitReason) {
    return submit(
        [=, id = _caseId] { return svc().disagreeToRegisterCase(annexes, id, taskId, dismissSuitReason); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::withdrawCase(Annexes annexes, bool isRepayment,
                                                            Text nolleProsequiDate, Text taskId,
                                                            RepaymentInfo repaymentInfo, Text nolleProsequiReason) {
    return submit([=, id = _caseId] {
        // repaymentInfo is passed on for both values of isRepayment.
        return svc().withdrawCase(annexes, id, taskId, isRepayment, nolleProsequiDate, nolleProsequiReason,
                                  repaymentInfo);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::mediateSuccess(Annexes annexes, Text judgeName,
                                                              Text mediationAmount, Text mediationDate, Text taskId,
                                                              RepaymentInfo repaymentInfo) {
    return submit([=, id = _caseId] {
        return svc().reconciliation(annexes, id, taskId, judgeName, mediationAmount, mediationDate, repaymentInfo);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::executionOfJudgment(Annexes annexes, Text judgmentAmount,
                                                                   Text taskId, RepaymentInfo repaymentInfo) {
    return submit([=, id = _caseId] {
        return svc().executionOfJudgment(annexes, id, taskId, judgmentAmount, repaymentInfo);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::executeCase(Annexes annexes, Text caseExecutionNo,
                                                           Text settlementDate, Text executionFilingFee,
                                                           Text taskId) {
    // At stage executionEnd or executionRepayment the execution is resumed, not started anew.
    // resumeExecution gets no task id, so taskId is unused in that branch. Without a loaded detail
    // the ordinary executeCase call is made.
    const bool resume = _caseDetail && (_caseDetail->caseStage == LitigationStatus::executionEnd ||
                                        _caseDetail->caseStage == LitigationStatus::executionRepayment);
    if (resume) {
        return submit([=, id = _caseId] {
            return svc().resumeExecution(annexes, caseExecutionNo, id, executionFilingFee, settlementDate);
        });
    }
    return submit([=, id = _caseId] {
        // The fee goes before the settlement date, the reverse of the parameters; the resume call
        // above does the same.
        return svc().executeCase(annexes, caseExecutionNo, id, taskId, executionFilingFee, settlementDate);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::notExecuteCase(Annexes annexes, Text taskId,
                                                              Text refuseExecuteReason) {
    return submit([=, id = _caseId] { return svc().notExecuteCase(annexes, id, taskId, refuseExecuteReason); });
}

QCoro::Task<bool> LitigationStatusUpdateModel::executionEnd(Annexes annexes, Text executionEndDate,
                                                            bool isRepayment, Text judgeName, Text taskId,
                                                            std::optional<RepaymentInfo> repaymentInfo) {
    return submit([=, id = _caseId] {
        // repaymentInfo is optional here, and an empty one is passed on as it is.
        return svc().executionEnd(annexes, id, taskId, executionEndDate, isRepayment, judgeName, repaymentInfo);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::executionRepayment(Annexes annexes, Text executionRepaymentDate,
                                                                  Text judgeName, Text taskId,
                                                                  RepaymentInfo repaymentInfo) {
    return submit([=, id = _caseId] {
        return svc().executionRepayment(annexes, id, taskId, executionRepaymentDate, judgeName, repaymentInfo);
    });
}

QCoro::Task<bool> LitigationStatusUpdateModel::registrationAnnouncementFee(Annexes annexes, Text noticeTime,
                                                                           bool afterJudgment,
                                                                           Text announcementFee, Text remark) {
    return submit([=, id = _caseId] {
        // The call carries the case id but no task id, as in startExecution().
        return svc().registrationAnnouncementFee(annexes, id, noticeTime, afterJudgment, announcementFee, remark);
    });
}
