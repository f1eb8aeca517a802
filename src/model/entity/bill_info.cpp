/*
 * Turns the server's finance records into the structs of the bill pages, and maps bill codes to
 * display text. Larger records are built from smaller ones: fee bills within case items and
 * withdrawals, ranked members within a ranking. Several readers also fetch keys they don't store,
 * for the check that the read performs. Keys are read in a fixed order, so with several bad values
 * the earliest read decides which error surfaces. Annexes and payable bills can also be written
 * back.
 */
#include "model/entity/bill_info.h"

#include <array>

using namespace recordjson;

namespace {
struct BillStatusRow {
    const char *code;
    const char *text;
};
constexpr std::array<BillStatusRow, 3> kBillStatusTable{{{"3", "已审核"}, {"8", "已支付"}, {"-1", "已作废"}}};
constexpr const char *kBillStatusOther = "待审核";

// Callers drop the returned text, so the call matters just for what textOrEmpty refuses; a key
// listed in these loops leaves no trace in the struct.
QString readOnlyText(const json::object &o, const char *key) { return textOrEmpty(o, key); }
} // namespace

// Compares the whole code, row by row: "8" passes the first row and matches the second, while a
// code such as "08" matches none and falls to the default text.
QString billStatusText(const QString &status) {
    for (const auto &row : kBillStatusTable)
        if (status == QLatin1StringView(row.code))
            return QString::fromUtf8(row.text);
    return QString::fromUtf8(kBillStatusOther);
}

// A two-way split: "2" and "3", which ExpenditureBill tells apart, both come out as the agency
// text here.
QString billTypeText(const QString &billType) {
    return billType == u"1" ? QStringLiteral("法院费用") : QStringLiteral("代理费用");
}

BillAnnexInfo BillAnnexInfo::fromJson(const json::object &o) {
    BillAnnexInfo r;
    r.id = text(o, "id");
    r.billId = text(o, "billId");
    r.fileId = text(o, "fileId");
    r.fileName = text(o, "fileName");
    r.fileSuffix = text(o, "fileSuffix");
    r.fileUrl = text(o, "fileUrl");
    const auto size = optStrictInt(jsonutil::member(o, "fileSize"), "fileSize");
    // Tests the optional, not the number: a size of 0 is accepted, while an empty result ends the
    // whole annex with an exception rather than leaving the default 0.
    if (!size)
        throw JsonTypeError("fileSize: expected an integer");
    r.fileSize = *size;
    return r;
}

json::object BillAnnexInfo::toJson() const {
    json::object o;
    o["id"] = jsonutil::fromQString(id);
    o["billId"] = jsonutil::fromQString(billId);
    o["fileId"] = jsonutil::fromQString(fileId);
    o["fileName"] = jsonutil::fromQString(fileName);
    o["fileSuffix"] = jsonutil::fromQString(fileSuffix);
    o["fileUrl"] = jsonutil::fromQString(fileUrl);
    o["fileSize"] = fileSize;
    return o;
}

ExpenditureBill ExpenditureBill::fromJson(const json::object &o) {
    ExpenditureBill r;
    // The loops sit between the stored reads to keep one key sequence; moving them changes which
    // bad key is reported first.
    for (const char *key : {"id", "ruleId", "caseId", "caseNo", "projectName", "batchNo"})
        readOnlyText(o, key);
    r.debtorName = textOrEmpty(o, "debtorName");
    for (const char *key : {"debtorIdCard", "lawyerName", "caseStatus"})
        readOnlyText(o, key);
    r.billType = textOrEmpty(o, "billType");
    r.subBillType = textOrEmpty(o, "subBillType");
    r.costCode = textOrEmpty(o, "costCode");
    for (const char *key : {"costName", "costNote"})
        readOnlyText(o, key);
    r.payableAmount = strictDouble(o, "payableAmount");
    r.status = textOrEmpty(o, "status");
    for (const char *key : {"payerCoId", "payerCoName", "payer", "paymentTime", "receiveBankCardNo", "receiveBankName",
                            "payeeCoId", "payeeCoName", "payeeId", "payee", "createUserId", "createUserName",
                            "createTime"})
        readOnlyText(o, key);
    listOf<BillAnnexInfo>(o, "areaIdAndName");
    return r;
}

BillDetailListItem BillDetailListItem::fromJson(const json::object &o) {
    BillDetailListItem r;
    textOrEmpty(o, "id");
    r.debtorName = textOrEmpty(o, "debtorName");
    r.caseStatus = optText(o, "caseStatus");
    r.costName = optText(o, "costName");
    r.caseNo = textOrEmpty(o, "caseNo");
    r.billList = listOf<ExpenditureBill>(o, "billList");
    return r;
}

PayAbleBill PayAbleBill::fromJson(const json::object &o) {
    PayAbleBill r;
    r.id = textOrEmpty(o, "id");
    r.applyAmount = strictDouble(o, "applyAmount");
    // These three fallbacks repeat the member initialisers of PayAbleBill. Change both together,
    // or a default-built bill and one read without these keys will differ.
    r.invoiceStatus = textOr(o, "invoiceStatus", "0");
    r.invoiceType = textOr(o, "invoiceType", "1");
    r.billType = textOr(o, "billType", "1");
    r.payerCoId = textOrEmpty(o, "payerCoId");
    r.payerCoName = textOrEmpty(o, "payerCoName");
    r.linkPhone = textOrEmpty(o, "linkPhone");
    r.linkName = textOrEmpty(o, "linkName");
    r.courierNote = textOrEmpty(o, "courierNote");
    r.address = textOrEmpty(o, "address");
    r.invoice = textOrEmpty(o, "invoice");
    r.applyTime = textOrEmpty(o, "applyTime");
    return r;
}

