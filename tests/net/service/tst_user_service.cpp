// The user service: codes, sign-in, registration, quiet re-login, profile, qualification, picture
// recognition, help, feedback, questionnaire and account cancellation.
#include "config/build_config.h"
#include "net/service/user_service.h"
#include "service_case.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
QString dataText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }
QString status(const HttpResponse &r) { return QString::number(r.statusCode); }
QString userText(const UserInfo &u) { return u.id + " " + u.accessToken.value_or("-"); }

const std::vector<Case> &table() {
    static const std::vector<Case> cases = [] {
        static const QByteArray app = QUrl::toPercentEncoding(buildConfig().appName);
        static const QByteArray loginQuery = "mobile=138&codeId=" + QByteArray("id1") + "&code=1234&imgCodeId&imgCode=AbCd"
                                             "&brand=PC+1&model=M&devicePlatform=linux&deviceId=d%2F1";
        static const QByteArray smsQuery = "mobile=13800000000&flag=login&appName=" + app;
        static const QByteArray registerSms = "mobile=13800000000&flag=register&appName=" + app;
        static const QByteArray verifySms = "mobile=13800000000&flag=1&appName=" + app;
        auto sms = [] { return show(userService().sendLoginSmsCode(QStringLiteral("13800000000")), [](const QString &s) { return s; }); };
        const char *smsPath = "/user-service/employeeAppI/getVCode";
        auto login = [] {
            return show(userService().login({.brand = QStringLiteral("PC 1"),
                                             .code = QStringLiteral("1234"),
                                             .codeId = QStringLiteral("id1"),
                                             .deviceId = QStringLiteral("d/1"),
                                             .devicePlatform = QStringLiteral("linux"),
                                             .imgCode = QStringLiteral("AbCd"),
                                             .imgCodeId = std::nullopt,
                                             .mobile = QStringLiteral("138"),
                                             .model = QStringLiteral("M")}),
                        userText);
        };
        const char *loginPath = "/user-service/employeeAppI/loginWithCode";
        auto updateProfile = [](std::optional<QList<AddressIds>> areas) {
            return [areas] {
                return show(userService().updateUserInfo({.description = std::nullopt,
                                                          .employeeName = QStringLiteral("张三"),
                                                          .headImgUrl = QStringLiteral("f1"),
                                                          .orderReceivingStatus = QStringLiteral("1"),
                                                          .practiceYear = QStringLiteral("5"),
                                                          .serviceAreaList = areas,
                                                          .serviceAreas = QStringLiteral("33"),
                                                          .serviceAreasName = QStringLiteral("浙江")}),
                            status);
            };
        };
        AddressIds zj;
        zj.provinceId = QStringLiteral("33");
        zj.cityId = QStringLiteral("3301");
        AddressIds bj;
        bj.provinceId = QStringLiteral("11");
        const char *profilePath = "/user-service/employeeI/updateEmployeeInfo";
        const char *profileHead = "{'employeeName':'张三','headImgUrl':'f1','description':null,'orderReceivingStatus':'1',"
                                  "'practiceYear':'5','serviceAreas':'33','serviceAreasName':'浙江','serviceAreaList':";
        auto cert = [] { return show(userService().getCertification(), [](const CertificationInfo &c) { return "[" + c.status + "]"; }); };
        const char *certPath = "/user-service/certification/getByEmployee";
        auto feedList = [] {
            return show(userService().helpFeedList(), [](const QList<HelpFeedbackInfo> &l) {
                return count(l) + (l.isEmpty() ? "" : " " + l[0].advice);
            });
        };
        const char *feedPath = "/user-service/suggestion/getByPage";
        AnswerInfo a1;
        a1.qnrId = QStringLiteral("1");
        a1.queId = QStringLiteral("q1");
        a1.options = QStringLiteral("o1,o2");
        AnswerInfo a2;
        a2.qnrId = QStringLiteral("1");
        a2.queId = QStringLiteral("q2");
        a2.content = QStringLiteral("答");
        return std::vector<Case>{
            {"picture code", [] { return show(userService().getImageVerificationCode(), [](const ImageCodeInfo &i) { return i.id; }); },
             env("{'codeImage':'iVBO','imgCode':'','id':'img1'}"), "POST", "/user-service/employeeAppI/getImgCode", "-", "",
             "ok img1"},
            {"sign-in code", sms, env("{'id':'sms1'}"), "POST", smsPath, smsQuery, "", "ok sms1"},
            {"sign-in code null data", sms, env("null"), "POST", smsPath, smsQuery, "", "error type"},
            {"sign-in code id that is a number", sms, env("{'id':5}"), "POST", smsPath, smsQuery, "", "error type"},
            {"sign-in code for an unknown number", sms, envError("手机号未注册"), "POST", smsPath, smsQuery, "",
             "error envelope 手机号未注册"},
            {"registration code",
             [] { return show(userService().sendRegisterSmsCode(QStringLiteral("13800000000")), [](const QString &s) { return s; }); },
             env("{'id':'r1'}"), "POST", smsPath, registerSms, "", "ok r1"},
            {"verification code with the default flag",
             [] { return show(userService().sendVerificationCode(QStringLiteral("13800000000")), [](const QString &s) { return s; }); },
             env("{'id':'v1'}"), "POST", smsPath, verifySms, "", "ok v1"},
            {"sign-in", login, env("{'id':'u1','accessToken':'tok'}"), "POST", loginPath, loginQuery, "", "ok u1 tok"},
            {"sign-in with a wrong code", login, envError("验证码错误"), "POST", loginPath, loginQuery, "",
             "error envelope 验证码错误"},
            {"sign-in answer without user id", login, env("{'accessToken':'tok'}"), "POST", loginPath, loginQuery, "",
             "error type"},
            // A token that would start a header of its own in every later request is refused.
            {"sign-in token with CR LF", login, env("{'id':'u1','accessToken':'tok\\r\\nX-Injected: 1'}"), "POST",
             loginPath, loginQuery, "", "error type"},
            {"sign-in token with a bare LF", login, env("{'id':'u1','accessToken':'tok\\nX-Injected: 1'}"), "POST",
             loginPath, loginQuery, "", "error type"},
            {"quiet re-login token with a CR",
             [] { return show(userService().autoLogin(QStringLiteral("d1"), QStringLiteral("138")), userText); },
             env("{'id':'u1','accessToken':'t3\\rX'}"), "GET", "/user-service/employeeAppI/fastLogin",
             "mobile=138&deviceId=d1", "", "error type"},
            {"registration",
             [] {
                 return show(userService().registerUser({.brand = QStringLiteral("B"),
                                                         .code = QStringLiteral("1"),
                                                         .codeId = QStringLiteral("c"),
                                                         .companyId = QStringLiteral("org"),
                                                         .deviceId = QStringLiteral("d"),
                                                         .devicePlatform = QStringLiteral("p"),
                                                         .employeeName = QStringLiteral("王"),
                                                         .imgCode = QStringLiteral("i"),
                                                         .imgCodeId = QStringLiteral("ii"),
                                                         .mobile = QStringLiteral("m"),
                                                         .model = QStringLiteral("mo")}),
                             userText);
             },
             env("{'id':'u2','accessToken':'t2'}"), "POST", "/user-service/employeeAppI/register",
             "employeeName=%E7%8E%8B&mobile=m&codeId=c&code=1&imgCodeId=ii&imgCode=i&companyId=org&brand=B&model=mo"
             "&devicePlatform=p&deviceId=d",
             "", "ok u2 t2"},
            {"quiet re-login",
             [] { return show(userService().autoLogin(QStringLiteral("d1"), QStringLiteral("138")), userText); },
             env("{'id':'u1','accessToken':'t3'}"), "GET", "/user-service/employeeAppI/fastLogin", "mobile=138&deviceId=d1",
             "", "ok u1 t3"},
            {"profile", [] { return show(userService().getUserInfo(), userText); }, env("{'id':'u1'}"), "GET",
             "/user-service/employeeI/getEmployeeInfo", "-", "", "ok u1 -"},
            {"profile null data", [] { return show(userService().getUserInfo(), userText); }, env("null"), "GET",
             "/user-service/employeeI/getEmployeeInfo", "-", "", "error type"},
            {"profile update without regions", updateProfile(std::nullopt), env("null"), "POST", profilePath, "-",
             QByteArray(profileHead) + "null}", "ok 200"},
            {"profile update with two regions", updateProfile(QList<AddressIds>{zj, bj}), env("null"), "POST", profilePath,
             "-",
             QByteArray(profileHead) + "[{'provinceId':'33','cityId':'3301','districtId':null},"
                                       "{'provinceId':'11','cityId':null,'districtId':null}]}",
             "ok 200"},
            {"change of mobile number",
             [] { return show(userService().updatePhoneCode(QStringLiteral("139"), QStringLiteral("8888"), QStringLiteral("s1")), status); },
             env("null"), "POST", "/user-service/employeeI/updateMobile", "-", "{'mobile':'139','msgId':'s1','msgCode':'8888'}",
             "ok 200"},
            {"code check with a wrong code",
             [] { return show(userService().checkSmsCode(QStringLiteral("0000"), QStringLiteral("s1")), status); },
             envError("验证码错误"), "POST", "/user-service/employeeI/checkCode", "-", "{'msgId':'s1','msgCode':'0000'}",
             "error envelope 验证码错误"},
            {"login devices", [] { return show(userService().loginDeviceList(), count<QList<RecentLoginDevice>>); },
             env("[{'id':'d1'},{'id':'d2'}]"), "GET", "/user-service/employeeAppI/getLastEmployeeLogin", "-", "", "ok 2"},
            {"login devices text data", [] { return show(userService().loginDeviceList(), count<QList<RecentLoginDevice>>); },
             env("'x'"), "GET", "/user-service/employeeAppI/getLastEmployeeLogin", "-", "", "ok 0"},
            {"remove login device", [] { return show(userService().removeLoginDevice(QStringLiteral("d1")), status); },
             env("null"), "GET", "/user-service/employeeAppI/delete/d1", "-", "", "ok 200"},
            {"remove login device without id",
             [] { return show(userService().removeLoginDevice(std::nullopt), status); }, {}, {}, {}, "-", "", "error invalid"},
            {"push notices on", [] { return show(userService().pushFlag(QStringLiteral("0")), dataText); }, env("true"), "GET",
             "/user-service/employeeI/updatePushFlag/0", "-", "", "ok true"},
            {"real-name check", [] { return show(userService().judgeRealNameAuthentication(), dataText); }, env("false"),
             "POST", "/user-service/employeeI/judgeRealNameAuthentication", "-", "", "ok false"},
            {"qualification", cert, env("{'status':'2'}"), "GET", certPath, "-", "", "ok [2]"},
            {"qualification null data is not applied", cert, env("null"), "GET", certPath, "-", "", "ok []"},
            {"qualification list data", cert, env("[]"), "GET", certPath, "-", "", "error type"},
            {"add qualification",
             [] {
                 return show(userService().addCertification({.authorName = QStringLiteral("司法局"),
                                                              .authorTime = QStringLiteral("2020-01-01"),
                                                              .cardImageAfterName = QStringLiteral("b.jpg"),
                                                              .cardImageAfterUrl = QStringLiteral("fb"),
                                                              .cardImageFrontName = QStringLiteral("f.jpg"),
                                                              .cardImageFrontUrl = QStringLiteral("ff"),
                                                              .certificateId = QStringLiteral("L1"),
                                                              .certificationImageName = std::nullopt,
                                                              .certificationImageUrl = QStringLiteral("fc"),
                                                              .lawyerCoName = QStringLiteral("某所"),
                                                              .type = QStringLiteral("1")}),
                             [](const CertificationInfo &c) { return "[" + c.status + "]"; });
             },
             env("null"), "POST", "/user-service/certification/addCertification", "-",
             "{'lawyerCoName':'某所','type':'1','certificateId':'L1','authorName':'司法局','authorTime':'2020-01-01',"
             "'cardImageFrontUrl':'ff','cardImageAfterUrl':'fb','certificationImageUrl':'fc','cardImageFrontName':'f.jpg',"
             "'cardImageAfterName':'b.jpg','certificationImageName':null}",
             "ok []"},
            {"business licence recognition",
             [] {
                 return show(userService().businessLicenseRecognition(QStringLiteral("f1")),
                             [](const BusinessLicenseInfo &b) { return b.registCode.value_or("-"); });
             },
             env("{'registCode':'9133'}"), "GET", "/user-service/companyI/getBusinessLicenseInfoById/f1", "-", "", "ok 9133"},
            {"identity card back side",
             [] {
                 return show(userService().iDCardRecognition(QStringLiteral("f2"), QStringLiteral("2")),
                             [](const IDCardInfo &c) { return c.address.value_or("-"); });
             },
             env("{'address':'杭州'}"), "GET", "/user-service/companyI/getIdCardInfoById/f2/2", "-", "", "ok 杭州"},
            {"help texts", [] { return show(userService().helpList(), count<QList<HelpItemInfo>>); },
             env("[{'id':'h1','title':'t'}]"), "GET", "/user-service/help/getAllHelp", "-", "", "ok 1"},
            {"feedback", [] { return show(userService().feedback(QStringLiteral("很好")), dataText); }, env("null"), "POST",
             "/user-service/suggestion/save", "-", "{'advice':'很好'}", "ok null"},
            {"earlier feedback", feedList, env("{'content':[{'advice':'a1','reply':'r'}]}"), "POST", feedPath, "-",
             "{'pageNumber':1,'pageSize':200}", "ok 1 a1"},
            {"earlier feedback without content", feedList, env("{'total':0}"), "POST", feedPath, "-",
             "{'pageNumber':1,'pageSize':200}", "ok 0"},
            {"questionnaire", [] { return show(userService().getQuestionnaireById(), count<QList<QuestionnaireInfo>>); },
             env("null"), "GET", "/user-service/questionnaire/getQuestionnaireById/1", "-", "", "ok 0"},
            {"submit questionnaire",
             [=] { return show(userService().submitQuestionnaire({a1, a2}), status); }, env("null"), "POST",
             "/user-service/questionnaire/submit", "-",
             "[{'qnrId':'1','queId':'q1','options':'o1,o2','content':null},"
             "{'qnrId':'1','queId':'q2','options':null,'content':'答'}]",
             "ok 200"},
            {"cancel account", [] { return show(userService().cancelAccount(), dataText); }, env("true"), "GET",
             "/user-service/employeeAppI/cancelAccount", "-", "", "ok true"},
        };
    }();
    return cases;
}
} // namespace

