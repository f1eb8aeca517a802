#pragma once
// The case-status counters of the selected organisation.
#include "model/entity/case_status_info.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class CaseStatusService {
public:
    QCoro::Task<CaseStatusInfo> getCaseInfoByEmployee(std::optional<QString> companyId) const;
};

CaseStatusService &caseStatusService();
