// The packages of the litigation and execution tabs: what each load asks the platform for (paging,
// chips, filter dialog, search, member), the options and members it keeps, and the claim, apply and
// contract operations of the "待接单" tab.
#include <QtTest>

#include "../case_fixture.h"
#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "view_model/case/litigation/litigation_list_model.h"

using namespace casefixture;

namespace {
json::object body(const RecordedRequest &r) { return r.json().as_object(); }

const QString kPage = QStringLiteral("/order-service/assetPackage/condition/findPage");
const QString kOptions = QStringLiteral("/order-service/assetPackage/condition");
const QString kMembers = QStringLiteral("/user-service/employeeCompanyI/getAllEmployeeByCompanyId");

json::object package(int n, int cases = 2) {
    json::array list;
    for (int i = 0; i < cases; ++i)
        list.push_back(json::object{{"caseId", QStringLiteral("c%1-%2").arg(n).arg(i).toStdString()},
                                    {"debtorName", "债务人"}, {"sueAmount", 5000},
                                    {"litigationStatus", "412"}, {"lawyerId", "u1"}});
    return json::object{{"id", QStringLiteral("p%1").arg(n).toStdString()},
                        {"pkgName", QStringLiteral("资产包%1").arg(n).toStdString()},
                        {"pkgSize", cases}, {"pkgMaxSize", 10}, {"caseInfoList", list}};
}
// Answers page n of `total` packages, 20 a page.
PlatformReply pages(const RecordedRequest &r, int total) {
    const auto o = r.json().as_object();
    const auto page = o.at("pageNumber").to_number<int>();
    json::array content;
    for (int i = (page - 1) * 20; i < std::min(total, page * 20); ++i)
        content.push_back(package(i));
    return PlatformReply::envelope(json::object{{"content", content}});
}
} // namespace

class TestLitigationListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    std::optional<Company> _company;

    LitigationListModel::CompanyGetter getter() {
        return [this] { return _company; };
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        freshStore();
        _server.clearRoutes();
        _server.clearRequests();
        installLists(_server);
        _server.setHandler("POST", kPage, [](const RecordedRequest &r) { return pages(r, 25); });
        _server.replyEnvelope("GET", kMembers,
                              json::array{json::object{{"employeeId", "u2"}, {"employeeName", "李律师"}},
                                          json::object{{"employeeId", "u1"}, {"employeeName", "张三"}},
                                          json::object{{"employeeId", "u3"}, {"employeeName", "王律师"}}});
        _company = lawFirm();
    }
    void cleanup() { StorageManager::resetForTesting(); }

    // Each tab asks with its status, disposal mode and page size; "待接单" takes everything at once.
    void firstPageRequest_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("execution");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("litigation pending") << 0 << false << "0" << 100000;
        QTest::newRow("litigation doing") << 1 << false << "1" << 20;
        QTest::newRow("execution completed") << 2 << true << "2" << 20;
    }
    void firstPageRequest() {
        QFETCH(int, status);
        QFETCH(bool, execution);
        QFETCH(QString, statusCode);
        QFETCH(int, pageSize);
        LitigationListModel m(CaseStatus(status), getter(), execution);
        testsupport::await(m.initData());
        QCOMPARE(m.list().size(), 20);
        QVERIFY(m.isIdle());
        const auto sent = body(_server.requestsTo(kPage).last());
        QCOMPARE(sent.at("pageNumber").as_int64(), 1);
        QCOMPARE(sent.at("pageSize").as_int64(), pageSize);
        const auto &example = sent.at("searchExample").as_object();
        QCOMPARE(example.at("status").as_string(), statusCode.toStdString());
        QCOMPARE(example.at("lawyerCoId").as_string(), "law");
        QCOMPARE(example.at("disposalMode").as_string(), execution ? "1" : "0");
        QCOMPARE(example.at("assignedLawyerId").as_string(), "u1");
        QCOMPARE(example.at("role").as_string(), "-1");
        // The options: asked with the same status; the pending tab drops stages and creditors.
        QTRY_VERIFY(m.filterOptions());
        QVERIFY(m.filterOptions());
        QCOMPARE(m.filterOptions()->caseStatus, std::optional(CaseStatus(status)));
        QCOMPARE(body(_server.requestsTo(kOptions).last()).at("status").as_string(), statusCode.toStdString());
        QCOMPARE(m.filterOptions()->litigationStatusList.isEmpty(), status == 0);
        QCOMPARE(m.filterOptions()->creditors.isEmpty(), status == 0);
        // Members only for an administrator away from "待接单".
        QCOMPARE(_server.requestsTo(kMembers).isEmpty(), status == 0);
        QCOMPARE(m.memberList().isEmpty(), status == 0);
    }

    // Page 2 continues the query of page 1: its keyword, whatever the search box says now.
    void loadMoreKeepsTheKeyword() {
        LitigationListModel m(CaseStatus::doing, getter(), false);
        modeltest::RecordingController controller;
        m.refreshController().attachUnguarded(&controller);
        (void)testsupport::await(m.refresh(true, QStringLiteral("王五")));
        QCOMPARE(m.list().size(), 20);
        (void)testsupport::await(m.loadMore(QStringLiteral("另一个")));
        QCOMPARE(m.list().size(), 25);
        QCOMPARE(m.pageKeyword(), QStringLiteral("王五"));
        const auto sent = body(_server.requestsTo(kPage).last());
        QCOMPARE(sent.at("pageNumber").as_int64(), 2);
        QCOMPARE(sent.at("searchExample").as_object().at("likeStr").as_string(), "王五");
        QCOMPARE(controller.outcomes.last(), QStringLiteral("noMoreData"));
    }

    // A chip sends its stage alone; "全部" an empty condition; the dialog's condition replaces the
    // chip's; a jump's stage stands until a chip or the dialog is used.
    void conditionsSent() {
        LitigationListModel m(CaseStatus::doing, getter(), false);
        m.onFilterByLitigationStatus(LitigationStatus::judgmentTakesEffect);
        testsupport::await(m.initData());
        auto example = body(_server.requestsTo(kPage).last()).at("searchExample").as_object();
        QCOMPARE(example.at("processNumber").as_object().size(), std::size_t(1));
        QVERIFY(example.at("processNumber").as_object().contains("440"));

        CaseSearchCondition chip;
        chip.litigationStatusList = {LitigationStatusAndNumber{LitigationStatus::register_, 46, true}};
        m.onSingleFilter(chip);
        QVERIFY(!m.statusFilter());
        (void)testsupport::await(m.refresh(false, QString()));
        example = body(_server.requestsTo(kPage).last()).at("searchExample").as_object();
        QCOMPARE(example.at("processNumber").as_object().size(), std::size_t(1));
        QVERIFY(example.at("processNumber").as_object().contains("412"));

        m.onSingleFilter(CaseSearchCondition());
        (void)testsupport::await(m.refresh(false, QString()));
        example = body(_server.requestsTo(kPage).last()).at("searchExample").as_object();
        QVERIFY(example.at("processNumber").as_object().empty());

        CaseSearchCondition dialog;
        dialog.minSueAmount = QStringLiteral("1000");
        m.onMultipleFilter(dialog);
        QVERIFY(!m.chipCondition());
        (void)testsupport::await(m.refresh(false, QString()));
        example = body(_server.requestsTo(kPage).last()).at("searchExample").as_object();
        QCOMPARE(example.at("minSueAmount").as_string(), "1000");
        m.clearMultipleSearchCondition();
        QVERIFY(!m.dialogCondition());
    }

    // Administrators: "我的案件" first, the user's own entry not repeated; another member reloads
    // with his id and drops the conditions but not a jump's stage; the same member again does nothing.
    void members() {
        LitigationListModel m(CaseStatus::doing, getter(), false);
        testsupport::await(m.initData());
        QTRY_COMPARE(m.memberList().size(), 3);
        QCOMPARE(m.memberList().size(), 3);
        QCOMPARE(m.memberList()[0].employeeName, QStringLiteral("我的案件"));
        QCOMPARE(m.memberList()[0].employeeId, QStringLiteral("u1"));
        QCOMPARE(m.memberList()[1].employeeId, QStringLiteral("u2"));
        QCOMPARE(m.memberList()[2].employeeId, QStringLiteral("u3"));

        m.onSingleFilter(CaseSearchCondition());
        m.onFilterByLitigationStatus(LitigationStatus::inCourt);
        const auto before = _server.requestsTo(kPage).size();
        testsupport::await(m.onMemberFilter(m.memberList()[1]));
        QCOMPARE(_server.requestsTo(kPage).size(), before + 1);
        QVERIFY(!m.chipCondition());
        QCOMPARE(m.statusFilter(), std::optional(LitigationStatus::inCourt));
        QCOMPARE(body(_server.requestsTo(kPage).last()).at("searchExample").as_object().at("assignedLawyerId").as_string(),
                 "u2");
        testsupport::await(m.onMemberFilter(m.memberList()[1]));
        QCOMPARE(_server.requestsTo(kPage).size(), before + 1);
    }

    // A member who left is dropped on the next member answer and the list reloads as the user's own.
    void memberWhoLeft() {
        LitigationListModel m(CaseStatus::doing, getter(), false);
        testsupport::await(m.onMemberFilter(CompanyMember{QStringLiteral("u9"), QStringLiteral("离职")}));
        QTRY_VERIFY(!m.selectedMember());
        QTRY_COMPARE(body(_server.requestsTo(kPage).last()).at("searchExample").as_object().at("assignedLawyerId").as_string(),
                     "u1");
    }

    // Staff, and every user on "待接单", get no member column and no member request.
    void staffHasNoMembers() {
        _company->role = QStringLiteral("1");
        LitigationListModel m(CaseStatus::completed, getter(), false);
        testsupport::await(m.initData());
        modeltest::settle(50); // no member may be asked within 50 ms
        QVERIFY(m.memberList().isEmpty());
        QVERIFY(_server.requestsTo(kMembers).isEmpty());
    }

    // No organisation: empty, nothing asked.
    void noOrganisation() {
        _company.reset();
        LitigationListModel m(CaseStatus::doing, getter(), false);
        testsupport::await(m.initData());
        QVERIFY(m.isEmpty());
        QVERIFY(_server.requestsTo(kPage).isEmpty());
    }

    // A failed first load is the error state; failed options and members change nothing.
    void failures() {
        _server.replyEnvelope("POST", kPage, nullptr, 500, QStringLiteral("服务繁忙"));
        _server.replyEnvelope("POST", kOptions, nullptr, 500, QStringLiteral("x"));
        _server.replyEnvelope("GET", kMembers, nullptr, 500, QStringLiteral("x"));
        LitigationListModel m(CaseStatus::doing, getter(), false);
        testsupport::await(m.initData());
        modeltest::settle(50); // the failed options and members may change nothing within 50 ms
        QVERIFY(m.isError());
        QCOMPARE(m.viewStateError()->message, QStringLiteral("服务繁忙"));
        QVERIFY(!m.filterOptions());
        QVERIFY(m.memberList().isEmpty());
    }

    // An options answer of an earlier load never lands after a newer one.
    void staleOptionsDropped() {
        int calls = 0;
        _server.setHandler("POST", kOptions, [&calls](const RecordedRequest &) {
            ++calls;
            const qint64 count = calls == 1 ? 1 : 2;
            auto reply = PlatformReply::envelope(json::object{{"caseInfoNumber", count}});
            return calls == 1 ? reply.delayed(300) : reply;
        });
        LitigationListModel m(CaseStatus::doing, getter(), false);
        testsupport::await(m.initData());
        (void)testsupport::await(m.refresh(false, QString()));
        QTRY_COMPARE(calls, 2);
        QVERIFY(_server.waitUntilAnswered()); // the first, slow count has been sent
        modeltest::settle(50); // ... and may change nothing within 50 ms
        QCOMPARE(calls, 2);
        QVERIFY(m.filterOptions());
        QCOMPARE(m.filterOptions()->caseCount, 2);
    }

    // The claim, area and apply requests carry the package and the organisation; a package without
    // id sends nothing and says "案件数据出错"; failures show the server's text.
    void claimApplyContract() {
        modeltest::RecordingToastSink toasts;
        _server.replyEnvelope("POST", "/order-service/assetPackage/receiving", nullptr);
        _server.replyEnvelope("GET", "/order-service/assetPackage/findCaseDomicileByAssetPkgId/p1",
                              json::array{"杭州市", "宁波市"});
        _server.replyEnvelope("POST", "/order-service/assetPkgApply/applyCommit", nullptr);
        _server.replyEnvelope("GET", "/order-service/assetPackageAnnex/findByAssetPackageId/p1",
                              json::array{json::object{{"fileId", "contract-1"}}});
        _server.replyEnvelope("GET", "/order-service/assetPackageAnnex/findByAssetPackageId/p2", json::array{});
        LitigationListModel m(CaseStatus::pending, getter(), false);
        CaseAssetPackageInfo p = CaseAssetPackageInfo::fromJson(package(1));

        QCOMPARE(testsupport::await(m.getContractId(p.id, QStringLiteral("fallback"))), std::optional<QString>(QStringLiteral("contract-1")));
        QCOMPARE(testsupport::await(m.getContractId(QStringLiteral("p2"), QStringLiteral("fallback"))),
                 std::optional<QString>(QStringLiteral("fallback")));
        QCOMPARE(testsupport::await(m.getContractId(std::nullopt, QStringLiteral("fallback"))),
                 std::optional<QString>(QStringLiteral("fallback")));

        QVERIFY(testsupport::await(m.litigationReceiving(p)));
        QCOMPARE(_server.lastRequest().body,
                 QByteArray(R"({"id":"p1","lawyerCoId":"law","lawyerCoName":"机构law"})"));

        const auto areas = testsupport::await(m.getJurisdictionalAddresses(p));
        QCOMPARE(areas, std::optional<QStringList>(QStringList{QStringLiteral("杭州市"), QStringLiteral("宁波市")}));

        QVERIFY(testsupport::await(m.applyCommit(p, {QStringLiteral("全部")})));
        QCOMPARE(_server.lastRequest().body,
                 QByteArray(R"({"assetPkgId":"p1","pkgName":"资产包1","applierCoId":"law","applierCoName":"机构law","purposeAreas":["全部"]})"));

        CaseAssetPackageInfo noId;
        const auto sentBefore = _server.requests().size();
        QVERIFY(!testsupport::await(m.litigationReceiving(noId)));
        QVERIFY(!testsupport::await(m.getJurisdictionalAddresses(noId)));
        QVERIFY(!testsupport::await(m.applyCommit(noId, {})));
        QCOMPARE(_server.requests().size(), sentBefore);
        modeltest::settle();
        QCOMPARE(toasts.errorToasts, QStringList(3, QStringLiteral("案件数据出错")));

        _server.replyEnvelope("POST", "/order-service/assetPackage/receiving", nullptr, 500, QStringLiteral("已被领取"));
        QVERIFY(!testsupport::await(m.litigationReceiving(p)));
        _server.replyEnvelope("GET", "/order-service/assetPackage/findCaseDomicileByAssetPkgId/p1", nullptr, 500,
                              QStringLiteral("无区域"));
        QCOMPARE(testsupport::await(m.getJurisdictionalAddresses(p)), std::optional<QStringList>(QStringList()));
        modeltest::settle();
        QCOMPARE(toasts.errorToasts.mid(3), (QStringList{QStringLiteral("已被领取"), QStringLiteral("无区域")}));
    }
};

QTEST_MAIN(TestLitigationListModel)
#include "tst_litigation_list_model.moc"
