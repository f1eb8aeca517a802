#pragma once
// The routes of the address-book tab.
#include <QString>

namespace addresslistroutes {
// The address book (the main window's third tab).
inline const QString addressList = QStringLiteral("addressList");
inline const QString organization = QStringLiteral("organization");
// "查询": the member search.
inline const QString addressListSelect = QStringLiteral("addressListSelect");
// {"companyId": id}: the join applications of one organisation.
inline const QString applyManager = QStringLiteral("applyManager");
// {"id": the application}: "申请结果" of a join application.
inline const QString companyJoinReview = QStringLiteral("companyJoinReview");
// {"id": the application}: "申请结果" of a creation application; "重新提交" goes on to the address
// book's creation form.
inline const QString companyReviewDetail = QStringLiteral("companyReviewDetail");

void registerRoutes();
} // namespace addresslistroutes
