#include "model/entity/case_repayment_info.h"

using namespace recordjson;

namespace {
template <typename Table, typename Value>
const typename Table::value_type *rowOf(const Table &table, std::optional<Value> v) {
    if (v)
        for (const auto &row : table)
            if (row.value == *v)
                return &row;
    return nullptr;
}

double lenientDouble(const json::object &o, const char *key) {
    return JsonTransformUtil::parseDouble(jsonutil::member(o, key));
}
qint64 lenientInt(const json::object &o, const char *key) {
    return JsonTransformUtil::parseInt(jsonutil::member(o, key));
}

std::optional<CaseRepaymentReviewStatus> reviewStatusFromCode(const std::optional<QString> &code) {
    for (const auto &row : kCaseRepaymentReviewStatusTable)
        if (codeIs(code, row.code))
            return row.value;
    return std::nullopt;
}
} // namespace

std::optional<CaseRepaymentStatus> getCaseRepaymentStatus(const std::optional<QString> &code) {
    for (const auto &row : kCaseRepaymentStatusTable)
        if (codeIs(code, row.code))
            return row.value;
    return std::nullopt;
}

QString getCaseRepaymentStatusDesc(std::optional<CaseRepaymentStatus> status) {
    const auto *row = rowOf(kCaseRepaymentStatusTable, status);
    return row ? QString::fromUtf8(row->text) : QString();
}

std::optional<QString> getCaseRepaymentStatusCode(std::optional<CaseRepaymentStatus> status) {
    const auto *row = rowOf(kCaseRepaymentStatusTable, status);
    return row ? std::optional<QString>(QString::fromLatin1(row->code)) : std::nullopt;
}

std::optional<RepaymentSourceType> getRepaymentSourceType(const std::optional<QString> &code) {
    for (const auto &row : kRepaymentSourceTypeTable)
        for (const char *c : row.codes)
            if (codeIs(code, c))
                return row.value;
    return std::nullopt;
}

QString getRepaymentSourceTypeDesc(std::optional<RepaymentSourceType> type) {
    const auto *row = rowOf(kRepaymentSourceTypeTable, type);
    return row ? QString::fromUtf8(row->text) : QString();
}

QString getCaseRepaymentReviewStatusDesc(std::optional<CaseRepaymentReviewStatus> status) {
    const auto *row = rowOf(kCaseRepaymentReviewStatusTable, status);
    return row ? QString::fromUtf8(row->text) : QString();
}

CaseRepaymentInfo CaseRepaymentInfo::fromJson(const json::object &o) {
    CaseRepaymentInfo r;
    r.caseId = optText(o, "caseId");
    r.repaymentStatus = getCaseRepaymentStatus(optText(o, "repaymentStatus"));
    r.creditorName = optText(o, "creditorName");
    r.debtorName = optText(o, "debtorName");
    r.agreedRepaymentAmount = lenientDouble(o, "agreedRepaymentAmount");
    r.agreedRepaymentDate = optText(o, "agreedRepaymentDate");
    r.isInvalid = isText(o, "isInvalid", "1");
    r.sourceType = getRepaymentSourceType(optText(o, "sourceType"));
    if (r.isInvalid)
        r.repaymentStatus = CaseRepaymentStatus::abolished;
    return r;
}

CaseRepaymentSearchCondition CaseRepaymentSearchCondition::fromJson(const json::object &o) {
    CaseRepaymentSearchCondition r;
    r.totalElements = lenientInt(o, "totalElements");
    const json::object counters = JsonTransformUtil::transformMap(jsonutil::member(o, "processNumber"));
    for (const auto &entry : counters) {
        const auto status = getCaseRepaymentStatus(jsonutil::toQString(entry.key()));
        if (status)
            r.processNumber.append({*status, JsonTransformUtil::parseInt(entry.value())});
    }
    return r;
}

CaseRepaymentRecord CaseRepaymentRecord::fromJson(const json::object &o) {
    CaseRepaymentRecord r;
    r.repaymentAmount = lenientDouble(o, "repaymentAmount");
    r.repaymentDate = optText(o, "repaymentDate");
    r.certificateUrl = optText(o, "certificateUrl");
    r.certificateName = optText(o, "certificateName");
    r.reviewStatus = reviewStatusFromCode(optText(o, "reviewStatus"));
    return r;
}

CaseRepaymentInfoDetail CaseRepaymentInfoDetail::fromJson(const json::object &o) {
    CaseRepaymentInfoDetail r;
    optText(o, "id");
    r.caseId = optText(o, "caseId");
    r.caseNo = optText(o, "caseNo");
    for (const char *key : {"projectId", "projectName", "batchNo"})
        optText(o, key);
    // "caseStatus" is taken as it comes: its kind varies and nothing here uses it.
    for (const char *key : {"creditorId", "creditorName", "debtorName", "debtorIdCard", "lawyerName"})
        optText(o, key);
    r.disposalAmount = lenientDouble(o, "disposalAmount");
    r.agreedRepaymentAmount = lenientDouble(o, "agreedRepaymentAmount");
    r.agreedRepaymentDate = optText(o, "agreedRepaymentDate");
    r.repaymentStatus = getCaseRepaymentStatus(optText(o, "repaymentStatus"));
    optText(o, "repaymentStage");
    r.repaymentAmount = lenientDouble(o, "repaymentAmount");
    r.remainingAmount = lenientDouble(o, "remainingAmount");
    optText(o, "repaymentChannel");
    r.repaymentMode = isText(o, "repaymentMode", "2");
    r.instalmentCount = lenientInt(o, "instalmentCount");
    // "repaymentDate" is likewise taken without a test.
    getRepaymentSourceType(optText(o, "sourceType"));
    r.repaymentRecordList = listOf<CaseRepaymentRecord>(o, "repaymentRecordList");
    return r;
}

CaseTodoRepaymentInfo CaseTodoRepaymentInfo::fromJson(const json::object &o) {
    CaseTodoRepaymentInfo r;
    optText(o, "repaymentId");
    optText(o, "caseNo");
    r.creditorName = optText(o, "creditorName");
    r.debtorName = optText(o, "debtorName");
    optText(o, "debtorIdCard");
    r.agreedRepaymentAmount = lenientDouble(o, "agreedRepaymentAmount");
    r.agreedRepaymentDate = optText(o, "agreedRepaymentDate");
    optText(o, "repaymentTime");
    r.alreadyRepaymentAmount = lenientDouble(o, "alreadyRepaymentAmount");
    r.instalmentCount = lenientInt(o, "instalmentCount");
    r.nowCount = lenientInt(o, "nowCount");
    return r;
}

QString CaseTodoRepaymentInfo::repaymentDateStr() const {
    return QString::number(nowCount) + u'/' + QString::number(instalmentCount) + QStringLiteral("期");
}
