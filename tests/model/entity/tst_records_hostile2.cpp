// Every reader of these records is fed values it was never meant to see: each must end in a record
// or in a JsonTypeError/JsonFormatError, never in a crash, an assertion or another exception.
#include <QtTest>
#include "model/entity/bank_card_info.h"
#include "model/entity/bill_info.h"
#include "model/entity/case_mediate_status.h"
#include "model/entity/case_repayment_info.h"
#include "model/entity/case_review_info.h"
#include "model/entity/case_review_item_data.h"
#include "model/entity/case_search_condition.h"
#include "model/entity/case_status_info.h"
#include "model/entity/case_todo_info.h"
#include "model/entity/debtor.h"
#include "model/entity/external_mediation_info.h"
#include "model/entity/mediate_info.h"
#include "model/entity/repayment_info.h"
#include "model/entity/todo_info.h"
#include "record_fixture.h"

#include <functional>
#include <limits>

namespace {
using Reader = std::function<void(const json::object &)>;

// Reads and then uses the record the way pages and services do (writers, getters, lookups).
template <typename T, typename Use>
Reader reader(T (*read)(const json::object &), Use use) {
    // The lambda copies both the function pointer and the callable, so the Reader stays valid
    // after this call returns. An exception from either the read or the use reaches whoever runs
    // the Reader, so the follow-up calls are held to the same rule as the parsing.
    return [read, use](const json::object &o) { use(read(o)); };
}
// Chosen when a row gives no second argument: reading is then the whole exercise and the record is
// dropped.
template <typename T>
Reader reader(T (*read)(const json::object &)) {
    return [read](const json::object &o) { (void)read(o); };
}

// The table is a function-local static, built on the first call and handed out by reference, so a
// position in it means the same row for the data slot and for the test slot. The first member of a
// row becomes the name of the test row, and the second hides the record type behind one common
// signature. A new record type needs a row here, and the keys it looks at belong in kKeys.
const QList<QPair<const char *, Reader>> &readers() {
    static const QList<QPair<const char *, Reader>> list{
        {"CaseReviewItemData", reader(&CaseReviewItemData::fromJson)},
        {"TodoInfo", reader(&TodoInfo::fromJson, [](const TodoInfo &t) { getTodoTypeColor(t.todoType); })},
        {"CaseTodoInfo", reader(&CaseTodoInfo::fromJson, [](const CaseTodoInfo &t) { t.waitTimeNumber(); })},
        {"CaseSearchCondition.litigation", reader(&CaseSearchCondition::fromLitigationJson, [](CaseSearchCondition c) {
             // The condition is taken by value because merge is called on it and the reader's
             // result is a temporary. Both writers run on a record read from the litigation form,
             // so fields that this form does not fill are written too.
             c.toLitigationJson();
             c.toMediateJson();
             // A separate copy serves as the source of the merge, so the object being changed and
             // the one being read are never the same.
             const CaseSearchCondition copy = c;
             c.merge(&copy);
         })},
        {"CaseSearchCondition.mediation", reader(&CaseSearchCondition::fromMediateJson, [](CaseSearchCondition c) {
             c.toMediateJson();
             // Here merge is given an optional, where the litigation row gives it a pointer. The
             // optional holds its own copy of c, so again source and target are distinct objects.
             c.merge(std::optional<CaseSearchCondition>(c));
         })},
        {"Area", reader(&Area::fromLitigationJson, [](const Area &a) { a.toLitigationJson(); })},
        {"Creditor", reader(&Creditor::fromJson, [](const Creditor &c) { c.toJson(); })},
        {"ProjectIdAndName", reader(&ProjectIdAndName::fromJson, [](const ProjectIdAndName &p) { p.toJson(); })},
        {"MediateInfo", reader(&MediateInfo::fromJson, [](const MediateInfo &m) { getMediateStatusDescription(m.mediationStatus); })},
        {"MediateInfoResponse", reader(&MediateInfoResponse::fromJson)},
        {"MediateInfoDetail", reader(&MediateInfoDetail::fromJson, [](const MediateInfoDetail &d) {
             d.isExecution();
             // The detail is also converted to a CaseReviewInfo, so the conversion and the status
             // text meet the same odd values as the reader itself.
             CaseReviewInfo::fromMediateDetail(d).getStatusDesc();
         })},
        {"CaseMediateDealTimeLine", reader(&CaseMediateDealTimeLine::fromJson)},
        {"ExternalMediationInfo", reader(&ExternalMediationInfo::fromJson, [](const ExternalMediationInfo &e) {
             getExternalMediationStatusCode(e.mediationStatus);
             // A record can come back without repayment data, so the member is tested before it is
             // dereferenced; its writer runs only when there is something to write.
             if (e.repaymentInfo)
                 e.repaymentInfo->toJson();
         })},
        {"MediateRecord", reader(&MediateRecord::fromJson)},
        {"MediationContactInfo", reader(&MediationContactInfo::fromJson, [](const MediationContactInfo &c) {
             c.toJson();
             c.isMan();
             c.connectType();
         })},
        {"CaseReviewInfo", reader(&CaseReviewInfo::fromJson, [](const CaseReviewInfo &r) { r.getStatusDesc(); })},
        {"CaseReviewInfoResponse", reader(&CaseReviewInfoResponse::fromJson)},
        {"CaseReviewCountInfo", reader(&CaseReviewCountInfo::fromJson)},
        {"RepaymentInfo", reader(&RepaymentInfo::fromJson, [](const RepaymentInfo &r) { r.toJson(); })},
        {"RepaymentChannel", reader(&RepaymentChannel::fromJson, [](const RepaymentChannel &c) {
             c.toJson();
             c.repaymentValue();
             c.repaymentCompany();
         })},
        {"CaseRepaymentInfo", reader(&CaseRepaymentInfo::fromJson, [](const CaseRepaymentInfo &r) {
             getCaseRepaymentStatusDesc(r.repaymentStatus);
             getRepaymentSourceTypeDesc(r.sourceType);
         })},
        {"CaseRepaymentSearchCondition", reader(&CaseRepaymentSearchCondition::fromJson)},
        {"CaseRepaymentInfoDetail", reader(&CaseRepaymentInfoDetail::fromJson)},
        {"CaseRepaymentRecord", reader(&CaseRepaymentRecord::fromJson)},
        {"CaseTodoRepaymentInfo", reader(&CaseTodoRepaymentInfo::fromJson, [](const CaseTodoRepaymentInfo &t) { t.repaymentDateStr(); })},
        {"BillDetailListItem", reader(&BillDetailListItem::fromJson)},
        {"ExpenditureBill", reader(&ExpenditureBill::fromJson, [](const ExpenditureBill &b) { billStatusText(b.status); })},
        {"BillAnnexInfo", reader(&BillAnnexInfo::fromJson, [](const BillAnnexInfo &a) { a.toJson(); })},
        {"PayAbleBill", reader(&PayAbleBill::fromJson, [](const PayAbleBill &b) { b.toJson(); })},
        {"WithdrawalBillInfo", reader(&WithdrawalBillInfo::fromJson)},
        {"WithdrawBillOtherInfo", reader(&WithdrawBillOtherInfo::fromJson)},
        {"OrganBillRankInfo", reader(&OrganBillRankInfo::fromJson)},
        {"OrganBillRankItem", reader(&OrganBillRankItem::fromJson)},
        {"IncomeExpensesStatistics", reader(&IncomeExpensesStatistics::fromJson)},
        {"BankOrgan", reader(&BankOrgan::fromJson)},
        {"BankCardInfo", reader(&BankCardInfo::fromJson, [](const BankCardInfo &c) {
             c.toJson();
             convertBankCardTypeLabel(c.type);
         })},
        {"CaseStatusInfo", reader(&CaseStatusInfo::fromJson, [](const CaseStatusInfo &i) { convertPageCaseStatus(i); })},
        {"Debtor", reader(&Debtor::fromJson)},
    };
    return list;
}

// Every key any of these readers looks at.
const char *const kKeys[] = {
    "id", "caseId", "caseNo", "debtorName", "reviewStatus", "caseStage", "reviewTime", "createTime", "cancelTime",
    "msgTypeCode", "title", "creditorName", "stageName", "debtorDomicileArea", "disposalAmount", "paymentAmount",
    "processNumber", "caseLitigationNo", "startTime", "waitTime", "paymentType", "areaNames", "partyACoIdAndName",
    "projectIdAndName", "caseInfoNumber", "debtorDomicileAreas", "creditorIds", "mediateCaseNumber", "partyACoId",
    "partyACoName", "projectId", "projectName", "jurisdictions", "adjustmentFee", "incentiveAmount", "mediateId",
    "caseOfAction", "mediationStatus", "contractFileId", "content", "totalElements", "note", "mediateDate", "mediateStage",
    "sueAmount", "disposalMode", "mediatorName", "reviewExplain", "isLitigation", "isComplete", "fileIds",
    "repaymentInfoEntity", "reviewDate", "approved", "mediationDate", "debtorIdCard", "delegationEndTime",
    "delegationAmount", "remainingAmount", "isReviewing", "preTermSettlement", "creditorAddress", "creditorLegalPerson",
    "creditorLegalPersonPosition", "creditorLegalPersonTel", "debtorDtoList", "caseReviewRecord", "mediateRecord",
    "repaymentInfo", "annexes", "assetPackageId", "projectEvidenceId", "name", "phone", "relationship", "sex", "isConnect",
    "createCoId", "createCoName", "relatedIdCard", "idCard", "isSelf", "reviewerId", "reviewerName", "taskId",
    "lawyerName", "applierName", "waitingTime", "caseManager", "judgmentResult", "oldDelegationEndTime",
    "litigationEntity", "caseExecutionEntity", "repaymentRecord", "annexEntityList", "number", "settleCertificateUrl",
    "repaymentAmount", "repaymentStatus", "repaymentStage", "instalmentCount", "instalmentDate", "agreedRepaymentAmount",
    "repaymentMode", "agreedRepaymentDate", "repaymentDate", "paymentMode", "repaymentCompanyName", "paymentBankCardNo",
    "partyBCoId", "partyBCoName", "repaymentCompanyId", "isInvalid", "sourceType", "batchNo", "caseStatus", "creditorId",
    "repaymentChannel", "repaymentRecordList", "certificateUrl", "certificateName", "repaymentId", "repaymentTime",
    "alreadyRepaymentAmount", "nowCount", "costName", "billList", "ruleId", "billType", "subBillType", "costCode",
    "costNote", "payableAmount", "status", "payerCoId", "payerCoName", "payer", "paymentTime", "receiveBankCardNo",
    "receiveBankName", "payeeCoId", "payeeCoName", "payeeId", "payee", "createUserId", "createUserName", "areaIdAndName",
    "billId", "fileId", "fileName", "fileSuffix", "fileUrl", "fileSize", "applyAmount", "invoiceStatus", "invoiceType",
    "linkPhone", "linkName", "courierNote", "address", "invoice", "applyTime", "applyNo", "applierCoId", "applierCoName",
    "applierId", "bankCardId", "bankCardNo", "bankName", "applyExplain", "reviewExplain", "feeParty",
    "expenditureBillList", "amount", "time", "companyId", "companyName", "list", "employeeName", "headImgUrl",
    "totalAmount", "settle", "bankCodeId", "type", "employeeId", "bankAccountName", "mobile", "isDefault",
    "beforeDisposal", "disposal", "afterDisposal", "caseSendStatus", "litigation412", "litigation420", "execution500",
    "mediation391", "dataStatus110", "caseSendStatus210", "debtorPhone", "debtorSex", "debtorAddressIdCard"};

// Keys whose value is a nested record or a list of them.
const char *const kContainers[] = {
    "content", "list", "billList", "expenditureBillList", "debtorDtoList", "repaymentInfo", "repaymentInfoEntity",
    "repaymentRecord", "mediateRecord", "caseReviewRecord", "litigationEntity", "caseExecutionEntity",
    "repaymentRecordList", "areaIdAndName", "annexes", "fileIds", "annexEntityList", "areaNames", "partyACoIdAndName",
    "creditorIds", "projectIdAndName", "processNumber", "debtorDomicileAreas"};

// Wraps the number 1 in depth layers, from the inside out. With depth 2 the result is
// {"content":{"content":1}} for objects and [[1]] for arrays; depth 0 gives the bare 1. The object
// form uses "content" because that key is also in kContainers, so a reader that follows it can go
// down level by level.
json::value deep(int depth, bool asObject) {
    json::value v = 1;
    // Each pass builds the new outer layer from the old v before v is overwritten, so nothing is
    // lost between the layers.
    for (int i = 0; i < depth; ++i) {
        if (asObject)
            v = json::object{{"content", std::move(v)}};
        else
            v = json::array{std::move(v)};
    }
    return v;
}

QList<json::value> hostileValues() {
    // A JSON array is used as the list because its elements may differ in type. The numbers sit at
    // the edges of conversions: 9.3e18 is just above the largest signed 64-bit integer, about
    // 9.22e18, and -9.3e18 is just below the smallest. The text with a NUL inside is given its
    // length of 3, since a plain literal would end at the "a". New values are best added at the
    // end, because case tags are built from positions.
    const json::array values{
        nullptr, true, false, 0, -1, 1.5, -0.0, 2.0,
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(), 1e308, -1e308, 9.3e18, -9.3e18, 5e-324,
        "", " ", "abc", "0", "391", "392", "CL0101", "男", "天", "-3天", "99999999999999999999天", "1e999", "NaN", "-Infinity",
        "0x7fffffffffffffff", "{", "[1]", "{\"412\":\"x\"}", "{\"0\":1e400}", std::string(100000, '9'),
        std::string("a\0b", 3), "\xF0\x9F\x98\x80",
        json::array{}, json::array{nullptr}, json::array{1, "x"}, json::array{json::object{}}, json::array{json::array{}},
        json::object{}, json::object{{"content", 5}}, json::object{{"content", json::array{1}}},
        json::object{{"content", json::array{json::object{{"id", 5}}}}},
        deep(200, true), deep(200, false),
    };
    QList<json::value> out(values.begin(), values.end());
    // A JSON text nested far beyond what the parser accepts.
    out.push_back(json::value(std::string(5000, '[') + std::string(5000, ']')));
    // The last entry is a string, not a nested value: its 10000 brackets become nesting only for a
    // reader that parses text as JSON.
    return out;
}

// The hostile objects, built once: each value under each key alone; then the small values under
// every key at once, and that object under every container key, alone and in a list.
const QList<QPair<QString, json::object>> &hostileObjects() {
    // Initialised by a lambda that runs once, on the first call. The rows of the reader test then
    // share the same objects, which must therefore stay const.
    static const QList<QPair<QString, json::object>> cases = [] {
        QList<QPair<QString, json::object>> out{{QStringLiteral("empty"), json::object{}}};
        const QList<json::value> values = hostileValues();
        for (qsizetype v = 0; v < values.size(); ++v) {
            // The tag is the position in hostileValues(), counted from 0. A fault reported for
            // "id#5" means that the sixth value, 1.5, stood under "id".
            const QString tag = QStringLiteral("#") + QString::number(v);
            // Only one key is present in each of these objects, so a reader meets the odd value
            // with its other keys missing.
            for (const char *key : kKeys)
                out.push_back({QString::fromLatin1(key) + tag, json::object{{key, values[v]}}});
            // Large values stop here and are tried only under single keys. This leaves out the
            // 100000 nines, both 200-level values (401 characters as arrays, 2401 as objects) and
            // the 10000 brackets. Without the limit, each would be copied under every key and then
            // again for each container.
            if (json::serialize(values[v]).size() > 300)
                continue;
            json::object all;
            // Assignment through the key adds or overwrites, so a name listed twice in kKeys still
            // gives one member.
            for (const char *key : kKeys)
                all[key] = values[v];
            // With 23 container keys, each small value adds 46 cases here, and one more after the
            // loop.
            for (const char *container : kContainers) {
                out.push_back({QString::fromLatin1(container) + QStringLiteral("{all}") + tag, json::object{{container, all}}});
                // The list holds the filled object first and the bare value second, so a reader
                // that walks it can get past a proper element and then meet one that may not be an
                // object at all.
                out.push_back({QString::fromLatin1(container) + QStringLiteral("[all]") + tag,
                               json::object{{container, json::array{all, values[v]}}}});
            }
            // The object is moved out only now, because the container loop above still copies from
            // it.
            out.push_back({QStringLiteral("all") + tag, std::move(all)});
        }
        return out;
    }();
    return cases;
}

// Runs one reader; returns an empty text when it ended acceptably, else what went wrong.
QString runOne(const Reader &read, const json::object &o) {
    // Handlers are tried in order, so the two JSON errors must stay ahead of std::exception: a
    // general handler placed first would take any of them that derives from it and report it as a
    // fault. A crash or a failed assertion is not caught here; it ends the whole test program.
    try {
        read(o);
    } catch (const JsonTypeError &) {
    } catch (const JsonFormatError &) {
    } catch (const std::exception &e) {
        // e is caught by reference, so typeid names the type actually thrown. The spelling of that
        // name depends on the compiler and may be mangled.
        return QString::fromUtf8(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return QString();
}
} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data, so the two must be renamed
// together. The data slot creates the rows, and the test slot runs once for each of them.
class TestRecordsHostile2 : public QObject {
    Q_OBJECT
private slots:
    void everyReaderEndsInValueOrJsonError_data() {
        QTest::addColumn<int>("index");
        // A row carries the index and not the Reader, so QFETCH needs no more than an int.
        for (int i = 0; i < readers().size(); ++i)
            QTest::newRow(readers().at(i).first) << i;
    }
    void everyReaderEndsInValueOrJsonError() {
        QFETCH(int, index);
        const Reader &read = readers().at(index).second;
        QStringList faults;
        // Runs the full set of objects against one reader. The first row to get here also pays for
        // building them.
        for (const auto &[where, o] : hostileObjects()) {
            const QString fault = runOne(read, o);
            // Ten faults are kept to hold the message readable, but the loop goes on, so the
            // remaining objects are still run and a crash among them still shows.
            if (!fault.isEmpty() && faults.size() < 10)
                faults << where + QStringLiteral(" -> ") + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void codeLookupsNeverLeaveTheirTables_data() {
        QTest::addColumn<QString>("code");
        // The text serves as row name and, decoded from UTF-8, as data. The last entry is three
        // bytes that decode to a single character.
        for (const char *c : {"", " ", "-1", "4", "5", "6", "391", "392", "399", "999", "CL0501", "cl0501", "\xE4\xB8\xAD"})
            QTest::newRow(c) << QString::fromUtf8(c);
        QTest::newRow("long") << QString(100000, u'3');
        // Built from a QChar because a C string would end at the NUL: this code has one character
        // and is not empty.
        QTest::newRow("nul") << QString(QChar(0));
    }
    // The results of the lookups in the loop are ignored; those calls pass by returning normally.
    // Only the comparisons at the end check values.
    void codeLookupsNeverLeaveTheirTables() {
        QFETCH(QString, code);
        // The second pass uses an empty optional, which differs from the row whose code is an
        // empty string: one has no code, the other has a code without characters.
        for (const std::optional<QString> &c : {std::optional<QString>(code), std::optional<QString>()}) {
            // Each lookup goes from text to enumeration and straight on to a description or code,
            // so whatever the first step yields for an unknown text must be accepted by the
            // second.
            getTodoTypeDesc(getTodoType(c));
            caseReviewStatusText(caseReviewStatusFromCode(c));
            getMediateStatusOperateDescription(getMediateStatus(c));
            getExternalMediationStatusCode(getExternalMediationStatus(c));
            getCaseRepaymentStatusDesc(getCaseRepaymentStatus(c));
            getRepaymentSourceTypeDesc(getRepaymentSourceType(c));
            convertBankCardTypeIcon(c);
            // This lookup is given plain text, so a missing code is passed as an empty string.
            billStatusText(c.value_or(QString()));
        }
        CaseTodoInfo t;
        // The field is set directly, without fromJson, so waitTimeNumber gets the raw text,
        // including the row with 100000 digits.
        t.waitTime = code;
        t.waitTimeNumber();
        // Values outside an enumeration (as a corrupted value could be) find no row and give the fallback.
        QCOMPARE(getMediateStatusDescription(static_cast<MediateStatus>(99)), QString());
        QCOMPARE(getTodoTypeColor(static_cast<TodoType>(-1)), kTodoTypeNoneColor);
        // The fallback here is an empty optional, while the neighbouring lookups fall back to an
        // empty string or, for the colour, to a named constant.
        QCOMPARE(caseReviewStatusCode(static_cast<CaseReviewStatus>(42)), std::nullopt);
        QCOMPARE(getPaymentModeEnumDesc(static_cast<PaymentModeEnum>(7)), QString());
        QCOMPARE(caseStatusCode(static_cast<CaseStatus>(9)), QString());
    }
};

// Starts a QCoreApplication without any GUI, so the test runs on machines with no display. The moc
// output is included after it because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestRecordsHostile2)
#include "tst_records_hostile2.moc"
