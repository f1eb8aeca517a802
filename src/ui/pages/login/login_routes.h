#pragma once
// The routes of the sign-in road.
#include <QString>

namespace loginroutes {
inline const QString splash = QStringLiteral("splash");
inline const QString login = QStringLiteral("login");
inline const QString registerPage = QStringLiteral("register");

void registerRoutes();
} // namespace loginroutes
