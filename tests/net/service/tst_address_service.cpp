// Organisation services: the user's organisations, profiles and editing, members and roles, join
// and creation applications, the organisation search (signed in and not) and the region trees.
#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "net/service/address_service.h"
#include "net/service/open_service.h"
#include "service_case.h"
#include "support/test_env.h"
#include "manager/sp_helper.h"

#include <QtTest>

using namespace servicetest;

namespace {
QString dataText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }
QString status(const HttpResponse &r) { return QString::number(r.statusCode); }

CompanyCreateInfo createInfo() {
    CompanyCreateInfo info;
    info.socialCreditCode = QStringLiteral("91330100MA2");
    info.companyName = QStringLiteral("某某调解中心");
    info.companyType = CompanyType::mediation;
    return info;
}

const std::vector<Case> &table() {
    static const std::vector<Case> cases = [] {
        const QByteArray app = buildConfig().appName.toUtf8();
        auto search = [](std::optional<QString> text) {
            return [text] {
                return show(addressService().getOrganizationData(text, 2), [](const QList<OrganizationItem> &l) {
                    return count(l) + (l.isEmpty() ? "" : " " + l[0].id);
                });
            };
        };
        auto openSearch = [](std::optional<QString> text) {
            return [text] {
                return show(openService().getOrganizationDataWithOutLogin(text, 1), count<QList<OrganizationItem>>);
            };
        };
        static const QByteArray searchBody =
            "{'pageNumber':2,'pageSize':20,'searchExample':{'appName':'" + app + "','companyCondition':'调解'}}";
        static const QByteArray openBody =
            "{'pageNumber':1,'pageSize':20,'searchExample':{'appName':'" + app + "','companyCondition':null}}";
        static const QByteArray appBody = "{'appName':'" + app + "'}";
        static const QByteArray bookBody = "{'appName':'" + app + "','searchName':null}";
        static const QByteArray createBody = jsonutil::serialize(createInfo().toJson());
        const char *searchPath = "/user-service/companyI/searchInfoPageByCondition";
        const char *openPath = "/open-api/companyInfo/searchInfoPageByConditionWithOutLogin";
        auto edit = [](EditOrganizationParams p) {
            return [p] { return show(addressService().editOrganization(p), [](const Company &c) { return c.id; }); };
        };
        const char *editPath = "/user-service/companyI/companyEditApp";
        auto tree = [] { return show(addressService().getAddressData(), count<QList<AddressInfo>>); };
        auto underReview = [] {
            return show(addressService().getCompanyCreateRecordUnderReview(),
                        [](const std::optional<CompanyReviewInfoDetail> &d) { return d ? d->id.value_or("-") : QStringLiteral("none"); });
        };
        const char *reviewPath = "/user-service/todoCompany/getTodoCompanyByPhone";
        auto newApply = [] { return show(addressService().getNewApplyData(QStringLiteral("c1")), count<QList<EmpApplyItem>>); };
        const char *newApplyPath = "/user-service/employeeAppI/getTodoEmpByComId";
        return std::vector<Case>{
            {"my organisations", [] { return show(addressService().getMyCompanyData(), count<QList<Company>>); },
             env("[{'id':'c1'},{'id':'c2'}]"), "GET", "/user-service/companyI/getLoginUserFirmAndMediationOrg", "-", "", "ok 2"},
            {"my organisations null data", [] { return show(addressService().getMyCompanyData(), count<QList<Company>>); },
             env("null"), "GET", "/user-service/companyI/getLoginUserFirmAndMediationOrg", "-", "", "ok 0"},
            {"my organisations text element", [] { return show(addressService().getMyCompanyData(), count<QList<Company>>); },
             env("[{'id':'c1'},'c2']"), "GET", "/user-service/companyI/getLoginUserFirmAndMediationOrg", "-", "", "error type"},
            {"organisation profile",
             [] { return show(addressService().getCompanyInfo(QStringLiteral("c 1&x")), [](const Company &c) { return c.id; }); },
             env("{'id':'c1'}"), "POST", "/user-service/todoCompany/searchCreateCompanyInfoById", "companyId=c+1%26x", "",
             "ok c1"},
            {"organisation profile null data",
             [] { return show(addressService().getCompanyInfo(QStringLiteral("c1")), [](const Company &c) { return c.id; }); },
             env("null"), "POST", "/user-service/todoCompany/searchCreateCompanyInfoById", "companyId=c1", "", "error type"},
            {"edit with id and description only", edit({.companyDescription = QStringLiteral("简介"), .id = QStringLiteral("c1")}),
             env("{'id':'c1'}"), "POST", editPath, "-", "{'id':'c1','companyDescription':'简介'}", "ok c1"},
            {"edit with areas but no area names",
             edit({.id = QStringLiteral("c1"), .nickName = QStringLiteral("简称"), .serviceAreas = QStringLiteral("33,3301")}),
             env("{'id':'c1'}"), "POST", editPath, "-",
             "{'id':'c1','nickName':'简称','serviceAreas':'33,3301','serviceAreasName':null}", "ok c1"},
            {"edit with area names but no areas", edit({.id = std::nullopt, .serviceAreasName = QStringLiteral("浙江")}),
             env("{'id':'c1'}"), "POST", editPath, "-", "{'id':null}", "ok c1"},
            {"hide members' numbers",
             [] { return show(addressService().hidePhoneChange(QStringLiteral("c1"), true), dataText); }, env("true"), "POST",
             "/user-service/companyI/updateIsHideMobile", "isHideMobile=1&companyId=c1", "", "ok true"},
            {"show members' numbers",
             [] { return show(addressService().hidePhoneChange(QStringLiteral("c1"), false), dataText); }, env("null"), "POST",
             "/user-service/companyI/updateIsHideMobile", "isHideMobile=0&companyId=c1", "", "ok null"},
            {"organisation search", search(QStringLiteral("调解")), env("{'content':[{'id':'o1'}]}"), "POST", searchPath, "-",
             searchBody, "ok 1 o1"},
            {"organisation search null data", search(QStringLiteral("调解")), env("null"), "POST", searchPath, "-",
             searchBody, "ok 0"},
            {"organisation search null content", search(QStringLiteral("调解")), env("{'content':null}"), "POST", searchPath,
             "-", searchBody, "ok 0"},
            {"organisation search list data", search(QStringLiteral("调解")), env("[]"), "POST", searchPath, "-", searchBody,
             "error type"},
            {"open organisation search", openSearch(std::nullopt), env("{'content':[{'id':'o1'},{'id':'o2'}]}"), "POST",
             openPath, "-", openBody, "ok 2"},
            {"open organisation search null data", openSearch(std::nullopt), env("null"), "POST", openPath, "-", openBody,
             "ok 0"},
            {"open organisation search text data", openSearch(std::nullopt), env("'x'"), "POST", openPath, "-", openBody,
             "error type"},
            {"region tree", tree, env("[{'id':'33','text':'浙江','nodes':[]}]"), "GET", "/user-service/area/getAreaTree", "-",
             "", "ok 1"},
            {"region tree null data", tree, env("null"), "GET", "/user-service/area/getAreaTree", "-", "", "error type"},
            {"reduced region tree map data",
             [] { return show(addressService().getSimpleAddressData(), count<QList<AddressInfo>>); }, env("{}"), "GET",
             "/user-service/area/getSimpleAreaTree", "-", "", "error type"},
            {"address book without keyword",
             [] { return show(addressService().getAddressListSearchData(), count<QList<AddressListItem>>); },
             env("[{'companyId':'c1','company':{'id':'c1'}}]"), "POST", "/user-service/employeeAppI/getAppEmployeeCompanyList", "-", bookBody,
             "ok 1"},
            {"members", [] { return show(addressService().getEmployeeList(QStringLiteral("c1")), count<QList<CompanyMember>>); },
             env("[{'employeeId':'e1','employeeName':'甲'}]"), "GET", "/user-service/employeeCompanyI/getAllEmployeeByCompanyId",
             "companyId=c1", "", "ok 1"},
            {"new applications count", [] { return show(addressService().getApplyNum(QStringLiteral("c1")), dataText); },
             env("5"), "POST", "/user-service/employeeAppI/countNewEmployee", "companyId=c1", "", "ok 5"},
            {"pending applications", newApply, env("[{'id':'a1'}]"), "POST", newApplyPath, "companyId=c1", "", "ok 1"},
            {"pending applications null data", newApply, env("null"), "POST", newApplyPath, "companyId=c1", "", "error type"},
            {"reject application",
             [] { return showVoid(addressService().handleApply(QStringLiteral("a1"), QStringLiteral("2"), QStringLiteral("资料不全"))); },
             env("null"), "POST", "/user-service/todoEmployeeAppI/todoApproveEmployee",
             "id=a1&approveStatus=2&approveRemark=%E8%B5%84%E6%96%99%E4%B8%8D%E5%85%A8", "", "ok"},
            {"approve application without remark",
             [] { return showVoid(addressService().handleApply(QStringLiteral("a1"), QStringLiteral("1"), std::nullopt)); },
             env("null"), "POST", "/user-service/todoEmployeeAppI/todoApproveEmployee", "id=a1&approveStatus=1&approveRemark",
             "", "ok"},
            {"approve application refused",
             [] { return showVoid(addressService().handleApply(QStringLiteral("a1"), QStringLiteral("1"), std::nullopt)); },
             envError("已处理"), "POST", "/user-service/todoEmployeeAppI/todoApproveEmployee",
             "id=a1&approveStatus=1&approveRemark", "", "error envelope 已处理"},
            {"apply to join", [] { return show(addressService().applyJoinCompany(QStringLiteral("c1")), dataText); },
             env("'j1'"), "POST", "/user-service/todoEmployeeAppI/saveApplyInfo", "companyId=c1", "", "ok \"j1\""},
            {"withdraw join application",
             [] { return show(addressService().cancelApplyJoinCompany(QStringLiteral("j1")), dataText); }, env("null"),
             "POST", "/user-service/todoemployeeI/updateStatus", "id=j1&status=8", "", "ok null"},
            {"withdraw join application without id",
             [] { return show(addressService().cancelApplyJoinCompany(std::nullopt), dataText); }, env("null"), "POST",
             "/user-service/todoemployeeI/updateStatus", "id&status=8", "", "ok null"},
            {"own join applications",
             [] { return show(addressService().getApplyJoinRecord(), count<QList<CompanyReviewInfo>>); },
             env("[{'joinId':'j1'}]"), "POST", "/user-service/employeeAppI/searchSelfAllApplyEmployeeCompanyList", "-",
             appBody, "ok 1"},
            {"join application detail",
             [] {
                 return show(addressService().getCompanyJoinReviewDetail(QStringLiteral("j1")),
                             [](const CompanyJoinReviewInfoDetail &d) { return d.companyId.value_or("-"); });
             },
             env("{'companyId':'c1'}"), "GET", "/user-service/employeeAppI/getById/j1", "-", "", "ok c1"},
            {"leave organisation", [] { return show(addressService().applyResign(QStringLiteral("ec1")), status); },
             env("null"), "POST", "/user-service/employeeAppI/leaveAndDelete", "ecId=ec1", "", "ok 200"},
            {"revoke administrator", [] { return show(addressService().setAdmin(QStringLiteral("ec1"), true), status); },
             env("null"), "POST", "/user-service/employeeAppI/setAdmin", "ecId=ec1&isAdmin=0", "", "ok 200"},
            {"appoint administrator", [] { return show(addressService().setAdmin(QStringLiteral("ec1"), false), status); },
             env("null"), "POST", "/user-service/employeeAppI/setAdmin", "ecId=ec1&isAdmin=1", "", "ok 200"},
            {"create organisation", [] { return show(addressService().createOrganization(createInfo()), dataText); },
             env("'t1'"), "POST", "/user-service/todoCompany/saveInfo", "-", createBody, "ok \"t1\""},
            {"credit code already used",
             [] { return show(addressService().checkCompanyIsCreated(QStringLiteral("91330100MA2")), dataText); },
             env("true"), "GET", "/user-service/todoCompany/checkDuplicate/91330100MA2", "-", "", "ok true"},
            {"own creation applications",
             [] { return show(addressService().getCreateRecord(), count<QList<CompanyReviewInfo>>); }, env("{}"), "POST",
             "/user-service/todoCompany/searchSelfAllCreateCompanyList", "-", appBody, "ok 0"},
            {"creation application detail",
             [] {
                 return show(addressService().getCompanyReviewDetail(QStringLiteral("t1")),
                             [](const CompanyReviewInfoDetail &d) { return d.id.value_or("-"); });
             },
             env("{'id':'t1'}"), "GET", "/user-service/todoCompany/findById/t1", "-", "", "ok t1"},
            {"creation application detail without id sends nothing",
             [] {
                 return show(addressService().getCompanyReviewDetail(std::nullopt),
                             [](const CompanyReviewInfoDetail &d) { return d.id.value_or("-"); });
             },
             {}, {}, {}, "-", "", "error invalid"},
            {"application under review", underReview, env("{'id':'t1'}"), "GET", reviewPath, "-", "", "ok t1"},
            {"no application under review", underReview, env("null"), "GET", reviewPath, "-", "", "ok none"},
            {"application under review as list", underReview, env("[{'id':'t1'}]"), "GET", reviewPath, "-", "", "ok none"},
            {"application under review as text", underReview, env("'t1'"), "GET", reviewPath, "-", "", "ok none"},
            {"withdraw creation application",
             [] { return show(addressService().cancelCreateCompany(QStringLiteral("t1")), dataText); }, env("null"), "POST",
             "/user-service/todoCompany/updateStatus", "id=t1&status=3", "", "ok null"},
        };
    }();
    return cases;
}
} // namespace

