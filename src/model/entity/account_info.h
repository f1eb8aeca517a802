#pragma once
// Records of signing in and of the personal centre: picture code, login devices, qualification,
// licence and identity-card recognition, help and feedback, the capability questionnaire and the
// version check.
#include "model/entity/file_upload_info.h"

#include <QList>
#include <QString>
#include <optional>

// The picture code of the sign-in form.
struct ImageCodeInfo {
    QString codeImage; // the picture as Base64 text
    QString imgCode;
    QString id; // sent back as "imgCodeId"

    static ImageCodeInfo fromJson(const json::object &o);
    json::object toJson() const;
};

// A device that signed in to the account.
struct RecentLoginDevice {
    QString id = QString("");
    QString model = QString("");
    QString devicePlatform = QString("");
    QString brand = QString("");
    QString deviceId = QString("");
    QString loginTime = QString("");
    bool isCurrentDevice = false; // set by the login-device page; never read or written

    static RecentLoginDevice fromJson(const json::object &o);
    json::object toJson() const;
};

// The lawyer qualification. status "1" under review, "2" passed, "3" refused, anything else (the
// empty text included) not applied.
struct CertificationInfo {
    QString status = QString("");
    QString lawyerCoName = QString("");
    QString certificateId = QString("");
    QString type = QString("");
    QString authorName = QString("");
    QString authorTime = QString("");
    std::optional<QString> refuseReason;

    static CertificationInfo fromJson(const json::object &o);
    // Null (nothing at all) gives the defaults; an object is read; any other kind throws.
    static CertificationInfo fromJson(const json::value &v);
};

// The recognition of a business licence.
struct BusinessLicenseInfo {
    std::optional<QString> registCode;     // unified social credit code
    std::optional<QString> sellerFullName; // full name
    std::optional<QString> legalPerson;    // person in charge

    static BusinessLicenseInfo fromJson(const json::object &o);
};

// The recognition of one side of an identity card.
struct IDCardInfo {
    std::optional<QString> birthday;
    std::optional<QString> address;
    std::optional<QString> sex;
    std::optional<QString> id; // the card number
    std::optional<QString> expiryDate;

    static IDCardInfo fromJson(const json::object &o);
};

struct HelpItemInfo {
    QString id = QStringLiteral("0");
    QString title;
    QString content = QString("");

    static HelpItemInfo fromJson(const json::object &o);
    json::object toJson() const;
};

struct HelpFeedbackInfo {
    QString advice;
    std::optional<QString> reply; // absent until answered

    static HelpFeedbackInfo fromJson(const json::object &o);
    json::object toJson() const;
};

enum class QuestionType { title, singleChoice, multipleChoice, judge, answer };

struct QuestionnaireOption {
    std::optional<QString> id;
    std::optional<QString> name;

    static QuestionnaireOption fromJson(const json::object &o);
    bool operator==(const QuestionnaireOption &) const = default;
};

// One item of the capability assessment.
struct QuestionnaireInfo {
    QString id;
    std::optional<QString> qnrId; // the questionnaire's id
    std::optional<QString> title;
    QuestionType type = QuestionType::title;
    bool isUpload = false; // the item takes files
    std::optional<QString> answer;
    QList<QuestionnaireInfo> child; // sub-items
    QList<QuestionnaireOption> options;

    // Throws JsonFormatError for items nested deeper than any real questionnaire.
    static QuestionnaireInfo fromJson(const json::object &o);
    // The answer with every "," shown as the full-width "，"; null without an answer.
    std::optional<QString> answerDesc() const;
    // The files of an upload item's answer: entries joined by ",", each "id^*^name.suffix".
    QList<FileUploadInfo> fileInfoList() const;

private:
    static QuestionnaireInfo fromJson(const json::object &o, int depth);
};

// One answer to submit; the capability page builds it.
struct AnswerInfo {
    std::optional<QString> qnrId;
    std::optional<QString> queId; // the item's id
    std::optional<QString> options; // chosen option ids joined by ","
    std::optional<QString> content; // free text, or the file list of an upload item

    json::object toJson() const;
};

// The answer of the version check.
struct AppRemoteVersionInfo {
    std::optional<QString> path; // the download address
    bool hasUpdate = false;
    QString content = QString(""); // release notes
    bool isForce = false;          // the update cannot be declined

    static AppRemoteVersionInfo fromJson(const json::object &o);
};
