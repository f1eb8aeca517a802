// The user service: codes, sign-in, registration, quiet re-login, profile, qualification, picture
// recognition, help, feedback, questionnaire and account cancellation.
#include "config/build_config.h"
#include "net/service/user_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QtTest>

using namespace servicetest;

namespace {
// Writes the whole JSON value back as text, so rows can tell true, false and null apart by
// comparing "true", "false" and "null".
QString dataText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }
QString status(const HttpResponse &r) { return QString::number(r.statusCode); }
// A missing token becomes "-", which is how the profile row arrives at "u1 -". The id has no such
// fallback because it is not optional; an answer without it is expected to end in a TypeError.
QString userText(const UserInfo &u) { return u.id + " " + u.accessToken.value_or("-"); }

// Calls that are played against several replies are named lambdas at the top, and the rest are
// written in their row. Each row states both the outcome and the exact request, so a correct
// result from a wrongly built request still fails.
const std::vector<Row> &table() {
    static const std::vector<Row> cases = [] {
        // Taken from the build configuration rather than spelled out, so the expected queries
        // follow a change of the app name. It is percent-encoded because the comparison is made
        // with the encoded query.
        static const QByteArray app = QUrl::toPercentEncoding(buildConfig().appName);
        // These values cover three encoding rules. The space in "PC 1" becomes a plus sign, the
        // slash in "d/1" becomes %2F, and the null imgCodeId leaves its bare name without an
        // equals sign. The parameters travel in the query although the request is a POST.
        static const QByteArray loginQuery = "mobile=138&codeId=" + QByteArray("id1") + "&code=1234&imgCodeId&imgCode=AbCd"
                                             "&brand=PC+1&model=M&devicePlatform=linux&deviceId=d%2F1";
        // The three code requests share one path and differ only in their flag, so these queries
        // are what tells a sign-in code from a registration or a verification code.
        static const QByteArray smsQuery = "mobile=13800000000&flag=login&appName=" + app;
        static const QByteArray registerSms = "mobile=13800000000&flag=register&appName=" + app;
        // The flag 1 is the default argument of sendVerificationCode, as its row passes nothing
        // but the number. Changing that default breaks the row.
        static const QByteArray verifySms = "mobile=13800000000&flag=1&appName=" + app;
        // The service returns only the id out of the reply, so {'id':'sms1'} is compared as
        // "sms1". A reply of null or an id of 5 has no text to return and is expected to fail.
        auto sms = [] { return show(userService().sendLoginSmsCode(QStringLiteral("13800000000")), [](const QString &s) { return s; }); };
        const char *smsPath = "/user-service/employeeAppI/getVCode";
        // Five rows repeat this same sign-in with different replies. They all expect loginQuery,
        // so a change to a value here has to be made there too.
        auto login = [] {
            // Designated initializers must follow the order in which the struct declares its
            // members, so this list is not the sending order. On the wire the mobile number comes
            // first and the device id last.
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
        // Only the regions vary between the two update rows; the other values are fixed so that
        // both can share profileHead. The list is captured by value because the row runs long
        // after this function has returned.
        auto updateProfile = [](std::optional<QList<AddressIds>> areas) {
            return [areas] {
                // The unset description is not left out of the request: the expected body carries
                // the key with null. The same holds for the region list when no regions are given.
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
        // One region has a province and a city, the other only a province. Together they show that
        // each unset level is sent as null: the second becomes
        // {'provinceId':'11','cityId':null,'districtId':null}.
        AddressIds zj;
        zj.provinceId = QStringLiteral("33");
        zj.cityId = QStringLiteral("3301");
        AddressIds bj;
        bj.provinceId = QStringLiteral("11");
        const char *profilePath = "/user-service/employeeI/updateEmployeeInfo";
        // This text is left open after the serviceAreaList key and is not valid JSON by itself.
        // Each row appends the value and the closing brace, for example "null}", before the whole
        // is used as the expected body.
        const char *profileHead = "{'employeeName':'张三','headImgUrl':'f1','description':null,'orderReceivingStatus':'1',"
                                  "'practiceYear':'5','serviceAreas':'33','serviceAreasName':'浙江','serviceAreaList':";
        // The brackets make an empty status visible. Null data gives "[]", an object with its
        // status still blank, while a status of '2' gives "[2]".
        auto cert = [] { return show(userService().getCertification(), [](const CertificationInfo &c) { return "[" + c.status + "]"; }); };
        const char *certPath = "/user-service/certification/getByEmployee";
        // The call takes no page, yet its request must ask for page 1 with 200 entries, so the
        // rows fix both numbers. The result is the count plus the first advice, "1 a1", or just
        // "0" when the reply has no content.
        auto feedList = [] {
            return show(userService().helpFeedList(), [](const QList<HelpFeedbackInfo> &l) {
                return count(l) + (l.isEmpty() ? "" : " " + l[0].advice);
            });
        };
        const char *feedPath = "/user-service/suggestion/getByPage";
        // The first answer has only chosen options and the second only free text, so one
        // submission covers a null in either place.
        AnswerInfo a1;
        a1.qnrId = QStringLiteral("1");
        a1.queId = QStringLiteral("q1");
        a1.options = QStringLiteral("o1,o2");
        AnswerInfo a2;
        a2.qnrId = QStringLiteral("1");
        a2.queId = QStringLiteral("q2");
        a2.content = QStringLiteral("答");
        // In the Wire entries the third value is the query and the fourth the body. The code,
        // sign-in and registration requests are POSTs with a query and no body, while most other
        // POSTs here carry JSON and no query. Rows ending in nothingSent() expect the call to fail
        // with "InvalidId" before a request goes out.
        return std::vector<Row>{
            {"picture code",
             [] { return show(userService().getImageVerificationCode(), [](const ImageCodeInfo &i) { return i.id; }); },
             data("{'codeImage':'iVBO','imgCode':'','id':'img1'}"), "img1",
             Wire{"POST", "/user-service/employeeAppI/getImgCode", std::nullopt, {}}},
            {"sign-in code", sms, data("{'id':'sms1'}"), "sms1", Wire{"POST", smsPath, smsQuery, {}}},
            {"sign-in code null data", sms, data("null"), "TypeError", Wire{"POST", smsPath, smsQuery, {}}},
            {"sign-in code id that is a number", sms, data("{'id':5}"), "TypeError",
             Wire{"POST", smsPath, smsQuery, {}}},
            {"sign-in code for an unknown number", sms, refused("手机号未注册"), "NotSuccess: 手机号未注册",
             Wire{"POST", smsPath, smsQuery, {}}},
            {"registration code",
             [] {
                 // Apart from the flag, this request equals the one for a sign-in code. The reply
                 // would give "r1" either way, so only the query check notices a wrong flag.
                 return show(userService().sendRegisterSmsCode(QStringLiteral("13800000000")),
                             [](const QString &s) { return s; });
             },
             data("{'id':'r1'}"), "r1", Wire{"POST", smsPath, registerSms, {}}},
            {"verification code with the default flag",
             [] {
                 // The second argument is left out on purpose, since the default is what this row
                 // tests.
                 return show(userService().sendVerificationCode(QStringLiteral("13800000000")),
                             [](const QString &s) { return s; });
             },
             data("{'id':'v1'}"), "v1", Wire{"POST", smsPath, verifySms, {}}},
            {"sign-in", login, data("{'id':'u1','accessToken':'tok'}"), "u1 tok",
             Wire{"POST", loginPath, loginQuery, {}}},
            {"sign-in with a wrong code", login, refused("验证码错误"), "NotSuccess: 验证码错误",
             Wire{"POST", loginPath, loginQuery, {}}},
            {"sign-in answer without user id", login, data("{'accessToken':'tok'}"), "TypeError",
             Wire{"POST", loginPath, loginQuery, {}}},
            // A token that would start a header of its own in every later request is refused.
            {"sign-in token with CR LF", login, data("{'id':'u1','accessToken':'tok\\r\\nX-Injected: 1'}"), "TypeError",
             Wire{"POST", loginPath, loginQuery, {}}},
            {"sign-in token with a bare LF", login, data("{'id':'u1','accessToken':'tok\\nX-Injected: 1'}"),
             "TypeError", Wire{"POST", loginPath, loginQuery, {}}},
            {"quiet re-login token with a CR",
             [] { return show(userService().autoLogin(QStringLiteral("d1"), QStringLiteral("138")), userText); },
             data("{'id':'u1','accessToken':'t3\\rX'}"), "TypeError",
             Wire{"GET", "/user-service/employeeAppI/fastLogin", "mobile=138&deviceId=d1", {}}},
            {"registration",
             [] {
                 // All the fields are set here, so no parameter appears as a bare name as
                 // imgCodeId does in the sign-in. The name 王 must go out as its percent-encoded
                 // UTF-8 bytes, %E7%8E%8B.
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
             data("{'id':'u2','accessToken':'t2'}"), "u2 t2",
             Wire{
                 "POST",
                 "/user-service/employeeAppI/register",
                 "employeeName=%E7%8E%8B&mobile=m&codeId=c&code=1&imgCodeId=ii&imgCode=i&companyId=org&brand=B&model=mo"
                 "&devicePlatform=p&deviceId=d",
                 {}}},
            {"quiet re-login",
             [] { return show(userService().autoLogin(QStringLiteral("d1"), QStringLiteral("138")), userText); },
             data("{'id':'u1','accessToken':'t3'}"), "u1 t3",
             Wire{"GET", "/user-service/employeeAppI/fastLogin", "mobile=138&deviceId=d1", {}}},
            {"profile", [] { return show(userService().getUserInfo(), userText); }, data("{'id':'u1'}"), "u1 -",
             Wire{"GET", "/user-service/employeeI/getEmployeeInfo", std::nullopt, {}}},
            {"profile null data", [] { return show(userService().getUserInfo(), userText); }, data("null"), "TypeError",
             Wire{"GET", "/user-service/employeeI/getEmployeeInfo", std::nullopt, {}}},
            {"profile update without regions", updateProfile(std::nullopt), data("null"), "200",
             Wire{"POST", profilePath, std::nullopt, j(QByteArray(profileHead) + "null}")}},
            {"profile update with two regions", updateProfile(QList<AddressIds>{zj, bj}), data("null"), "200",
             Wire{"POST", profilePath, std::nullopt,
                  j(QByteArray(profileHead) + "[{'provinceId':'33','cityId':'3301','districtId':null},"
                                              "{'provinceId':'11','cityId':null,'districtId':null}]}")}},
            {"change of mobile number",
             [] {
                 // The arguments are the number, the code and the message id, all of them strings,
                 // so a swap compiles. Their distinct values expose it: 8888 has to arrive as
                 // msgCode and s1 as msgId.
                 return show(
                     userService().updatePhoneCode(QStringLiteral("139"), QStringLiteral("8888"), QStringLiteral("s1")),
                     status);
             },
             data("null"), "200",
             Wire{"POST", "/user-service/employeeI/updateMobile", std::nullopt,
                  j("{'mobile':'139','msgId':'s1','msgCode':'8888'}")}},
            {"code check with a wrong code",
             [] { return show(userService().checkSmsCode(QStringLiteral("0000"), QStringLiteral("s1")), status); },
             refused("验证码错误"), "NotSuccess: 验证码错误",
             Wire{"POST", "/user-service/employeeI/checkCode", std::nullopt, j("{'msgId':'s1','msgCode':'0000'}")}},
            {"login devices", [] { return show(userService().loginDeviceList(), count<QList<RecentLoginDevice>>); },
             data("[{'id':'d1'},{'id':'d2'}]"), "2",
             Wire{"GET", "/user-service/employeeAppI/getLastEmployeeLogin", std::nullopt, {}}},
            {"login devices text data",
             [] { return show(userService().loginDeviceList(), count<QList<RecentLoginDevice>>); }, data("'x'"), "0",
             Wire{"GET", "/user-service/employeeAppI/getLastEmployeeLogin", std::nullopt, {}}},
            {"remove login device", [] { return show(userService().removeLoginDevice(QStringLiteral("d1")), status); },
             data("null"), "200", Wire{"GET", "/user-service/employeeAppI/delete/d1", std::nullopt, {}}},
            {"remove login device without id",
             [] { return show(userService().removeLoginDevice(std::nullopt), status); },
             {},
             "InvalidId",
             nothingSent()},
            {"push notices on", [] { return show(userService().pushFlag(QStringLiteral("0")), dataText); },
             data("true"), "true", Wire{"GET", "/user-service/employeeI/updatePushFlag/0", std::nullopt, {}}},
            {"real-name check", [] { return show(userService().judgeRealNameAuthentication(), dataText); },
             data("false"), "false",
             Wire{"POST", "/user-service/employeeI/judgeRealNameAuthentication", std::nullopt, {}}},
            {"qualification", cert, data("{'status':'2'}"), "[2]", Wire{"GET", certPath, std::nullopt, {}}},
            {"qualification null data is not applied", cert, data("null"), "[]",
             Wire{"GET", certPath, std::nullopt, {}}},
            {"qualification list data", cert, data("[]"), "TypeError", Wire{"GET", certPath, std::nullopt, {}}},
            {"add qualification",
             [] {
                 // The two card sides use different names and file ids, so mixing up front and
                 // back changes the body. The missing certificationImageName is still sent, as
                 // null. A reply of null counts as success here and leaves the status blank, hence
                 // "[]".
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
             data("null"), "[]",
             Wire{"POST", "/user-service/certification/addCertification", std::nullopt,
                  j("{'lawyerCoName':'某所','type':'1','certificateId':'L1','authorName':'司法局','authorTime':'2020-"
                    "01-01',"
                    "'cardImageFrontUrl':'ff','cardImageAfterUrl':'fb','certificationImageUrl':'fc','"
                    "cardImageFrontName':'f.jpg',"
                    "'cardImageAfterName':'b.jpg','certificationImageName':null}")}},
            {"business licence recognition",
             [] {
                 // The file id becomes the last segment of the path, with no query or body. A
                 // licence without registCode would print "-".
                 return show(userService().businessLicenseRecognition(QStringLiteral("f1")),
                             [](const BusinessLicenseInfo &b) { return b.registCode.value_or("-"); });
             },
             data("{'registCode':'9133'}"), "9133",
             Wire{"GET", "/user-service/companyI/getBusinessLicenseInfoById/f1", std::nullopt, {}}},
            {"identity card back side",
             [] {
                 // The file id and the side become two path segments in that order, "/f2/2". The
                 // differing values show whether they were swapped.
                 return show(userService().iDCardRecognition(QStringLiteral("f2"), QStringLiteral("2")),
                             [](const IDCardInfo &c) { return c.address.value_or("-"); });
             },
             data("{'address':'杭州'}"), "杭州",
             Wire{"GET", "/user-service/companyI/getIdCardInfoById/f2/2", std::nullopt, {}}},
            {"help texts", [] { return show(userService().helpList(), count<QList<HelpItemInfo>>); },
             data("[{'id':'h1','title':'t'}]"), "1", Wire{"GET", "/user-service/help/getAllHelp", std::nullopt, {}}},
            {"feedback", [] { return show(userService().feedback(QStringLiteral("很好")), dataText); }, data("null"),
             "null", Wire{"POST", "/user-service/suggestion/save", std::nullopt, j("{'advice':'很好'}")}},
            {"earlier feedback", feedList, data("{'content':[{'advice':'a1','reply':'r'}]}"), "1 a1",
             Wire{"POST", feedPath, std::nullopt, j("{'pageNumber':1,'pageSize':200}")}},
            {"earlier feedback without content", feedList, data("{'total':0}"), "0",
             Wire{"POST", feedPath, std::nullopt, j("{'pageNumber':1,'pageSize':200}")}},
            {"questionnaire",
             [] { return show(userService().getQuestionnaireById(), count<QList<QuestionnaireInfo>>); }, data("null"),
             "0", Wire{"GET", "/user-service/questionnaire/getQuestionnaireById/1", std::nullopt, {}}},
            {"submit questionnaire",
             [=] {
                 // The answers are copied into the lambda, because the originals are gone when the
                 // row runs. The body is a bare array that keeps the order of the list, with no
                 // object around it.
                 return show(userService().submitQuestionnaire({a1, a2}), status);
             },
             data("null"), "200",
             Wire{"POST", "/user-service/questionnaire/submit", std::nullopt,
                  j("[{'qnrId':'1','queId':'q1','options':'o1,o2','content':null},"
                    "{'qnrId':'1','queId':'q2','options':null,'content':'答'}]")}},
            {"cancel account", [] { return show(userService().cancelAccount(), dataText); }, data("true"), "true",
             Wire{"GET", "/user-service/employeeAppI/cancelAccount", std::nullopt, {}}},
        };
    }();
    // Returning the static vector by reference means calls_data() and calls() see the same rows,
    // so a row number means the same entry in both.
    return cases;
}
} // namespace

// The table rows check one call at a time. The two tests below cover what a single row does not: a
// time limit that belongs to one call, and two calls running together.
class TestUserService : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other test functions, so they can use the platform without a null
    // check.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(table()); }
    void calls() {
        QFETCH(int, row);
        // Qt Test calls this once for each row that calls_data() added, and the fetched number
        // picks the entry to run.
        _platform->run(table()[size_t(row)]);
    }

    // The quiet re-login gives up after its own receive time-out (5 s, shortened here); with the
    // client's usual 10 s the delayed reply would have arrived.
    void quietReloginHasItsOwnReceiveTimeout() {
        // The server is shared with the tests that ran before, so their routes are dropped first
        // and only the delayed reply below can answer.
        _platform->server.clearRoutes();
        // The three times depend on each other: the limit of 300 ms must run out well before the
        // reply at 3000 ms, and the reply must come before the 5000 ms given to runTask. If the
        // service ignored its own limit, the reply would arrive and the test would find no error.
        _platform->server.setReply("GET", "/user-service/employeeAppI/fastLogin",
                                   PlatformReply::envelope(jv("{'id':'u1'}")).delayed(3000));
        // The limit is set on the class and not on one object, so it has to be in place before the
        // call starts and stays in force until it is set again.
        UserService::setAutoLoginTimeoutForTesting(300);
        const auto outcome = testsupport::runTask(userService().autoLogin(QStringLiteral("d1"), QStringLiteral("138")), 5000);
        // Restored before the first check, because a failing QVERIFY leaves the function at once
        // and would keep the 300 ms limit for later re-logins.
        UserService::setAutoLoginTimeoutForTesting(5000);
        QVERIFY(outcome.finished);
        // The error is tested before it is used, as a call that succeeded or failed with another
        // type has no RequestError to look into.
        const auto error = outcome.errorAs<RequestError>();
        QVERIFY(error);
        // The kind matters, because a RequestError for another reason would not prove that the
        // receive limit was the one that ended the call.
        QCOMPARE(error->kind(), RequestErrorKind::receiveTimeout);
    }

    // Two code requests in flight at once each complete with their own code.
    void overlappingSignInCodesKeepTheirReplies() {
        // The inner lambda keeps only the pointer, so the number must outlive the call; string
        // literals do.
        const auto code = [](const char *mobile) {
            return [mobile] {
                return show(userService().sendLoginSmsCode(QString::fromLatin1(mobile)),
                            [](const QString &s) { return s; });
            };
        };
        // Both requests share path and flag, so the start of the query tells them apart:
        // "mobile=1" gets the first reply, "mobile=2" the second. The test is a prefix match, so
        // other numbers used here must not both begin with 1. Each caller must end with its own
        // id, "slow" for the first and "fast" for the second.
        _platform->checkOverlapping({"POST", "/user-service/employeeAppI/getVCode",
                                     [](const RecordedRequest &r) { return r.query.startsWith("mobile=1"); },
                                     data("{'id':'slow'}"), data("{'id':'fast'}")},
                                    code("1"), code("2"), "slow", "fast");
    }

private:
    std::unique_ptr<Platform> _platform;
};

// Supplies the program's main function with a core application, which gives the tests an event
// loop without needing a display. The moc include after it is required because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUserService)
#include "tst_user_service.moc"
