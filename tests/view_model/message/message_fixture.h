#pragma once
// The message backend of the loopback platform for the message models' tests: pages of notices
// planned per page number (a count, or a failure), the unread count and the read mark.
#include "support/platform_server.h"

#include <QHash>
#include <QList>
#include <QString>

namespace messagetest {

struct Inbox {
    struct Page {
        int count = 0; // -1: the platform refuses the page
        int delayMs = 0;
    };
    QHash<int, Page> pages;
    int unread = 0;
    int unreadDelayMs = 0;
    bool readFails = false;

    // Serves "/msg-service/msgRecord/*" from this inbox.
    void install(PlatformServer &server) {
        server.setHandler("POST", QStringLiteral("/msg-service/msgRecord/findPage"), [this](const RecordedRequest &r) {
            const json::object body = r.json().as_object();
            const int pageNum = int(body.at("pageNumber").as_int64());
            const Page page = pages.value(pageNum);
            if (page.count < 0)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("消息服务繁忙")).delayed(page.delayMs);
            json::array content;
            for (int i = 0; i < page.count; ++i) {
                json::object m;
                m["id"] = jsonutil::fromQString(QStringLiteral("p%1-%2").arg(pageNum).arg(i));
                m["title"] = jsonutil::fromQString(QStringLiteral("通知 %1-%2").arg(pageNum).arg(i));
                m["command"] = "101";
                m["content"] = json::object{{"内容", "正文"}};
                m["createTime"] = "2026-12-01 09:30:00";
                content.push_back(std::move(m));
            }
            return PlatformReply::envelope(json::object{{"content", content}}).delayed(page.delayMs);
        });
        server.setHandler("GET", QStringLiteral("/msg-service/msgRecord/getUnReadCount"), [this](const RecordedRequest &) {
            return PlatformReply::envelope(unread).delayed(unreadDelayMs);
        });
        server.setHandler("GET", QStringLiteral("/msg-service/msgRecord/updateReadFlag/*"), [this](const RecordedRequest &) {
            if (readFails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("不存在"));
            if (unread > 0)
                --unread;
            return PlatformReply::envelope(nullptr);
        });
    }
};

} // namespace messagetest
