#pragma once
// The colour of a message's type label, by its command: the five dated to-do reminders take the
// colours of their to-do kinds, every other message the accent blue.
#include <QColor>
#include <optional>

#include "model/entity/message_info.h"

class TodoHelper {
public:
    static QColor getMessageTitleColor(std::optional<MessageCommand> command);
};
