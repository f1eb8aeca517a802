#pragma once
// The routes of the message tab.
#include <QString>

namespace messageroutes {
inline const QString serviceNotice = QStringLiteral("serviceNotice");
inline const QString upcomingCalendar = QStringLiteral("upcomingCalendar");
inline const QString newsList = QStringLiteral("newsList");

void registerRoutes();
} // namespace messageroutes
