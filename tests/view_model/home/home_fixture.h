#pragma once
// What the home tests share: the platform's answers for every home request, and the selection of
// an organisation of a given kind in the application's organisation model.
#include "manager/storage_manager.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "util/json.h"
#include "view_model/base/company_select_model.h"

#include <QStringList>

namespace homefixture {

inline const QString kMessages = QStringLiteral("/msg-service/msgRecord/findPage");
inline const QString kBanners = QStringLiteral("/order-service/appBanners/getAll");
inline const QString kScrollPanel = QStringLiteral("/admin-service/scrollPanel/findAllEffective");
inline const QString kInformation = QStringLiteral("/user-service/informationI/loadInformationByPageDesc");
inline const QString kNewestNotice = QStringLiteral("/user-service/informationI/getLastInformation/*");
inline const QString kDynamics = QStringLiteral("/order-service/withdrawalApply/getLastBill");
inline const QString kCaseIndexPush = QStringLiteral("/order-service/caseIndexReport/caseIndexReportPush");
inline QString monthPath(const QString &id) { return QStringLiteral("/order-service/expenditureBill/getPaymentAmount/") + id; }
inline QString totalPath(const QString &id) { return QStringLiteral("/order-service/expenditureBill/getAllPaymentAmount/") + id; }
inline QString countersPath(const QString &id) { return QStringLiteral("/order-service/caseInfoI/getCaseInfoByEmployee/") + id; }
inline QString statsPath(const QString &id) { return QStringLiteral("/order-service/caseInfoI/getMediationByCompanyId/") + id; }

inline Company company(const QString &id, const QString &type, const QString &role = QStringLiteral("-1")) {
    Company c;
    c.id = id;
    c.companyName = QStringLiteral("机构") + id;
    c.businessType = type;
    c.role = role;
    return c;
}

// Selects the first of `companies` (none for an empty list), without notifying.
inline void select(const QList<Company> &companies) {
    auto &model = CompanySelectModel::instance();
    model.reset();
    model.setSelectedCompanies(companies, false);
}

inline json::value messagesPage(const QStringList &titles) {
    json::array content;
    int n = 0;
    for (const QString &t : titles) {
        json::object m;
        m["id"] = jsonutil::toJson(QStringLiteral("m%1").arg(++n));
        m["title"] = jsonutil::toJson(t);
        m["command"] = nullptr;
        m["content"] = json::object{};
        content.push_back(std::move(m));
    }
    json::object page;
    page["content"] = std::move(content);
    return page;
}

inline json::value counters(qint64 litigation412) {
    json::object o;
    o["disposal"] = litigation412;
    o["litigation412"] = litigation412;
    return o;
}

// Answers every home request for organisation `id` with the given earnings.
inline void answerAll(PlatformServer &server, const QString &id = QStringLiteral("c1"), double month = 1234.5,
                      double total = 98765.25) {
    server.replyEnvelope("POST", kMessages, messagesPage({QStringLiteral("通知一"), QStringLiteral("通知二")}));
    server.replyEnvelope("GET", kBanners,
                         testsupport::parseQuotedJson("[{'fileId':'f1','articleAddress':'https://example.com/a'},"
                                    "{'fileId':'f2','articleAddress':'12345'}]"));
    server.replyEnvelope("GET", kScrollPanel, testsupport::parseQuotedJson("[{'content':'某律所刚刚承接了 30 件案件'}]"));
    server.replyEnvelope("POST", kInformation, testsupport::parseQuotedJson("[{'id':'n1','title':'新闻一'},{'id':'n2','title':'新闻二'}]"));
    server.replyEnvelope("GET", monthPath(id), month);
    server.replyEnvelope("GET", totalPath(id), total);
    server.replyEnvelope("GET", countersPath(id), counters(3));
    server.replyEnvelope("GET", statsPath(id), testsupport::parseQuotedJson("{'waitReceive':2,'mediation':5,'division':1,'end':9}"));
}

// "METHOD path" of every request that arrived, sorted.
inline QStringList requestLines(const PlatformServer &server) {
    QStringList out;
    for (const RecordedRequest &r : server.requests())
        out.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path);
    out.sort();
    return out;
}

} // namespace homefixture
