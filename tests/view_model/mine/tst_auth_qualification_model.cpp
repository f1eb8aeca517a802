/*
 * Checks the lawyer qualification flow against a loopback server: storing photographs, submitting
 * the form, loading the certification record and choosing the first window. Photographs are real
 * files in a temporary directory, because the model takes paths and uploads their bytes.
 * Submitting is a chain in which the file id from the upload goes into the qualification request,
 * so tests register both routes and then inspect what was sent to each. Failures while submitting
 * leave the view state idle and use error toasts, while failed identity-card uploads and status
 * loads put the model into its error state.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "../model_test_support.h"
#include "mine_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "view_model/mine/auth_qualification_model.h"
#include "view_model/mine/view_data/certification_status.h"

using namespace minefixture;
using namespace modeltest;

class TestAuthQualificationModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // The directory and its photos are deleted with the test object, so a path from photo() stays
    // valid through all the tests.
    QTemporaryDir _dir;

    // A photo on disk with these bytes.
    QString photo(const QString &name, const QByteArray &bytes = QByteArrayLiteral("\x89PNG demo")) {
        // Opening for writing truncates, so a test that reuses a name gets only its own bytes. The
        // file is flushed and closed when f goes out of scope, before the caller hands the path to
        // the model.
        const QString path = _dir.filePath(name);
        QFile f(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a string,
        // so a failed write aborts the program instead.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static json::object stored(const char *id, const char *name) {
        return json::object{{"fileId", id}, {"fileName", name}, {"fileSuffix", "png"}};
    }

    // Leaves the identity-card fields and certificationImageUrl unset. The first are filled in by
    // tests that need them, the second has to come from the upload's answer.
    static AddCertificationParams form() {
        AddCertificationParams p;
        p.lawyerCoName = QStringLiteral("杭州明衡律师事务所");
        p.type = QStringLiteral("专职律师");
        p.certificateId = QStringLiteral("13301201810123456");
        p.authorName = QStringLiteral("浙江省司法厅");
        p.authorTime = QStringLiteral("2018-07-01");
        p.certificationImageName = QStringLiteral("执业证.jpg");
        return p;
    }

private slots:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }
    // Runs before each test and each data row. Clearing the routes as well as the requests keeps a
    // reply set by one test from answering another.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    // The eleven keys in their order; the identity-card keys are null when the flow started at the
    // certificate (a real-name verified user).
    void addCertificationBody_data() {
        QTest::addColumn<bool>("withIdCard");
        QTest::addColumn<QByteArray>("body");
        // The body is compared as bytes, so key order and spacing count too: a reordered but equal
        // JSON object would fail.
        QTest::newRow("after the identity-card step")
            << true
            << QByteArray("{\"lawyerCoName\":\"杭州明衡律师事务所\",\"type\":\"专职律师\",\"certificateId\":\"13301201810123456\","
                          "\"authorName\":\"浙江省司法厅\",\"authorTime\":\"2018-07-01\",\"cardImageFrontUrl\":\"front-1\","
                          "\"cardImageAfterUrl\":\"back-1\",\"certificationImageUrl\":\"cert-1\",\"cardImageFrontName\":\"正面.jpg\","
                          "\"cardImageAfterName\":\"反面.png\",\"certificationImageName\":\"执业证.jpg\"}");
        // The four identity-card keys are expected as null, neither left out nor sent as empty
        // strings.
        QTest::newRow("opened directly")
            << false
            << QByteArray("{\"lawyerCoName\":\"杭州明衡律师事务所\",\"type\":\"专职律师\",\"certificateId\":\"13301201810123456\","
                          "\"authorName\":\"浙江省司法厅\",\"authorTime\":\"2018-07-01\",\"cardImageFrontUrl\":null,"
                          "\"cardImageAfterUrl\":null,\"certificationImageUrl\":\"cert-1\",\"cardImageFrontName\":null,"
                          "\"cardImageAfterName\":null,\"certificationImageName\":\"执业证.jpg\"}");
    }
    void addCertificationBody() {
        QFETCH(bool, withIdCard);
        QFETCH(QByteArray, body);
        // The id cert-1 is given out only by this reply, so finding it as certificationImageUrl in
        // the body shows that the upload's answer was used.
        _server.replyEnvelope("POST", kUpload, stored("cert-1", "执业证.jpg"));
        _server.replyEnvelope("POST", kAddCertification, js("{'status':'1'}"));
        AuthQualificationModel model;
        AddCertificationParams p = form();
        if (withIdCard) {
            p.cardImageFrontUrl = QStringLiteral("front-1");
            p.cardImageAfterUrl = QStringLiteral("back-1");
            p.cardImageFrontName = QStringLiteral("正面.jpg");
            p.cardImageAfterName = QStringLiteral("反面.png");
        }
        // The file gets its own content, "certificate", so the check on the uploaded part proves
        // that this file's bytes were sent.
        QVERIFY(testsupport::await(model.addCertification(p, photo(QStringLiteral("执业证.jpg"), "certificate"))));
        // The photograph is stored first, and its file id goes with the qualification.
        const auto upload = sentTo(_server, kUpload);
        QCOMPARE(upload.size(), 1);
        QCOMPARE(upload.first().multipartParts().size(), 1);
        QCOMPARE(upload.first().multipartParts().first().data, QByteArray("certificate"));
        const auto sent = sentTo(_server, kAddCertification);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
    }

    // Storing the photograph fails (refused, or stored without an id): the error toast and nothing
    // sent; the qualification refused after the photograph was stored: its error toast. A second try
    // stores the photograph again.
    void addCertificationFails_data() {
        QTest::addColumn<bool>("photoStored");
        QTest::addColumn<QByteArray>("uploadReply");
        QTest::addColumn<QString>("toast");
        // The HTTP status is 200 in all three rows. The refusal is in the envelope's code 500, and
        // its msg becomes the toast.
        QTest::newRow("photo refused") << false << QByteArray(R"({"code":500,"msg":"文件过大","data":null})")
                                       << "文件过大";
        // The code says success but data has no fileId. There is no server message to show, so the
        // text is the model's own.
        QTest::newRow("photo without an id")
            << false << QByteArray(R"({"code":200,"msg":"ok","data":{"fileName":"x.jpg"}})")
            << "执业资格证书上传失败，请重试";
        QTest::newRow("qualification refused")
            << true << QByteArray(R"({"code":200,"msg":"ok","data":{"fileId":"cert-1"}})") << "执业证号已被使用";
    }
    void addCertificationFails() {
        QFETCH(bool, photoStored);
        QFETCH(QByteArray, uploadReply);
        QFETCH(QString, toast);
        RecordingToastSink toasts;
        _server.replyRaw("POST", kUpload, 200, "application/json;charset=UTF-8", uploadReply);
        // Registered for the photo rows too, so that a qualification sent by mistake would be
        // answered and counted instead of going unnoticed.
        _server.replyEnvelope("POST", kAddCertification, nullptr, 500, QStringLiteral("执业证号已被使用"));
        AuthQualificationModel model;
        const QString path = photo(QStringLiteral("执业证.jpg"));
        QVERIFY(!testsupport::await(model.addCertification(form(), path)));
        // The failure is reported by toast only and the form stays usable, in contrast to
        // uploadIdCard, which ends in the error state.
        QVERIFY(model.isIdle());
        settle();
        QCOMPARE(toasts.errorToasts, QStringList{toast});
        // With the photo refused the chain stops before the qualification, giving 0 requests. With
        // the photo stored it goes out once and is refused there.
        QCOMPARE(sentTo(_server, kAddCertification).size(), photoStored ? 1 : 0);
        QVERIFY(!testsupport::await(model.addCertification(form(), path)));
        // Two tries give two uploads even in the row where the first photo was stored, so the
        // model does not reuse the earlier file id.
        QCOMPARE(sentTo(_server, kUpload).size(), 2);
    }

    // Both sides in one request, the front first; the two ids, front first.
    void uploadIdCard() {
        // The ids are returned in the order of this array, so the front has to stand first in the
        // reply as well as in the request.
        _server.replyEnvelope("POST", kMultiUpload,
                              json::array{stored("front-1", "正面.jpg"), stored("back-1", "反面.png")});
        AuthQualificationModel model;
        const QStringList ids = testsupport::await(
            model.uploadIdCard(photo(QStringLiteral("正面.jpg"), "front"), photo(QStringLiteral("反面.png"), "back")));
        QCOMPARE(ids, (QStringList{QStringLiteral("front-1"), QStringLiteral("back-1")}));
        const auto sent = sentTo(_server, kMultiUpload);
        QCOMPARE(sent.size(), 1);
        const auto parts = sent.first().multipartParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).name, QByteArray("files"));
        // The part name does not say which side a photo shows, so order is what carries that. The
        // two files have different bytes so that a swap would be seen.
        QCOMPARE(parts.at(0).data, QByteArray("front"));
        QCOMPARE(parts.at(0).fileName, std::optional<QByteArray>("正面.jpg"));
        QCOMPARE(parts.at(1).data, QByteArray("back"));
        QCOMPARE(parts.at(1).fileName, std::optional<QByteArray>("反面.png"));
        // The single-file route must stay unused, otherwise the sides would be stored by separate
        // requests.
        QVERIFY(sentTo(_server, kUpload).isEmpty());
        QVERIFY(model.isIdle());
    }

    // A refusal, a reply with fewer than two files or one without its id: the error state, a plain
    // toast of its text, no ids.
    void uploadIdCardFails_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << QByteArray(R"({"code":500,"msg":"文件格式不支持","data":null})")
                                 << "文件格式不支持";
        // One id came back for two photos. The model returns no ids at all rather than the single
        // one, so a caller never gets half a card.
        QTest::newRow("one file") << QByteArray(R"({"code":200,"msg":"ok","data":[{"fileId":"front-1"}]})")
                                  << "身份证照片上传失败，请重试";
        // Two entries are not enough: each must have its fileId, and here the second has only a
        // name.
        QTest::newRow("second without an id")
            << QByteArray(R"({"code":200,"msg":"ok","data":[{"fileId":"front-1"},{"fileName":"反面.png"}]})")
            << "身份证照片上传失败，请重试";
    }
    void uploadIdCardFails() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        RecordingToastSink toasts;
        _server.replyRaw("POST", kMultiUpload, 200, "application/json;charset=UTF-8", reply);
        AuthQualificationModel model;
        const QStringList ids = testsupport::await(
            model.uploadIdCard(photo(QStringLiteral("正面.jpg")), photo(QStringLiteral("反面.png"))));
        QVERIFY(ids.isEmpty());
        QVERIFY(model.isError());
        // The same text is kept in the view state and shown as a toast, so both are compared with
        // the one column.
        QCOMPARE(model.viewStateError()->message, toast);
        // The toast may be delivered after the awaited task has ended, so it is polled for.
        QTRY_COMPARE(toasts.toasts, QStringList{toast});
    }

    // A refusal is the error toast with the server's text; the view state stays as it was.
    void addCertificationRefused() {
        RecordingToastSink toasts;
        _server.replyEnvelope("POST", kAddCertification, nullptr, 500, QStringLiteral("执业证号已被使用"));
        AuthQualificationModel model;
        _server.replyEnvelope("POST", kUpload, stored("cert-1", "执业证.jpg"));
        QVERIFY(!testsupport::await(model.addCertification(form(), photo(QStringLiteral("执业证.jpg")))));
        // The upload succeeds in this test, so the refusal alone is what must leave the state
        // idle.
        QVERIFY(model.isIdle());
        settle();
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("执业证号已被使用")});
    }

    void statusLoads_data() {
        QTest::addColumn<QByteArray>("data"); // the reply's data, as JSON text
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        // Null data still yields a record, one whose status maps to unKnown, so the window shows
        // 未认证 and offers to start again.
        QTest::newRow("no record at all") << QByteArray("null") << "CertificationStatus.unKnown" << "未认证" << "重新认证";
        // While a review is pending the button text is empty.
        QTest::newRow("pending") << QByteArray("{\"status\":\"1\"}") << "CertificationStatus.pending" << "等待审核" << "";
        QTest::newRow("succeed") << QByteArray("{\"status\":\"2\"}") << "CertificationStatus.succeed" << "认证成功" << "变更认证";
        QTest::newRow("fail") << QByteArray("{\"status\":\"3\",\"refuseReason\":\"照片模糊\"}") << "CertificationStatus.fail"
                              << "认证失败" << "重新认证";
        // Only the codes "1", "2" and "3" have a state of their own in these rows. "0" ends up
        // like a missing record.
        QTest::newRow("code 0 is unknown") << QByteArray("{\"status\":\"0\"}") << "CertificationStatus.unKnown" << "未认证"
                                           << "重新认证";
    }
    void statusLoads() {
        QFETCH(QByteArray, data);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QString, button);
        _server.replyEnvelope("GET", kCertification, jsonutil::parse(data));
        AuthQualificationModel model;
        Listener listener(&model);
        testsupport::await(model.loadCertificationStatus());
        // Exactly two notifications in this order: busy when the load starts and idle when it
        // ends.
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        // Checked before the record is dereferenced below, which matters most in the null row.
        QVERIFY(model.certification().has_value());
        const auto status = certification::fromCode(model.certification()->status);
        QCOMPARE(certification::toString(status), state);
        QCOMPARE(certification::statusText(status), text);
        QCOMPARE(certification::buttonText(status), button);
    }

    // A failed load keeps the record loaded before.
    void statusFailureKeepsRecord() {
        _server.replyEnvelope("GET", kCertification, js("{'status':'2','lawyerCoName':'甲所'}"));
        AuthQualificationModel model;
        testsupport::await(model.loadCertificationStatus());
        // Replaces the reply of the same route, so the second load of the same model fails.
        _server.replyEnvelope("GET", kCertification, nullptr, 500, QStringLiteral("忙"));
        testsupport::await(model.loadCertificationStatus());
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("忙"));
        // The name 甲所 was only in the first reply, so reading it here shows that the failed load
        // did not clear or overwrite the record.
        QCOMPARE(model.certification()->lawyerCoName, QStringLiteral("甲所"));
    }

    // The first window of the flow: by state and real-name verification.
    void firstStep_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("realName");
        QTest::addColumn<int>("step");
        // An empty code maps to the unknown state. Only there does real-name verification matter:
        // "0" begins with the identity card, and "1" skips it and begins with the licence.
        QTest::newRow("unknown, not verified") << "" << "0" << int(certification::Step::idCard);
        QTest::newRow("unknown, verified") << "" << "1" << int(certification::Step::licence);
        // Once a request has been made the flow opens at the status window, whether the review is
        // pending, passed or failed.
        QTest::newRow("pending") << "1" << "0" << int(certification::Step::status);
        QTest::newRow("succeed, verified") << "2" << "1" << int(certification::Step::status);
        QTest::newRow("fail") << "3" << "0" << int(certification::Step::status);
    }
    void firstStep() {
        QFETCH(QString, code);
        QFETCH(QString, realName);
        QFETCH(int, step);
        // The choice is a plain function of state and verification, so neither a model nor the
        // server takes part. Steps are compared as int because the data column is one.
        QCOMPARE(int(certification::firstStep(certification::fromCode(code), realName)), step);
    }
};

QTEST_GUILESS_MAIN(TestAuthQualificationModel)
#include "tst_auth_qualification_model.moc"
