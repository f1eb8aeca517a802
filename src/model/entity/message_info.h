#pragma once
// The user's messages with their command codes.
#include "model/entity/record_fields.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <optional>

// The command of a message; newMsg stands for every code outside the table and for none.
enum class MessageCommand {
    newMsg,
    sysMsg,
    userMsg,
    userJoinApply,
    userJoinReviewed,
    userJoined,
    userExitCompany,
    agencyReviewed,
    caseMsg,
    caseReviewed,
    caseUpdate,
    compromise,
    mediated,
    repayment,
    prepayment,
    cash,
    transfer,
    repaymentReview,
    courtPayment,
    trialSessions,
    judgmentEffective,
    debtorRepayment,
    timeoutUnhandled,
    caseIndex,
    informationPush,
    assetPkgDistribution,
    assetPkgConfirmed,
    assetPkgReject,
    assetPkgCancel,
    assetPkgToBeSigned,
    suggestionReply,
};

// Exact comparison; any other text and null give newMsg.
MessageCommand getMessageCommand(const std::optional<QString> &code);
// The type label; "新通知" for null.
QString getMessageCommandDesc(std::optional<MessageCommand> command);
// The fixed title of a to-do reminder command; null for every other command.
std::optional<QString> getMessageCommandTitle(MessageCommand command);

struct MessageInfo {
    std::optional<QString> id;
    std::optional<QString> businessRecordId;
    std::optional<QString> _title; // the message's own title; shown through title()
    json::object content;          // without its "extras" entry once that could be read
    json::object extras;
    MessageCommand command = MessageCommand::newMsg;
    std::optional<QString> createTime;

    // A content that cannot be read leaves content and extras empty (or the content unsplit);
    // it never fails the message.
    static MessageInfo fromJson(const json::object &o);
    // The rules fromJson applies, key by key; the streaming reader of the message list applies them too.
    static std::span<const FieldRule<MessageInfo>> fieldRules();

    // The fixed title of a to-do reminder, otherwise the message's own.
    std::optional<QString> title() const;
    // Extras entries; a non-text value there throws JsonTypeError.
    std::optional<QString> reviewRecordId() const;
    std::optional<QString> disposalMode() const;
    QString infoId() const; // the empty text when absent
};

struct MessageInfoResponse {
    QList<MessageInfo> content;

    static MessageInfoResponse fromJson(const json::object &o);
};
