// Organisation services: the user's organisations, profiles and editing, members and roles, join
// and creation applications, the organisation search (signed in and not) and the region trees.
#include "config/build_config.h"
#include "manager/sp_helper.h"
#include "manager/storage_manager.h"
#include "net/service/address_service.h"
#include "net/service/open_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// Serialised JSON keeps a text value's quotes, so an id returned as text is expected as "\"j1\""
// while a null reply reads "null". That lets a row tell the text "5" from the number 5.
QString dataText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }
// This is the status of the HTTP exchange, not the code inside the envelope. Calls that hand back
// the whole response are expected to give "200" even when their data is null.
QString status(const HttpResponse &r) { return QString::number(r.statusCode); }

// One source for both sides of the creation row: the call sends this value and the expected body
// is serialised from it. The row therefore proves that the service posts exactly what toJson()
// gives, but it cannot notice a wrong key within toJson() itself.
CompanyCreateInfo createInfo() {
    CompanyCreateInfo info;
    info.socialCreditCode = QStringLiteral("91330100MA2");
    info.companyName = QStringLiteral("某某调解中心");
    info.companyType = CompanyType::mediation;
    return info;
}

// The rows are built once, on the first call, and kept until the process ends. calls_data()
// registers indexes and calls() looks them up again, so both must see the same rows in the same
// order, and the returned reference must stay valid between them.
const std::vector<Row> &table() {
    static const std::vector<Row> cases = [] {
        // Taken from the build's configuration rather than written out, so the expected bodies
        // follow whatever name the tests are built with.
        const QByteArray app = buildConfig().appName.toUtf8();
        // Gives back a callable instead of starting the search, because a request may only go out
        // once run() has set the row's reply. The text is captured by value since the callable
        // outlives this builder. The page is fixed at 2, which must agree with pageNumber in
        // searchBody.
        auto search = [](std::optional<QString> text) {
            return [text] {
                // The summary is the size followed by the first id, as in "1 o1". An empty list
                // gives just "0", and the check for it keeps l[0] from being read when there is no
                // element.
                return show(addressService().getOrganizationData(text, 2), [](const QList<OrganizationItem> &l) {
                    return count(l) + (l.isEmpty() ? "" : " " + l[0].id);
                });
            };
        };
        // The same search through the service that needs no sign-in, fixed at page 1 to agree with
        // openBody. Only the number of results is compared.
        auto openSearch = [](std::optional<QString> text) {
            return [text] {
                return show(openService().getOrganizationDataWithOutLogin(text, 1), count<QList<OrganizationItem>>);
            };
        };
        // Written with single quotes, which j() turns into double quotes in each row. The body is
        // compared byte for byte, so key order and the lack of spaces matter as much as the
        // values.
        static const QByteArray searchBody =
            "{'pageNumber':2,'pageSize':20,'searchExample':{'appName':'" + app + "','companyCondition':'调解'}}";
        // A search without text still sends its condition, as a JSON null; leaving the key out
        // would fail the comparison.
        static const QByteArray openBody =
            "{'pageNumber':1,'pageSize':20,'searchExample':{'appName':'" + app + "','companyCondition':null}}";
        // Shared by the two lists of the user's own applications, to join and to create, which
        // send nothing but the application's name.
        static const QByteArray appBody = "{'appName':'" + app + "'}";
        // The address book is called without an argument, and the missing keyword is expected as
        // an explicit null.
        static const QByteArray bookBody = "{'appName':'" + app + "','searchName':null}";
        // Already proper JSON with double quotes. Its row still passes it through j(), which
        // replaces single quotes only.
        static const QByteArray createBody = jsonutil::serialize(createInfo().toJson());
        // Paths in the table leave out the server's base path, because checkRequest() puts it in
        // front before comparing.
        const char *searchPath = "/user-service/companyI/searchInfoPageByCondition";
        const char *openPath = "/open-api/companyInfo/searchInfoPageByConditionWithOutLogin";
        // Takes the parameters by value so that the callable owns them. The rows name fields with
        // designated initialisers, which must follow the order of declaration in the struct. They
        // also pin the rules for what is left out: an unset description is absent, an unset id is
        // sent as null, areas without names add serviceAreasName as null, and names without areas
        // are dropped, leaving {'id':null}.
        auto edit = [](EditOrganizationParams p) {
            return [p] { return show(addressService().editOrganization(p), [](const Company &c) { return c.id; }); };
        };
        const char *editPath = "/user-service/companyI/companyEditApp";
        // Unlike the list of the user's organisations, where null data counts as an empty list, a
        // region tree with null data is expected to fail with a TypeError.
        auto tree = [] { return show(addressService().getAddressData(), count<QList<AddressInfo>>); };
        // Keeps three endings apart: the id, "-" for an application that has no id, and "none" for
        // no application. Null, a list and a plain text as data are all expected to end as "none"
        // rather than as a type error.
        auto underReview = [] {
            return show(addressService().getCompanyCreateRecordUnderReview(),
                        [](const std::optional<CompanyReviewInfoDetail> &d) { return d ? d->id.value_or("-") : QStringLiteral("none"); });
        };
        const char *reviewPath = "/user-service/todoCompany/getTodoCompanyByPhone";
        // Null data is an error here too, so a caller can tell it from an organisation with no
        // pending applications.
        auto newApply = [] { return show(addressService().getNewApplyData(QStringLiteral("c1")), count<QList<EmpApplyItem>>); };
        const char *newApplyPath = "/user-service/employeeAppI/getTodoEmpByComId";
        // Each row gives its name, the call, the reply, the expected summary or error text, and
        // the request. Rows that end in TypeError still check the request, since it was sent
        // before the reply could be found unusable. Mind the two flags: hidePhoneChange(true)
        // sends isHideMobile=1, but setAdmin(true) sends isAdmin=0 and is the revoking call.
        return std::vector<Row>{
            {"my organisations", [] { return show(addressService().getMyCompanyData(), count<QList<Company>>); },
             data("[{'id':'c1'},{'id':'c2'}]"), "2",
             Wire{"GET", "/user-service/companyI/getLoginUserFirmAndMediationOrg", std::nullopt, {}}},
            {"my organisations null data",
             [] { return show(addressService().getMyCompanyData(), count<QList<Company>>); }, data("null"), "0",
             Wire{"GET", "/user-service/companyI/getLoginUserFirmAndMediationOrg", std::nullopt, {}}},
            {"my organisations text element",
             [] { return show(addressService().getMyCompanyData(), count<QList<Company>>); },
             data("[{'id':'c1'},'c2']"), "TypeError",
             Wire{"GET", "/user-service/companyI/getLoginUserFirmAndMediationOrg", std::nullopt, {}}},
            {"organisation profile",
             [] {
                 // The id holds characters that matter in a query. The space must go out as "+"
                 // and the ampersand as "%26", giving "c+1%26x"; a bare ampersand would end the
                 // value and begin another parameter.
                 return show(addressService().getCompanyInfo(QStringLiteral("c 1&x")),
                             [](const Company &c) { return c.id; });
             },
             data("{'id':'c1'}"), "c1",
             Wire{"POST", "/user-service/todoCompany/searchCreateCompanyInfoById", "companyId=c+1%26x", {}}},
            {"organisation profile null data",
             [] {
                 // A profile has no empty form to fall back on, so null data must fail instead of
                 // completing with a blank Company.
                 return show(addressService().getCompanyInfo(QStringLiteral("c1")),
                             [](const Company &c) { return c.id; });
             },
             data("null"), "TypeError",
             Wire{"POST", "/user-service/todoCompany/searchCreateCompanyInfoById", "companyId=c1", {}}},
            {"edit with id and description only",
             edit({.companyDescription = QStringLiteral("简介"), .id = QStringLiteral("c1")}), data("{'id':'c1'}"),
             "c1", Wire{"POST", editPath, std::nullopt, j("{'id':'c1','companyDescription':'简介'}")}},
            {"edit with areas but no area names",
             edit({.id = QStringLiteral("c1"),
                   .nickName = QStringLiteral("简称"),
                   .serviceAreas = QStringLiteral("33,3301")}),
             data("{'id':'c1'}"), "c1",
             Wire{"POST", editPath, std::nullopt,
                  j("{'id':'c1','nickName':'简称','serviceAreas':'33,3301','serviceAreasName':null}")}},
            {"edit with area names but no areas",
             edit({.id = std::nullopt, .serviceAreasName = QStringLiteral("浙江")}), data("{'id':'c1'}"), "c1",
             Wire{"POST", editPath, std::nullopt, j("{'id':null}")}},
            {"hide members' numbers",
             [] { return show(addressService().hidePhoneChange(QStringLiteral("c1"), true), dataText); }, data("true"),
             "true", Wire{"POST", "/user-service/companyI/updateIsHideMobile", "isHideMobile=1&companyId=c1", {}}},
            {"show members' numbers",
             [] { return show(addressService().hidePhoneChange(QStringLiteral("c1"), false), dataText); }, data("null"),
             "null", Wire{"POST", "/user-service/companyI/updateIsHideMobile", "isHideMobile=0&companyId=c1", {}}},
            {"organisation search", search(QStringLiteral("调解")), data("{'content':[{'id':'o1'}]}"), "1 o1",
             Wire{"POST", searchPath, std::nullopt, j(searchBody)}},
            {"organisation search null data", search(QStringLiteral("调解")), data("null"), "0",
             Wire{"POST", searchPath, std::nullopt, j(searchBody)}},
            {"organisation search null content", search(QStringLiteral("调解")), data("{'content':null}"), "0",
             Wire{"POST", searchPath, std::nullopt, j(searchBody)}},
            {"organisation search list data", search(QStringLiteral("调解")), data("[]"), "TypeError",
             Wire{"POST", searchPath, std::nullopt, j(searchBody)}},
            {"open organisation search", openSearch(std::nullopt), data("{'content':[{'id':'o1'},{'id':'o2'}]}"), "2",
             Wire{"POST", openPath, std::nullopt, j(openBody)}},
            {"open organisation search null data", openSearch(std::nullopt), data("null"), "0",
             Wire{"POST", openPath, std::nullopt, j(openBody)}},
            {"open organisation search text data", openSearch(std::nullopt), data("'x'"), "TypeError",
             Wire{"POST", openPath, std::nullopt, j(openBody)}},
            {"region tree", tree, data("[{'id':'33','text':'浙江','nodes':[]}]"), "1",
             Wire{"GET", "/user-service/area/getAreaTree", std::nullopt, {}}},
            {"region tree null data", tree, data("null"), "TypeError",
             Wire{"GET", "/user-service/area/getAreaTree", std::nullopt, {}}},
            {"reduced region tree map data",
             [] { return show(addressService().getSimpleAddressData(), count<QList<AddressInfo>>); }, data("{}"),
             "TypeError", Wire{"GET", "/user-service/area/getSimpleAreaTree", std::nullopt, {}}},
            {"address book without keyword",
             [] { return show(addressService().getAddressListSearchData(), count<QList<AddressListItem>>); },
             data("[{'companyId':'c1','company':{'id':'c1'}}]"), "1",
             Wire{"POST", "/user-service/employeeAppI/getAppEmployeeCompanyList", std::nullopt, j(bookBody)}},
            {"members",
             [] { return show(addressService().getEmployeeList(QStringLiteral("c1")), count<QList<CompanyMember>>); },
             data("[{'employeeId':'e1','employeeName':'甲'}]"), "1",
             Wire{"GET", "/user-service/employeeCompanyI/getAllEmployeeByCompanyId", "companyId=c1", {}}},
            {"new applications count",
             [] { return show(addressService().getApplyNum(QStringLiteral("c1")), dataText); }, data("5"), "5",
             Wire{"POST", "/user-service/employeeAppI/countNewEmployee", "companyId=c1", {}}},
            {"pending applications", newApply, data("[{'id':'a1'}]"), "1",
             Wire{"POST", newApplyPath, "companyId=c1", {}}},
            {"pending applications null data", newApply, data("null"), "TypeError",
             Wire{"POST", newApplyPath, "companyId=c1", {}}},
            {"reject application",
             [] {
                 // The remark is sent as percent-encoded UTF-8: four characters of three bytes
                 // each, hence twelve escapes, with the first character becoming %E8%B5%84.
                 return finished(addressService().handleApply(QStringLiteral("a1"), QStringLiteral("2"),
                                                              QStringLiteral("资料不全")));
             },
             data("null"), "done",
             Wire{"POST",
                  "/user-service/todoEmployeeAppI/todoApproveEmployee",
                  "id=a1&approveStatus=2&approveRemark=%E8%B5%84%E6%96%99%E4%B8%8D%E5%85%A8",
                  {}}},
            {"approve application without remark",
             [] {
                 // A missing remark is not left out: its key goes out bare, without "=", which
                 // differs on the wire from an empty value written "approveRemark=".
                 return finished(addressService().handleApply(QStringLiteral("a1"), QStringLiteral("1"), std::nullopt));
             },
             data("null"), "done",
             Wire{"POST",
                  "/user-service/todoEmployeeAppI/todoApproveEmployee",
                  "id=a1&approveStatus=1&approveRemark",
                  {}}},
            {"approve application refused",
             [] {
                 // The reply is an envelope with code 500, so the awaited task throws and
                 // finished() never gets to "done". failureText() then yields the platform's own
                 // message after "NotSuccess: ".
                 return finished(addressService().handleApply(QStringLiteral("a1"), QStringLiteral("1"), std::nullopt));
             },
             refused("已处理"), "NotSuccess: 已处理",
             Wire{"POST",
                  "/user-service/todoEmployeeAppI/todoApproveEmployee",
                  "id=a1&approveStatus=1&approveRemark",
                  {}}},
            {"apply to join", [] { return show(addressService().applyJoinCompany(QStringLiteral("c1")), dataText); },
             data("'j1'"), "\"j1\"", Wire{"POST", "/user-service/todoEmployeeAppI/saveApplyInfo", "companyId=c1", {}}},
            {"withdraw join application",
             [] { return show(addressService().cancelApplyJoinCompany(QStringLiteral("j1")), dataText); }, data("null"),
             "null", Wire{"POST", "/user-service/todoemployeeI/updateStatus", "id=j1&status=8", {}}},
            {"withdraw join application without id",
             [] { return show(addressService().cancelApplyJoinCompany(std::nullopt), dataText); }, data("null"), "null",
             Wire{"POST", "/user-service/todoemployeeI/updateStatus", "id&status=8", {}}},
            {"own join applications",
             [] { return show(addressService().getApplyJoinRecord(), count<QList<CompanyReviewInfo>>); },
             data("[{'joinId':'j1'}]"), "1",
             Wire{"POST", "/user-service/employeeAppI/searchSelfAllApplyEmployeeCompanyList", std::nullopt,
                  j(appBody)}},
            {"join application detail",
             [] {
                 // Here the id is a segment of the path, so no query is expected at all. A reply
                 // without companyId would show as "-" and fail the row.
                 return show(addressService().getCompanyJoinReviewDetail(QStringLiteral("j1")),
                             [](const CompanyJoinReviewInfoDetail &d) { return d.companyId.value_or("-"); });
             },
             data("{'companyId':'c1'}"), "c1", Wire{"GET", "/user-service/employeeAppI/getById/j1", std::nullopt, {}}},
            {"leave organisation", [] { return show(addressService().applyResign(QStringLiteral("ec1")), status); },
             data("null"), "200", Wire{"POST", "/user-service/employeeAppI/leaveAndDelete", "ecId=ec1", {}}},
            {"revoke administrator",
             [] { return show(addressService().setAdmin(QStringLiteral("ec1"), true), status); }, data("null"), "200",
             Wire{"POST", "/user-service/employeeAppI/setAdmin", "ecId=ec1&isAdmin=0", {}}},
            {"appoint administrator",
             [] { return show(addressService().setAdmin(QStringLiteral("ec1"), false), status); }, data("null"), "200",
             Wire{"POST", "/user-service/employeeAppI/setAdmin", "ecId=ec1&isAdmin=1", {}}},
            {"create organisation", [] { return show(addressService().createOrganization(createInfo()), dataText); },
             data("'t1'"), "\"t1\"", Wire{"POST", "/user-service/todoCompany/saveInfo", std::nullopt, j(createBody)}},
            {"credit code already used",
             [] { return show(addressService().checkCompanyIsCreated(QStringLiteral("91330100MA2")), dataText); },
             data("true"), "true",
             Wire{"GET", "/user-service/todoCompany/checkDuplicate/91330100MA2", std::nullopt, {}}},
            {"own creation applications",
             [] { return show(addressService().getCreateRecord(), count<QList<CompanyReviewInfo>>); }, data("{}"), "0",
             Wire{"POST", "/user-service/todoCompany/searchSelfAllCreateCompanyList", std::nullopt, j(appBody)}},
            {"creation application detail",
             [] {
                 // Reads a single creation application by its id in the path, in the same form as
                 // the join application above.
                 return show(addressService().getCompanyReviewDetail(QStringLiteral("t1")),
                             [](const CompanyReviewInfoDetail &d) { return d.id.value_or("-"); });
             },
             data("{'id':'t1'}"), "t1", Wire{"GET", "/user-service/todoCompany/findById/t1", std::nullopt, {}}},
            {"creation application detail without id sends nothing",
             [] {
                 // An id that belongs in the path cannot be missing, so the call must fail before
                 // anything is sent, and the row's empty reply is never used. Compare the
                 // withdrawal of a join application, where a missing id is a query parameter and
                 // goes out as a bare "id".
                 return show(addressService().getCompanyReviewDetail(std::nullopt),
                             [](const CompanyReviewInfoDetail &d) { return d.id.value_or("-"); });
             },
             {},
             "InvalidId",
             nothingSent()},
            {"application under review", underReview, data("{'id':'t1'}"), "t1",
             Wire{"GET", reviewPath, std::nullopt, {}}},
            {"no application under review", underReview, data("null"), "none",
             Wire{"GET", reviewPath, std::nullopt, {}}},
            {"application under review as list", underReview, data("[{'id':'t1'}]"), "none",
             Wire{"GET", reviewPath, std::nullopt, {}}},
            {"application under review as text", underReview, data("'t1'"), "none",
             Wire{"GET", reviewPath, std::nullopt, {}}},
            {"withdraw creation application",
             [] { return show(addressService().cancelCreateCompany(QStringLiteral("t1")), dataText); }, data("null"),
             "null", Wire{"POST", "/user-service/todoCompany/updateStatus", "id=t1&status=3", {}}},
        };
    }();
    return cases;
}
} // namespace

