/*
 * Tests the three list models of external mediation: packages waiting to be received, packages by
 * status, and the cases of one package. A loopback server builds its answers from each request's
 * page, keyword and package id, so the ids in a list show which request they came from. The
 * package list tells its listeners which package is selected, and that is the signal for the case
 * pane to load again. The tests steer the server through members that init() clears before every
 * row.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "extmed_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/external_mediation/external_mediation_list_models.h"

using namespace modeltest;
using namespace extmedtest;

namespace {
// Asked by both package lists, the pending one and the one by status; the status in the request is
// what separates them.
const QString kPackages = QStringLiteral("/order-service/peopleMediate/findPageApp");
const QString kCases = QStringLiteral("/order-service/peopleMediate/findPageAppCaseList");
const QString kReceive = QStringLiteral("/order-service/peopleMediate/receive");
} // namespace

class TestExternalMediationListModels : public QObject {
    Q_OBJECT
    PlatformServer _server;
    int _packages = 0;               // packages per page
    // Applies to page 1 only. Later pages are still filled by the count in _packages, so a test
    // can set both.
    QStringList _packageIds;         // ids of page 1 (overrides _packages when set)
    QHash<QString, int> _delayFor;   // keyword -> delay of its case answer

    // The filter part of the i-th request sent to a path, counted from 0 since the log was last
    // cleared. The request must exist, because at() is not forgiving about the index.
    json::object searchOf(const QString &path, int i) const {
        return _server.requestsTo(path).at(i).json().as_object().at("searchExample").as_object();
    }

    void installHandlers() {
        _server.setHandler("POST", kPackages, [this](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").as_int64();
            json::array content;
            // Left empty for later pages or when no ids are set, and the generated ids are used
            // then.
            const QStringList ids = !_packageIds.isEmpty() && page == 1 ? _packageIds : QStringList();
            const int n = ids.isEmpty() ? _packages : int(ids.size());
            for (int i = 0; i < n; ++i) {
                // Generated ids name the page and the position: the first package of page 1 is
                // "p1-0", the id that requests() goes on to use for the cases.
                const QString id = ids.isEmpty() ? QStringLiteral("p%1-%2").arg(page).arg(i) : ids.at(i);
                content.push_back(json::object{{"id", jsonutil::fromQString(id)},
                                               {"pkgName", "二季度信用卡包"},
                                               {"pkgSize", 12},
                                               {"amountOfAppointment", 100000}});
            }
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        // Each case id is made of package id, keyword and position. Package b asked with the
        // keyword "new" gives "bnew0" as its first row, which lets staleCaseLoadDropped() see
        // whose answer is shown.
        _server.setHandler("POST", kCases, [this](const RecordedRequest &r) {
            const auto search = r.json().as_object().at("searchExample").as_object();
            const QString keyword = jsonutil::toQString(search.at("checkStr").as_string());
            const QString pkg = jsonutil::toQString(search.at("assetPkgId").as_string());
            json::array records;
            for (int i = 0; i < 3; ++i)
                records.push_back(json::object{{"caseId", jsonutil::fromQString(pkg + keyword + QString::number(i))},
                                               {"caseNo", "AJ-1"},
                                               {"debtorName", "王五"},
                                               {"remainingAmount", -5}});
            // A keyword without an entry has a delay of 0, the default value of a missing QHash
            // key.
            return PlatformReply::envelope(json::object{{"records", records}}).delayed(_delayFor.value(keyword));
        });
        _server.setReply("POST", kReceive, PlatformReply::envelope(nullptr));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // The handlers read the members when a request comes in, so it does no harm that they are
    // installed before the members are cleared. Installing them again also removes the refusal
    // left by receiving().
    void init() {
        installHandlers();
        _server.clearRequests();
        _packages = 0;
        _packageIds.clear();
        _delayFor.clear();
    }

    // Amounts are written with at least one decimal. With Qt's default number format 12345678
    // would turn into 1.23457e+07, which the last row rules out. Only the remaining amount is held
    // at zero or above; the plain one keeps its minus sign.
    void amounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("whole") << 100000.0 << "100000.0" << "100000.0";
        QTest::newRow("fraction") << 1234.5 << "1234.5" << "1234.5";
        QTest::newRow("negative remaining reads zero") << -3.0 << "-3.0" << "0.0";
        QTest::newRow("no exponent") << 12345678.0 << "12345678.0" << "12345678.0";
    }
    void amounts() {
        QFETCH(double, amount);
        QFETCH(QString, plain);
        QFETCH(QString, remaining);
        QCOMPARE(extmed::plainAmount(amount), plain);
        QCOMPARE(extmed::remainingAmount(amount), remaining);
    }

    // Each list asks with the organisation, its role, the keyword and the tab's status code.
    void requests_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("mediating") << int(ExternalMediationCaseStatus::mediating) << "1";
        QTest::newRow("completed") << int(ExternalMediationCaseStatus::completed) << "2";
    }
    void requests() {
        QFETCH(int, status);
        QFETCH(QString, code);
        // As many packages as the page size of 20, so the first page comes back full.
        _packages = 20;
        ExternalMediationAssetListModel assets(ExternalMediationCaseStatus(status),
                                               [] { return std::optional(organisation()); });
        RecordingController controller;
        // Attached before the refresh, since the recorded calls are compared after it.
        assets.refreshController().attachUnguarded(&controller);
        QVERIFY(testsupport::runTask(assets.refresh(true, QStringLiteral("张"))).finished);
        QCOMPARE(assets.list().size(), 20);
        // A full page ends with loadComplete after refreshCompleted, in this order, which leaves
        // the list open for a further page.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete"));
        auto search = searchOf(kPackages, 0);
        QCOMPARE(search.at("status").as_string(), jsonutil::fromQString(code));
        QCOMPARE(search.at("lawyerCoId").as_string(), "co-9");
        QCOMPARE(search.at("role").as_string(), "1");
        QCOMPARE(search.at("checkStr").as_string(), "张");
        QCOMPARE(_server.requestsTo(kPackages).at(0).json().as_object().at("pageSize").as_int64(), 20);

        ExternalMediationCaseListModel cases;
        // The case list has no getter: package, status and organisation are handed over with each
        // call. The keyword is left out here and must be sent as an empty string.
        QVERIFY(testsupport::runTask(cases.setConditionAndRefresh(
                                         QStringLiteral("p1-0"), ExternalMediationCaseStatus(status),
                                         organisation(), true, std::nullopt))
                    .finished);
        QCOMPARE(cases.list().size(), 3);
        search = searchOf(kCases, 0);
        QCOMPARE(search.at("assetPkgId").as_string(), "p1-0");
        QCOMPARE(search.at("status").as_string(), jsonutil::fromQString(code));
        QCOMPARE(search.at("checkStr").as_string(), "");
        // The model keeps the server's negative amount as it is; raising it to zero is left to
        // extmed::remainingAmount().
        QCOMPARE(cases.list().at(0).remainingAmount, -5.0);
    }

    // The pending model takes no status in its constructor, so the "0" can only come from the
    // model itself.
    void pendingAlwaysAsksStatusZero() {
        _packages = 2;
        ExternalMediationPendingListModel model([] { return std::optional(organisation()); });
        QVERIFY(testsupport::runTask(model.refresh(true)).finished);
        QCOMPARE(model.list().size(), 2);
        QCOMPARE(searchOf(kPackages, 0).at("status").as_string(), "0");
    }

    // Without an organisation (or one without id) nothing is asked and the list is empty.
    void noOrganisationAsksNothing_data() {
        QTest::addColumn<bool>("withCompany");
        QTest::newRow("none") << false;
        QTest::newRow("without id") << true;
    }
    void noOrganisationAsksNothing() {
        QFETCH(bool, withCompany);
        // Stands for both cases: no organisation at all, or one that has a role but was never
        // given an id.
        const extmed::CompanyGetter getter = [withCompany]() -> std::optional<Company> {
            if (!withCompany)
                return std::nullopt;
            Company c;
            c.role = QStringLiteral("1");
            return c;
        };
        ExternalMediationPendingListModel pending(getter);
        ExternalMediationAssetListModel assets(ExternalMediationCaseStatus::mediating, getter);
        ExternalMediationCaseListModel cases;
        QVERIFY(testsupport::runTask(pending.refresh(true)).finished);
        QVERIFY(testsupport::runTask(assets.refresh(true)).finished);
        // This model takes the organisation as a value, so the getter is called here. The package
        // id is missing as well.
        QVERIFY(testsupport::runTask(cases.setConditionAndRefresh(std::nullopt, ExternalMediationCaseStatus::mediating,
                                                                        getter(), true, {}))
                    .finished);
        QVERIFY(pending.isEmpty() && assets.isEmpty() && cases.isEmpty());
        // Checks the whole log and not single paths, so a request to any other address would fail
        // the test too.
        QVERIFY(_server.requests().isEmpty());
    }

    // Page 1 keeps a selection still present, else takes the first package; later pages leave it;
    // every page-1 reply reloads the case pane.
    void selectionRule() {
        ExternalMediationAssetListModel model(ExternalMediationCaseStatus::mediating,
                                              [] { return std::optional(organisation()); });
        QStringList notified;
        // Records "-" when nothing is selected, so that a call without a selection also leaves a
        // trace in the list.
        const int id = model.addOnChildNeedRefreshListener(
            [&](const std::optional<QString> &selected) { notified << selected.value_or(QStringLiteral("-")); });
        _packageIds = {QStringLiteral("a"), QStringLiteral("b")};
        QVERIFY(testsupport::runTask(model.refresh(true)).finished);
        QCOMPARE(model.selectedId().value(), QStringLiteral("a"));
        model.setSelectState(model.list().at(1));
        QCOMPARE(model.selectedId().value(), QStringLiteral("b"));
        QVERIFY(model.isSelected(model.list().at(1)));
        // The selected package is still there but no longer has the same neighbour; it stays
        // selected because the id is looked up, not because of a rule about the first row.
        _packageIds = {QStringLiteral("c"), QStringLiteral("b")};
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QCOMPARE(model.selectedId().value(), QStringLiteral("b"));
        // Now the selected b is gone, so the choice falls back to the first package of the page.
        _packageIds = {QStringLiteral("c")};
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QCOMPARE(model.selectedId().value(), QStringLiteral("c"));
        // Fills the next page, for which _packageIds is not used. The new rows must not move the
        // selection.
        _packages = 20;
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.selectedId().value(), QStringLiteral("c"));
        // With ids and count both cleared page 1 comes back empty, and the selection has to go
        // with it.
        _packageIds = {};
        _packages = 0;
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QVERIFY(!model.selectedId());
        // In order: the first refresh gives a, choosing by hand gives b, the refresh that keeps it
        // gives b again, the fallback gives c, and the empty page gives "-". loadMore() adds no
        // entry.
        QCOMPARE(notified, (QStringList{"a", "b", "b", "c", "-"}));
        model.removeOnChildNeedRefreshListener(id);
        // The listener was removed by its id, so this call must not reach it and the count stays
        // at 5.
        model.notifyChildRefresh();
        QCOMPARE(notified.size(), 5);
    }

    // A case load for an earlier package answering last never replaces the newer one's rows.
    void staleCaseLoadDropped() {
        // The delay hangs on the keyword inside the request, so the test need not wait for the
        // older request to arrive before it starts the newer one.
        _delayFor[QStringLiteral("old")] = 400;
        ExternalMediationCaseListModel cases;
        auto older = cases.setConditionAndRefresh(QStringLiteral("a"), ExternalMediationCaseStatus::mediating,
                                                        organisation(), false, QStringLiteral("old"));
        QVERIFY(testsupport::runTask(cases.setConditionAndRefresh(
                                         QStringLiteral("b"), ExternalMediationCaseStatus::mediating, organisation(),
                                         false, QStringLiteral("new")))
                    .finished);
        // Lets the delayed answer for package a come in before the rows are checked.
        QVERIFY(testsupport::runTask(std::move(older)).finished);
        QCOMPARE(cases.list().at(0).caseId.value(), QStringLiteral("bnew0"));
    }

    // A package without an id is turned down by the model with its own text and without a request.
    // A refusal by the server shows the server's text instead.
    void receiving_data() {
        QTest::addColumn<bool>("withId");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errorToast");
        QTest::newRow("received") << true << false << true << "";
        QTest::newRow("package without id") << false << false << false << "案件数据出错";
        QTest::newRow("server refuses") << true << true << false << "已被其他机构接单";
    }
    void receiving() {
        QFETCH(bool, withId);
        QFETCH(bool, fails);
        QFETCH(bool, result);
        QFETCH(QString, errorToast);
        if (fails)
            _server.setReply("POST", kReceive, PlatformReply::envelope(nullptr, 500, QStringLiteral("已被其他机构接单")));
        RecordingToastSink sink;
        ExternalMediationPendingListModel model([] { return std::optional(organisation()); });
        CaseAssetPackageInfo package;
        if (withId)
            package.id = QStringLiteral("pkg-1");
        const auto outcome = testsupport::runTask(model.caseReceiving(package));
        QCOMPARE(outcome.value.value(), result);
        // value(0) gives an empty string when no toast was recorded, which matches the empty
        // column of the successful row.
        QCOMPARE(sink.errorToasts.value(0), errorToast);
        // A refused package is asked for once and not tried again.
        QCOMPARE(_server.requestsTo(kReceive).size(), withId ? 1 : 0);
        if (withId)
            QCOMPARE(_server.requestsTo(kReceive).at(0).body,
                     QByteArray(R"({"id":"pkg-1","lawyerCoId":"co-9","lawyerCoName":"东方调解中心","role":"1"})"));
    }
};

// Starts the tests without a GUI application, as the models need only an event loop.
QTEST_GUILESS_MAIN(TestExternalMediationListModels)
#include "tst_external_mediation_list_models.moc"
