/*
 * Tests the detail model of an external mediation case and the model that lists a package's
 * documents, with a loopback server that records requests. The detail model combines two answers,
 * the case detail and its review history, and both must arrive for a load to succeed. The detail
 * handler reads its case number and delay from members of the test class at the moment of a
 * request, so a test can change them between two loads. init() resets these members and installs
 * the replies again before every row.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "extmed_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/external_mediation/external_mediation_info_model.h"
#include "view_model/case/external_mediation/external_mediation_material_model.h"

using namespace modeltest;
using namespace extmedtest;

namespace {
const QString kDetail = QStringLiteral("/order-service/peopleMediate/findByCaseId/case-1");
const QString kHistory = QStringLiteral("/order-service/peopleMediate/findRecordByCaseId/case-1");
const QString kRemark = QStringLiteral("/order-service/peopleMediate/mediateContent");


// The list row from which the detail is opened. Its 800 differs from the 5000 in the server's
// detail, so loads() can tell which of the two amounts the model kept.
ExternalMediationInfo row() {
    ExternalMediationInfo r;
    r.caseId = QStringLiteral("case-1");
    r.remainingAmount = 800;
    return r;
}

} // namespace

class TestExternalMediationInfoModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Copied into each detail answer when the request is handled, so a change affects only later
    // requests.
    QString _caseNo = QStringLiteral("AJ-1");
    int _detailDelay = 0;

    // The detail needs a handler because its answer varies within a test. The other replies stay
    // the same until a test replaces them.
    void installHandlers() {
        _server.setHandler("GET", kDetail, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"caseId", "case-1"},
                                                        {"caseNo", jsonutil::fromQString(_caseNo)},
                                                        {"remainingAmount", 5000},
                                                        {"mediationStatus", "381"}})
                .delayed(_detailDelay);
        });
        // Two entries are the least that can show the first one being treated differently from the
        // rest.
        _server.setReply("GET", kHistory,
                         PlatformReply::envelope(json::array{json::object{{"id", "h1"}, {"reviewStatus", "0"}},
                                                             json::object{{"id", "h2"}, {"reviewStatus", "1"}}}));
        _server.setReply("POST", kRemark, PlatformReply::envelope(nullptr));
        _server.setReply("PUT", QStringLiteral("/order-service/peopleMediate/cancelSubmit/*"), PlatformReply::envelope(nullptr));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Installing the replies again is necessary because failures() leaves an error in place of the
    // history.
    void init() {
        _server.clearRequests();
        _caseNo = QStringLiteral("AJ-1");
        _detailDelay = 0;
        installHandlers();
    }

    // The list row's remaining amount wins; only the first history entry starts expanded.
    void loads() {
        ExternalMediationInfoModel model(organisation(), row());
        QVERIFY(testsupport::runTask(model.loadData()).finished);
        QVERIFY(model.isIdle());
        QCOMPARE(model.detail()->remainingAmount, 800.0);
        QCOMPARE(model.histories().size(), 2);
        // Opened by hand to show that the reload below does not carry it over: the entries are
        // built afresh, and the first is again the only one expanded.
        model.histories()[1].expanded = true;
        QVERIFY(testsupport::runTask(model.loadData(false)).finished);
        QVERIFY(model.histories().at(0).expanded);
        QVERIFY(!model.histories().at(1).expanded);
        QCOMPARE(_server.requestsTo(kDetail).at(0).query, QByteArray("lawyerCoId=co-9"));
    }

    // A first load that fails shows the error; a quiet one keeps what is shown and says nothing.
    void failures() {
        RecordingToastSink sink;
        ExternalMediationInfoModel model(organisation(), row());
        QVERIFY(testsupport::runTask(model.loadData()).finished);
        // Only the history fails from here on while the detail still answers, so half a result
        // must not be taken over.
        _server.setReply("GET", kHistory, PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        QVERIFY(testsupport::runTask(model.loadData(false)).finished);
        QVERIFY(model.isIdle());
        QVERIFY(model.detail());
        QVERIFY(sink.errorToasts.isEmpty());
        // The same failure with true as argument is no longer quiet: the model changes to its
        // error state although an earlier load had succeeded. The sink has seen both failures but
        // holds a single toast.
        QVERIFY(testsupport::runTask(model.loadData(true)).finished);
        QVERIFY(model.isError());
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("服务繁忙")});
    }

    // An earlier load answering last never replaces a newer one.
    void staleLoadDropped() {
        ExternalMediationInfoModel model(organisation(), row());
        _detailDelay = 400;
        _caseNo = QStringLiteral("old");
        // The task is kept instead of awaited, so this load is still open while the newer one runs
        // from start to end.
        auto older = model.loadData(false);
        QTRY_COMPARE(_server.requestsTo(kDetail).size(), 1); // the older load's request is taken with its delay
        _detailDelay = 0;
        // May change only after the older request has been handled; otherwise both answers would
        // carry "new" and the test would prove nothing.
        _caseNo = QStringLiteral("new");
        QVERIFY(testsupport::runTask(model.loadData(false)).finished);
        // Waits for the late answer too, so that it has had its chance to overwrite the detail
        // before the comparison.
        QVERIFY(testsupport::runTask(std::move(older)).finished);
        QCOMPARE(model.detail()->caseNo.value(), QStringLiteral("new"));
    }

    // The case id and number in the request belong to the loaded case, so the call before
    // loadData() returns false and sends nothing. The later body is compared as exact text, with
    // id sent as null and the organisation as mediator.
    void remark() {
        ExternalMediationInfoModel model(organisation(), row());
        QVERIFY(!testsupport::runTask(model.updateRemark(QStringLiteral("x"))).value.value());
        QVERIFY(_server.requestsTo(kRemark).isEmpty()); // nothing without a loaded case
        QVERIFY(testsupport::runTask(model.loadData()).finished);
        QVERIFY(testsupport::runTask(model.updateRemark(QStringLiteral("已电话联系"))).value.value());
        QCOMPARE(_server.requestsTo(kRemark).at(0).body,
                 QByteArray(R"({"id":null,"content":"已电话联系","caseId":"case-1","caseNo":"AJ-1",)"
                            R"("mediatorCoId":"co-9","mediatorCoName":"东方调解中心"})"));
    }

    // Only the repayment agreement stage is sent with its code, 381. For the other stage the key
    // caseStage still goes out, but with neither a value nor an equals sign.
    void cancel_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("agreement") << int(ExternalMediationStatus::repaymentAgreement) << QByteArray("caseId=case-1&caseStage=381");
        QTest::newRow("other stage") << int(ExternalMediationStatus::defaultStatus) << QByteArray("caseId=case-1&caseStage");
    }
    // No load comes first: the case id and the history id are arguments. The history id ends up in
    // the path and the case id in the query.
    void cancel() {
        QFETCH(int, stage);
        QFETCH(QByteArray, query);
        ExternalMediationInfoModel model(organisation(), row());
        QVERIFY(testsupport::runTask(model.cancelReview(QStringLiteral("case-1"), QStringLiteral("h1"),
                                                        ExternalMediationStatus(stage)))
                    .value.value());
        const auto sent = _server.requestsTo(QStringLiteral("/order-service/peopleMediate/cancelSubmit/h1"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).query, query);
    }

    // The package's catalogue: every group's documents, group after group; an empty one is "empty".
    void materials_data() {
        QTest::addColumn<bool>("withDocuments");
        QTest::newRow("two groups") << true;
        QTest::newRow("no documents") << false;
    }
    void materials() {
        QFETCH(bool, withDocuments);
        // The first group holds two documents and the second one, so the flat list must read d1,
        // d2, d3. The empty case is a group whose document list is empty, not an answer without
        // groups.
        const json::array groups =
            withDocuments ? json::array{json::object{{"name", "债权材料"},
                                                     {"evidenceDetails", json::array{json::object{{"id", "d1"}, {"name", "借款合同"}, {"fileId", "f1"}},
                                                                                     json::object{{"id", "d2"}, {"name", "还款明细"}}}}},
                                        json::object{{"name", "调解材料"},
                                                     {"evidenceDetails", json::array{json::object{{"id", "d3"}, {"name", "调解协议"}}}}}}
                          : json::array{json::object{{"name", "空"}, {"evidenceDetails", json::array{}}}};
        _server.setReply("GET", QStringLiteral("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/*"),
                         PlatformReply::envelope(groups));
        // The first argument is sent as the query value assetPkgId, the second is the last part of
        // the path.
        ExternalMediationMaterialModel model(QStringLiteral("pkg-1"), QStringLiteral("ev-1"));
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QStringList ids;
        for (const auto &d : model.list())
            ids << d.id.value_or(QString());
        QCOMPARE(ids, withDocuments ? (QStringList{"d1", "d2", "d3"}) : QStringList());
        QCOMPARE(model.isEmpty(), !withDocuments);
        const auto sent = _server.requestsTo(QStringLiteral("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/ev-1"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).query, QByteArray("assetPkgId=pkg-1"));
    }
};

// Needs no display, since only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestExternalMediationInfoModel)
#include "tst_external_mediation_info_model.moc"