// All tests share one platform, and run() clears its routes and recorded requests first, so rows
// do not depend on each other's traffic. The stored user does outlast a row, which is why the test
// that needs one clears it before and after.
class TestAddressService : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the tests and skips them all if a check in it fails, so they
    // can rely on both the platform and the session store.
    void initTestCase() {
        _platform = std::make_unique<Platform>();
        QVERIFY(testsupport::startSessionStore());
    }

    // Only the index travels through QtTest's data table. The row itself, with its callable and
    // reply, stays in table().
    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        // A failed check inside run() returns from run() alone. Nothing follows here, so the
        // result needs no further look.
        _platform->run(table()[size_t(row)]);
    }

    // The own regions are those of the stored user; without one nothing is sent.
    void ownRegionsOfTheStoredUser() {
        // The call takes no id: the service has to find the user itself, so the same callable
        // gives different requests before and after a user is saved.
        auto ownArea = [] { return show(addressService().getOwnArea(), count<QList<AddressInfo>>); };
        // Starts from a known state, whatever was stored before. Clearing is a task, so it must
        // have finished before the call reads the user.
        QVERIFY(testsupport::runTask(SpHelper::clearUser()).finished);
        _platform->run({"no user", ownArea, {}, "InvalidId", nothingSent()});
        // The failed check ended only run(). Without this return the test would carry on and bury
        // the first failure under later ones.
        if (QTest::currentTestFailed())
            return;

        UserInfo user;
        // The slash is deliberate: the id must stay one path segment, so "u/7" is expected as
        // "u%2F7". Sent as it stands, it would split into two segments and name another route.
        user.id = QStringLiteral("u/7");
        user.mobile = QStringLiteral("13800000000");
        QVERIFY(testsupport::runTask(SpHelper::saveUser(user)).finished);
        // Confirms that the id was stored unchanged, so that a mismatch in the request below
        // points to the service and not to the store.
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u/7"));
        _platform->run({"stored user", ownArea, data("[{'id':'33'}]"), "1",
                        Wire{"GET", "/user-service/area/findAreaByEmployeeId/u%2F7", std::nullopt, {}}});
        // Leaves no user behind for the tests that run afterwards.
        QVERIFY(testsupport::runTask(SpHelper::clearUser()).finished);
    }

    // Two searches in flight at once each complete with their own reply.
    void overlappingSearchesKeepTheirReplies() {
        // Holds the pointer, not a copy of the text, which is enough because both conditions are
        // string literals.
        const auto search = [](const char *condition) {
            return [condition] {
                // Lists every id rather than a count, so a result shows which reply it came from.
                return show(
                    addressService().getOrganizationData(QString::fromLatin1(condition), 1),
                    [](const QList<OrganizationItem> &l) { return list(l, [](const auto &o) { return t(o.id); }); });
            };
        };
        // Both searches post to the same path, so only the body tells them apart: the one
        // containing "slow" gets the reply with s, the other gets f and g. The calls overlap and
        // are answered out of order, so a service that mixed up its pending calls would not give
        // "[s]" for the first and "[f,g]" for the second.
        _platform->checkOverlapping({"POST", "/user-service/companyI/searchInfoPageByCondition",
                                     testsupport::bodyContains("slow"), data("{'content':[{'id':'s'}]}"),
                                     data("{'content':[{'id':'f'},{'id':'g'}]}")},
                                    search("slow"), search("fast"), "[s]", "[f,g]");
    }

private:
    // Empty until initTestCase() fills it, then kept for all tests until the test object is
    // destroyed.
    std::unique_ptr<Platform> _platform;
};

// Supplies main() with a core application and no GUI, which gives the network calls and coroutines
// an event loop. The moc file is included after it because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestAddressService)
#include "tst_address_service.moc"
