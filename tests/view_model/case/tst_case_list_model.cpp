// The generic list of a status tab: what it asks the platform for, the stages it offers, and that the
// answers of an overtaken load never land.
#include <QtTest>

#include "case_fixture.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "view_model/case/case_list_model.h"

using namespace casefixture;

namespace {
// Returns the object by value, so a test can pass the last request of a requestsTo() result and go
// on reading the body afterwards.
json::object body(const RecordedRequest &r) { return r.json().as_object(); }
} // namespace

class TestCaseListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // The list model is never handed this object; its constructor takes just the type, the tab
    // index and a search callback. The selection made here still decides the organisation it
    // sends.
    std::unique_ptr<CompanySelectModel> _companies;

    // Builds a fresh company model for each call. Call it before the first reload, since the
    // requests carry the id of the selected organisation.
    void select(const QList<Company> &list) {
        _companies = std::make_unique<CompanySelectModel>();
        _companies->setSelectedCompanies(list, false);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // The order matters: routes are cleared before installLists() adds the standard ones,
    // otherwise those would be wiped as well. A test may then replace single routes with
    // setHandler().
    void init() {
        freshStore();
        _server.clearRoutes();
        _server.clearRequests();
        installLists(_server);
    }
    // The company model goes first, so it does not outlive the storage it was used with.
    void cleanup() {
        _companies.reset();
        StorageManager::resetForTesting();
    }

    // Litigation "处置中": the options of the tab (status "1"), then the packages with the search text;
    // a stage the client does not know is not offered.
    void litigationTab() {
        select({lawFirm()});
        QString search = QStringLiteral("王五");
        // The search text is captured by reference, so it has to be declared before the model and
        // outlive it.
        CaseListModel m(CaseHandleType::litigation, 1, [&] { return search; });
        testsupport::await(m.reload());
        QCOMPARE(m.list().size(), 2);
        QCOMPARE(m.list()[0].title, QStringLiteral("招商银行2024第一批"));
        QVERIFY(m.condition());
        QCOMPARE(m.condition()->caseCount, 120);
        QCOMPARE(m.condition()->caseStatus, std::optional(CaseStatus::doing));
        // Tab index 1 and the status doing both appear as "1" in the request; disposalMode is "0"
        // for litigation and "1" for execution, as the next test shows.
        const auto cond = body(_server.requestsTo(QStringLiteral("/order-service/assetPackage/condition")).last());
        QCOMPARE(cond.at("status").as_string(), "1");
        QCOMPARE(cond.at("lawyerCoId").as_string(), "law");
        QCOMPARE(cond.at("disposalMode").as_string(), "0");
        const auto page = body(_server.requestsTo(QStringLiteral("/order-service/assetPackage/condition/findPage")).last());
        const auto &example = page.at("searchExample").as_object();
        QCOMPARE(example.at("likeStr").as_string(), "王五");
        QCOMPARE(example.at("status").as_string(), "1");
        QCOMPARE(m.loadedSearch(), search);
        // The platform's "9999" is no stage the client knows: it is left out, never offered as "0".
        QCOMPARE(m.condition()->litigationStatusList.size(), 3);
        // The number is optional, and an empty one also counts as different from 3, so options
        // without a number pass.
        for (const auto &o : m.condition()->litigationStatusList)
            QVERIFY(o.number != std::optional<qint64>(3));
    }

    // A chip or the filter sends only what was chosen; the options show the choice.
    void filterSendsTheChoice() {
        select({lawFirm()});
        CaseListModel m(CaseHandleType::execution, 0, [] { return QString(); });
        testsupport::await(m.reload());
        // The choice is built from the loaded options, so the first reload must have finished:
        // condition() is dereferenced here.
        CaseSearchCondition picked;
        picked.creditors = {m.condition()->creditors[0]};
        picked.creditors[0].selected = true;
        picked.minSueAmount = QStringLiteral("100");
        // Forgets the requests of the first load, so the last check of this test sees only what
        // applyFilter() sends.
        _server.clearRequests();
        testsupport::await(m.applyFilter(picked));
        const auto page = body(_server.requestsTo(QStringLiteral("/order-service/assetPackage/condition/findPage")).last());
        const auto &example = page.at("searchExample").as_object();
        QCOMPARE(example.at("partyACoIdAndName").as_array().size(), 1u);
        // The stage choice is sent even when nothing was picked, as an empty object.
        QCOMPARE(example.at("processNumber").as_object().size(), 0u);
        QCOMPARE(example.at("minSueAmount").as_string(), "100");
        QCOMPARE(example.at("disposalMode").as_string(), "1");
        QVERIFY(m.condition()->creditors[0].selected);
        // Applying a filter reloads the packages but not the options. The findPage path begins
        // with this one and has just been requested, so the check relies on requestsTo() matching
        // the whole path.
        QVERIFY(_server.requestsTo(QStringLiteral("/order-service/assetPackage/condition")).isEmpty());
    }

    // The answers of a load for the earlier organisation arrive last and are dropped: counts and rows.
    void overtakenAnswersAreDropped() {
        select({lawFirm(QStringLiteral("slow")), lawFirm(QStringLiteral("fast"))});
        // Replaces the standard route. The slow organisation gets count 1 after a delay and the
        // fast one count 2 at once, so the result shows whose answer was kept.
        _server.setHandler("POST", QStringLiteral("/order-service/assetPackage/condition"), [](const RecordedRequest &r) {
            const json::value v = r.json();
            const bool slow = v.as_object().at("lawyerCoId").as_string() == "slow";
            return PlatformReply::envelope(json::object{{"caseInfoNumber", slow ? 1 : 2}}).delayed(slow ? 400 : 0);
        });
        _server.setHandler("POST", QStringLiteral("/order-service/assetPackage/condition/findPage"),
                           [](const RecordedRequest &r) {
                               // The parsed value is held in a local because the reference taken
                               // on the next line points into it.
                               const json::value v = r.json();
                               const auto &ex = v.as_object().at("searchExample").as_object();
                               const bool slow = ex.at("lawyerCoId").as_string() == "slow";
                               json::array content{json::object{{"id", slow ? "old" : "new"}, {"pkgName", slow ? "旧" : "新"}}};
                               return PlatformReply::envelope(json::object{{"content", content}}).delayed(slow ? 400 : 0);
                           });
        _companies->upSelectedCompany(lawFirm(QStringLiteral("slow")), false);
        CaseListModel m(CaseHandleType::litigation, 0, [] { return QString(); });
        // Started but not awaited, so that the organisation can change while this load is still
        // open.
        auto first = m.reload();
        _companies->upSelectedCompany(lawFirm(QStringLiteral("fast")), false);
        testsupport::await(m.reload());
        // Waits for the slow answers too. Without this the checks would run before the late
        // answers arrive and could not show that they are dropped.
        testsupport::await(std::move(first));
        QCOMPARE(m.condition()->caseCount, 2);
        QCOMPARE(m.list().size(), 1);
        QCOMPARE(m.list()[0].id, QStringLiteral("new"));
        QCOMPARE(m.loadedCompanyId(), QStringLiteral("fast"));
    }

    // The other sections' chips: repayment states and review states; external mediation has none.
    void otherSections() {
        select({lawFirm()});
        CaseListModel repay(CaseHandleType::repayment, 0, [] { return QString(); });
        QCOMPARE(repay.chipKind(), CaseListModel::ChipKind::repayment);
        testsupport::await(repay.reload());
        // The count of 2 is the total of the repayment states, while the list itself holds one
        // row.
        QCOMPARE(repay.repaymentCondition()->totalElements, 2);
        QCOMPARE(repay.list().size(), 1);
        // Index 3 is the review tab, where the same litigation type offers review states instead
        // of stages.
        CaseListModel review(CaseHandleType::litigation, 3, [] { return QString(); });
        QCOMPARE(review.chipKind(), CaseListModel::ChipKind::review);
        testsupport::await(review.reload());
        QCOMPARE(review.reviewCounts().size(), 2);
        QCOMPARE(review.list()[0].status, QStringLiteral("审核中"));
        CaseListModel ext(CaseHandleType::externalMediate, 1, [] { return QString(); });
        QCOMPARE(ext.chipKind(), CaseListModel::ChipKind::none);
        // Court mediation has its own search path and sends the tab as mediateStatus, so index 2
        // becomes "2" there.
        CaseListModel med(CaseHandleType::mediate, 2, [] { return QString(); });
        testsupport::await(med.reload());
        QVERIFY(!med.condition()->isLitigation);
        const auto page = body(_server.requestsTo(QStringLiteral("/order-service/mediate/search/findPage")).last());
        QCOMPARE(page.at("searchExample").as_object().at("mediateStatus").as_string(), "2");
    }
};

// Creates an application object without a GUI, which still supplies the event loop that the
// awaited loads depend on.
QTEST_GUILESS_MAIN(TestCaseListModel)
#include "tst_case_list_model.moc"
