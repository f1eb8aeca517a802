#pragma once
// The repayment list of an organisation: plans, their states and sources, the counters of the
// list's state tabs, the repayment note of one plan with its payments, and the repayments due on
// a day of the to-do calendar.
#include "model/entity/record_reading.h"

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <QList>

enum class CaseRepaymentStatus { unRepay, inRepayment, repaid, timedOut, abolished };

struct CaseRepaymentStatusRow {
    CaseRepaymentStatus value;
    const char *code;
    const char *text;
};

// There is no code "4": `abolished` is "5".
inline constexpr std::array<CaseRepaymentStatusRow, 5> kCaseRepaymentStatusTable{{
    {CaseRepaymentStatus::unRepay, "0", "待还款"},
    {CaseRepaymentStatus::inRepayment, "1", "还款中"},
    {CaseRepaymentStatus::repaid, "2", "已结清"},
    {CaseRepaymentStatus::timedOut, "3", "已超时"},
    {CaseRepaymentStatus::abolished, "5", "已作废"},
}};

// Null for any code outside the table.
std::optional<CaseRepaymentStatus> getCaseRepaymentStatus(const std::optional<QString> &code);
// The text; the empty text for null.
QString getCaseRepaymentStatusDesc(std::optional<CaseRepaymentStatus> status);
// The code; null for null (the repayment list then sends no state filter).
std::optional<QString> getCaseRepaymentStatusCode(std::optional<CaseRepaymentStatus> status);

enum class RepaymentSourceType { mediation, litigation, prepayment, execution };

struct RepaymentSourceTypeRow {
    RepaymentSourceType value;
    std::array<const char *, 2> codes; // a second code or nullptr
    const char *text;
};

inline constexpr std::array<RepaymentSourceTypeRow, 4> kRepaymentSourceTypeTable{{
    {RepaymentSourceType::mediation, {"2", nullptr}, "调解"},
    {RepaymentSourceType::litigation, {"3", nullptr}, "诉讼"},
    {RepaymentSourceType::prepayment, {"4", "5"}, "提前还款"},
    {RepaymentSourceType::execution, {"6", nullptr}, "执行"},
}};

// Null outside the table; "4" and "5" both give `prepayment`.
std::optional<RepaymentSourceType> getRepaymentSourceType(const std::optional<QString> &code);
// The text the repayment list shows as the plan's source; the empty text for null.
QString getRepaymentSourceTypeDesc(std::optional<RepaymentSourceType> type);

enum class CaseRepaymentReviewStatus { pending, reviewed, fail, cancelled };

struct CaseRepaymentReviewStatusRow {
    CaseRepaymentReviewStatus value;
    const char *code;
    const char *text;
};

inline constexpr std::array<CaseRepaymentReviewStatusRow, 4> kCaseRepaymentReviewStatusTable{{
    {CaseRepaymentReviewStatus::pending, "0", "审核中"},
    {CaseRepaymentReviewStatus::reviewed, "1", "审核通过"},
    {CaseRepaymentReviewStatus::fail, "2", "审核不通过"},
    {CaseRepaymentReviewStatus::cancelled, "3", "已取消"},
}};

// The text the repayment note shows; the empty text for null.
QString getCaseRepaymentReviewStatusDesc(std::optional<CaseRepaymentReviewStatus> status);

struct CaseRepaymentInfo {
    std::optional<QString> caseId;
    std::optional<CaseRepaymentStatus> repaymentStatus; // `abolished` whenever isInvalid
    std::optional<QString> creditorName;
    std::optional<QString> debtorName;
    double agreedRepaymentAmount = 0.0;
    std::optional<QString> agreedRepaymentDate;
    bool isInvalid = false;
    std::optional<RepaymentSourceType> sourceType;

    static CaseRepaymentInfo fromJson(const json::object &o);
};

struct CaseRepaymentSearchCondition {
    qint64 totalElements = 0;
    // The tab counters in the order the server sent them.
    QList<QPair<CaseRepaymentStatus, qint64>> processNumber;

    static CaseRepaymentSearchCondition fromJson(const json::object &o);
};

struct CaseRepaymentRecord {
    double repaymentAmount = 0.0;
    std::optional<QString> repaymentDate;
    std::optional<QString> certificateUrl;  // voucher addresses joined by ";"
    std::optional<QString> certificateName; // voucher file names joined by ";", same order
    std::optional<CaseRepaymentReviewStatus> reviewStatus;

    static CaseRepaymentRecord fromJson(const json::object &o);
};

struct CaseRepaymentInfoDetail {
    std::optional<QString> caseId;
    std::optional<QString> caseNo;
    double disposalAmount = 0.0;
    double agreedRepaymentAmount = 0.0;
    std::optional<QString> agreedRepaymentDate;
    std::optional<CaseRepaymentStatus> repaymentStatus;
    double repaymentAmount = 0.0; // paid so far
    double remainingAmount = 0.0; // still owed
    bool repaymentMode = false;   // true: by instalments
    qint64 instalmentCount = 0;
    QList<CaseRepaymentRecord> repaymentRecordList;

    static CaseRepaymentInfoDetail fromJson(const json::object &o);
};

struct CaseTodoRepaymentInfo {
    std::optional<QString> creditorName;
    std::optional<QString> debtorName;
    double agreedRepaymentAmount = 0.0;
    std::optional<QString> agreedRepaymentDate;
    double alreadyRepaymentAmount = 0.0;
    qint64 instalmentCount = 0;
    qint64 nowCount = 0;

    static CaseTodoRepaymentInfo fromJson(const json::object &o);
    // "2/6期": the instalment now due of all instalments.
    QString repaymentDateStr() const;
};
