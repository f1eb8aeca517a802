#pragma once
// The user backend: picture and SMS codes, sign-in and registration, the quiet re-login, the
// profile, the qualification, recognition of uploaded pictures, help, feedback, the questionnaire
// and the cancellation of the account. Typed codes travel in the query as the platform requires;
// nothing here writes a request or a reply to a log.
#include "model/entity/account_info.h"
#include "model/entity/address_info.h"
#include "model/entity/user_info.h"
#include "net/api/http_response.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

struct LoginParams {
    std::optional<QString> brand;
    std::optional<QString> code;
    std::optional<QString> codeId;
    std::optional<QString> deviceId;
    std::optional<QString> devicePlatform;
    std::optional<QString> imgCode;
    std::optional<QString> imgCodeId;
    std::optional<QString> mobile;
    std::optional<QString> model;
};

struct RegisterParams {
    std::optional<QString> brand;
    std::optional<QString> code;
    std::optional<QString> codeId;
    std::optional<QString> companyId;
    std::optional<QString> deviceId;
    std::optional<QString> devicePlatform;
    std::optional<QString> employeeName;
    std::optional<QString> imgCode;
    std::optional<QString> imgCodeId;
    std::optional<QString> mobile;
    std::optional<QString> model;
};

struct UpdateUserInfoParams {
    std::optional<QString> description;
    std::optional<QString> employeeName;
    std::optional<QString> headImgUrl;
    std::optional<QString> orderReceivingStatus;
    std::optional<QString> practiceYear;
    std::optional<QList<AddressIds>> serviceAreaList;
    std::optional<QString> serviceAreas;
    std::optional<QString> serviceAreasName;
};

struct AddCertificationParams {
    std::optional<QString> authorName;
    std::optional<QString> authorTime;
    std::optional<QString> cardImageAfterName;
    std::optional<QString> cardImageAfterUrl;
    std::optional<QString> cardImageFrontName;
    std::optional<QString> cardImageFrontUrl;
    std::optional<QString> certificateId;
    std::optional<QString> certificationImageName;
    std::optional<QString> certificationImageUrl;
    std::optional<QString> lawyerCoName;
    std::optional<QString> type;
};

class UserService {
public:
    QCoro::Task<ImageCodeInfo> getImageVerificationCode() const;
    // Completes with the id of the sent code ("1": change of mobile number, bank-card check).
    QCoro::Task<QString> sendVerificationCode(QString mobile, QString flag = QStringLiteral("1")) const;
    QCoro::Task<QString> sendLoginSmsCode(QString mobile) const;
    QCoro::Task<QString> sendRegisterSmsCode(QString mobile) const;
    QCoro::Task<UserInfo> login(LoginParams params) const;
    // ("register" itself is a reserved word.)
    QCoro::Task<UserInfo> registerUser(RegisterParams params) const;
    // The quiet re-login: 5 s to send and 5 s to receive.
    QCoro::Task<UserInfo> autoLogin(std::optional<QString> deviceId, std::optional<QString> mobile) const;
    QCoro::Task<UserInfo> getUserInfo() const;
    QCoro::Task<HttpResponse> updateUserInfo(UpdateUserInfoParams params) const;
    QCoro::Task<HttpResponse> updatePhoneCode(std::optional<QString> mobile, std::optional<QString> msgCode,
                                              std::optional<QString> msgId) const;
    QCoro::Task<HttpResponse> checkSmsCode(std::optional<QString> msgCode, std::optional<QString> msgId) const;
    QCoro::Task<QList<RecentLoginDevice>> loginDeviceList() const;
    QCoro::Task<HttpResponse> removeLoginDevice(std::optional<QString> id) const;
    // "0" switches push notices on, "1" off.
    QCoro::Task<json::value> pushFlag(QString flag) const;
    QCoro::Task<json::value> judgeRealNameAuthentication() const;
    // A null data gives the record of "not applied".
    QCoro::Task<CertificationInfo> getCertification() const;
    QCoro::Task<CertificationInfo> addCertification(AddCertificationParams params) const;
    QCoro::Task<BusinessLicenseInfo> businessLicenseRecognition(std::optional<QString> fileId) const;
    // side: "1" front, "2" back.
    QCoro::Task<IDCardInfo> iDCardRecognition(std::optional<QString> fileId, QString side) const;
    QCoro::Task<QList<HelpItemInfo>> helpList() const;
    QCoro::Task<json::value> feedback(std::optional<QString> advice) const;
    QCoro::Task<QList<HelpFeedbackInfo>> helpFeedList() const;
    QCoro::Task<QList<QuestionnaireInfo>> getQuestionnaireById() const;
    QCoro::Task<HttpResponse> submitQuestionnaire(QList<AnswerInfo> answers) const;
    QCoro::Task<json::value> cancelAccount() const;

    // Test-only: the quiet re-login's send and receive time-outs (5000 ms unless changed).
    static void setAutoLoginTimeoutForTesting(int ms);
};

UserService &userService();
