#pragma once
// The route of the main window.
#include <QString>

namespace rootroutes {
inline const QString tabs = QStringLiteral("/");

void registerRoutes();
} // namespace rootroutes
