#pragma once
// The states by which the case lists are divided. CaseStatus itself lives with the records, since the
// case search condition and the tab model carry it.
#include "model/entity/case_status.h"

#include <QString>

// The first three status tabs of the external-mediation section.
enum class ExternalMediationCaseStatus { pending, mediating, completed };

// List requests send a state as its place in the declaration: "0", "1", "2".
inline QString caseStatusCode(CaseStatus status) { return QString::number(static_cast<int>(status)); }
inline QString caseStatusCode(ExternalMediationCaseStatus status) {
    return QString::number(static_cast<int>(status));
}
