/*
 * Builds the JSON answers for one case and puts them behind their routes with install(); sentTo()
 * then picks from the server's log what was asked. The case record is read through a pointer at
 * each request, while the history and the documents are built once during install(). A test can
 * therefore change the case between two requests by editing its own object, but not the other two
 * answers.
 */
#pragma once
// A litigation case as the platform answers it, with its status history and case-file documents,
// served by the loopback platform for the case-page tests.
#include "support/platform_server.h"

#include <QString>

namespace litigationcase {

inline const QString kCaseInfo = QStringLiteral("/order-service/orderCase/findByCaseId/*");
inline const QString kTimeline = QStringLiteral("/order-service/caseLog/getTimeline/*");
inline const QString kDocuments = QStringLiteral("/order-service/evidenceCatalog/caseFindRootAndDetail/*");
inline const QString kStartExecution = QStringLiteral("/order-service/assetExecution/startExecution/*");

// The parameters set only caseId and caseStage. Any other field has to be changed in the returned
// object.
inline json::object caseRecord(const char *caseId = "c1", const char *stage = "440") {
    // The second debtor has a name and a sex only, so readers of the list meet an entry without
    // birthday, card number or phone. sueAmount is a number, whereas the values in detailEleInfos
    // are strings.
    return json::object{{"caseId", caseId},
                        {"caseNo", "(2026)浙0106民初1234号"},
                        {"assetPkgId", "pkg-1"},
                        {"projectEvidenceId", "pe-1"},
                        {"creditorName", "招商银行股份有限公司"},
                        {"debtorName", "王五"},
                        {"caseStage", stage},
                        {"sueAmount", 300},
                        {"contractFileId", "demo-judgment"},
                        {"isReviewing", false},
                        {"isComplete", false},
                        {"startExecution", false},
                        {"isOver", false},
                        {"closeCaseStatus", "0"},
                        {"creditorAddress", "杭州市西湖区杭大路23号"},
                        {"creditorLegalPerson", "陈建国"},
                        {"debtorDtoList", json::array{json::object{{"debtorName", "王五"}, {"debtorSex", "1"},
                                                                   {"debtorBirthday", "1985-03-12 00:00:00"},
                                                                   {"debtorIdCard", "330106198503121234"},
                                                                   {"debtorPhone", "13900001111"}},
                                                      json::object{{"debtorName", "李秀英"}, {"debtorSex", "2"}}}},
                        {"guaranteeCompanyName", "杭州恒信融资担保有限公司"},
                        {"detailEleInfos", json::object{{"借款本金", "50000.00"}, {"担保日期", "2023-05-10"},
                                                        {"担保方式", "连带"}, {"债务人职业", "个体"}}}};
}

// The first entry is reviewed and has a review date; the second has review status "0" and no date
// key at all.
inline json::array timeline() {
    return json::array{json::object{{"operateCode", "421"}, {"operator", "李律师"}, {"createTime", "2026-01-02 10:00:00"},
                                    {"caseReviewStatus", "1"}, {"caseReviewDate", "2026-01-03 09:00:00"}},
                       json::object{{"operateCode", "412"}, {"operator", "李律师"}, {"createTime", "2026-01-05 10:00:00"},
                                    {"caseReviewStatus", "0"}}};
}

// Group g2 has no evidenceDetails key, and d3 has no need key, so both absences are covered. The
// three documents are spread over g1 and g3.
inline json::array documents() {
    return json::array{
        json::object{{"id", "g1"}, {"name", "立案材料"},
                     {"evidenceDetails", json::array{json::object{{"id", "d1"}, {"name", "起诉状"}, {"need", "1"}},
                                                     json::object{{"id", "d2"}, {"name", "证据目录"}, {"need", "1"}}}}},
        json::object{{"id", "g2"}, {"name", "空组"}},
        json::object{{"id", "g3"}, {"name", "执行材料"},
                     {"evidenceDetails", json::array{json::object{{"id", "d3"}, {"name", "执行申请书"}}}}}};
}

// The requests whose path begins with the route's path (without its "*").
inline QList<RecordedRequest> sentTo(const PlatformServer &s, const QString &route) {
    QList<RecordedRequest> out;
    const QString prefix = route.endsWith(u'*') ? route.chopped(1) : route;
    for (const RecordedRequest &r : s.requests())
        if (r.path.startsWith(prefix))
            out.append(r);
    return out;
}

// Serves the case, its history and its documents; the record is read from `record` at each request.
inline void install(PlatformServer &s, const json::object *record) {
    // The lambda keeps the pointer, not a copy. The record must not be null and has to outlive
    // every request to this route.
    s.setHandler("GET", kCaseInfo, [record](const RecordedRequest &) { return PlatformReply::envelope(*record); });
    s.replyEnvelope("GET", kTimeline, timeline());
    s.replyEnvelope("GET", kDocuments, documents());
    // Answers with success but leaves the record alone: startExecution stays false in the case
    // until the test sets it.
    s.replyEnvelope("PUT", kStartExecution, nullptr);
}

} // namespace litigationcase
