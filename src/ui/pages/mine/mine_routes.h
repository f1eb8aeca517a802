#pragma once
// The routes of the personal centre: the pages that other areas open, most of them in a side window
// (the route makes the page; the opener decides how it shows).
#include <QString>

namespace mineroutes {
// {"reportYear", "reportMonth"}: the case-index form for a new registration of a month.
inline const QString caseIndexEdit = QStringLiteral("caseIndexEdit");
// The registrations of the month (the mine tab's menu and the capability assessment's follow-up).
inline const QString caseIndexRegister = QStringLiteral("caseIndexRegister");
// The personal information.
inline const QString personInfo = QStringLiteral("personInfo");
// The mobile number; completes with {"smsCodeId", "smsCode"}.
inline const QString bankCardAddVerifyPhone = QStringLiteral("bankCardAddVerifyPhone");
// A BankCardInfo: one bound card with "解绑".
inline const QString bankCardDetail = QStringLiteral("bankCardDetail");
// The request to close the account.
inline const QString accountCancellation = QStringLiteral("accountCancellation");
// The qualification flow's window of a step (a certification::Step, as a whole number).
inline const QString qualification = QStringLiteral("qualification");
// The bank cards.
inline const QString bankCard = QStringLiteral("bankCard");
// The capability assessment; the argument true opens it from a claim application.
inline const QString capabilityAssessment = QStringLiteral("capabilityAssessment");
// The feedback page with the user's earlier suggestions and their replies.
inline const QString feedback = QStringLiteral("feedback");

void registerRoutes();
} // namespace mineroutes
