/*
 * Turns a review report into label and value rows, with separate builders for the data rows and
 * for the attachment rows of each section. The stage or section chooses which rows appear, and
 * small helpers turn optional records and fields into text. A missing record mostly leaves its
 * labels in place with blank values or "0元" instead of removing the rows. knownLitigationStage
 * tells real stage codes from unrecognised ones before a stage is used. Nothing here keeps state,
 * so each result depends only on the arguments.
 */
#include "view_model/case/review/review_material_items.h"

#include "util/string_utils.h"

#include <QLocale>
#include <variant>

namespace {
using L = LitigationStatus;
using Kind = ReviewMaterialRow::Kind;

ReviewMaterialRow row(const QString &label, const QString &value, bool small = false) {
    return {Kind::text, label, value, {}, small};
}
ReviewMaterialRow attachmentLabel(const QString &label) { return {Kind::attachmentLabel, label, {}, {}, false}; }
ReviewMaterialRow space() { return {Kind::space, {}, {}, {}, false}; }
// An absent list becomes a spacer, while a list that is present but empty still becomes a files
// row.
ReviewMaterialRow thumbnails(const std::optional<QList<FileUploadInfo>> &files) {
    if (!files)
        return space();
    return {Kind::files, {}, {}, *files, false};
}

QString text(const std::optional<QString> &value) { return value.value_or(QString()); }
QString date(const std::optional<QString> &value) { return StringUtils::getYMDDay(value); }
QString dateTime(const std::optional<QString> &value) { return StringUtils::getYMDHMDateString(value); }
QString yesNo(bool yes) { return yes ? QStringLiteral("是") : QStringLiteral("否"); }

// A field of an optional record: absent when the record is.
template <class R, class F>
auto field(const std::optional<R> &record, F get) -> std::optional<std::decay_t<decltype(get(*record))>> {
    if (!record)
        return std::nullopt;
    // The getter may itself return an optional, as the date fields do. The result is then an
    // optional inside an optional, which callers flatten with value_or(std::nullopt), so a missing
    // record and a missing field look the same.
    return get(*record);
}
// The two zeros differ on purpose of form: no record gives "0元", while a record holding 0 goes
// through decimalAmount and gives "0.0元".
template <class R, class F>
QString amountOf(const std::optional<R> &record, F get) {
    // Without the record there is no amount read as a decimal: a plain 0.
    return record ? reviewformat::decimalAmount(get(*record)) : QStringLiteral("0元");
}
// The amount passes through a double, so an agreed 1500 is shown as "1500.0元".
double agreed(const RepaymentInfo &r) { return recordjson::toDouble(r.agreedRepaymentAmount); }
} // namespace

namespace reviewformat {
// Uses the shortest digits that read back as the same double, and adds ".0" to a whole number:
// 1500 gives "1500.0元" and 1500.5 gives "1500.5元". Exponent forms, inf and nan are left without
// the suffix, which would garble them.
QString decimalAmount(double amount) {
    QString s = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1String("inf")) &&
        !s.contains(QLatin1String("nan")))
        s += QStringLiteral(".0");
    return s + QStringLiteral("元");
}

// Keeps the difference between the two number kinds: an integer 1500 gives "1500元", a double 1500
// gives "1500.0元". Everything that is not qint64 is taken as double, so a further alternative in
// JsonNumber would make std::get throw.
QString jsonAmount(const JsonNumber &amount) {
    if (const auto *whole = std::get_if<qint64>(&amount))
        return QString::number(*whole) + QStringLiteral("元");
    return decimalAmount(std::get<double>(amount));
}

// Wording of the litigation rows: 3 instalments give "分期还款/3期". No repayment record gives an empty
// text, not the single-payment one.
QString instalmentFormA(const std::optional<RepaymentInfo> &repayment) {
    if (!repayment)
        return {};
    if (repayment->repaymentMode)
        return QStringLiteral("分期还款/%1期").arg(repayment->instalmentCount);
    return QStringLiteral("一次性还款/1期");
}

// Wording of the mediation and external mediation rows: 3 instalments give "分3期还款". The cases are
// chosen as in instalmentFormA.
QString instalmentFormB(const std::optional<RepaymentInfo> &repayment) {
    if (!repayment)
        return {};
    if (repayment->repaymentMode)
        return QStringLiteral("分%1期还款").arg(repayment->instalmentCount);
    return QStringLiteral("一次性还款");
}
} // namespace reviewformat

