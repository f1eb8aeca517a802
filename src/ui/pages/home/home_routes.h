#pragma once
// The routes of the home tab.
#include <QString>

namespace homeroutes {
inline const QString myCase = QStringLiteral("myCase");
inline const QString caseStatus = QStringLiteral("caseStatus");

void registerRoutes();
} // namespace homeroutes