// Writes the same thirteen keys that fromJson reads. The invoice ids go out as the one
// comma-joined string they are held in, not as an array.
json::object PayAbleBill::toJson() const {
    json::object o;
    o["id"] = jsonutil::fromQString(id);
    o["applyAmount"] = applyAmount;
    o["invoiceStatus"] = jsonutil::fromQString(invoiceStatus);
    o["invoiceType"] = jsonutil::fromQString(invoiceType);
    o["billType"] = jsonutil::fromQString(billType);
    o["payerCoId"] = jsonutil::fromQString(payerCoId);
    o["payerCoName"] = jsonutil::fromQString(payerCoName);
    o["linkPhone"] = jsonutil::fromQString(linkPhone);
    o["linkName"] = jsonutil::fromQString(linkName);
    o["courierNote"] = jsonutil::fromQString(courierNote);
    o["address"] = jsonutil::fromQString(address);
    o["invoice"] = jsonutil::fromQString(invoice);
    o["applyTime"] = jsonutil::fromQString(applyTime);
    return o;
}

WithdrawalBillInfo WithdrawalBillInfo::fromJson(const json::object &o) {
    WithdrawalBillInfo r;
    for (const char *key : {"id", "applyNo", "applierCoId", "applierCoName", "applierId", "applierName", "bankCardId",
                            "bankCardNo", "bankName"})
        readOnlyText(o, key);
    r.applyAmount = strictDouble(o, "applyAmount");
    r.applyTime = textOrEmpty(o, "applyTime");
    for (const char *key : {"cancelTime", "applyExplain", "payerCoId"})
        readOnlyText(o, key);
    r.payerCoName = textOrEmpty(o, "payerCoName");
    for (const char *key : {"projectId", "projectName"})
        readOnlyText(o, key);
    r.status = textOrEmpty(o, "status");
    for (const char *key : {"reviewerId", "reviewerName", "reviewTime"})
        readOnlyText(o, key);
    r.repaymentTime = textOrEmpty(o, "repaymentTime");
    r.cancelRepaymentReason = textOrEmpty(o, "cancelRepaymentReason");
    for (const char *key : {"invoiceStatus", "reviewExplain", "feeParty"})
        readOnlyText(o, key);
    r.billType = textOrEmpty(o, "billType");
    // billList wins whenever it isn't null: an empty array there gives an empty result even if
    // expenditureBillList has entries.
    const char *listKey = jsonutil::member(o, "billList").is_null() ? "expenditureBillList" : "billList";
    r.expenditureBillList = listOf<ExpenditureBill>(o, listKey);
    return r;
}

WithdrawBillOtherInfo WithdrawBillOtherInfo::fromJson(const json::object &o) {
    WithdrawBillOtherInfo r;
    r.amount = JsonTransformUtil::parseDouble(jsonutil::member(o, "amount"));
    r.time = optText(o, "time");
    // Here billList is an object whose "content" key holds the bills, unlike the plain list in
    // BillDetailListItem. Without that object the list stays empty.
    if (const auto page = optObject(o, "billList"))
        r.billList = listOf<ExpenditureBill>(*page, "content");
    return r;
}

OrganBillRankItem OrganBillRankItem::fromJson(const json::object &o) {
    OrganBillRankItem r;
    optText(o, "id");
    r.employeeName = text(o, "employeeName");
    r.headImgUrl = textOrEmpty(o, "headImgUrl");
    // Whatever the server sends is read as its text; anything that is no number is 0.
    const json::value &total = jsonutil::member(o, "totalAmount");
    // Integers and floating values both convert to double here. A text "12.5" takes the second
    // branch and gives 12.5; null, a boolean, an array or an object enters neither and keeps the
    // initial 0.0.
    if (total.is_number())
        r.totalAmount = total.to_number<double>();
    else if (const auto *s = total.if_string())
        r.totalAmount = JsonTransformUtil::textToDouble(jsonutil::toQString(*s)).value_or(0.0);
    return r;
}

OrganBillRankInfo OrganBillRankInfo::fromJson(const json::object &o) {
    OrganBillRankInfo r;
    optText(o, "companyId");
    r.companyName = text(o, "companyName");
    r.list = listOf<OrganBillRankItem>(o, "list");
    return r;
}

IncomeExpensesStatistics IncomeExpensesStatistics::fromJson(const json::object &o) {
    IncomeExpensesStatistics r;
    // The qint64 fallback matches the struct's initialisers, so a defaulted total holds an integer
    // zero rather than a floating one.
    r.settle = number(o, "settle", qint64(0));
    r.repaymentAmount = number(o, "repaymentAmount", qint64(0));
    r.applyAmount = number(o, "applyAmount", qint64(0));
    return r;
}
