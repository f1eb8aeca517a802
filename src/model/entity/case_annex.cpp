/*
 * Supplies the wire codes of case attachments and writes an attachment as JSON. Two constant
 * tables hold the codes: one for the steps, and one for the document kinds that also names the
 * step each belongs to. The lookups scan by enum value and give an empty optional when nothing
 * matches. An attachment is filled from an uploaded file plus its step and kind, and its codes are
 * looked up when toJson runs.
 */
#include "model/entity/case_annex.h"

#include "model/entity/field_reader.h"

#include <array>

namespace {
struct TypeEntry {
    CaseAnnexType value;
    const char *code;
};
// Search this by value, not by code: "1" belongs to both disagreeToRegisterCase and mediated, and
// "2" and "3" are shared the same way. The stated size must match the rows; raising it without
// adding a row leaves a last entry whose code is a null pointer.
constexpr std::array<TypeEntry, 20> kTypes{{
    {CaseAnnexType::other, "0"},
    {CaseAnnexType::disagreeToRegisterCase, "1"},
    {CaseAnnexType::registerCase, "2"},
    {CaseAnnexType::lawsuitRejected, "3"},
    {CaseAnnexType::noticeOfCourtOpening, "4"},
    {CaseAnnexType::inCourt, "5"},
    {CaseAnnexType::judgmentWin, "6"},
    {CaseAnnexType::judgmentFailed, "7"},
    {CaseAnnexType::judgmentTakesEffect, "8"},
    {CaseAnnexType::compromise, "9"},
    {CaseAnnexType::executionOfJudgment, "10"},
    {CaseAnnexType::notExecuteCase, "11"},
    {CaseAnnexType::executeCase, "12"},
    {CaseAnnexType::executionRepayment, "13"},
    {CaseAnnexType::executionEnd, "14"},
    {CaseAnnexType::withdrawalOfRepayment, "15"},
    {CaseAnnexType::withdrawalOfNonRepayment, "16"},
    {CaseAnnexType::mediated, "1"},
    {CaseAnnexType::mediationFailed, "2"},
    {CaseAnnexType::externalMediation, "3"},
}};

struct SubtypeEntry {
    CaseAnnexSubtype value;
    const char *code;
    // Needed because the code alone is ambiguous: "301" is lawsuitRejected under one step and
    // externalMediationNotarization under another.
    CaseAnnexType type;
};
// The running numbers have gaps: 13 * 100 + 3 gives "1303", but there is no "1302". Codes
// therefore can't be worked out from a row's position.
constexpr std::array<SubtypeEntry, 31> kSubtypes{{
    {CaseAnnexSubtype::other, "0", CaseAnnexType::other},
    {CaseAnnexSubtype::disagreeToRegisterCase, "101", CaseAnnexType::disagreeToRegisterCase},
    {CaseAnnexSubtype::acceptanceNotice, "201", CaseAnnexType::registerCase},
    {CaseAnnexSubtype::paymentNotice, "202", CaseAnnexType::registerCase},
    {CaseAnnexSubtype::receipt, "203", CaseAnnexType::registerCase},
    {CaseAnnexSubtype::lawsuitRejected, "301", CaseAnnexType::lawsuitRejected},
    {CaseAnnexSubtype::noticeOfCourtOpening, "401", CaseAnnexType::noticeOfCourtOpening},
    {CaseAnnexSubtype::announcementFee, "402", CaseAnnexType::noticeOfCourtOpening},
    {CaseAnnexSubtype::inCourt, "501", CaseAnnexType::inCourt},
    {CaseAnnexSubtype::judgmentWin, "601", CaseAnnexType::judgmentWin},
    {CaseAnnexSubtype::judgmentAnnouncementFee, "602", CaseAnnexType::judgmentWin},
    {CaseAnnexSubtype::judgmentFailed, "701", CaseAnnexType::judgmentFailed},
    {CaseAnnexSubtype::judgmentTakesEffect, "801", CaseAnnexType::judgmentTakesEffect},
    {CaseAnnexSubtype::compromiseMediationDoc, "901", CaseAnnexType::compromise},
    {CaseAnnexSubtype::compromiseJudgementDoc, "902", CaseAnnexType::compromise},
    {CaseAnnexSubtype::compromiseRepaymentAgreement, "903", CaseAnnexType::compromise},
    {CaseAnnexSubtype::executionOfJudgment, "1001", CaseAnnexType::executionOfJudgment},
    {CaseAnnexSubtype::notExecuteCase, "1101", CaseAnnexType::notExecuteCase},
    {CaseAnnexSubtype::executeCaseNoticeDoc, "1201", CaseAnnexType::executeCase},
    {CaseAnnexSubtype::executeCasePaymentNoticeDoc, "1202", CaseAnnexType::executeCase},
    {CaseAnnexSubtype::executionRepaymentDoc, "1301", CaseAnnexType::executionRepayment},
    {CaseAnnexSubtype::executionRepaymentRepaymentCertificate, "1303", CaseAnnexType::executionRepayment},
    {CaseAnnexSubtype::executionEnd, "1401", CaseAnnexType::executionEnd},
    {CaseAnnexSubtype::withdrawalOfRepaymentDoc, "1501", CaseAnnexType::withdrawalOfRepayment},
    {CaseAnnexSubtype::withdrawalOfRepaymentRepaymentCertificate, "1503", CaseAnnexType::withdrawalOfRepayment},
    {CaseAnnexSubtype::withdrawalOfNonRepayment, "1601", CaseAnnexType::withdrawalOfNonRepayment},
    {CaseAnnexSubtype::mediatedDoc, "101", CaseAnnexType::mediated},
    {CaseAnnexSubtype::mediatedRepaymentCertificate, "102", CaseAnnexType::mediated},
    {CaseAnnexSubtype::mediationFailed, "201", CaseAnnexType::mediationFailed},
    {CaseAnnexSubtype::externalMediationNotarization, "301", CaseAnnexType::externalMediation},
    {CaseAnnexSubtype::externalMediationRepayment, "302", CaseAnnexType::externalMediation},
}};

// The table comes by reference because the result points into it; a copy would leave the pointer
// dangling on return.
template <typename Table, typename Value>
const auto *findEntry(const Table &table, Value value) {
    for (const auto &e : table)
        if (e.value == value)
            return &e;
    // The cast gives both returns one deduced type; a bare nullptr does not fit const auto * and
    // would not compile.
    return static_cast<const typename Table::value_type *>(nullptr);
}
} // namespace

