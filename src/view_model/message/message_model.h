#pragma once
// The message tab's model: the newest message, whose title the "服务通知" entry shows beneath it.
#include "model/entity/message_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <optional>

class MessageModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;

    const std::optional<MessageInfo> &latestMessage() const { return _latestMessage; }
    // The subtitle of "服务通知": the newest message's title, empty when there is none.
    QString latestTitle() const;

    // Busy, then page 1 of size 1; a failure keeps the previous message silently; idle in every case.
    // A reply overtaken by a newer load is dropped.
    QCoro::Task<void> getLatestMessage();
    // Whether the newest message was asked for at `moment` or later (its answer may be on its way).
    bool askedSince(std::chrono::steady_clock::time_point moment) const { return _askedAt && *_askedAt >= moment; }

private:
    std::optional<std::chrono::steady_clock::time_point> _askedAt;
    std::optional<MessageInfo> _latestMessage;
    std::uint64_t _generation = 0;
};
