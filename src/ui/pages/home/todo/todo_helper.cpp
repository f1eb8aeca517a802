#include "ui/pages/home/todo/todo_helper.h"

#include "res/theme.h"

QColor TodoHelper::getMessageTitleColor(std::optional<MessageCommand> command) {
    if (command) {
        switch (*command) {
        case MessageCommand::courtPayment: return QColor::fromRgba(0xFFB67BDE);
        case MessageCommand::trialSessions: return QColor::fromRgba(0xFF5494F8);
        case MessageCommand::judgmentEffective: return QColor::fromRgba(0xFF7DD477);
        case MessageCommand::debtorRepayment: return QColor::fromRgba(0xFFF3AF53);
        case MessageCommand::timeoutUnhandled: return QColor::fromRgba(0xFFED7065);
        default: break;
        }
    }
    return Colours::argb(Colours::kTheme);
}
