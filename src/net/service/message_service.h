#pragma once
// The user's platform messages (unread count, pages, read mark) and the home page's newest dynamics.
#include "model/entity/information_info.h"
#include "model/entity/message_info.h"
#include "net/api/http_response.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class MessageService {
public:
    // data must be a JSON integer.
    QCoro::Task<std::int64_t> getUnReadCount() const;
    // The client's own request future, completing with the whole reply.
    QCoro::Task<HttpResponse> readMsg(std::optional<QString> id) const;
    // data must be a JSON object; its "content" holds the page.
    QCoro::Task<QList<MessageInfo>> getMessages(int pageNumber, int pageSize) const;
    QCoro::Task<QList<NewestDynamic>> getNewestDynamic() const;
};

MessageService &messageService();
