#pragma once
// The external-mediation case page: the case as the platform has it, the updates submitted for it,
// and the page's actions (withdraw an update, edit the mediation record).
#include "model/entity/case_review_info.h"
#include "model/entity/company.h"
#include "model/entity/external_mediation_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

class ExternalMediationInfoModel : public BaseModel {
    Q_OBJECT
public:
    ExternalMediationInfoModel(std::optional<Company> company, ExternalMediationInfo listRow,
                               QObject *parent = nullptr);

    const std::optional<Company> &company() const { return _company; }
    const ExternalMediationInfo &listRow() const { return _listRow; }
    const QString &caseId() const { return _caseId; }
    const std::optional<ExternalMediationInfo> &detail() const { return _detail; }
    // The submitted updates, newest first as the platform orders them; empty until loaded.
    QList<CaseReviewInfo> &histories() { return _histories; }
    const QList<CaseReviewInfo> &histories() const { return _histories; }

    // isFirst: busy, then idle or the error state (with the error toast). Otherwise a quiet reload
    // whose failure leaves everything as it was. A reply older than the newest load is dropped.
    QCoro::Task<void> loadData(bool isFirst = true);
    // Withdraws an update under review. False (after the error toast) when it failed.
    QCoro::Task<bool> cancelReview(std::optional<QString> caseId, std::optional<QString> id,
                                   ExternalMediationStatus caseStage);
    // Saves the mediation record. False without a loaded case, or (after the error toast) on failure.
    QCoro::Task<bool> updateRemark(QString content);

private:
    std::optional<Company> _company;
    ExternalMediationInfo _listRow;
    QString _caseId;
    std::optional<ExternalMediationInfo> _detail;
    QList<CaseReviewInfo> _histories;
    std::uint64_t _generation = 0;
};
