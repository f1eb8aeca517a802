#include "net/service/user_service.h"

#include "config/build_config.h"
#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"

namespace {
const QString kBase = QStringLiteral("/user-service/");
QString path(const char *tail) { return kBase + QLatin1String(tail); }
int autoLoginTimeoutMs = 5000;
} // namespace

QCoro::Task<ImageCodeInfo> UserService::getImageVerificationCode() const {
    HttpResponse reply = co_await apiClient().post(path("employeeAppI/getImgCode"));
    co_return serviceframe::record<ImageCodeInfo>(reply);
}

QCoro::Task<QString> UserService::sendVerificationCode(QString mobile, QString flag) const {
    const QueryParams query{{"mobile", mobile}, {"flag", flag}, {"appName", buildConfig().appName}};
    HttpResponse reply = co_await apiClient().post(path("employeeAppI/getVCode"), {}, query);
    const auto *data = reply.data.if_object();
    if (!data)
        throw JsonTypeError("reply data: expected a JSON object holding the code's \"id\"");
    const json::value *id = data->if_contains("id");
    if (!id || !id->is_string())
        throw JsonTypeError("reply data: \"id\" is not a text");
    co_return jsonutil::toQString(id->get_string());
}

QCoro::Task<QString> UserService::sendLoginSmsCode(QString mobile) const {
    co_return co_await sendVerificationCode(std::move(mobile), QStringLiteral("login"));
}

QCoro::Task<QString> UserService::sendRegisterSmsCode(QString mobile) const {
    co_return co_await sendVerificationCode(std::move(mobile), QStringLiteral("register"));
}

QCoro::Task<UserInfo> UserService::login(LoginParams p) const {
    const QueryParams query{{"mobile", p.mobile},
                                                    {"codeId", p.codeId},
                                                    {"code", p.code},
                                                    {"imgCodeId", p.imgCodeId},
                                                    {"imgCode", p.imgCode},
                                                    {"brand", p.brand},
                                                    {"model", p.model},
                                                    {"devicePlatform", p.devicePlatform},
                                                    {"deviceId", p.deviceId}};
    HttpResponse reply = co_await apiClient().post(path("employeeAppI/loginWithCode"), {}, query);
    co_return serviceframe::record<UserInfo>(reply);
}

QCoro::Task<UserInfo> UserService::registerUser(RegisterParams p) const {
    const QueryParams query{{"employeeName", p.employeeName},
                                                    {"mobile", p.mobile},
                                                    {"codeId", p.codeId},
                                                    {"code", p.code},
                                                    {"imgCodeId", p.imgCodeId},
                                                    {"imgCode", p.imgCode},
                                                    {"companyId", p.companyId},
                                                    {"brand", p.brand},
                                                    {"model", p.model},
                                                    {"devicePlatform", p.devicePlatform},
                                                    {"deviceId", p.deviceId}};
    HttpResponse reply = co_await apiClient().post(path("employeeAppI/register"), {}, query);
    co_return serviceframe::record<UserInfo>(reply);
}

QCoro::Task<UserInfo> UserService::autoLogin(std::optional<QString> deviceId, std::optional<QString> mobile) const {
    CallOptions options;
    options.sendTimeoutMs = autoLoginTimeoutMs;
    options.receiveTimeoutMs = autoLoginTimeoutMs;
    const QueryParams query{{"mobile", mobile}, {"deviceId", deviceId}};
    HttpResponse reply = co_await apiClient().get(path("employeeAppI/fastLogin"), query, options);
    co_return serviceframe::record<UserInfo>(reply);
}

QCoro::Task<UserInfo> UserService::getUserInfo() const {
    HttpResponse reply = co_await apiClient().get(path("employeeI/getEmployeeInfo"));
    co_return serviceframe::record<UserInfo>(reply);
}

QCoro::Task<HttpResponse> UserService::updateUserInfo(UpdateUserInfoParams p) const {
    json::object body;
    body["employeeName"] = jsonutil::toJson(p.employeeName);
    body["headImgUrl"] = jsonutil::toJson(p.headImgUrl);
    body["description"] = jsonutil::toJson(p.description);
    body["orderReceivingStatus"] = jsonutil::toJson(p.orderReceivingStatus);
    body["practiceYear"] = jsonutil::toJson(p.practiceYear);
    body["serviceAreas"] = jsonutil::toJson(p.serviceAreas);
    body["serviceAreasName"] = jsonutil::toJson(p.serviceAreasName);
    if (p.serviceAreaList) {
        json::array list;
        for (const AddressIds &ids : *p.serviceAreaList)
            list.push_back(ids.toJson());
        body["serviceAreaList"] = std::move(list);
    } else {
        body["serviceAreaList"] = nullptr;
    }
    co_return co_await apiClient().post(path("employeeI/updateEmployeeInfo"), json::value(std::move(body)));
}

QCoro::Task<HttpResponse> UserService::updatePhoneCode(std::optional<QString> mobile, std::optional<QString> msgCode,
                                                       std::optional<QString> msgId) const {
    json::object body;
    body["mobile"] = jsonutil::toJson(mobile);
    body["msgId"] = jsonutil::toJson(msgId);
    body["msgCode"] = jsonutil::toJson(msgCode);
    co_return co_await apiClient().post(path("employeeI/updateMobile"), json::value(std::move(body)));
}

