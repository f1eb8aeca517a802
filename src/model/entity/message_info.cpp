/*
 * Turns message objects into MessageInfo records and maps command codes to enum values, labels and
 * fixed titles. One table, kCommands, serves the lookups in both directions: code to command when
 * a message is read, command to label or title when it is shown. The reading itself is a second
 * table, kMessageRules, whose rows fromJson runs in order through readFields. The content rule
 * also splits off "extras", from which the accessors at the end take their values on demand.
 */
#include "model/entity/message_info.h"

#include "model/entity/field_reader.h"

#include <array>

using namespace fieldread;

namespace {
struct CommandEntry {
    MessageCommand value;
    const char *code;  // null for newMsg
    const char *code2; // the second code of cash
    const char *label;
    const char *title; // fixed title of the to-do reminders
};
// The newMsg row must stay first, because entryOf falls back to index 0. The array size has to be
// raised with each added row, as surplus rows do not compile.
constexpr std::array<CommandEntry, 31> kCommands{{
    {MessageCommand::newMsg, nullptr, nullptr, "新通知", nullptr},
    {MessageCommand::sysMsg, "101", nullptr, "系统通知", nullptr},
    {MessageCommand::userMsg, "102", nullptr, "用户消息", nullptr},
    {MessageCommand::userJoinApply, "1020101", nullptr, "申请加入机构通知", nullptr},
    {MessageCommand::userJoinReviewed, "1020202", nullptr, "加入机构通知", nullptr},
    {MessageCommand::userJoined, "1020302", nullptr, "加入机构通知", nullptr},
    {MessageCommand::userExitCompany, "1020303", nullptr, "退出机构通知", nullptr},
    {MessageCommand::agencyReviewed, "1020304", nullptr, "机构审核通知", nullptr},
    {MessageCommand::caseMsg, "103", nullptr, "案件通知", nullptr},
    {MessageCommand::caseReviewed, "1030101", nullptr, "案件审核通知", nullptr},
    {MessageCommand::caseUpdate, "1030202", nullptr, "案件处置通知", nullptr},
    {MessageCommand::compromise, "1030203", nullptr, "达成和解通知", nullptr},
    {MessageCommand::mediated, "1030204", nullptr, "达成调解解通知", nullptr},
    {MessageCommand::repayment, "1030301", nullptr, "还款通知", nullptr},
    {MessageCommand::prepayment, "1030302", nullptr, "提前还款通知", nullptr},
    {MessageCommand::cash, "1020305", "1020306", "提现通知", nullptr},
    {MessageCommand::transfer, "1020307", nullptr, "转账通知", nullptr},
    {MessageCommand::repaymentReview, "1030401", nullptr, "还款审核通知", nullptr},
    {MessageCommand::courtPayment, "CL0101", nullptr, "法院缴费", "您有需确认缴纳立案费或公告费的案件，请及时确认"},
    {MessageCommand::trialSessions, "CL0201", nullptr, "案件开庭", "您有需要开庭的案件，请合理安排时间"},
    {MessageCommand::judgmentEffective, "CL0301", nullptr, "判决生效", "您有已判决且已到生效时间的案件，请及时确认"},
    {MessageCommand::debtorRepayment, "CL0401", nullptr, "被告还款", "您有已到债务方约定还款日的案件，请及时确认"},
    {MessageCommand::timeoutUnhandled, "CL0501", nullptr, "更新超时", "您有超过约定更新时间的案件，请及时更新"},
    {MessageCommand::caseIndex, "1030501", nullptr, "案件指标登记通知", nullptr},
    {MessageCommand::informationPush, "1030601", nullptr, "公告推送通知", nullptr},
    {MessageCommand::assetPkgDistribution, "304001", nullptr, "资产包申领确认通知", nullptr},
    {MessageCommand::assetPkgConfirmed, "304002", nullptr, "资产包申领签约通知", nullptr},
    {MessageCommand::assetPkgReject, "304003", nullptr, "资产包申领驳回通知", nullptr},
    {MessageCommand::assetPkgCancel, "304004", nullptr, "资产包申领取消通知", nullptr},
    {MessageCommand::assetPkgToBeSigned, "304005", nullptr, "资产包申领待签约通知", nullptr},
    {MessageCommand::suggestionReply, "304006", nullptr, "问题反馈回复通知", nullptr},
}};

// The reference points into the static table, so it stays valid for the whole run of the program.
const CommandEntry &entryOf(MessageCommand command) {
    for (const auto &e : kCommands)
        if (e.value == command)
            return e;
    return kCommands[0]; // newMsg
}

// A null table code matches nothing, not even an empty text. The check is needed because newMsg
// has no code and only cash has a second one.
bool codeMatches(const QString &code, const char *tableCode) { return tableCode && code == QLatin1String(tableCode); }
} // namespace

// Both "1020305" and "1020306" give cash. An unlisted code such as "999" runs through the table
// and ends at newMsg.
MessageCommand getMessageCommand(const std::optional<QString> &code) {
    if (code)
        for (const auto &e : kCommands)
            if (codeMatches(*code, e.code) || codeMatches(*code, e.code2))
                return e.value;
    return MessageCommand::newMsg;
}

