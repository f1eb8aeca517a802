#pragma once
// The routes of the case work: the case pages that lists, messages and the home page open by name.
#include <QString>

namespace caseroutes {
// {"id": the review record, "caseHandleType": "externalMediate" or the litigation default}.
inline const QString caseReviewDetail = QStringLiteral("caseReviewDetail");
// {"id": the case}.
inline const QString repaymentNote = QStringLiteral("repaymentNote");
// {"date": "yyyy-MM-dd"}.
inline const QString repaymentTodoList = QStringLiteral("repaymentTodoList");
// {"id": the application}.
inline const QString applyReceiveCaseDetail = QStringLiteral("applyReceiveCaseDetail");
// {"type": the kind's code, "date": "yyyy-MM-dd"}.
inline const QString litigationTodoList = QStringLiteral("litigationTodoList");
// The user's claim applications (the mine tab's menu).
inline const QString applyReceiveCaseHistory = QStringLiteral("applyReceiveCaseHistory");

void registerRoutes();
} // namespace caseroutes
