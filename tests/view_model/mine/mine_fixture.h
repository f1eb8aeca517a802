/*
 * Supplies the request paths, sample users and organisations, and the steps that put the
 * application's shared models into a known state before a test. UserModel and CompanySelectModel
 * are process-wide instances, so what signIn and belongTo set stays in force until something
 * changes it again. The usual path is to sign in or choose organisations, let a model send its
 * requests to the given PlatformServer, and then read them back with sentTo.
 */
#pragma once
// What the personal centre's tests share: the platform paths, a signed-in user, organisations of
// each kind, and running a model's task to its end.
#include "manager/storage_manager.h"
#include "model/entity/company.h"
#include "model/entity/user_info.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "util/json.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/user_model.h"

#include <QtTest>

namespace minefixture {

// Tests use these paths both to register replies and to filter the recorded requests, so a path
// has to equal the requested one exactly.
inline const QString kProfile = QStringLiteral("/user-service/employeeI/getEmployeeInfo");
inline const QString kUpdateProfile = QStringLiteral("/user-service/employeeI/updateEmployeeInfo");
inline const QString kCertification = QStringLiteral("/user-service/certification/getByEmployee");
inline const QString kAddCertification = QStringLiteral("/user-service/certification/addCertification");
inline const QString kUpload = QStringLiteral("/file-service/file/upload");
inline const QString kMultiUpload = QStringLiteral("/file-service/file/multiUpload");
inline const QString kQuestionnaire = QStringLiteral("/user-service/questionnaire/getQuestionnaireById/1");
inline const QString kSubmitQuestionnaire = QStringLiteral("/user-service/questionnaire/submit");
inline const QString kHelp = QStringLiteral("/user-service/help/getAllHelp");
inline const QString kSuggestions = QStringLiteral("/user-service/suggestion/getByPage");
inline const QString kSaveSuggestion = QStringLiteral("/user-service/suggestion/save");
inline const QString kIncome = QStringLiteral("/order-service/repaymentInfo/sumByApplierId");
inline const QString kCompanies = QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg");
inline const QString kCaseIndexPush = QStringLiteral("/order-service/caseIndexReport/caseIndexReportPush");

// Takes JSON with single quotes, so a literal such as {'status':'1'} needs no escapes in C++
// source.
inline json::value js(const char *quoted) { return testsupport::parseQuotedJson(quoted); }

// Returns a fresh value each time, so a test can change a field before signing in without
// affecting others.
inline UserInfo demoUser() {
    UserInfo u;
    u.id = QStringLiteral("u1");
    u.accessToken = QStringLiteral("token-1");
    u.employeeName = QStringLiteral("张三");
    u.mobile = QStringLiteral("13800138000");
    u.headImgUrl = QStringLiteral("avatar-1");
    u.description = QStringLiteral("专注金融债权");
    u.orderReceivingStatus = QStringLiteral("1");
    u.practiceYear = QStringLiteral("1");
    u.serviceAreas = QStringLiteral("330106");
    u.serviceAreasName = QStringLiteral("西湖区");
    u.role = QStringLiteral("-1");
    return u;
}

// The profile reply for a user (what refreshUser copies onto the stored user).
inline json::object profileJson(const UserInfo &u) {
    // Starts from everything toJson writes and removes the token, so the profile reply never
    // carries one.
    json::object o = u.toJson();
    o.erase("accessToken");
    return o;
}

// Signs the user in (store and application model), and lets the platform answer his profile.
inline void signIn(PlatformServer &server, const UserInfo &u = demoUser()) {
    // The route is set before the user is saved, so a profile request set off by the save already
    // finds its answer.
    server.replyEnvelope("GET", kProfile, profileJson(u));
    // Blocks in a local event loop until the save has finished, which lets plain test code call
    // this without being a coroutine.
    QCoro::waitFor(UserModel::instance().saveUser(u));
}

// An empty name is replaced by one made from the id: company("c1", "2") is called 机构c1.
inline Company company(const QString &id, const QString &type, const QString &role = QStringLiteral("-1"),
                       const QString &name = {}) {
    Company c;
    c.id = id;
    c.companyName = name.isEmpty() ? QStringLiteral("机构") + id : name;
    c.businessType = type;
    c.role = role;
    return c;
}

// Makes `companies` the user's organisations with the first selected (none for an empty list).
inline void belongTo(const QList<Company> &companies, bool notify = false) {
    auto &model = CompanySelectModel::instance();
    // The reset comes first to drop what an earlier test selected. With an empty list it is also
    // what leaves no organisation selected.
    model.reset();
    model.setSelectedCompanies(companies, notify);
    // first() must not be called on an empty list, hence the guard.
    if (!companies.isEmpty())
        model.upSelectedCompany(companies.first(), notify);
}



// Returns copies in the order of arrival, so the result stays as it was when the server records or
// clears requests later.
inline QList<RecordedRequest> sentTo(const PlatformServer &s, const QString &path) {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : s.requests())
        if (r.path == path)
            out.append(r);
    return out;
}

} // namespace minefixture
