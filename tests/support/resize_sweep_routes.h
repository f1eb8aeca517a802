#pragma once
// Every name of the route table with the arguments the demo's data gives it, for the resize sweeps that open
// each route's page (on the window's stack, and in a side window): each page opens on a record or an id the
// demo holds, so the sweep sees the page loaded, not its error view.
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>
#include <QVariant>

#include "model/entity/bank_card_info.h"
#include "model/entity/case_doc_template_info.h"
#include "model/entity/external_mediation_info.h"
#include "model/entity/mediate_info.h"
#include "ui/pages/address_list/address_list_routes.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/home/home_routes.h"
#include "ui/pages/login/login_routes.h"
#include "ui/pages/message/message_routes.h"
#include "ui/pages/mine/mine_routes.h"
#include "util/json.h"

namespace testsupport {

struct SweptRoute {
    QString name;
    QVariant arguments;
};

// The object the demo (its data set in `dataDir`) answers to `method` `path` with (its routes.json entry of that
// exact path, without a match on the request); an empty object when it holds none, which fails the test.
inline json::object demoAnswer(const QString &dataDir, const QString &method, const QString &path) {
    QFile file(dataDir + QStringLiteral("/routes.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "demo: cannot read" << file.fileName();
        return {};
    }
    boost::system::error_code error;
    const json::value all = json::parse(file.readAll().toStdString(), error);
    if (!error && all.is_array())
        for (const json::value &entry : all.as_array()) {
            const json::object *e = entry.if_object();
            if (!e || e->contains("match") || !e->contains("data"))
                continue;
            const json::string *m = (*e).if_contains("method") ? (*e).at("method").if_string() : nullptr;
            const json::string *p = (*e).if_contains("path") ? (*e).at("path").if_string() : nullptr;
            if (!m || !p || QString::fromStdString(std::string(*m)) != method ||
                QString::fromStdString(std::string(*p)) != path)
                continue;
            const json::value &data = e->at("data");
            if (data.is_object())
                return data.as_object();
            if (data.is_array() && !data.as_array().empty() && data.as_array().front().is_object())
                return data.as_array().front().as_object();
        }
    qWarning().noquote() << "demo: no answer to" << method << path;
    return {};
}

// The route names (the root "/" is the main window the sweeps run in; the splash is left out: it moves on to
// the sign-in or the window by itself). A page that shows a record is given the record the demo answers with.
inline QList<SweptRoute> sweptRoutes(const QString &dataDir) {
    using M = QVariantMap;
    const QString today = QDate(2026, 12, 11).toString(Qt::ISODate);
    const QString get = QStringLiteral("GET");
    const auto mediation =
        MediateInfo::fromJson(demoAnswer(dataDir, get, QStringLiteral("/order-service/mediate/findById/demo-med-8")));
    const auto document = CaseDocTemplateDetail::fromJson(
        demoAnswer(dataDir, get, QStringLiteral("/order-service/evidenceDetail/findByDetailId/*")));
    const auto externalMediation = ExternalMediationInfo::fromJson(
        demoAnswer(dataDir, get, QStringLiteral("/order-service/peopleMediate/findByCaseId/demo-em-1")));
    const auto card = BankCardInfo::fromJson(demoAnswer(dataDir, get, QStringLiteral("/user-service/bankCard/getBankCard")));
    return {
        {addresslistroutes::addressList, {}},
        {addresslistroutes::organization, {}},
        {addresslistroutes::addressListSelect, {}},
        {addresslistroutes::applyManager, M{{QStringLiteral("companyId"), QStringLiteral("demo-org-1")}}},
        {addresslistroutes::companyJoinReview, M{{QStringLiteral("id"), QStringLiteral("demo-join-1")}}},
        {addresslistroutes::companyReviewDetail, M{{QStringLiteral("id"), QStringLiteral("demo-create-1")}}},
        {caseroutes::litigationCaseDetail, QStringLiteral("c1001")},
        {caseroutes::litigationCaseDetailReadOnly, QStringLiteral("c1009")},
        {caseroutes::mediateCaseDetail, QVariant::fromValue(mediation)},
        {caseroutes::caseDocumentTemplate, QVariant::fromValue(document)},
        {caseroutes::externalMediationDetail, QVariant::fromValue(externalMediation)},
        {caseroutes::caseReviewDetail, M{{QStringLiteral("id"), QStringLiteral("demo-review-0")}}},
        {caseroutes::repaymentNote, M{{QStringLiteral("id"), QStringLiteral("demo-case-21")}}},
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
        {mineroutes::bankCardDetail, QVariant::fromValue(card)},
        {mineroutes::accountCancellation, {}},
        {mineroutes::qualification, 0},
        {mineroutes::bankCard, {}},
        {mineroutes::capabilityAssessment, false},
        {mineroutes::feedback, {}},
    };
}

// A `route` column, one row per route.
inline void addRouteRows(const QString &dataDir) {
    QTest::addColumn<int>("route");
    const QList<SweptRoute> all = sweptRoutes(dataDir);
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

} // namespace testsupport
