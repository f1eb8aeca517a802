/*
 * Covers an organisation's profile: loading the record and the count of applications, the badge
 * text, the administrator check, the edits and the switch that hides numbers. The signed-in user
 * is stored once for the whole run, while init() sets up fresh routes before each test and data
 * row. Tests that call initData() get no task to wait on and poll with QTRY macros; edits and
 * hiding are tasks that await() runs to their bool result. A test that needs a failure replaces
 * one of the default routes before it builds its model.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "../address_fixture.h"
#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "manager/sp_helper.h"
#include "view_model/address_list/detail/company_info_model.h"

using namespace modeltest;
using namespace addressfixture;

namespace {
// The record a model is built with. The name lacks the suffix （总所） and the head count is 3, where
// the default fetched record has the suffix and 12, so a test can tell which of the two the model
// holds.
Company firm() { return Company::fromJson(company("co-firm", "杭州明衡律师事务所", "2", "-1", 3)); }

AddressInfo area(const char *id, const char *name) {
    return AddressInfo(QString::fromUtf8(id), QString::fromUtf8(name), {}, true);
}
} // namespace

class TestCompanyInfoModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    // The order matters: the session store has to be running before the user is saved to it.
    // CompanyInfoModel::isManager() is given just the members, so who is signed in has to come
    // from this stored user.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        UserInfo me;
        me.id = kUserId;
        me.mobile = kUserMobile;
        QVERIFY(QCoro::waitFor(SpHelper::saveUser(me)));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        json::object fetched = company("co-firm", "杭州明衡律师事务所（总所）", "2", "-1", 12);
        _server.replyEnvelope("POST", kCompanyInfo, fetched);
        _server.replyEnvelope("POST", kApplyNum, 3);
        // Answers an edit as the platform would, with the whole record: the base record is built
        // first, then the sent keys are laid over it. Sending {"id":"co-firm","nickName":"明衡"}
        // returns the full organisation with that short name, so a value found in the model
        // afterwards has passed through the reply.
        _server.setHandler("POST", kEdit, [](const RecordedRequest &r) {
            json::object saved = company("co-firm", "杭州明衡律师事务所", "2", "-1", 3);
            // Kept in a named value because the loop below walks a reference into it.
            const json::value sent = r.json();
            for (const auto &kv : sent.as_object())
                saved[kv.key()] = kv.value();
            return PlatformReply::envelope(saved);
        });
        _server.replyEnvelope("POST", kHide, nullptr);
    }

    // An administrator's profile fetches the record and the count of pending applications.
    void managerFetchesRecordAndCount() {
        CompanyInfoModel model(firm(), true);
        model.initData();
        // initData() is not awaited, so the answers arrive while QTRY_COMPARE runs the event loop.
        // Count and record are separate requests, and each gets its own wait.
        QTRY_COMPARE(model.applyCount(), 3);
        QTRY_COMPARE(model.company().companyName, std::optional(QStringLiteral("杭州明衡律师事务所（总所）")));
        // A plain compare is enough here, as the head count belongs to the same record as the name
        // just waited for.
        QCOMPARE(model.company().totalPeople, 12);
        QCOMPARE(_server.requestsTo(kCompanyInfo).at(0).query, QByteArray("companyId=co-firm"));
        QCOMPARE(_server.requestsTo(kApplyNum).at(0).query, QByteArray("companyId=co-firm"));
        QVERIFY(model.isIdle());
    }

    // Staff are never shown the count, so it is not asked for; nothing at all without an id.
    void staffDoesNotAskForTheCount() {
        CompanyInfoModel model(firm(), false);
        model.initData();
        // Waiting for the request first keeps the idle check below from passing before anything
        // was sent.
        QTRY_COMPARE(_server.requestsTo(kCompanyInfo).size(), 1);
        QTRY_VERIFY(model.isIdle()); // the record's answer is in: a count asked beside it would have arrived too
        QVERIFY(_server.requestsTo(kApplyNum).isEmpty());
        QCOMPARE(model.applyCount(), 0);

        _server.clearRequests();
        // Built as an administrator's model, for which both the record and the count would be due,
        // so the missing id alone has to hold them back.
        CompanyInfoModel none(Company{}, true);
        none.initData();
        QTest::qWait(50); // without an id nothing may be sent: a time window is what is checked
        QVERIFY(_server.requests().isEmpty());
    }

    // A count that is not an integer, or a failed fetch, keeps the count and the record as they were.
    void fetchFailures_data() {
        // The record's fetch fails in both rows; the rows differ in how the count goes wrong.
        QTest::addColumn<bool>("countIsText");
        QTest::newRow("count is a text") << true;
        QTest::newRow("server error") << false;
    }
    void fetchFailures() {
        QFETCH(bool, countIsText);
        if (countIsText) {
            // The text "3" looks like a number but must not be converted: the count has to stay 0.
            _server.replyEnvelope("POST", kApplyNum, "3");
            _server.replyEnvelope("POST", kCompanyInfo, nullptr, 500, QStringLiteral("服务繁忙"));
        } else {
            _server.replyEnvelope("POST", kApplyNum, nullptr, 500, QStringLiteral("服务繁忙"));
            _server.replyEnvelope("POST", kCompanyInfo, nullptr, 500, QStringLiteral("服务繁忙"));
        }
        CompanyInfoModel model(firm(), true);
        model.initData();
        QTRY_VERIFY(model.isError());
        // Both requests must have reached the server before the quiet period starts, otherwise a
        // late answer could fall outside it.
        QTRY_COMPARE(_server.requests().size(), 2);
        QTest::qWait(50); // the failed answers have come; nothing may change within 50 ms
        QCOMPARE(model.applyCount(), 0);
        QCOMPARE(model.company().companyName, std::optional(QStringLiteral("杭州明衡律师事务所")));
    }

    // The text changes at two edges: 0 and below give no badge, 1 to 99 give the number itself,
    // and from 100 on it is "99+".
    void badge_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text"); // empty: no badge
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-2) << "";
        QTest::newRow("one") << qint64(1) << "1";
        QTest::newRow("99") << qint64(99) << "99";
        QTest::newRow("100") << qint64(100) << "99+";
        QTest::newRow("many") << qint64(12345) << "99+";
    }
    void badge() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        // A missing text is compared as an empty one, which is how the data rows write "no badge".
        QCOMPARE(CompanyInfoModel::badgeText(count).value_or(QString()), text);
    }

    // Administrator and super administrator by the signed-in user's mobile number; staff, strangers and
    // an empty list are not.
    void isManager_data() {
        QTest::addColumn<QString>("myRole");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("manager");
        // "listed" decides whether the user is put in the member list at all. In the last row the
        // role "0" is therefore never used, and the result is false although that role would
        // qualify.
        QTest::newRow("super administrator") << "-1" << true << true;
        QTest::newRow("administrator") << "0" << true << true;
        QTest::newRow("staff") << "1" << true << false;
        QTest::newRow("unknown role") << "7" << true << false;
        QTest::newRow("not a member") << "0" << false << false;
    }
    void isManager() {
        QFETCH(QString, myRole);
        QFETCH(bool, listed);
        QFETCH(bool, manager);
        // This member has another mobile number and is in the list for every row, so the rows that
        // expect false also show that somebody else's entry does not decide.
        QList<Emp> members{Emp::fromJson(member("u-x", "某人", "-1", "13000000000", "ec-x"))};
        if (listed) {
            Emp me = Emp::fromJson(member("u-me", "陈律", "1", "13800138000", "ec-1"));
            // Set after parsing, so the row's role replaces the one from the fixture.
            me.role = myRole;
            members.append(me);
        }
        QCOMPARE(CompanyInfoModel::isManager(members), manager);
        QVERIFY(!CompanyInfoModel::isManager({}));
    }

    // Each edit sends the id and its own values only, in the platform's order.
    void editBodies_data() {
        // "which" picks the call in the switch of editBodies(). Rows 2 and 3 show the difference
        // between nullopt and an empty list: nullopt leaves the area keys out of the body, an
        // empty list sends both as empty texts.
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("short name") << 0 << QByteArray(R"({"id":"co-firm","nickName":"明衡"})");
        QTest::newRow("description") << 1 << QByteArray(R"({"id":"co-firm","companyDescription":"不良资产 & 诉讼"})");
        QTest::newRow("areas") << 2
                               << QByteArray(R"({"id":"co-firm","serviceAreas":"330000,310000","serviceAreasName":"浙江省,上海市"})");
        QTest::newRow("no areas") << 3 << QByteArray(R"({"id":"co-firm","serviceAreas":"","serviceAreasName":""})");
    }
    void editBodies() {
        QFETCH(int, which);
        QFETCH(QByteArray, body);
        RecordingToastSink sink;
        CompanyInfoModel model(firm());
        bool ok = false;
        switch (which) {
        case 0: ok = testsupport::await(model.editCompany(std::nullopt, QStringLiteral("明衡"), std::nullopt)); break;
        case 1: ok = testsupport::await(model.editCompany(QStringLiteral("不良资产 & 诉讼"), std::nullopt, std::nullopt)); break;
        case 2:
            // Codes and names are joined with commas in the order of the list, not sorted: 330000
            // stays ahead of 310000, and 浙江省 ahead of 上海市.
            ok = testsupport::await(model.editCompany(std::nullopt, std::nullopt,
                                       QList<AddressInfo>{area("330000", "浙江省"), area("310000", "上海市")}));
            break;
        default: ok = testsupport::await(model.editCompany(std::nullopt, std::nullopt, QList<AddressInfo>{})); break;
        }
        QVERIFY(ok);
        QCOMPARE(_server.requestsTo(kEdit).size(), 1);
        // Compared byte by byte, so an additional key or another order of the keys fails too.
        QCOMPARE(_server.requestsTo(kEdit).at(0).body, body);
        // The record is the server's answer.
        if (which == 0)
            QCOMPARE(model.company().nickName, std::optional(QStringLiteral("明衡")));
        if (which == 2)
            QCOMPARE(model.company().serviceAreasName, std::optional(QStringLiteral("浙江省,上海市")));
        QVERIFY(model.isIdle());
    }

    // A failed edit shows the server's message and leaves the record as it was.
    void editFailure() {
        _server.replyEnvelope("POST", kEdit, nullptr, 500, QStringLiteral("简称已被使用"));
        RecordingToastSink sink;
        CompanyInfoModel model(firm());
        QVERIFY(!testsupport::await(model.editCompany(std::nullopt, QStringLiteral("明衡"), std::nullopt)));
        settle();
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("简称已被使用")});
        // The base record has no short name; 明衡 must not have been stored before the platform
        // agreed.
        QCOMPARE(model.company().nickName, std::optional<QString>());
    }

    // Hiding asks the platform, then fetches the record again, whose value the switch shows.
    void hideNumbers_data() {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("hide") << true << QByteArray("isHideMobile=1&companyId=co-firm");
        QTest::newRow("show") << false << QByteArray("isHideMobile=0&companyId=co-firm");
    }
    void hideNumbers() {
        QFETCH(bool, hide);
        QFETCH(QByteArray, query);
        json::object fetched = company("co-firm", "杭州明衡律师事务所", "2", "-1", 3);
        // The hide route answers with null, so the new value can reach the model through this
        // fetched record.
        fetched["isHideMobile"] = hide ? "1" : "0";
        _server.replyEnvelope("POST", kCompanyInfo, fetched);
        CompanyInfoModel model(firm());
        QVERIFY(testsupport::await(model.hidePhoneChange(hide)));
        QCOMPARE(_server.requestsTo(kHide).at(0).query, query);
        // The fetch has to be the last request: made before the change, it would bring back the
        // old value.
        QCOMPARE(_server.requests().last().path, kCompanyInfo);
        QCOMPARE(model.company().isHideMobile, std::optional(QString::fromLatin1(hide ? "1" : "0")));
    }

    void hideFailure() {
        _server.replyEnvelope("POST", kHide, nullptr, 500, QStringLiteral("无权操作"));
        RecordingToastSink sink;
        CompanyInfoModel model(firm());
        QVERIFY(!testsupport::await(model.hidePhoneChange(true)));
        settle();
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("无权操作")});
        // A refused change ends the call before the second step, so no record is fetched and the
        // "0" of the base record stays.
        QVERIFY(_server.requestsTo(kCompanyInfo).isEmpty());
        QCOMPARE(model.company().isHideMobile, std::optional(QStringLiteral("0")));
    }

    // No organisation id: the edits send nothing.
    void emptyIdSendsNothing() {
        CompanyInfoModel model(Company{});
        QVERIFY(!testsupport::await(model.editCompany(std::nullopt, QStringLiteral("x"), std::nullopt)));
        QVERIFY(!testsupport::await(model.hidePhoneChange(true)));
        QVERIFY(_server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCompanyInfoModel)
#include "tst_company_info_model.moc"
