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

    static AddCertificationParams form() {
        AddCertificationParams p;
        p.lawyerCoName = QStringLiteral("杭州明衡律师事务所");
        p.type = QStringLiteral("专职律师");
        p.certificateId = QStringLiteral("13301201810123456");
        p.authorName = QStringLiteral("浙江省司法厅");
        p.authorTime = QStringLiteral("2018-07-01");
        p.certificationImageUrl = QStringLiteral("cert-1");
        p.certificationImageName = QStringLiteral("执业证.jpg");
        return p;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    // The eleven keys in their order; the identity-card keys are null when the flow started at the
    // certificate (a real-name verified user).
    void addCertificationBody_data() {
        QTest::addColumn<bool>("withIdCard");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("after the identity-card step")
            << true
            << QByteArray("{\"lawyerCoName\":\"杭州明衡律师事务所\",\"type\":\"专职律师\",\"certificateId\":\"13301201810123456\","
                          "\"authorName\":\"浙江省司法厅\",\"authorTime\":\"2018-07-01\",\"cardImageFrontUrl\":\"front-1\","
                          "\"cardImageAfterUrl\":\"back-1\",\"certificationImageUrl\":\"cert-1\",\"cardImageFrontName\":\"正面.jpg\","
                          "\"cardImageAfterName\":\"反面.png\",\"certificationImageName\":\"执业证.jpg\"}");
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
        _server.replyEnvelope("POST", kAddCertification, js("{'status':'1'}"));
        AuthQualificationModel model;
        AddCertificationParams p = form();
        if (withIdCard) {
            p.cardImageFrontUrl = QStringLiteral("front-1");
            p.cardImageAfterUrl = QStringLiteral("back-1");
            p.cardImageFrontName = QStringLiteral("正面.jpg");
            p.cardImageAfterName = QStringLiteral("反面.png");
        }
        QVERIFY(testsupport::await(model.addCertification(p)));
        const auto sent = sentTo(_server, kAddCertification);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
    }

    // A refusal is the error toast with the server's text; the view state stays as it was.
    void addCertificationRefused() {
        RecordingToastSink toasts;
        _server.replyEnvelope("POST", kAddCertification, nullptr, 500, QStringLiteral("执业证号已被使用"));
        AuthQualificationModel model;
        QVERIFY(!testsupport::await(model.addCertification(form())));
        QVERIFY(model.isIdle());
        settle();
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("执业证号已被使用")});
    }

    void statusLoads_data() {
        QTest::addColumn<QByteArray>("data"); // the reply's data, as JSON text
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::newRow("no record at all") << QByteArray("null") << "CertificationStatus.unKnown" << "未认证" << "重新认证";
        QTest::newRow("pending") << QByteArray("{\"status\":\"1\"}") << "CertificationStatus.pending" << "等待审核" << "";
        QTest::newRow("succeed") << QByteArray("{\"status\":\"2\"}") << "CertificationStatus.succeed" << "认证成功" << "变更认证";
        QTest::newRow("fail") << QByteArray("{\"status\":\"3\",\"refuseReason\":\"照片模糊\"}") << "CertificationStatus.fail"
                              << "认证失败" << "重新认证";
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
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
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
        _server.replyEnvelope("GET", kCertification, nullptr, 500, QStringLiteral("忙"));
        testsupport::await(model.loadCertificationStatus());
        QVERIFY(model.isError());
        QCOMPARE(model.viewStateError()->message, QStringLiteral("忙"));
        QCOMPARE(model.certification()->lawyerCoName, QStringLiteral("甲所"));
    }

    // The first window of the flow: by state and real-name verification.
    void firstStep_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("realName");
        QTest::addColumn<int>("step");
        QTest::newRow("unknown, not verified") << "" << "0" << int(certification::Step::idCard);
        QTest::newRow("unknown, verified") << "" << "1" << int(certification::Step::licence);
        QTest::newRow("pending") << "1" << "0" << int(certification::Step::status);
        QTest::newRow("succeed, verified") << "2" << "1" << int(certification::Step::status);
        QTest::newRow("fail") << "3" << "0" << int(certification::Step::status);
    }
    void firstStep() {
        QFETCH(QString, code);
        QFETCH(QString, realName);
        QFETCH(int, step);
        QCOMPARE(int(certification::firstStep(certification::fromCode(code), realName)), step);
    }
};

QTEST_GUILESS_MAIN(TestAuthQualificationModel)
#include "tst_auth_qualification_model.moc"
