#include "view_model/message/message_model.h"

#include "net/service/message_service.h"

#include <QPointer>

QString MessageModel::latestTitle() const {
    return _latestMessage ? _latestMessage->title().value_or(QString()) : QString();
}

QCoro::Task<void> MessageModel::getLatestMessage() {
    QPointer<MessageModel> self(this);
    const auto generation = ++_generation;
    _askedAt = std::chrono::steady_clock::now();
    setBusy();
    std::optional<QList<MessageInfo>> page;
    try {
        page = co_await messageService().getMessages(1, 1);
    } catch (...) {
        // The previous subtitle stays; nothing is shown.
    }
    if (!self || isDisposed() || _generation != generation)
        co_return;
    if (page)
        _latestMessage = page->isEmpty() ? std::nullopt : std::optional<MessageInfo>(page->first());
    setIdle();
}
