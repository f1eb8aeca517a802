#pragma once
// The routes of the message tab.
#include <QString>

namespace messageroutes {
inline const QString serviceNotice = QStringLiteral("serviceNotice");
inline const QString upcomingCalendar = QStringLiteral("upcomingCalendar");
inline const QString newsList = QStringLiteral("newsList");
// An InformationInfo, or {"id": the item}: the page loads the item in full.
inline const QString newsDetail = QStringLiteral("newsDetail");

void registerRoutes();
} // namespace messageroutes
