#include "model/entity/account_info.h"

#include <QStringTokenizer>

#include "model/entity/field_reader.h"

#include <array>

using namespace fieldread;

ImageCodeInfo ImageCodeInfo::fromJson(const json::object &o) {
    ImageCodeInfo i;
    i.codeImage = reqText(o, "codeImage");
    i.imgCode = reqText(o, "imgCode");
    i.id = reqText(o, "id");
    return i;
}

json::object ImageCodeInfo::toJson() const {
    json::object o;
    o["codeImage"] = text(codeImage);
    o["imgCode"] = text(imgCode);
    o["id"] = text(id);
    return o;
}

RecentLoginDevice RecentLoginDevice::fromJson(const json::object &o) {
    RecentLoginDevice d;
    d.id = textOr(o, "id");
    d.model = textOr(o, "model");
    d.devicePlatform = textOr(o, "devicePlatform");
    d.brand = textOr(o, "brand");
    d.deviceId = textOr(o, "deviceId");
    d.loginTime = textOr(o, "loginTime");
    return d;
}

json::object RecentLoginDevice::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["model"] = text(model);
    o["devicePlatform"] = text(devicePlatform);
    o["brand"] = text(brand);
    o["deviceId"] = text(deviceId);
    o["loginTime"] = text(loginTime);
    return o;
}

CertificationInfo CertificationInfo::fromJson(const json::object &o) {
    CertificationInfo c;
    (void)textOr(o, "id");
    c.status = textOr(o, "status");
    c.lawyerCoName = textOr(o, "lawyerCoName");
    c.certificateId = textOr(o, "certificateId");
    c.type = textOr(o, "type");
    c.authorName = textOr(o, "authorName");
    c.authorTime = textOr(o, "authorTime");
    (void)textOr(o, "cardImageFrontUrl");
    (void)textOr(o, "cardImageAfterUrl");
    (void)textOr(o, "certificationImageUrl");
    c.refuseReason = optText(o, "refuseReason");
    return c;
}

CertificationInfo CertificationInfo::fromJson(const json::value &v) {
    if (v.is_null())
        return CertificationInfo();
    if (const auto *o = v.if_object())
        return fromJson(*o);
    throw JsonTypeError("qualification: expected an object");
}

BusinessLicenseInfo BusinessLicenseInfo::fromJson(const json::object &o) {
    BusinessLicenseInfo b;
    (void)optText(o, "address");
    b.registCode = optText(o, "registCode");
    b.sellerFullName = optText(o, "sellerFullName");
    b.legalPerson = optText(o, "legalPerson");
    (void)optText(o, "establishmentDate");
    return b;
}

IDCardInfo IDCardInfo::fromJson(const json::object &o) {
    IDCardInfo c;
    c.birthday = optText(o, "birthday");
    c.address = optText(o, "address");
    (void)optText(o, "nation");
    c.sex = optText(o, "sex");
    (void)optText(o, "name");
    c.id = optText(o, "id");
    c.expiryDate = optText(o, "expiryDate");
    (void)optText(o, "issAuthority");
    (void)optText(o, "issDate");
    return c;
}

HelpItemInfo HelpItemInfo::fromJson(const json::object &o) {
    HelpItemInfo h;
    h.id = textOr(o, "id", QStringLiteral("0"));
    h.title = reqText(o, "title");
    h.content = textOr(o, "content");
    return h;
}

json::object HelpItemInfo::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["title"] = text(title);
    o["content"] = text(content);
    return o;
}

HelpFeedbackInfo HelpFeedbackInfo::fromJson(const json::object &o) {
    HelpFeedbackInfo h;
    h.advice = reqText(o, "advice");
    h.reply = optText(o, "reply");
    return h;
}

json::object HelpFeedbackInfo::toJson() const {
    json::object o;
    o["advice"] = text(advice);
    o["reply"] = text(reply);
    return o;
}