std::optional<QString> getCaseAnnexTypeCode(std::optional<CaseAnnexType> type) {
    if (const auto *e = type ? findEntry(kTypes, *type) : nullptr)
        return QString::fromLatin1(e->code);
    return std::nullopt;
}

std::optional<QString> getCaseAnnexSubtypeCode(std::optional<CaseAnnexSubtype> subtype) {
    if (const auto *e = subtype ? findEntry(kSubtypes, *subtype) : nullptr)
        return QString::fromLatin1(e->code);
    return std::nullopt;
}

// Reads the step from the row instead of dividing the code: mediatedDoc and disagreeToRegisterCase
// both have "101", yet belong to different steps.
std::optional<CaseAnnexType> caseAnnexSubtypeType(CaseAnnexSubtype subtype) {
    if (const auto *e = findEntry(kSubtypes, subtype))
        return e->type;
    return std::nullopt;
}

// The upload's id becomes fileId and its createTime becomes modifyTime, while this record's own id
// and createTime stay empty. An unknown size becomes 0. Type and subtype are stored as passed, so
// the caller must supply a pair that belongs together.
CaseAnnex::CaseAnnex(const FileUploadInfo &file, std::optional<CaseAnnexType> type_,
                     std::optional<CaseAnnexSubtype> subtype_)
    : fileId(file.id), fileName(file.fileName), fileSize(file.fileSize.value_or(0)), fileSuffix(file.fileSuffix),
      fileUrl(file.fileUrl), modifyTime(file.createTime), type(type_), subtype(subtype_) {}

json::object CaseAnnex::toJson() const {
    using fieldread::text;
    json::object o;
    // Boost.JSON keeps insertion order, so the order of these statements is the order of the keys
    // in the output.
    o["caseId"] = text(caseId);
    o["createTime"] = text(createTime);
    o["fileId"] = text(fileId);
    o["fileName"] = text(fileName);
    o["fileSize"] = fileSize;
    o["fileSuffix"] = text(fileSuffix);
    o["fileUrl"] = text(fileUrl);
    o["id"] = text(id);
    o["modifyTime"] = text(modifyTime);
    o["modifyUserId"] = text(modifyUserId);
    o["modifyUserName"] = text(modifyUserName);
    o["subtype"] = text(getCaseAnnexSubtypeCode(subtype));
    o["type"] = text(getCaseAnnexTypeCode(type));
    return o;
}
