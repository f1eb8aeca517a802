#pragma once
// The business sections of the case workbench and the states by which its lists are divided. Plain
// values without widgets: the case search condition and the tab model use them as well.
#include "model/entity/case_status.h"

#include <QString>
#include <optional>

// The business section; it also tells the review pages which service to call.
enum class CaseHandleType { litigation, execution, mediate, externalMediate, repayment };

inline std::optional<QString> getCaseHandleTypeDescription(std::optional<CaseHandleType> type) {
    if (!type)
        return std::nullopt;
    switch (*type) {
    case CaseHandleType::litigation:
        return QStringLiteral("诉讼");
    case CaseHandleType::execution:
        return QStringLiteral("执行");
    case CaseHandleType::mediate:
        return QStringLiteral("诉调"); // court-attached mediation
    case CaseHandleType::externalMediate:
        return QStringLiteral("调解"); // external mediation
    case CaseHandleType::repayment:
        return QStringLiteral("还款");
    }
    return std::nullopt;
}

// The first three status tabs of the external-mediation section.
enum class ExternalMediationCaseStatus { pending, mediating, completed };

// List requests send a state as its place in the declaration: "0", "1", "2".
inline QString caseStatusCode(CaseStatus status) { return QString::number(static_cast<int>(status)); }
inline QString caseStatusCode(ExternalMediationCaseStatus status) {
    return QString::number(static_cast<int>(status));
}
