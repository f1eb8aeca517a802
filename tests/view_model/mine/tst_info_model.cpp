/*
 * Checks how InfoModel saves, loads and protects the signed-in user's profile, using a loopback
 * PlatformServer that records each request. init() clears the server, signs in again and installs
 * successful replies for upload and update; a test that needs a refusal or a delay replaces those
 * routes before calling the model. Saving an avatar takes two requests, first the upload and then
 * the profile with the returned file id, so several tests check that a failed first step leaves
 * the second unsent. Tests of failure compare the user with a copy taken beforehand.
 */
#include <QtTest>

#include <QFileInfo>
#include <QTemporaryDir>

#include "../model_test_support.h"
#include "mine_fixture.h"
#include "net/api/api.h"
#include "support/loopback_platform.h"
#include "support/picked_files.h"
#include "support/test_env.h"
#include "view_model/base/picture_check.h"
#include "view_model/mine/info_model.h"
#include "view_model/mine/view_data/practice_year_type.h"

using namespace minefixture;
using pickedfiles::Refused;
using namespace modeltest;

namespace {
// The profile of demoUser() with one field as given, in the order the platform reads it.
QByteArray profileBody(const QByteArray &name, const QByteArray &avatar, const QByteArray &desc,
                       const QByteArray &receiving, const QByteArray &years, const QByteArray &areas,
                       const QByteArray &areaNames, const QByteArray &areaList) {
    // The arguments are spliced in as raw JSON, so a text must bring its own quotes while null is
    // passed bare. The result is compared byte for byte with the sent body, which makes the key
    // order and the lack of blanks part of the check.
    return "{\"employeeName\":" + name + ",\"headImgUrl\":" + avatar + ",\"description\":" + desc +
           ",\"orderReceivingStatus\":" + receiving + ",\"practiceYear\":" + years + ",\"serviceAreas\":" + areas +
           ",\"serviceAreasName\":" + areaNames + ",\"serviceAreaList\":" + areaList + "}";
}
// Each value holds its JSON quotes as part of the text, ready for profileBody().
const QByteArray kName = "\"张三\"", kAvatar = "\"avatar-1\"", kDesc = "\"专注金融债权\"", kReceiving = "\"1\"",
                 kYears = "\"1\"", kAreas = "\"330106\"", kAreaNames = "\"西湖区\"";

AddressIds area(const QString &p, const QString &c, const QString &d) {
    AddressIds a;
    a.provinceId = p;
    a.cityId = c;
    a.districtId = d;
    return a;
}
} // namespace

class TestInfoModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds every picture the tests write and is removed together with the test object.
    QTemporaryDir _dir;
    QString _photo;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        _photo = _dir.filePath(QStringLiteral("头像.png"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        // QImage::save() picks the format from the file suffix, so this writes a real PNG that the
        // avatar check can accept.
        QVERIFY(img.save(_photo));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        // The rows expect the demoUser() values in all fields they do not change, even though the
        // row before has saved a change of its own.
        signIn(_server);
        // Default answers are successes. The upload answers with the id "avatar-2", which differs
        // from the "avatar-1" the user starts with, so a taken-over id is visible.
        _server.replyEnvelope("POST", kUpdateProfile, nullptr);
        _server.replyEnvelope("POST", kUpload, js("{'fileId':'avatar-2','fileName':'头像.png','fileSuffix':'png'}"));
    }

    // Every change sends the whole profile, with the one field changed and the others as they are.
    void updateSendsWholeProfile_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("name") << "name"
                              << profileBody("\"李四\"", kAvatar, kDesc, kReceiving, kYears, kAreas, kAreaNames, "null");
        QTest::newRow("description, blanks kept")
            << "desc" << profileBody(kName, kAvatar, "\"  新简介 \"", kReceiving, kYears, kAreas, kAreaNames, "null");
        QTest::newRow("practice years") << "years"
                                        << profileBody(kName, kAvatar, kDesc, kReceiving, "\"3\"", kAreas, kAreaNames, "null");
        QTest::newRow("stop receiving") << "unReceive"
                                        << profileBody(kName, kAvatar, kDesc, "\"2\"", kYears, kAreas, kAreaNames, "null");
        // The only row whose serviceAreaList is not null. The joined ids and names come from the
        // caller as two texts, and the list carries the same two districts as objects, so all
        // three fields change in one request.
        QTest::newRow("two service areas")
            << "areas"
            << profileBody(kName, kAvatar, kDesc, kReceiving, kYears, "\"330106,330102\"", "\"西湖区,上城区\"",
                           "[{\"provinceId\":\"33\",\"cityId\":\"3301\",\"districtId\":\"330106\"},"
                           "{\"provinceId\":\"33\",\"cityId\":\"3301\",\"districtId\":\"330102\"}]");
        QTest::newRow("avatar") << "avatar"
                                << profileBody(kName, "\"avatar-2\"", kDesc, kReceiving, kYears, kAreas, kAreaNames, "null");
    }
    void updateSendsWholeProfile() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        InfoModel model;
        Listener listener(&model);
        // Starts as false, so a row whose operation matches no branch fails at the check below.
        bool ok = false;
        if (operation == u"name")
            ok = testsupport::await(model.upNickName(QStringLiteral("李四")));
        else if (operation == u"desc")
            ok = testsupport::await(model.upUserDesc(QStringLiteral("  新简介 ")));
        else if (operation == u"years")
            ok = testsupport::await(model.upPracticeYear(practiceyear::value(PracticeYearType::ten)));
        else if (operation == u"unReceive")
            ok = testsupport::await(model.upReceiveStatus(ReceiveOrderStatus::unReceive));
        else if (operation == u"areas")
            ok = testsupport::await(model.upServiceArea({area("33", "3301", "330106"), area("33", "3301", "330102")},
                                             QStringLiteral("330106,330102"), QStringLiteral("西湖区,上城区")));
        else if (operation == u"avatar")
            ok = testsupport::await(model.upAvatar(_photo));
        QVERIFY(ok);
        const auto sent = sentTo(_server, kUpdateProfile);
        // Exactly one profile update is allowed, also for the avatar, whose upload goes to another
        // path and is counted separately below.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QCOMPARE(sent.first().body, body);
        // One change gives one notification, even for the avatar with its two requests.
        QCOMPARE(listener.count(), 1);
        QCOMPARE(json::value(model.userInfo().toJson()).at("employeeName").is_string(), true);
        if (operation == u"avatar") {
            QCOMPARE(sentTo(_server, kUpload).size(), 1);
            QCOMPARE(sentTo(_server, kUpload).first().multipartParts().first().name, QByteArray("file"));
            // The profile keeps the fileId from the upload's answer, neither the local path nor
            // the file name.
            QCOMPARE(model.userInfo().headImgUrl, std::optional<QString>(QStringLiteral("avatar-2")));
        }
    }

    // Only a picture the client shows becomes the avatar: anything else is refused with its reason and
    // what is accepted, and neither the file nor the profile is sent.
    void avatarTheClientWouldNotShowSendsNothing_data() {
        QTest::addColumn<Refused>("kind");
        QTest::addColumn<picturedecode::Refusal>("why");
        QTest::newRow("text named .jpg") << Refused::textNamedJpg << picturedecode::Refusal::format;
        QTest::newRow("BMP") << Refused::bmp << picturedecode::Refusal::format;
        QTest::newRow("GIF") << Refused::gif << picturedecode::Refusal::format;
        QTest::newRow("past 48 MiB") << Refused::pastBytes << picturedecode::Refusal::size;
        QTest::newRow("broken JPEG") << Refused::broken << picturedecode::Refusal::damage;
    }
    void avatarTheClientWouldNotShowSendsNothing() {
        QFETCH(Refused, kind);
        QFETCH(picturedecode::Refusal, why);
        RecordingToastSink toasts;
        const QString path = pickedfiles::refused(_dir, kind);
        QVERIFY(!path.isEmpty());
        InfoModel model;
        const UserInfo before = model.userInfo();
        // Allows up to 30 seconds, because one row hands over a file past 48 MiB.
        QVERIFY(!testsupport::await(model.upAvatar(path), 30000));
        // The expected text is built by the same helper from the reason and the accepted
        // extensions. The next check looks for literal text, so the list of formats is also
        // verified independently of that helper.
        QCOMPARE(toasts.infoToasts, QStringList{picturecheck::refusalMessage(why, kImageExtensions)});
        QVERIFY(toasts.infoToasts.first().contains(QStringLiteral("JPG、PNG")));
        // The refusal has to come before the upload, so neither of the two requests may be
        // recorded.
        QVERIFY(sentTo(_server, kUpload).isEmpty());
        QVERIFY(sentTo(_server, kUpdateProfile).isEmpty());
        QCOMPARE(model.userInfo(), before);
    }

    // The avatar's upload reports its progress, up to the whole body.
    void avatarUploadReportsProgress() {
        const QString path = pickedfiles::write(_dir, QStringLiteral("大头像.jpg"), pickedfiles::jpeg());
        InfoModel model;
        // Declared before the call because the progress callback writes to it by reference while
        // the upload runs.
        QList<std::pair<qint64, qint64>> reports;
        QVERIFY(testsupport::await(
            model.upAvatar(path, [&reports](qint64 sent, qint64 total) { reports.append({sent, total}); })));
        QVERIFY(!reports.isEmpty());
        // The last report must have sent equal to total; an upload that stopped reporting halfway
        // would fail here.
        QCOMPARE(reports.last().first, reports.last().second);
        // The total counts the whole multipart body. Boundaries and part headers come on top of
        // the picture, so it has to be larger than the file itself.
        QVERIFY(reports.last().second > QFileInfo(path).size());
    }

    // An avatar upload stopped by a sign-out (the user's own, or a 401) tells nothing more: the sign-in
    // page says why the session ended, and the upload's end is no failure of its own.
    void avatarUploadEndedBySignOutTellsNothing() {
        RecordingToastSink toasts;
        // The answer is held back for 30 seconds from the request's arrival, longer than the 10
        // seconds this test later waits for the end. The upload can therefore finish in time only
        // because the session ended.
        _server.setReply("POST", kUpload,
                         PlatformReply::envelope(js("{'fileId':'avatar-2','fileName':'头像.png'}")).delayed(30000));
        InfoModel model;
        const UserInfo before = model.userInfo();
        // ok starts as true so that the later check proves the model returned false, and done
        // tells that the coroutine got past its await.
        bool done = false, ok = true;
        // The captures live in the lambda object and not in the coroutine, so the lambda must
        // outlive the task. Keeping it in a named local declared before the task ensures that;
        // calling a temporary lambda would leave the captures dangling after the first suspension.
        const auto upload = [&]() -> QCoro::Task<void> {
            ok = co_await model.upAvatar(_photo);
            done = true;
        };
        QCoro::Task<void> running = upload();
        // Waits until the server has recorded the upload, so that the session ends in the middle
        // of it and not before it began.
        QTRY_VERIFY_WITH_TIMEOUT(!sentTo(_server, kUpload).isEmpty(), 20000);
        QVERIFY(!done);
        BaseHttp::endSession(); // as signing out does
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!ok);
        // Checks the sink's shown list, so the sign-out must leave it completely empty.
        QCOMPARE(toasts.shown, QStringList());
        QVERIFY(sentTo(_server, kUpdateProfile).isEmpty());
        QCOMPARE(model.userInfo(), before);
    }

    // A refused value is not kept as if it were saved: the copy keeps the value it had.
    void refusalKeepsFormerValue_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("name") << "name";
        QTest::newRow("receiving") << "unReceive";
        QTest::newRow("avatar upload fails") << "avatarUpload";
    }
    void refusalKeepsFormerValue() {
        QFETCH(QString, operation);
        RecordingToastSink toasts;
        // Both routes refuse, each with its own text, so the toast tells which request failed. For
        // the avatar it has to be the upload's text, since the update is never reached.
        _server.replyEnvelope("POST", kUpdateProfile, nullptr, 500, QStringLiteral("姓名包含敏感词"));
        _server.replyEnvelope("POST", kUpload, nullptr, 500, QStringLiteral("文件过大"));
        InfoModel model;
        const UserInfo before = model.userInfo();
        // Starts as true so that only a false returned by the model passes.
        bool ok = true;
        if (operation == u"name")
            ok = testsupport::await(model.upNickName(QStringLiteral("王五")));
        else if (operation == u"unReceive")
            ok = testsupport::await(model.upReceiveStatus(ReceiveOrderStatus::unReceive));
        else
            ok = testsupport::await(model.upAvatar(_photo));
        QVERIFY(!ok);
        // The whole user is compared, so a change to any other field would show up as well.
        QCOMPARE(model.userInfo(), before);
        QVERIFY(model.isError());
        QCOMPARE(toasts.toasts, QStringList{operation == u"avatarUpload" ? QStringLiteral("文件过大")
                                                                          : QStringLiteral("姓名包含敏感词")});
        if (operation == u"avatarUpload")
            QVERIFY(sentTo(_server, kUpdateProfile).isEmpty());
    }

    void loadsUserAndQualification() {
        UserInfo server = demoUser();
        // The served name differs from the signed-in one, so seeing it proves that the load
        // replaced the local copy.
        server.employeeName = QStringLiteral("张三丰");
        _server.replyEnvelope("GET", kProfile, profileJson(server));
        _server.replyEnvelope("GET", kCertification, js("{'status':'1','lawyerCoName':'杭州明衡律师事务所'}"));
        InfoModel model;
        // initData() is not awaited here; the profile and the qualification are polled separately
        // because they may arrive in either order.
        model.initData();
        QTRY_VERIFY(model.certificationInfo().has_value());
        QTRY_COMPARE(model.userInfo().employeeName, std::optional<QString>(QStringLiteral("张三丰")));
        QCOMPARE(model.certificationInfo()->status, QStringLiteral("1"));
    }

    // A failed qualification load reads as "no qualification".
    void qualificationFailureIsEmptyRecord() {
        _server.replyEnvelope("GET", kCertification, nullptr, 500, QStringLiteral("boom"));
        InfoModel model;
        testsupport::await(model.loadAuthStatus());
        // The optional is filled although the load failed. An empty status inside a present record
        // means the load ended without a qualification, while an empty optional would look like no
        // load at all.
        QVERIFY(model.certificationInfo().has_value());
        QCOMPARE(model.certificationInfo()->status, QString());
        QVERIFY(!model.isError());
    }

    // A reload that answers after a saved change does not bring the older profile back.
    void reloadDoesNotUndoSavedChange() {
        // The 400 ms delay makes the reload start before the save and answer after it, with the
        // former name in its body.
        _server.setReply("GET", kProfile, PlatformReply::envelope(profileJson(demoUser())).delayed(400));
        InfoModel model;
        auto reload = model.loadUserInfo();
        QVERIFY(testsupport::await(model.upNickName(QStringLiteral("李四"))));
        // Waits until the late answer has been handled; checking earlier would pass before the old
        // profile could do harm. The result of the reload itself is not checked.
        testsupport::await(std::move(reload));
        QCOMPARE(model.userInfo().employeeName, std::optional<QString>(QStringLiteral("李四")));
    }

    void practiceYearCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << "0" << "1-3年";
        QTest::newRow("1") << "1" << "3-5年";
        QTest::newRow("2") << "2" << "5-10年";
        QTest::newRow("3") << "3" << "10年以上";
        // An unknown code falls back to the first range, the same text as code "0".
        QTest::newRow("unknown 5 reads as one") << "5" << "1-3年";
    }
    void practiceYearCodes() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(practiceyear::disPlayDesc(practiceyear::fromCode(code)), text);
    }
};

QTEST_GUILESS_MAIN(TestInfoModel)
#include "tst_info_model.moc"
