#pragma once
// One case row of a litigation to-do list.
#include "model/entity/case_search_condition.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <optional>

struct CaseTodoInfo {
    std::optional<QString> id;
    std::optional<QString> caseId;
    std::optional<QString> caseNo;
    std::optional<QString> creditorName;
    std::optional<QString> debtorName;
    // The text of the list's "案件状态" column: the stage text of "caseStage" when that is a
    // non-empty text, otherwise "stageName".
    std::optional<QString> stageName;
    std::optional<QString> debtorDomicileArea;
    double disposalAmount = 0.0; // the amount sued for
    double paymentAmount = 0.0;
    QList<LitigationStatusAndNumber> processNumber; // the stage counts of the whole list
    std::optional<QString> caseLitigationNo;
    std::optional<QString> paymentType;
    std::optional<QString> startTime; // date of the hearing or of the judgment taking effect
    std::optional<QString> waitTime;  // remaining or overdue days followed by "天"

    static CaseTodoInfo fromJson(const json::object &o);
    // The whole number of days in waitTime; 0 when it has none.
    qint64 waitTimeNumber() const;
};
