#pragma once
// The model behind the litigation progress-update page: for one case it loads the case detail and
// the steps the platform allows next (flattened to one status per choice for the step chooser),
// keeps the judgment amount that the judgment-execution form pre-fills, and sends each step's
// report. A report completes with true when the platform accepted it; on failure the error toast
// shows the server's message and nothing the form holds is touched.
//
// Only one report is in flight at a time: a second call while one runs sends nothing and completes
// with false, so a double click never files a step twice.
#include "model/entity/case_annex.h"
#include "model/entity/case_info.h"
#include "model/entity/case_litigation_status.h"
#include "model/entity/repayment_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class LitigationStatusUpdateModel : public BaseModel {
    Q_OBJECT
public:
    using Text = std::optional<QString>;
    using Annexes = QList<CaseAnnex>;

    // The task id of the choices no platform task stands behind (second instance, retrial); it
    // travels in "taskId" like any other.
    static QString uselessTaskId();

    explicit LitigationStatusUpdateModel(QString caseId, QObject *parent = nullptr);

    const QString &caseId() const { return _caseId; }
    const std::optional<CaseInfoDetail> &caseDetail() const { return _caseDetail; }
    const QList<CaseDealProcess> &choices() const { return _choices; }
    // Absent until the platform names an amount other than 0.
    const std::optional<QString> &judgmentAmount() const { return _judgmentAmount; }
    // Whether a report (or the start of execution) is being sent.
    bool isSubmitting() const { return _submitting; }

    // Loads the case detail and the choices (busy, then idle or error). A non-empty initStatusList
    // gives one choice per status without asking the platform for its tasks.
    QCoro::Task<void> initData(std::optional<QList<LitigationStatus>> initStatusList = std::nullopt);

    QCoro::Task<bool> startExecution();

    QCoro::Task<bool> preMediate(Text casePreNo, Text preMediateDate, Text taskId);
    QCoro::Task<bool> caseRegister(Annexes annexes, Text caseLitigationNo, Text courtFilingFee,
                                   Text caseReceivingDate, Text taskId);
    QCoro::Task<bool> noticeOfCourtOpening(Annexes annexes, Text trialSessionsDate, Text taskId);
    QCoro::Task<bool> inCourt(bool defendantPresent, Annexes annexes, Text judgeName, Text taskId,
                              Text trialSessionsResult);
    QCoro::Task<bool> judgmentWin(Annexes annexes, Text judgeName, Text judgmentAmount, Text judgmentDate,
                                  Text taskId);
    QCoro::Task<bool> judgmentFailure(Annexes annexes, Text judgeName, Text taskId, Text loseTheLawsuitReason);
    QCoro::Task<bool> judgmentTakesEffect(Annexes annexes, Text judgmentEffectiveDate, Text taskId);
    QCoro::Task<bool> lawsuitRejected(Annexes annexes, Text taskId, Text lawsuitRejectedReason);
    QCoro::Task<bool> disagreeToRegisterCase(Annexes annexes, Text taskId, Text dismissSuitReason);
    QCoro::Task<bool> withdrawCase(Annexes annexes, bool isRepayment, Text nolleProsequiDate, Text taskId,
                                   RepaymentInfo repaymentInfo, Text nolleProsequiReason = std::nullopt);
    QCoro::Task<bool> mediateSuccess(Annexes annexes, Text judgeName, Text mediationAmount, Text mediationDate,
                                     Text taskId, RepaymentInfo repaymentInfo);
    QCoro::Task<bool> executionOfJudgment(Annexes annexes, Text judgmentAmount, Text taskId,
                                          RepaymentInfo repaymentInfo);
    // A case whose execution ended or is being repaid resumes execution (no task id); any other
    // files for execution.
    QCoro::Task<bool> executeCase(Annexes annexes, Text caseExecutionNo, Text settlementDate,
                                  Text executionFilingFee, Text taskId);
    QCoro::Task<bool> notExecuteCase(Annexes annexes, Text taskId, Text refuseExecuteReason);
    QCoro::Task<bool> executionEnd(Annexes annexes, Text executionEndDate, bool isRepayment, Text judgeName,
                                   Text taskId, std::optional<RepaymentInfo> repaymentInfo);
    QCoro::Task<bool> executionRepayment(Annexes annexes, Text executionRepaymentDate, Text judgeName, Text taskId,
                                         RepaymentInfo repaymentInfo);
    // afterJudgment: the announcement after the judgment, else the one after filing.
    QCoro::Task<bool> registrationAnnouncementFee(Annexes annexes, Text noticeTime, bool afterJudgment,
                                                  Text announcementFee, Text remark);

signals:
    void submittingChanged(bool submitting);

private:
    QCoro::Task<QList<CaseDealProcess>> _getDealProcess(std::optional<QList<LitigationStatus>> initStatusList);
    QCoro::Task<void> loadJudgmentAmount();
    // Sends one report unless one is already in flight; the toast on failure.
    QCoro::Task<bool> submit(std::function<QCoro::Task<void>()> send);
    void setSubmitting(bool submitting);

    const QString _caseId;
    std::optional<CaseInfoDetail> _caseDetail;
    QList<CaseDealProcess> _choices;
    std::optional<QString> _judgmentAmount;
    bool _submitting = false;
    std::uint64_t _loadGeneration = 0;
    std::uint64_t _amountGeneration = 0;
};
