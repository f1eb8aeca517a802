#pragma once
// The model of the short form that confirms a won judgment has taken effect, straight from a row
// of the litigation to-do list: it finds the platform's open task for that step and reports it.
// Busy while loading, then idle (a task is open), empty (none is: nothing can be reported) or error.
#include "model/entity/case_annex.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class JudgmentEffectiveUpdateModel : public BaseModel {
    Q_OBJECT
public:
    explicit JudgmentEffectiveUpdateModel(QString caseId, QObject *parent = nullptr);

    const QString &caseId() const { return _caseId; }
    const std::optional<QString> &taskId() const { return _taskId; }
    bool isSubmitting() const { return _submitting; }

    QCoro::Task<void> initData();
    // True once the platform took the report. Without an open task nothing is sent. One report at
    // a time: a call while one runs sends nothing and gives false.
    QCoro::Task<bool> judgmentTakesEffect(QList<CaseAnnex> annexes, QString judgmentEffectiveDate);

private:
    const QString _caseId;
    std::optional<QString> _taskId;
    bool _submitting = false;
    std::uint64_t _generation = 0;
};
