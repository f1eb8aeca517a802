/*
 * Builds companies, a stored user and canned platform replies, so that a test can set up its state
 * in a few calls. freshStore writes the local side, while installLists and memberComplete register
 * replies on the PlatformServer they are given. Those two answer the same three GET paths with
 * different content, so a test that uses both must mind their order. The default company id "law"
 * links lawFirm() to the bank account in memberComplete.
 */
#pragma once
// What the case-tab tests share: a fresh store with a signed-in user's mobile number, organisations
// of each type, and the lists' platform answers.
#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "manager/sp_helper.h"
#include "view_model/base/company_select_model.h"

#include <QtTest>

namespace casefixture {

// Without a name the company is called 机构 plus its id, so lawFirm() gives 机构law. A name that is
// passed but empty is kept as empty.
inline Company company(const QString &id, const QString &type, const std::optional<QString> &name = std::nullopt) {
    Company c;
    c.id = id;
    c.companyName = name ? *name : QStringLiteral("机构") + id;
    c.businessType = type;
    c.role = QStringLiteral("-1");
    return c;
}
// The three helpers differ only in default id and businessType; pass other ids when a test needs
// two companies of one type.
inline Company lawFirm(const QString &id = QStringLiteral("law")) { return company(id, QStringLiteral("2")); }
inline Company mediation(const QString &id = QStringLiteral("med")) { return company(id, QStringLiteral("1")); }
inline Company external(const QString &id = QStringLiteral("ext")) { return company(id, QStringLiteral("4.1")); }

// A fresh store holding a user with this mobile number (and these profile fields).
inline void freshStore(const json::object &user = {}) {
    // The manager is reset before its file is removed, so that neither memory nor disk carries
    // values over from the previous test.
    StorageManager::resetForTesting();
    QFile::remove(StorageManager::storePath());
    // QVERIFY returns from this helper only: the test is marked as failed, but its caller runs on.
    QVERIFY(testsupport::startSessionStore());
    json::object u{{"id", "u1"}, {"mobile", "13800000001"}, {"employeeName", "张三"}};
    // Passed fields win over the defaults: {"mobile", "139"} replaces the number above, and a new
    // key is added.
    for (const auto &kv : user)
        u[kv.key()] = kv.value();
    // Written with putObject, not SpHelper::saveUser, and without an accessToken unless the caller
    // passes one.
    QVERIFY(QCoro::waitFor(StorageManager::putObject(SpHelper::kUser, u)));
}

// A bank account as the platform lists it; type "1" is the user's own.
inline json::object bankCard(const char *id, const char *type, const char *companyId = nullptr) {
    json::object o{{"id", id},           {"type", type},          {"employeeId", "u1"},
                   {"bankAccountName", "张三"}, {"bankName", "招商银行"}, {"bankCardNo", "6225880012345678"}};
    // With no company the key is absent, not null.
    if (companyId)
        o["companyId"] = companyId;
    return o;
}

// A law firm member with all three in place: no receive-order notice.
inline void memberComplete(PlatformServer &s, const char *companyId = "law") {
    // The second account carries the company id, so companyId must equal the id of the company
    // under test; the default fits lawFirm().
    s.replyEnvelope("GET", "/user-service/bankCard/getBankCard",
                    json::array{bankCard("b1", "1"), bankCard("b3", "2", companyId)});
    s.replyEnvelope("GET", "/user-service/certification/getByEmployee", json::object{{"status", "2"}});
    // serviceAreasName is the field that the profile in installLists lacks.
    s.replyEnvelope("GET", "/user-service/employeeI/getEmployeeInfo",
                    json::object{{"id", "u1"}, {"mobile", "13800000001"}, {"serviceAreasName", "浙江省"}});
}

// The lists of every section answer with one page of a few rows; counts and filter options too.
inline void installLists(PlatformServer &s) {
    // One set of rows serves both package lists below; the amounts cover a whole and a fractional
    // number.
    const json::array packages{
        json::object{{"id", "p1"}, {"pkgName", "招商银行2024第一批"}, {"pkgSize", 12}, {"creditorName", "招商银行"},
                     {"jurisdictions", "杭州-宁波"}, {"averageDisposalAmount", 35000.0}},
        json::object{{"id", "p2"}, {"pkgName", "平安普惠2024第三批"}, {"pkgSize", 8}, {"creditorName", "平安普惠"},
                     {"jurisdictions", "温州"}, {"averageDisposalAmount", 12000.5}}};
    s.replyEnvelope("POST", "/order-service/assetPackage/condition/findPage", json::object{{"content", packages}});
    s.replyEnvelope("POST", "/order-service/peopleMediate/findPageApp", json::object{{"content", packages}});
    // Counts are keyed by process code, and 421 has null in place of a number. The codes add up to
    // 100 + 99 + 3 = 202, not to caseInfoNumber 120, so the total can't be derived from them.
    s.replyEnvelope("POST", "/order-service/assetPackage/condition",
                    json::object{{"caseInfoNumber", 120},
                                 {"processNumber", json::object{{"412", 100}, {"420", 99}, {"9999", 3}, {"421", nullptr}}},
                                 {"partyACoIdAndName", json::array{json::object{{"partyACoId", "cr1"}, {"partyACoName", "招商银行"}}}},
                                 {"areaNames", json::array{json::object{{"partyACoId", "a1"}, {"partyACoName", "杭州"}}}}});
    // Here the parts do match the total: 4 + 3 = 7.
    s.replyEnvelope("POST", "/order-service/mediate/search/findCondition",
                    json::object{{"mediateCaseNumber", 7}, {"processNumber", json::object{{"310", 4}, {"391", 3}}}});
    s.replyEnvelope("POST", "/order-service/mediate/search/findPage",
                    json::object{{"content", json::array{json::object{{"caseId", "c1"}, {"mediateId", "m1"},
                                                                      {"debtorName", "王五"}, {"mediationStatus", "310"}}}}});
    // This reply is a bare array with one row per review status, unlike the objects around it. Its
    // counts, 3 and 5, are independent of the single row the page below returns.
    s.replyEnvelope("POST", "/order-service/caseReviewRecord/search/findPageCount",
                    json::array{json::object{{"reviewStatus", "0"}, {"number", 3}},
                                json::object{{"reviewStatus", "1"}, {"number", 5}}});
    s.replyEnvelope("POST", "/order-service/caseReviewRecord/search/findPage",
                    json::object{{"content", json::array{json::object{{"id", "r1"}, {"debtorName", "李四"},
                                                                      {"caseStage", "412"}, {"reviewStatus", "0"}}}}});
    // Two elements are counted, one per process code, yet getOwner lists only the row with process
    // "0".
    s.replyEnvelope("POST", "/order-service/repaymentInfo/getConditionByOwner",
                    json::object{{"totalElements", 2}, {"processNumber", json::object{{"0", 1}, {"2", 1}}}});
    s.replyEnvelope("POST", "/order-service/repaymentInfo/getOwner",
                    json::object{{"content", json::array{json::object{{"caseId", "c9"}, {"debtorName", "赵六"},
                                                                      {"creditorName", "招商银行"}, {"process", "0"}}}}});
    // A page without rows: content is present but empty.
    s.replyEnvelope("POST", "/admin-service/vCaseInfo/app/findPage", json::object{{"content", json::array{}}});
    // From here on the user is the opposite of memberComplete: no bank accounts, null for the
    // certification and a profile without service areas.
    s.replyEnvelope("GET", "/user-service/bankCard/getBankCard", json::array{});
    s.replyEnvelope("GET", "/user-service/certification/getByEmployee", nullptr);
    s.replyEnvelope("GET", "/user-service/employeeI/getEmployeeInfo", json::object{{"id", "u1"}, {"mobile", "13800000001"}});
}
} // namespace casefixture