QCoro::Task<HttpResponse> UserService::checkSmsCode(std::optional<QString> msgCode, std::optional<QString> msgId) const {
    json::object body;
    body["msgId"] = jsonutil::toJson(msgId);
    body["msgCode"] = jsonutil::toJson(msgCode);
    co_return co_await apiClient().post(path("employeeI/checkCode"), json::value(std::move(body)));
}

QCoro::Task<QList<RecentLoginDevice>> UserService::loginDeviceList() const {
    HttpResponse reply = co_await apiClient().get(path("employeeAppI/getLastEmployeeLogin"));
    co_return serviceframe::lenientList<RecentLoginDevice>(std::move(reply));
}

QCoro::Task<HttpResponse> UserService::removeLoginDevice(std::optional<QString> id) const {
    const QString target = path("employeeAppI/delete/") + servicepath::segment(id, "device entry id");
    co_return co_await apiClient().get(target);
}

QCoro::Task<json::value> UserService::pushFlag(QString flag) const {
    const QString target = path("employeeI/updatePushFlag/") + servicepath::segment(flag, "push flag");
    co_return serviceframe::data(co_await apiClient().get(target));
}

QCoro::Task<json::value> UserService::judgeRealNameAuthentication() const {
    co_return serviceframe::data(co_await apiClient().post(path("employeeI/judgeRealNameAuthentication")));
}

QCoro::Task<CertificationInfo> UserService::getCertification() const {
    HttpResponse reply = co_await apiClient().get(path("certification/getByEmployee"));
    co_return CertificationInfo::fromJson(reply.data);
}

QCoro::Task<CertificationInfo> UserService::addCertification(AddCertificationParams p) const {
    json::object body;
    body["lawyerCoName"] = jsonutil::toJson(p.lawyerCoName);
    body["type"] = jsonutil::toJson(p.type);
    body["certificateId"] = jsonutil::toJson(p.certificateId);
    body["authorName"] = jsonutil::toJson(p.authorName);
    body["authorTime"] = jsonutil::toJson(p.authorTime);
    body["cardImageFrontUrl"] = jsonutil::toJson(p.cardImageFrontUrl);
    body["cardImageAfterUrl"] = jsonutil::toJson(p.cardImageAfterUrl);
    body["certificationImageUrl"] = jsonutil::toJson(p.certificationImageUrl);
    body["cardImageFrontName"] = jsonutil::toJson(p.cardImageFrontName);
    body["cardImageAfterName"] = jsonutil::toJson(p.cardImageAfterName);
    body["certificationImageName"] = jsonutil::toJson(p.certificationImageName);
    HttpResponse reply =
        co_await apiClient().post(path("certification/addCertification"), json::value(std::move(body)));
    co_return CertificationInfo::fromJson(reply.data);
}

QCoro::Task<BusinessLicenseInfo> UserService::businessLicenseRecognition(std::optional<QString> fileId) const {
    const QString target = path("companyI/getBusinessLicenseInfoById/") + servicepath::segment(fileId, "file id");
    HttpResponse reply = co_await apiClient().get(target);
    co_return serviceframe::record<BusinessLicenseInfo>(reply);
}

QCoro::Task<IDCardInfo> UserService::iDCardRecognition(std::optional<QString> fileId, QString side) const {
    const QString target = path("companyI/getIdCardInfoById/") + servicepath::segment(fileId, "file id") +
                           QLatin1Char('/') + servicepath::segment(side, "card side");
    HttpResponse reply = co_await apiClient().get(target);
    co_return serviceframe::record<IDCardInfo>(reply);
}

QCoro::Task<QList<HelpItemInfo>> UserService::helpList() const {
    HttpResponse reply = co_await apiClient().get(path("help/getAllHelp"));
    co_return serviceframe::lenientList<HelpItemInfo>(std::move(reply));
}

QCoro::Task<json::value> UserService::feedback(std::optional<QString> advice) const {
    json::object body;
    body["advice"] = jsonutil::toJson(advice);
    co_return serviceframe::data(co_await apiClient().post(path("suggestion/save"), json::value(std::move(body))));
}

QCoro::Task<QList<HelpFeedbackInfo>> UserService::helpFeedList() const {
    HttpResponse reply = co_await apiClient().post(path("suggestion/getByPage"),
                                                   json::value(serviceframe::pagedBodyWithoutSearch(1, 200)));
    co_return serviceframe::lenientListFromContent<HelpFeedbackInfo>(std::move(reply));
}

QCoro::Task<QList<QuestionnaireInfo>> UserService::getQuestionnaireById() const {
    HttpResponse reply = co_await apiClient().get(path("questionnaire/getQuestionnaireById/1"));
    co_return serviceframe::lenientList<QuestionnaireInfo>(std::move(reply));
}

QCoro::Task<HttpResponse> UserService::submitQuestionnaire(QList<AnswerInfo> answers) const {
    json::array body;
    for (const AnswerInfo &answer : answers)
        body.push_back(answer.toJson());
    co_return co_await apiClient().post(path("questionnaire/submit"), json::value(std::move(body)));
}

QCoro::Task<json::value> UserService::cancelAccount() const {
    co_return serviceframe::data(co_await apiClient().get(path("employeeAppI/cancelAccount")));
}

void UserService::setAutoLoginTimeoutForTesting(int ms) { autoLoginTimeoutMs = ms; }

UserService &userService() {
    static UserService *instance = new UserService;
    return *instance;
}
