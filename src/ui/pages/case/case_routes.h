#pragma once
// The routes of the case work: the case pages that lists, messages and the home page open by name.
#include <QString>

namespace caseroutes {
// The case id, text: the case page, editable or read-only.
inline const QString litigationCaseDetail = QStringLiteral("litigationCaseDetail");
inline const QString litigationCaseDetailReadOnly = QStringLiteral("litigationCaseDetailReadOnly");
// A MediateInfo: the mediation case page.
inline const QString mediateCaseDetail = QStringLiteral("mediateCaseDetail");
// A CaseDocTemplateDetail: the template at case level.
inline const QString caseDocumentTemplate = QStringLiteral("caseDocumentTemplate");
// An ExternalMediationInfo: the external-mediation case page.
inline const QString externalMediationDetail = QStringLiteral("externalMediationDetail");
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