namespace {
struct QuestionTypeEntry {
    QuestionType value;
    const char *code;
};
constexpr std::array<QuestionTypeEntry, 5> kQuestionTypes{{
    {QuestionType::title, "0"},
    {QuestionType::singleChoice, "1"},
    {QuestionType::multipleChoice, "2"},
    {QuestionType::judge, "3"},
    {QuestionType::answer, "4"},
}};

QuestionType getQuestionType(const std::optional<QString> &code) {
    if (code)
        for (const auto &e : kQuestionTypes)
            if (*code == QLatin1String(e.code))
                return e.value;
    return QuestionType::title;
}
} // namespace

QuestionnaireOption QuestionnaireOption::fromJson(const json::object &o) {
    QuestionnaireOption q;
    q.id = optText(o, "id");
    (void)optText(o, "queId");
    (void)optText(o, "code");
    q.name = optText(o, "name");
    (void)lenientIntOrNull(o, "sort");
    (void)lenientIntOrNull(o, "score");
    return q;
}

QuestionnaireInfo QuestionnaireInfo::fromJson(const json::object &o) { return fromJson(o, 0); }

QuestionnaireInfo QuestionnaireInfo::fromJson(const json::object &o, int depth) {
    if (depth > kMaxRecordDepth)
        throw JsonFormatError("questionnaire nested too deeply");
    QuestionnaireInfo q;
    q.id = reqText(o, "id");
    q.qnrId = optText(o, "qnrId");
    (void)optText(o, "parentId");
    q.title = optText(o, "title");
    (void)lenientIntOrNull(o, "level");
    (void)lenientIntOrNull(o, "sort");
    q.type = getQuestionType(optText(o, "type"));
    q.isUpload = flag(o, "isUpload");
    (void)optFlag(o, "isRequire");
    q.answer = optText(o, "answer");
    q.child = recordList<QuestionnaireInfo>(o, "child", [depth](const json::object &c) { return fromJson(c, depth + 1); });
    q.options = recordList<QuestionnaireOption>(o, "options");
    return q;
}

std::optional<QString> QuestionnaireInfo::answerDesc() const {
    if (!answer)
        return std::nullopt;
    return QString(*answer).replace(u',', QStringLiteral("，"));
}

QList<FileUploadInfo> QuestionnaireInfo::fileInfoList() const {
    QList<FileUploadInfo> files;
    if (!isUpload || !answer || answer->isEmpty())
        return files;
    // An answer holds a handful of files; a hostile one of millions of commas must not make millions
    // of entries, so reading stops at a bound far above any real questionnaire.
    constexpr qsizetype kMaxFiles = 200;
    const QString marker = QStringLiteral("^*^");
    for (const QStringView entry : QStringTokenizer(*answer, u',')) {
        if (files.size() >= kMaxFiles)
            break;
        FileUploadInfo f;
        const qsizetype at = entry.indexOf(marker);
        f.id = (at < 0 ? entry : entry.first(at)).toString();
        const QStringView last = at < 0 ? entry : entry.sliced(entry.lastIndexOf(marker) + marker.size());
        const qsizetype dot = last.lastIndexOf(u'.');
        f.fileSuffix = (dot < 0 ? last : last.sliced(dot + 1)).toString();
        files.append(f);
    }
    return files;
}

json::object AnswerInfo::toJson() const {
    json::object o;
    o["qnrId"] = text(qnrId);
    o["queId"] = text(queId);
    o["options"] = text(options);
    o["content"] = text(content);
    return o;
}

AppRemoteVersionInfo AppRemoteVersionInfo::fromJson(const json::object &o) {
    AppRemoteVersionInfo v;
    v.path = optText(o, "path");
    v.hasUpdate = flag(o, "hasUpdate");
    // The size is not kept, but a text or other kind there still fails the answer. A whole
    // number (35 for 35.0) is the same size and is accepted.
    (void)optNumber(o, "fileSize");
    v.content = textOr(o, "content");
    (void)textOr(o, "version");
    v.isForce = flag(o, "isForce");
    return v;
}
