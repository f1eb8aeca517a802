#pragma once
// The fee bills, payable bills, withdrawals, earnings ranking and earnings totals of the finance pages.
#include "model/entity/record_reading.h"

#include <QString>
#include <optional>
#include <QList>

// A file attached to a bill.
struct BillAnnexInfo {
    QString id;
    QString billId;
    QString fileId;
    QString fileName;
    QString fileSuffix;
    QString fileUrl;
    qint64 fileSize = 0;

    static BillAnnexInfo fromJson(const json::object &o);
    json::object toJson() const;
};

// One fee item of a case.
struct ExpenditureBill {
    QString debtorName;
    QString billType;    // "1" court fees, "2" agency fee, "3" risk commission, else incentive
    QString subBillType; // of a court fee: "1" filing, "2" announcement, "3" preservation, "4" enforcement filing
    QString costCode;    // the case's litigation stage code
    double payableAmount = 0.0;
    QString status;      // the bill state code, see billStatusText

    static ExpenditureBill fromJson(const json::object &o);
};

// The fee bills of one case.
struct BillDetailListItem {
    QString debtorName;
    std::optional<QString> caseStatus; // the case's state text, shown as the tag
    std::optional<QString> costName;   // the tag when caseStatus is null
    QString caseNo;
    QList<ExpenditureBill> billList;

    static BillDetailListItem fromJson(const json::object &o);
};

// A payable bill for which the user sends an invoice.
struct PayAbleBill {
    QString id;
    double applyAmount = 0.0;
    QString invoiceStatus = QStringLiteral("0"); // "0" waiting, "2" platform to confirm, "1" received
    QString invoiceType = QStringLiteral("1");   // 1-based position in the invoice form's list
    QString billType = QStringLiteral("1");      // "1" court fees, else agency fees
    QString payerCoId;
    QString payerCoName;
    QString linkPhone;
    QString linkName;
    QString courierNote;
    QString address; // where the invoice is to be mailed
    QString invoice; // ids of the uploaded invoice files joined by ","
    QString applyTime;

    static PayAbleBill fromJson(const json::object &o);
    json::object toJson() const;
};

// One withdrawal with its bills.
struct WithdrawalBillInfo {
    double applyAmount = 0.0;
    QString applyTime;
    QString payerCoName;
    QString status;
    QString repaymentTime; // when the platform paid
    QString cancelRepaymentReason;
    QString billType;
    QList<ExpenditureBill> expenditureBillList;

    static WithdrawalBillInfo fromJson(const json::object &o);
};

// The other withdrawal items.
struct WithdrawBillOtherInfo {
    double amount = 0.0;
    std::optional<QString> time;
    QList<ExpenditureBill> billList;

    static WithdrawBillOtherInfo fromJson(const json::object &o);
};

// One ranked member.
struct OrganBillRankItem {
    QString employeeName;
    QString headImgUrl;
    double totalAmount = 0.0;

    static OrganBillRankItem fromJson(const json::object &o);
};

// The earnings ranking of one organisation.
struct OrganBillRankInfo {
    QString companyName;
    QList<OrganBillRankItem> list;
    bool expanded = false; // whether the ranking page shows the entry unfolded

    static OrganBillRankInfo fromJson(const json::object &o);
};

// The user's earnings totals, in yuan, each number as sent.
struct IncomeExpensesStatistics {
    JsonNumber settle = qint64(0);
    JsonNumber repaymentAmount = qint64(0);
    JsonNumber applyAmount = qint64(0);

    static IncomeExpensesStatistics fromJson(const json::object &o);
};

// The text of a bill state code: "3" "已审核", "8" "已支付", "-1" "已作废", anything else "待审核".
QString billStatusText(const QString &status);
// The text of a bill kind of a payable bill or withdrawal: "1" "法院费用", anything else "代理费用".
QString billTypeText(const QString &billType);