class TestAddressService : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
        QVERIFY(testsupport::runTask(StorageManager::init()).finished);
        QVERIFY(_server.listen());
        _server.installAsPlatform();
    }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        run(_server, table()[size_t(row)]);
    }

    // The own regions are those of the stored user; without one nothing is sent.
    void ownRegionsOfTheStoredUser() {
        auto ownArea = [] { return show(addressService().getOwnArea(), count<QList<AddressInfo>>); };
        QVERIFY(testsupport::runTask(SpHelper::clearUser()).finished);
        run(_server, {"no user", ownArea, {}, {}, {}, "-", "", "error invalid"});
        if (QTest::currentTestFailed())
            return;

        UserInfo user;
        user.id = QStringLiteral("u/7");
        user.mobile = QStringLiteral("13800000000");
        QVERIFY(testsupport::runTask(SpHelper::saveUser(user)).finished);
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u/7"));
        run(_server, {"stored user", ownArea, env("[{'id':'33'}]"), "GET", "/user-service/area/findAreaByEmployeeId/u/7",
                      "-", "", "ok 1", "/user-service/area/findAreaByEmployeeId/u%2F7"});
        QVERIFY(testsupport::runTask(SpHelper::clearUser()).finished);
    }

    void overlappingSearchesKeepTheirReplies() {
        _server.clearRoutes();
        _server.setHandler("POST", "/user-service/companyI/searchInfoPageByCondition", [](const RecordedRequest &r) {
            const bool slow = r.body.contains("slow");
            return PlatformReply::envelope(js(slow ? "{'content':[{'id':'s'}]}" : "{'content':[{'id':'f'},{'id':'g'}]}"))
                .delayed(slow ? 150 : 0);
        });
        std::optional<QList<OrganizationItem>> slow, fast;
        auto first = [&]() -> QCoro::Task<void> { slow = co_await addressService().getOrganizationData(QStringLiteral("slow"), 1); };
        auto second = [&]() -> QCoro::Task<void> { fast = co_await addressService().getOrganizationData(QStringLiteral("fast"), 1); };
        auto a = first();
        auto b = second();
        QTRY_VERIFY(slow && fast);
        QCOMPARE(slow->first().id, QStringLiteral("s"));
        QCOMPARE(fast->size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAddressService)
#include "tst_address_service.moc"
