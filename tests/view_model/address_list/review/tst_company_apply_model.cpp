// The application history and the two application results over the loopback platform: creation
// applications first, the status of every code, a failure of either list, loading, cancelling and
// applying again.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/address_list/review/apply_join_company_review_model.h"
#include "view_model/address_list/review/company_apply_model.h"
#include "view_model/address_list/review/company_review_detail_model.h"

using namespace modeltest;

namespace {
// Routes are registered without the /api prefix that the raw request paths carry. The trailing *
// stands for the id at the end of the path.
const QString kCreated = QStringLiteral("/user-service/todoCompany/searchSelfAllCreateCompanyList");
const QString kJoined = QStringLiteral("/user-service/employeeAppI/searchSelfAllApplyEmployeeCompanyList");
const QString kJoinDetail = QStringLiteral("/user-service/employeeAppI/getById/*");
const QString kCreateDetail = QStringLiteral("/user-service/todoCompany/findById/*");
const QString kCancelJoin = QStringLiteral("/user-service/todoemployeeI/updateStatus");
const QString kCancelCreate = QStringLiteral("/user-service/todoCompany/updateStatus");
const QString kJoin = QStringLiteral("/user-service/todoEmployeeAppI/saveApplyInfo");

} // namespace

// One server is shared by all the tests, which run their tasks through runTask(): "finished" tells
// that the task came to its end, "value" holds its result. The history model is tested first, then
// the two models for a single application, one for joining and one for creating an organisation.
class TestCompanyApplyModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // No default replies are registered here; each test sets the routes it needs, and a test that
    // expects silence sets none.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    // Creation applications come first, whatever the order of the replies; both bodies carry appName.
    void creationsFirst() {
        // The joins are answered at once and the creations 200 ms later, so the replies arrive in
        // the reverse of the order the list must show. A model that appended replies as they came
        // would put 丙 last.
        _server.setReply("POST", kJoined,
                         PlatformReply::envelope(json::array{json::object{{"joinId", "j1"}, {"companyName", "甲"}, {"approveStatus", "1"}},
                                                             json::object{{"joinId", "j2"}, {"companyName", "乙"}, {"approveStatus", "8"}}}));
        _server.setReply("POST", kCreated,
                         PlatformReply::envelope(json::array{json::object{{"createId", "t1"}, {"companyName", "丙"}, {"status", "2"}}})
                             .delayed(200));
        CompanyApplyModel model;
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QVERIFY(model.isIdle());
        QStringList names;
        // Each entry is reduced to "name:label", which checks order and status in one compare: 丙
        // is a creation with status "2", 甲 and 乙 are joins with approveStatus "1" and "8".
        for (const auto &i : model.list())
            names << i.companyName.value_or(QString()) + QLatin1Char(':') + getCompanyReviewStatusLabel(i.reviewStatus());
        QCOMPARE(names, (QStringList{"丙:审核不通过", "甲:审核通过", "乙:已取消"}));
        QCOMPARE(_server.requestsTo(kCreated).first().body, QByteArray(R"({"appName":"ridaviVev"})"));
        QCOMPARE(_server.requestsTo(kJoined).first().body, QByteArray(R"({"appName":"ridaviVev"})"));
    }

    // The label of every code; a creation is judged by "status", a join by "approveStatus".
    void statusLabels_data() {
        // An empty createId or status leaves that key out of the reply. For approveStatus the mark
        // is "-" instead, used by the row "missing".
        QTest::addColumn<QString>("createId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("approveStatus");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << "" << "" << "0" << "审核中";
        QTest::newRow("1") << "" << "" << "1" << "审核通过";
        // Two codes share the label 已取消: 3 is what cancelling a creation sends, 8 what cancelling
        // a join sends.
        QTest::newRow("2") << "" << "" << "2" << "审核不通过";
        QTest::newRow("3") << "" << "" << "3" << "已取消";
        QTest::newRow("8") << "" << "" << "8" << "已取消";
        // A code without a label of its own, like a missing one, counts as still under review.
        QTest::newRow("unknown code") << "" << "" << "5" << "审核中";
        QTest::newRow("missing") << "" << "" << "-" << "审核中";
        // The two codes disagree on purpose: status "3" means cancelled and approveStatus "1"
        // approved. As createId is present, status wins.
        QTest::newRow("creation by status") << "t1" << "3" << "1" << "已取消";
        QTest::newRow("creation with joinId too") << "t1" << "2" << "0" << "审核不通过";
    }
    void statusLabels() {
        QFETCH(QString, createId);
        QFETCH(QString, status);
        QFETCH(QString, approveStatus);
        QFETCH(QString, label);
        // joinId is in every row, so having one does not make an entry a join; createId is what
        // decides.
        json::object o{{"joinId", "j1"}, {"companyName", "甲"}};
        if (!createId.isEmpty())
            o["createId"] = jsonutil::fromQString(createId);
        if (!status.isEmpty())
            o["status"] = jsonutil::fromQString(status);
        if (approveStatus != "-")
            o["approveStatus"] = jsonutil::fromQString(approveStatus);
        // The entry is served from the list of joins even when it has a createId, so its kind has
        // to be read from the entry itself and not from the list it came in.
        _server.replyEnvelope("POST", kCreated, json::array{});
        _server.replyEnvelope("POST", kJoined, json::array{o});
        CompanyApplyModel model;
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QCOMPARE(model.list().size(), 1);
        QCOMPARE(getCompanyReviewStatusLabel(model.list().first().reviewStatus()), label);
    }

    // Either list failing fails the load; no applications at all is the empty state.
    void failuresAndNothing_data() {
        // The column holds the path that is to fail; an empty one leaves both lists answering with
        // no entries.
        QTest::addColumn<QString>("failing");
        QTest::newRow("creations fail") << kCreated;
        QTest::newRow("joins fail") << kJoined;
        QTest::newRow("none at all") << QString();
    }
    void failuresAndNothing() {
        QFETCH(QString, failing);
        _server.replyEnvelope("POST", kCreated, json::array{});
        _server.replyEnvelope("POST", kJoined, json::array{});
        // Replaces one of the two empty replies, while the other list still succeeds.
        if (!failing.isEmpty())
            _server.replyEnvelope("POST", failing, nullptr, 500, QStringLiteral("服务异常"));
        CompanyApplyModel model;
        QVERIFY(testsupport::runTask(model.initData()).finished);
        QCOMPARE(model.isError(), !failing.isEmpty());
        QCOMPARE(model.isEmpty(), failing.isEmpty());
        // Both lists are asked for in every row, so a failure of one does not keep the other from
        // being requested.
        QCOMPARE(_server.requests().size(), 2);
    }

    // Follows one model through loading a refused application, applying again and a second load
    // that fails. The steps build on each other: joinCompany() takes the organisation id from the
    // record loaded first, and the last check needs that record to be there still.
    void joinApplication() {
        _server.replyEnvelope("GET", kJoinDetail,
                              json::object{{"companyId", "c 9"}, {"approveStatus", "2"}, {"approvalTime", "2024-05-02 09:00:00"},
                                           {"approveRemark", "信息不全"}});
        ApplyJoinCompanyReviewModel model;
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.getReviewInfo(QStringLiteral("j/1"))).finished);
        // The listener has to see the load start and end, in this order and with no further change
        // between.
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        QVERIFY(model.info()->reviewStatus() == CompanyReviewStatus::rejected);
        // The slash inside the id is sent as %2F; unescaped, it would split the id into two path
        // segments.
        QCOMPARE(_server.requests().last().rawPath, QByteArray("/api/user-service/employeeAppI/getById/j%2F1"));
        // Applying again goes to the same organisation.
        _server.replyEnvelope("POST", kJoin, nullptr);
        QVERIFY(*testsupport::runTask(model.joinCompany()).value);
        // The loaded id "c 9" comes back form-encoded as c+9, although the caller passed no id.
        QCOMPARE(_server.requestsTo(kJoin).first().query, QByteArray("companyId=c+9"));
        // A load that fails keeps the record it had.
        _server.replyEnvelope("GET", kJoinDetail, nullptr, 500, QStringLiteral("不存在"));
        QVERIFY(testsupport::runTask(model.getReviewInfo(QStringLiteral("j1"))).finished);
        // State and record are separate: the model is in error, yet info() still holds the earlier
        // answer.
        QVERIFY(model.isError());
        QVERIFY(model.info().has_value());
    }

    // Without a loaded organisation id nothing is sent.
    void joinAgainWithoutOrganisation() {
        ApplyJoinCompanyReviewModel model;
        // First case: nothing has been loaded yet.
        QVERIFY(!*testsupport::runTask(model.joinCompany()).value);
        // Second case: the load succeeds, but the record has no companyId. Having a record is
        // therefore not enough to apply again.
        _server.replyEnvelope("GET", kJoinDetail, json::object{{"approveStatus", "2"}});
        QVERIFY(testsupport::runTask(model.getReviewInfo(QStringLiteral("j1"))).finished);
        QVERIFY(!*testsupport::runTask(model.joinCompany()).value);
        QVERIFY(_server.requestsTo(kJoin).isEmpty());
    }

    // An empty id (a notice without one) asks nothing and ends in the error view.
    void emptyIdSendsNothing() {
        ApplyJoinCompanyReviewModel join;
        CompanyReviewDetailModel create;
        QVERIFY(testsupport::runTask(join.getReviewInfo(QString())).finished);
        QVERIFY(testsupport::runTask(create.getReviewInfo(QString())).finished);
        QVERIFY(join.isError());
        QVERIFY(create.isError());
        QVERIFY(_server.requests().isEmpty());
    }

    // Cancelling either kind: its own path and status code; a refusal shows the platform's message.
    void cancelling_data() {
        // "creation" picks the model, the path and the expected status code; "code" is the
        // platform's answer, where 200 accepts and 500 refuses.
        QTest::addColumn<bool>("creation");
        QTest::addColumn<int>("code");
        QTest::newRow("join, accepted") << false << 200;
        QTest::newRow("join, refused") << false << 500;
        QTest::newRow("creation, accepted") << true << 200;
        QTest::newRow("creation, refused") << true << 500;
    }
    void cancelling() {
        QFETCH(bool, creation);
        QFETCH(int, code);
        const QString path = creation ? kCancelCreate : kCancelJoin;
        // The message is sent along with a refusal and left out when the platform accepts.
        _server.replyEnvelope("POST", path, nullptr, code, code == 200 ? std::nullopt : std::optional(QStringLiteral("已审核，无法取消")));
        RecordingToastSink sink;
        bool done = false;
        if (creation) {
            CompanyReviewDetailModel model;
            done = *testsupport::runTask(model.cancelCreateCompany(QStringLiteral("t 1"))).value;
            QVERIFY(model.isIdle()); // the state is left alone
        } else {
            ApplyJoinCompanyReviewModel model;
            done = *testsupport::runTask(model.cancelApplication(QStringLiteral("j 1"))).value;
            QVERIFY(model.isIdle());
        }
        QCOMPARE(done, code == 200);
        const auto sent = _server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        // The two kinds use different codes for cancelled: 3 for a creation, 8 for a join. Mixing
        // them up would send a code of the other kind.
        QCOMPARE(sent.first().query, creation ? QByteArray("id=t+1&status=3") : QByteArray("id=j+1&status=8"));
        // An accepted cancellation raises no error toast, a refused one exactly one.
        QCOMPARE(sink.errorToasts, code == 200 ? QStringList() : QStringList{QStringLiteral("已审核，无法取消")});
    }

    // Loads a refused creation and turns it into the form for submitting it again, which has to
    // take over what the applicant had entered.
    void creationApplication() {
        _server.replyEnvelope("GET", kCreateDetail,
                              json::object{{"id", "t1"}, {"status", "2"}, {"businessType", "2"}, {"companyName", "甲所"},
                                           {"refuseReason", "执照模糊"}, {"reviewTime", "2024-05-03 10:00:00"},
                                           {"todoCompanyAnnexList", json::array{json::object{{"fileId", "lic"}, {"typeCode", "1111"}}}}});
        CompanyReviewDetailModel model;
        QVERIFY(testsupport::runTask(model.getReviewInfo(QStringLiteral("t1"))).finished);
        QVERIFY(model.info()->reviewStatus() == CompanyReviewStatus::rejected);
        // The conversion marks the form as a resubmission, maps businessType "2" to a law firm and
        // carries the one attachment over.
        const CompanyCreateInfo again = CompanyCreateInfo::fromCompanyReviewInfo(*model.info());
        QVERIFY(again.reSubmit);
        QVERIFY(again.companyType == CompanyType::lawFirm);
        QCOMPARE(again.todoCompanyAnnexList.size(), 1);
        QCOMPARE(_server.requests().last().rawPath, QByteArray("/api/user-service/todoCompany/findById/t1"));
    }
};

// QTEST_MAIN picks the application class by the Qt modules the test is built with;
// QTEST_GUILESS_MAIN would create a plain QCoreApplication.
QTEST_MAIN(TestCompanyApplyModel)
#include "tst_company_apply_model.moc"