// Finds unrecognised codes by a round trip: the code is mapped to a stage and that stage back to
// its code. If the mapping fell back to some default stage, the code that comes back differs from
// the one received, and the result is empty.
std::optional<LitigationStatus> knownLitigationStage(const CaseReviewInfo &info) {
    if (!info.caseStageCode)
        return info.caseStage; // a record built in the client (a mediation detail) has no code
    const LitigationStatus stage = getLitigationStatus(info.caseStageCode);
    if (getLitigationStatusCode(stage) != *info.caseStageCode)
        return std::nullopt;
    return stage;
}

// Each stage lists its rows in display order and takes them from the record that holds its data:
// litigation, execution or repayment. The records are optional one by one, so every stage must
// cope with any of them missing.
ReviewMaterialRows buildLitigationReviewInfoItems(const std::optional<CaseReviewExecutionInfo> &e,
                                                  const std::optional<CaseReviewLitigationInfo> &l,
                                                  const std::optional<RepaymentInfo> &r,
                                                  std::optional<LitigationStatus> stage) {
    using namespace reviewformat;
    if (!stage)
        return {};
    // lt and ld read the litigation record, et and ed the execution record; the first of each pair
    // gives plain text, the second goes through the date helper.
    const auto lt = [&](auto get) { return text(field(l, get).value_or(std::nullopt)); };
    const auto ld = [&](auto get) { return date(field(l, get).value_or(std::nullopt)); };
    const auto et = [&](auto get) { return text(field(e, get).value_or(std::nullopt)); };
    const auto ed = [&](auto get) { return date(field(e, get).value_or(std::nullopt)); };
    const QString agreedAmount = amountOf(r, agreed);
    const QString agreedDate = date(field(r, [](const RepaymentInfo &x) { return x.agreedRepaymentDate; }).value_or(std::nullopt));
    const QString judge = lt([](const CaseReviewLitigationInfo &x) { return x.judgeName; });
    const QString execJudge = et([](const CaseReviewExecutionInfo &x) { return x.judgeName; });

    switch (*stage) {
    case L::mediateFirst:
        return {row("先调案号：", lt([](auto &x) { return x.casePreNo; })),
                row("先调时间：", ld([](auto &x) { return x.preMediateDate; }))};
    case L::register_:
        return {row("立案号：", lt([](auto &x) { return x.caseLitigationNo; })),
                row("立案时间：", ld([](auto &x) { return x.caseReceivingDate; })),
                row("立案费：", amountOf(l, [](auto &x) { return x.courtFilingFee; }))};
    case L::filingAnnouncement:
        return {row("公告类型：", "立案后送达公告"), row("公告时间：", ld([](auto &x) { return x.announceTime; })),
                row("公告费金额：", amountOf(l, [](auto &x) { return x.announceFee; })),
                row("备注：", lt([](auto &x) { return x.announceRemark; }))};
    case L::noticeOfCourtOpening:
        // The one row here that uses dateTime instead of date.
        return {row("开庭时间：", dateTime(field(l, [](auto &x) { return x.trialSessionsDate; }).value_or(std::nullopt)))};
    case L::inCourt: {
        // Without a litigation record the attendance stays blank, since "否" would state that the
        // defendant was absent.
        ReviewMaterialRows rows{row("被告是否出席：", l ? yesNo(l->defendantPresent) : QString()),
                                row("开庭结果：", lt([](auto &x) { return x.trialSessionsResult; }))};
        // Only this stage drops the judge row when there is no name; the other stages with a judge
        // show the label with a blank value.
        if (!judge.isEmpty())
            rows.append(row("法官姓名：", judge));
        return rows;
    }
    case L::win:
        return {row("判决时间：", ld([](auto &x) { return x.judgmentDate; })),
                row("判决金额：", amountOf(l, [](auto &x) { return x.judgmentAmount; })), row("法官姓名：", judge)};
    case L::judgmentAnnouncement:
        return {row("公告类型：", "判决后送达公告"), row("公告时间：", ld([](auto &x) { return x.judgmentAnnounceTime; })),
                row("公告费金额：", amountOf(l, [](auto &x) { return x.judgmentAnnounceFee; })),
                row("备注：", lt([](auto &x) { return x.judgmentAnnounceRemark; }))};
    case L::judgmentTakesEffect:
        return {row("生效时间：", ld([](auto &x) { return x.judgmentEffectiveDate; }))};
    case L::disagreeToRegister:
        return {row("原因：", lt([](auto &x) { return x.dismissSuitReason; }))};
    case L::lawsuitRejected:
        return {row("驳回原因：", lt([](auto &x) { return x.lawsuitRejectedReason; }))};
    case L::withdrawalOfNonRepayment:
        return {row("原因：", lt([](auto &x) { return x.nolleProsequiReason; })),
                row("撤诉时间：", ld([](auto &x) { return x.nolleProsequiDate; }))};
    case L::withdrawalOfRepayment:
        return {row("撤诉时间：", ld([](auto &x) { return x.nolleProsequiDate; })), row("还款方式：", instalmentFormA(r)),
                row("约定还款总金额：", agreedAmount), row("约定还款时间：", agreedDate)};
    case L::failed:
        return {row("败诉原因：", lt([](auto &x) { return x.loseTheLawsuitReason; })), row("法官姓名：", judge)};
    case L::executionOfJudgment:
        // Two amounts from two records: the judgment amount from litigation, the amount to be paid
        // from the repayment.
        return {row("判决金额：", amountOf(l, [](auto &x) { return x.judgmentAmount; })),
                row("履行还款金额：", agreedAmount), row("还款方式：", instalmentFormA(r)), row("还款时间：", agreedDate)};
    case L::executeCase:
        return {row("执行立案案号：", et([](auto &x) { return x.caseExecutionNo; })),
                row("执行立案时间：", ed([](auto &x) { return x.settlementDate; })),
                row("执行立案费：", amountOf(e, [](auto &x) { return x.executionFilingFee; }))};
    case L::notExecuteCase:
        return {row("原因：", et([](auto &x) { return x.refuseExecuteReason; }))};
    case L::executionEnd: {
        // A missing execution record counts as not repaid here, so the row reads "否" instead of
        // staying blank.
        const bool repaid = e && e->isRepayment;
        ReviewMaterialRows rows{row("终本日期：", ed([](auto &x) { return x.executionEndDate; })),
                                row("是否有还款：", yesNo(repaid))};
        // The amount appears only next to a "是"; if the repayment record is missing even so, it
        // reads "0元".
        if (repaid)
            rows.append(row("执行还款金额：", agreedAmount));
        rows.append(row("法官姓名：", execJudge));
        return rows;
    }
    case L::executionRepayment:
        return {row("执结日期：", ed([](auto &x) { return x.executionRepaymentDate; })),
                row("还款方式：", instalmentFormA(r)), row("还款金额：", agreedAmount), row("还款时间：", agreedDate),
                row("法官姓名：", execJudge)};
    case L::compromise:
        // The total comes from the litigation record's mediationAmount, not from the repayment
        // record as at withdrawalOfRepayment, while the payment form and date still come from the
        // repayment.
        return {row("和解时间", ld([](auto &x) { return x.mediationDate; })), row("还款方式：", instalmentFormA(r)),
                row("约定还款总金额：", amountOf(l, [](auto &x) { return x.mediationAmount; })),
                row("约定还款时间：", agreedDate), row("法官姓名：", judge)};
    // Stages not listed have no data rows, but buildLitigationReviewFileItems can still add their
    // attachments.
    default:
        return {};
    }
}

