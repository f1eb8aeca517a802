/*
 * Runs MediationContactModel against a platform server inside the test and checks three things:
 * what the model keeps, which toasts appear and the exact bytes that are sent. init() puts back a
 * successful reply for the list, both saves and the delete before each test, so a test that needs
 * a failure overrides only the routes it is about. A call is driven to its end with runTask(),
 * then the server's request log is read. Toasts are read after settle().
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/external_mediation/mediation_contact_model.h"

using namespace modeltest;

namespace {
// The trailing * stands for the last path segment, so one reply serves whatever card number is
// asked; the request log is then searched with the real number in its place.
const QString kList = QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/*");
const QString kSave = QStringLiteral("/case-service/emergencyContact/save");
const QString kSelf = QStringLiteral("/case-service/debtor/updateSelfDebtorInfo");
} // namespace

class TestMediationContactModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    // The server is started once for the whole class. If this check fails, QtTest runs none of the
    // test functions.
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        // The tests count requests and read the first one with at(0), so entries of an earlier
        // test would give wrong results.
        _server.clearRequests();
        // The entry marked isSelf stands second here on purpose of the order check: c1, c2, c3
        // from the server has to become c2, c1, c3 in the model.
        _server.setReply("GET", kList,
                         PlatformReply::envelope(json::array{json::object{{"id", "c1"}, {"name", "张父"}},
                                                             json::object{{"id", "c2"}, {"name", "张三"}, {"isSelf", true}},
                                                             json::object{{"id", "c3"}, {"name", "同事"}}}));
        _server.setReply("POST", kSave, PlatformReply::envelope(nullptr));
        _server.setReply("POST", kSelf, PlatformReply::envelope(nullptr));
        _server.setReply("GET", QStringLiteral("/case-service/emergencyContact/deleteById/*"), PlatformReply::envelope(nullptr));
    }

    // The debtor's own entry first, the others in the server's order; an empty number is asked as is.
    void list() {
        MediationContactModel model;
        // The outer value() unwraps the task's result and the inner bool is the model's own
        // answer. A task that gave no result throws here instead of passing as false.
        QVERIFY(testsupport::runTask(model.initData(QStringLiteral("110101199001011234"), true)).value.value());
        QStringList ids;
        for (const auto &c : model.contacts())
            ids << c.id.value_or(QString());
        QCOMPARE(ids, (QStringList{"c2", "c1", "c3"}));
        // The reply carries no relationship for c2, so this label follows from isSelf alone.
        QCOMPARE(contactlabels::relation(model.contacts().at(0)), QStringLiteral("本人"));
        QCOMPARE(_server.requestsTo(QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/110101199001011234")).size(), 1);
    }

    // A list that can't be loaded is shown by the model's error state and by the false result,
    // without any toast.
    void listFailure() {
        _server.setReply("GET", kList, PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        RecordingToastSink sink;
        MediationContactModel model;
        QVERIFY(!testsupport::runTask(model.initData(QStringLiteral("x"), true)).value.value());
        QVERIFY(model.isError());
        // Gives a late toast time to arrive; without it the check for empty sinks could pass too
        // early.
        settle();
        QVERIFY(sink.toasts.isEmpty() && sink.errorToasts.isEmpty());
    }

    void labels_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("badge");
        QTest::newRow("reachable") << "1" << "是" << "可联";
        QTest::newRow("not reachable") << "2" << "否" << "不可联";
        QTest::newRow("not verified") << "0" << "未验证" << "未验证";
        // A code outside the known ones has no form label, yet its badge falls back to the one for
        // "0".
        QTest::newRow("unknown code") << "7" << "" << "未验证";
    }
    void labels() {
        QFETCH(QString, code);
        QFETCH(QString, form);
        QFETCH(QString, badge);
        QCOMPARE(contactlabels::formLabel(code).value_or(QString()), form);
        QCOMPARE(contactlabels::badge(code), badge);
        // The way back from label to code exists only where there is a label, so the row for "7"
        // skips it.
        if (!form.isEmpty())
            QCOMPARE(contactlabels::codeOf(form), code);
    }

    // A new contact: id null, the body keys in the platform's order, the source type "2".
    void saveBody() {
        MediationContactModel model;
        QVERIFY(testsupport::runTask(model.modify(QStringLiteral("co-9"), QStringLiteral("东方调解中心"), std::nullopt,
                                                  QStringLiteral("0"), QStringLiteral("李梅"), QStringLiteral("13800000000"),
                                                  QStringLiteral("110101199001011234"), QStringLiteral("妻子"),
                                                  QStringLiteral("女")))
                    .value.value());
        // The body is compared as bytes, not as parsed JSON, so a changed key order, a missing
        // null or an extra key fails the test.
        QCOMPARE(_server.requestsTo(kSave).at(0).body,
                 QByteArray(R"({"id":null,"name":"李梅","phone":"13800000000","relationship":"妻子","sex":"女",)"
                            R"("isConnect":"0","createCoId":"co-9","createCoName":"东方调解中心",)"
                            R"("relatedIdCard":"110101199001011234","sourceType":"2"})"));
    }

    // The debtor's own entry sends only phone, reachability and his identity-card number.
    void selfBody() {
        MediationContactModel model;
        QVERIFY(testsupport::runTask(model.modifySelf(QStringLiteral("110101199001011234"), QStringLiteral("1"),
                                                      QStringLiteral("13900000000")))
                    .value.value());
        QCOMPARE(_server.requestsTo(kSelf).at(0).body,
                 QByteArray(R"({"phone":"13900000000","isConnect":"1","idCard":"110101199001011234"})"));
    }

    // A removed contact is a success message.
    void deleteSucceeds() {
        RecordingToastSink sink;
        MediationContactModel model;
        QVERIFY(testsupport::runTask(model.delete_(QStringLiteral("c1"))).value.value());
        settle();
        QCOMPARE(sink.shown, QStringList{QStringLiteral("success: 删除成功")});
        // The contact's id takes the place of the * in the route, and the delete goes out as a
        // GET.
        QCOMPARE(_server.requestsTo(QStringLiteral("/case-service/emergencyContact/deleteById/c1")).size(), 1);
    }

    void saveAndDeleteFailures() {
        _server.setReply("POST", kSave, PlatformReply::envelope(nullptr, 500, QStringLiteral("号码重复")));
        _server.setReply("GET", QStringLiteral("/case-service/emergencyContact/deleteById/*"),
                         PlatformReply::envelope(nullptr, 500, QStringLiteral("无权删除")));
        RecordingToastSink sink;
        MediationContactModel model;
        // An id is given, so this is the save of an existing contact; the other arguments can stay
        // empty because the reply is a refusal in any case.
        QVERIFY(!testsupport::runTask(model.modify({}, {}, QStringLiteral("c1"), {}, {}, {}, {}, {}, {})).value.value());
        QVERIFY(model.isError());
        // Clears the error left by the save. Otherwise the state after the delete would say
        // nothing about the delete itself.
        model.setIdle();
        QVERIFY(!testsupport::runTask(model.delete_(QStringLiteral("c1"))).value.value());
        QVERIFY(model.isIdle()); // a failed delete leaves the model's state alone
        settle();
        // The server's messages are shown unchanged, one for each failed call and in the order of
        // the calls.
        QCOMPARE(sink.toasts, (QStringList{QStringLiteral("号码重复"), QStringLiteral("无权删除")}));
        QCOMPARE(_server.requestsTo(QStringLiteral("/case-service/emergencyContact/deleteById/c1")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMediationContactModel)
#include "tst_mediation_contact_model.moc"
