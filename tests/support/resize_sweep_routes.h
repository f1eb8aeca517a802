#pragma once
// Every name of the route table with the arguments the demo's data gives it, for the resize sweeps that open
// each route's page (on the window's stack, and in a side window).
#include <QDate>
#include <QList>
#include <QString>
#include <QTest>
#include <QVariant>

#include "ui/pages/address_list/address_list_routes.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/home/home_routes.h"
#include "ui/pages/login/login_routes.h"
#include "ui/pages/message/message_routes.h"
#include "ui/pages/mine/mine_routes.h"

namespace testsupport {

struct SweptRoute {
    QString name;
    QVariant arguments;
};

// The route names (the root "/" is the main window the sweeps run in; the splash is left out: it moves on to
// the sign-in or the window by itself).
inline QList<SweptRoute> sweptRoutes() {
    using M = QVariantMap;
    const QString today = QDate(2026, 12, 11).toString(Qt::ISODate);
    return {
        {addresslistroutes::addressList, {}},
        {addresslistroutes::organization, {}},
        {addresslistroutes::addressListSelect, {}},
        {addresslistroutes::applyManager, M{{QStringLiteral("companyId"), QStringLiteral("demo-org-1")}}},
        {addresslistroutes::companyJoinReview, M{{QStringLiteral("id"), QStringLiteral("demo-org-1")}}},
        {addresslistroutes::companyReviewDetail, M{{QStringLiteral("id"), QStringLiteral("demo-org-1")}}},
        {caseroutes::litigationCaseDetail, QStringLiteral("c1001")},
        {caseroutes::litigationCaseDetailReadOnly, QStringLiteral("c1009")},
        {caseroutes::mediateCaseDetail, {}},
        {caseroutes::caseDocumentTemplate, {}},
        {caseroutes::externalMediationDetail, {}},
        {caseroutes::caseReviewDetail, M{{QStringLiteral("id"), QStringLiteral("c1001")}}},
        {caseroutes::repaymentNote, M{{QStringLiteral("id"), QStringLiteral("c1001")}}},
        {caseroutes::repaymentTodoList, M{{QStringLiteral("date"), today}}},
        {caseroutes::applyReceiveCaseDetail, M{{QStringLiteral("id"), QStringLiteral("pend-0-3")}}},
        {caseroutes::litigationTodoList, M{{QStringLiteral("date"), today}}},
        {caseroutes::applyReceiveCaseHistory, {}},
        {homeroutes::myCase, {}},
        {homeroutes::caseStatus, {}},
        {loginroutes::login, {}},
        {loginroutes::registerPage, {}},
        {messageroutes::serviceNotice, {}},
        {messageroutes::upcomingCalendar, {}},
        {messageroutes::newsList, {}},
        {messageroutes::newsDetail, M{{QStringLiteral("id"), QStringLiteral("news-9")}}},
        {mineroutes::caseIndexEdit, M{{QStringLiteral("reportYear"), 2026}, {QStringLiteral("reportMonth"), 11}}},
        {mineroutes::caseIndexRegister, {}},
        {mineroutes::personInfo, {}},
        {mineroutes::bankCardAddVerifyPhone, QStringLiteral("demo-card-1")},
        {mineroutes::bankCardDetail, {}},
        {mineroutes::accountCancellation, {}},
        {mineroutes::qualification, 0},
        {mineroutes::bankCard, {}},
        {mineroutes::capabilityAssessment, false},
        {mineroutes::feedback, {}},
    };
}

// A `route` column, one row per route.
inline void addRouteRows() {
    QTest::addColumn<int>("route");
    const QList<SweptRoute> all = sweptRoutes();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

} // namespace testsupport