// Names the documents expected at each stage. Stages without a list of their own, such as inCourt
// and notExecuteCase, get the plain label.
QString litigationAttachmentLabel(LitigationStatus stage) {
    switch (stage) {
    case L::register_:
        return QStringLiteral("附件上传（受理通知书、缴费通知书、立案费收款票据）");
    case L::filingAnnouncement:
    case L::judgmentAnnouncement:
        return QStringLiteral("附件上传（公告费凭证）");
    case L::noticeOfCourtOpening:
        return QStringLiteral("附件上传（开庭传票）");
    case L::win:
    case L::failed:
        return QStringLiteral("附件上传（判决书）");
    case L::judgmentTakesEffect:
        return QStringLiteral("附件上传（生效凭证）");
    case L::disagreeToRegister:
        return QStringLiteral("附件上传（不予受理裁定书）");
    case L::lawsuitRejected:
    case L::executionEnd:
        return QStringLiteral("附件上传（裁定书）");
    case L::withdrawalOfNonRepayment:
        return QStringLiteral("附件上传（撤诉文书）");
    case L::withdrawalOfRepayment:
        return QStringLiteral("附件上传（撤诉文书、还款协议或还款凭证）");
    case L::executionOfJudgment:
        return QStringLiteral("附件上传（还款协议或还款凭证）");
    case L::executeCase:
        return QStringLiteral("附件上传（执行立案受理通知书、执行立案缴费通知书）");
    case L::executionRepayment:
        return QStringLiteral("附件上传（裁定书、还款协议或还款凭证）");
    case L::compromise:
        return QStringLiteral("附件上传（调解书、还款协议或还款凭证）");
    default:
        return QStringLiteral("附件上传");
    }
}

