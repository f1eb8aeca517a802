#include "model/entity/case_litigation_status.h"

#include <QStringTokenizer>

#include "model/entity/field_reader.h"

#include <array>

using namespace fieldread;

namespace {
struct StatusEntry {
    LitigationStatus value;
    const char *code;
    const char *text;      // the stage reached
    const char *operation; // the action that reaches it
};
// Declaration order of the enumeration.
constexpr std::array<StatusEntry, 29> kStatuses{{
    {LitigationStatus::pending, "0", "已接单", ""},
    {LitigationStatus::application, "410", "立案申请", ""},
    {LitigationStatus::mediateFirst, "411", "先调立案", "先调立案"},
    {LitigationStatus::register_, "412", "已立案", "立案"},
    {LitigationStatus::filingAnnouncement, "413", "立案公告", "立案公告"},
    {LitigationStatus::judgmentAnnouncement, "432", "判决公告", "判决公告"},
    {LitigationStatus::noticeOfCourtOpening, "420", "开庭通知", "开庭通知"},
    {LitigationStatus::inCourt, "421", "已开庭", "开庭"},
    {LitigationStatus::judgment, "430", "判决", "判决"},
    {LitigationStatus::win, "431", "胜诉判决", "判决（胜诉）"},
    {LitigationStatus::judgmentTakesEffect, "440", "判决生效", "判决生效"},
    {LitigationStatus::disagreeToRegister, "491", "不予立案", "不予立案"},
    {LitigationStatus::lawsuitRejected, "492", "驳回起诉", "驳回起诉"},
    {LitigationStatus::withdrawalOfNonRepayment, "493", "非还款撤诉", "非还款撤诉"},
    {LitigationStatus::withdrawalOfRepayment, "494", "还款撤诉", "还款撤诉"},
    {LitigationStatus::failed, "495", "败诉判决", "判决（败诉）"},
    {LitigationStatus::executionOfJudgment, "496", "履行还款", "判决履行"},
    {LitigationStatus::executePending, "500", "待执行", "待执行"},
    {LitigationStatus::executeCase, "520", "执行立案", "执行立案"},
    {LitigationStatus::notExecuteCase, "591", "不予执行", "不予执行"},
    {LitigationStatus::executionEnd, "592", "执行终本", "执行终本"},
    {LitigationStatus::executionRepayment, "593", "执行结案", "执行结案"},
    {LitigationStatus::compromise, "498", "已和解", "达成和解"},
    {LitigationStatus::compromiseBeforeCase, "498_1", "立案前和解", "立案前和解"},
    {LitigationStatus::compromiseBecauseCase, "498_2", "立案和解", "立案和解"},
    {LitigationStatus::compromiseBecauseExecute, "498_3", "执行和解", "执行和解"},
    {LitigationStatus::mediated, "391", "已调解", "达成调解"},
    {LitigationStatus::terminated, "991", "已终止", ""},
    {LitigationStatus::prepayment, "993", "提前还款", ""},
}};

const StatusEntry *entryOf(std::optional<LitigationStatus> status) {
    if (status)
        for (const auto &e : kStatuses)
            if (e.value == *status)
                return &e;
    return nullptr;
}

} // namespace

LitigationStatus getLitigationStatus(const std::optional<QString> &code) {
    // Exact comparison; "0" and every unknown code alike give pending.
    if (code)
        for (const auto &e : kStatuses)
            if (*code == QLatin1String(e.code))
                return e.value;
    return LitigationStatus::pending;
}

QString getLitigationStatusCode(std::optional<LitigationStatus> status) {
    const auto *e = entryOf(status);
    return e ? QString::fromLatin1(e->code) : QString("");
}

QString getLitigationStatusDescription(std::optional<LitigationStatus> status) {
    const auto *e = entryOf(status);
    return e ? QString::fromUtf8(e->text) : QString("");
}

QString getLitigationStatusOperationDescription(std::optional<LitigationStatus> status) {
    const auto *e = entryOf(status);
    return e ? QString::fromUtf8(e->operation) : QString("");
}

CaseLitigationDealTimeLine CaseLitigationDealTimeLine::fromJson(const json::object &o) {
    CaseLitigationDealTimeLine t;
    (void)optText(o, "id");
    (void)optText(o, "caseId");
    (void)optText(o, "caseNo");
    t.operateCode = getLitigationStatus(optText(o, "operateCode"));
    (void)optText(o, "operateName");
    // "operateNote" is read without any check.
    (void)optText(o, "operatorId");
    t.operator_ = optText(o, "operator");
    t.createTime = optText(o, "createTime");
    if (const auto *repayment = optObject(o, "repaymentInfoEntity"))
        t.repaymentInfoEntity = RepaymentInfo::fromJson(*repayment);
    if (const auto *litigation = optObject(o, "litigationEntity"))
        t.litigationEntity = CaseReviewLitigationInfo::fromJson(*litigation);
    if (const auto *execution = optObject(o, "caseExecutionEntity"))
        t.caseExecutionEntity = CaseReviewExecutionInfo::fromJson(*execution);
    t.fileIds = recordList<FileUploadInfo>(o, "fileIds");
    t.caseReviewDate = optText(o, "caseReviewDate");
    t.caseReviewStatus = caseReviewStatusFromCode(optText(o, "caseReviewStatus"));
    return t;
}

QString CaseLitigationDealTimeLine::getStatusDesc() const {
    if (litigationEntity && operateCode == LitigationStatus::judgment)
        return litigationEntity->judgmentResult ? QStringLiteral("胜诉判决") : QStringLiteral("败诉判决");
    return getLitigationStatusDescription(operateCode);
}

QString CaseLitigationDealTimeLine::getStatusOperationDesc() const {
    return getLitigationStatusOperationDescription(operateCode);
}

QList<LitigationStatus> CaseDealProcess::parse(const std::optional<QString> &key) {
    QList<LitigationStatus> out;
    if (!key)
        return out;
    // A task names a handful of stages; a hostile text of millions of commas must not make millions
    // of entries, so reading stops at a bound far above any real task.
    for (const QStringView piece : QStringTokenizer(*key, u',', Qt::KeepEmptyParts)) {
        if (out.size() >= kMaxStages)
            break;
        out.append(getLitigationStatus(piece.toString()));
    }
    return out;
}

CaseDealProcess CaseDealProcess::fromJson(const json::object &o) {
    CaseDealProcess p;
    p.taskId = optText(o, "taskId");
    p.taskDefinitionKey = parse(optText(o, "taskDefinitionKey"));
    return p;
}
