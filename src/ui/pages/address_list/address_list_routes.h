#pragma once
// The routes of the address-book tab.
#include <QString>

namespace addresslistroutes {
// The address book with its back button.
inline const QString addressList = QStringLiteral("addressList");
inline const QString organization = QStringLiteral("organization");
inline const QString addressListSelect = QStringLiteral("addressListSelect");
// {"companyId": id}: the join applications of one organisation.
inline const QString applyManager = QStringLiteral("applyManager");

void registerRoutes();
} // namespace addresslistroutes