ReviewMaterialRows buildLitigationReviewFileItems(const std::optional<QList<FileUploadInfo>> &files,
                                                  std::optional<LitigationStatus> stage) {
    // mediateFirst shows no attachment section at all, not even the label.
    if (!stage || *stage == L::mediateFirst)
        return {};
    return {attachmentLabel(litigationAttachmentLabel(*stage)), thumbnails(files)};
}

// Only noResult and mediated have data rows. An empty stage compares unequal to both and gives an
// empty list. `small` is passed on to every row.
ReviewMaterialRows buildMediateReviewMaterialItems(const std::optional<QString> &mediationTime,
                                                   const std::optional<QString> &result,
                                                   const std::optional<RepaymentInfo> &r,
                                                   std::optional<MediateStatus> stage, bool small) {
    using namespace reviewformat;
    if (stage == MediateStatus::noResult)
        return {row("调解时间：", date(mediationTime), small), row("调解结果：", text(result), small)};
    if (stage == MediateStatus::mediated)
        return {row("调解时间：", date(mediationTime), small), row("还款方式：", instalmentFormB(r), small),
                row("约定还款总金额：", amountOf(r, agreed), small),
                row("约定还款时间：", date(field(r, [](auto &x) { return x.agreedRepaymentDate; }).value_or(std::nullopt)),
                    small)};
    return {};
}

ReviewMaterialRows buildMediateReviewFileItems(const QList<FileUploadInfo> &files, std::optional<MediateStatus> stage) {
    // The files come as a plain list, so the second row is a files row even when the list is
    // empty, not a spacer as in the litigation section.
    return {attachmentLabel(stage == MediateStatus::mediated ? QStringLiteral("附件上传（调解书、还款协议或还款凭证）")
                                                             : QStringLiteral("附件上传")),
            thumbnails(files)};
}

ReviewMaterialRows buildExternalMediateReviewMaterialItems(const CaseReviewInfo &report) {
    using namespace reviewformat;
    // External mediation reads repaymentRecord, whereas the other sections are given
    // repaymentInfo.
    const std::optional<RepaymentInfo> &r = report.repaymentRecord;
    // A record without a payment mode is shown as "其他"; the record itself keeps it absent, so it is never
    // written back as one.
    const auto mode = r ? std::optional(r->paymentMode.value_or(PaymentModeEnum::other)) : std::nullopt;
    ReviewMaterialRows rows{row("案件编号：", r ? r->caseNo : QString()),
                            row("还款方向：", text(field(r, [](auto &x) { return x.repaymentCompanyName; }).value_or(std::nullopt))),
                            row("还款方式：", getPaymentModeEnumDesc(mode))};
    // mode has a value only when r does, so r can be dereferenced in this branch. The spacer
    // stands in for the account row, which keeps the list at seven rows for every mode.
    if (mode == PaymentModeEnum::bank)
        rows.append(row("还款账户：", text(r->paymentBankCardNo)));
    else
        rows.append(space());
    rows.append(row("结算形式：", instalmentFormB(r)));
    rows.append(row("还款日期：", date(field(r, [](auto &x) { return x.repaymentDate; }).value_or(std::nullopt))));
    // Goes through jsonAmount, so a whole amount stays whole: 1500 reads "1500元" here but
    // "1500.0元" as an agreed amount.
    rows.append(row("还款金额：", r ? jsonAmount(r->repaymentAmount) : QStringLiteral("0元")));
    return rows;
}

ReviewMaterialRows buildExternalMediationReviewFileItems(const QList<FileUploadInfo> &files) {
    return {attachmentLabel(QStringLiteral("附件上传（还款凭证）")), thumbnails(files)};
}
