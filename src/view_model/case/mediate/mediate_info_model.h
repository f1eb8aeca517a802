#pragma once
// The mediation case page's model: the case record and its mediation history, loaded together,
// and the hand-over to litigation or execution. A first load shows busy and, on failure, the error
// toast and the error state; a reload after an update is quiet and keeps what is shown on failure.
// The answers of an overtaken load are dropped.
#include "model/entity/case_litigation_status.h"
#include "model/entity/mediate_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class MediateInfoModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;

    const std::optional<MediateInfoDetail> &info() const { return _info; }
    QList<CaseMediateDealTimeLine> &history() { return _history; }
    const QList<CaseMediateDealTimeLine> &history() const { return _history; }

    QCoro::Task<void> initData(QString caseId, QString mediateId, bool isFirst = true);
    // True when the platform took the case on; the error toast and false otherwise.
    QCoro::Task<bool> startLitigationProcess(QString caseId);

private:
    // The history; a failure is written to the debug console and gives an empty list.
    static QCoro::Task<QList<CaseMediateDealTimeLine>> _getTimeline(QString caseId);

    std::optional<MediateInfoDetail> _info;
    QList<CaseMediateDealTimeLine> _history;
    std::uint64_t _generation = 0;
};

// The litigation-status time line of a case: the steps the platform approved, in order.
class MediateCaseStatusModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;
    const QList<CaseLitigationDealTimeLine> &steps() const { return _steps; }
    QCoro::Task<void> initData(QString caseId);

private:
    QList<CaseLitigationDealTimeLine> _steps;
    std::uint64_t _generation = 0;
};
