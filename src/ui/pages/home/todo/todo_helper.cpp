#include "ui/pages/home/todo/todo_helper.h"

#include "res/theme.h"

QColor TodoHelper::getMessageTitleColor(std::optional<MessageCommand> command) {
    if (command) {
        switch (*command) {
        case MessageCommand::courtPayment: return QColor::fromRgba(Colours::kTodoPurple);
        case MessageCommand::trialSessions: return QColor::fromRgba(Colours::kTodoBlue);
        case MessageCommand::judgmentEffective: return QColor::fromRgba(Colours::kTodoGreen);
        case MessageCommand::debtorRepayment: return QColor::fromRgba(Colours::kTodoOrange);
        case MessageCommand::timeoutUnhandled: return QColor::fromRgba(Colours::kTodoRed);
        default: break;
        }
    }
    return Colours::argb(Colours::kTheme);
}
