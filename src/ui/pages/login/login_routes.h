#pragma once
// The routes of the sign-in road.
#include <QString>

namespace loginroutes {
inline const QString splash = QStringLiteral("splash");
inline const QString login = QStringLiteral("login");

void registerRoutes();
} // namespace loginroutes