class TestUserService : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() { QVERIFY(startPlatform(_server)); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        run(_server, table()[size_t(row)]);
    }

    // The quiet re-login gives up after its own receive time-out (5 s, shortened here); with the
    // client's usual 10 s the delayed reply would have arrived.
    void quietReloginHasItsOwnReceiveTimeout() {
        _server.clearRoutes();
        _server.setReply("GET", "/user-service/employeeAppI/fastLogin", PlatformReply::envelope(js("{'id':'u1'}")).delayed(3000));
        UserService::setAutoLoginTimeoutForTesting(300);
        const auto outcome = testsupport::runTask(userService().autoLogin(QStringLiteral("d1"), QStringLiteral("138")), 5000);
        UserService::setAutoLoginTimeoutForTesting(5000);
        QVERIFY(outcome.finished);
        const auto error = outcome.errorAs<RequestError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), RequestErrorKind::receiveTimeout);
    }

    void overlappingSignInCodesKeepTheirReplies() {
        _server.clearRoutes();
        _server.setHandler("POST", "/user-service/employeeAppI/getVCode", [](const RecordedRequest &r) {
            const bool slow = r.query.startsWith("mobile=1");
            return PlatformReply::envelope(js(slow ? "{'id':'slow'}" : "{'id':'fast'}")).delayed(slow ? 150 : 0);
        });
        std::optional<QString> slow, fast;
        auto first = [&]() -> QCoro::Task<void> { slow = co_await userService().sendLoginSmsCode(QStringLiteral("1")); };
        auto second = [&]() -> QCoro::Task<void> { fast = co_await userService().sendLoginSmsCode(QStringLiteral("2")); };
        auto a = first();
        auto b = second();
        QTRY_VERIFY(slow && fast);
        QCOMPARE(*slow, QStringLiteral("slow"));
        QCOMPARE(*fast, QStringLiteral("fast"));
    }
};

QTEST_GUILESS_MAIN(TestUserService)
#include "tst_user_service.moc"
