#pragma once
// The business sections of the case workbench. A plain value without widgets.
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