QString getMessageCommandDesc(std::optional<MessageCommand> command) {
    return QString::fromUtf8(entryOf(command.value_or(MessageCommand::newMsg)).label);
}

std::optional<QString> getMessageCommandTitle(MessageCommand command) {
    if (const char *title = entryOf(command).title)
        return QString::fromUtf8(title);
    return std::nullopt;
}

namespace {
using Rule = FieldRule<MessageInfo>;

// The key is pasted into the lambda as a literal, so nothing is captured and the lambda converts
// to the plain function pointer FieldRule holds. The closing true is nullKeepsNew: a null leaves a
// new record unchanged, so an absent key may be skipped.
#define MESSAGE_CHECKED_TEXT(key) Rule{key, [](MessageInfo &, const json::value &v) { (void)jsonutil::optString(v, key); }, true}
#define MESSAGE_TEXT(key, member) Rule{key, [](MessageInfo &m, const json::value &v) { m.member = jsonutil::optString(v, key); }, true}

// In the order the rules are applied: the first refusing row names the error.
const Rule kMessageRules[] = {
    MESSAGE_TEXT("id", id),
    MESSAGE_TEXT("businessRecordId", businessRecordId),
    MESSAGE_CHECKED_TEXT("type"),
    MESSAGE_CHECKED_TEXT("sendType"),
    MESSAGE_CHECKED_TEXT("senderId"),
    MESSAGE_CHECKED_TEXT("senderName"),
    MESSAGE_CHECKED_TEXT("receiverId"),
    MESSAGE_CHECKED_TEXT("receiverName"),
    Rule{"command",
         [](MessageInfo &m, const json::value &v) { m.command = getMessageCommand(jsonutil::optString(v, "command")); }},
    MESSAGE_TEXT("title", _title),
    // A malformed content must not cost the user the message: every failure here is swallowed,
    // but for a content larger than the reply may build, which fails the reply as its records would.
    // What the message keeps is taken from the reply's budget before it is copied or parsed.
    Rule{"content",
         [](MessageInfo &m, const json::value &v) {
             // The rule can run twice on one record when a streamed key is repeated, so what an
             // earlier value left must go first.
             m.content = {};
             m.extras = {};
             try {
                 if (const auto *object = v.if_object()) {
                     // Charged before the copy, so an object too large for the budget throws while
                     // nothing has been duplicated.
                     RecordBudget::takeValueFromCurrent(v);
                     // Copied into the message's own memory: a streaming reader hands over values
                     // that live only until its next record.
                     m.content = json::object(*object, json::storage_ptr());
                 } else if (v.is_string()) { // a text holding the object; anything else reads as none
                     m.content = JsonTransformUtil::transformMap(v);
                     // The footprint is measured on the built object, which exists only once
                     // transformMap has returned.
                     RecordBudget::takeValueFromCurrent(m.content);
                 }
                 const json::value &extras = jsonutil::member(m.content, "extras");
                 m.extras = JsonTransformUtil::transformMap(extras);
                 // An extras object was already counted as part of content. Extras given as text
                 // unfold into a further object, which is charged here.
                 if (extras.is_string())
                     RecordBudget::takeValueFromCurrent(m.extras);
                 // This must come last, since extras is a reference into m.content and the erase
                 // ends its life.
                 m.content.erase("extras");
             } catch (const ReplyLimitError &) {
                 // Handlers are tried in order, so this one has to stand before the general one,
                 // which would otherwise swallow the limit error.
                 throw;
             } catch (const std::exception &) {
                 // Content is left as far as it got: empty if it could not be read itself, or
                 // still holding its "extras" entry if only that failed.
                 m.extras = {};
             }
         }},
    MESSAGE_CHECKED_TEXT("readFlag"),
    MESSAGE_CHECKED_TEXT("handleFlag"),
    MESSAGE_TEXT("createTime", createTime),
    MESSAGE_CHECKED_TEXT("modifyTime"),
};

#undef MESSAGE_CHECKED_TEXT
#undef MESSAGE_TEXT
} // namespace

std::span<const FieldRule<MessageInfo>> MessageInfo::fieldRules() { return kMessageRules; }

MessageInfo MessageInfo::fromJson(const json::object &o) { return readFields(o, fieldRules()); }

// The command outranks the sender's text: a message with code "CL0201" shows the fixed trial
// reminder even when _title is filled. Otherwise the result may be empty.
std::optional<QString> MessageInfo::title() const {
    if (auto fixed = getMessageCommandTitle(command))
        return fixed;
    return _title;
}

// The content rule does not check single entries, so a wrongly typed one shows up only when an
// accessor is called, not while the message is read.
std::optional<QString> MessageInfo::reviewRecordId() const { return optText(extras, "reviewRecordId"); }
std::optional<QString> MessageInfo::disposalMode() const { return optText(extras, "disposalMode"); }
QString MessageInfo::infoId() const { return textOr(extras, "infoId"); }

MessageInfoResponse MessageInfoResponse::fromJson(const json::object &o) {
    MessageInfoResponse r;
    r.content = recordList<MessageInfo>(o, "content");
    return r;
}
