#pragma once
// The service notices: the platform's messages, newest first, 40 to a page in the recycling list.
// A tap marks the message read and opens what its command points at in the side window. Shown
// inside the message tab (no title bar) and as the route "serviceNotice" (title bar "服务通知").
#include <QPointer>
#include <QWidget>

#include "view_model/message/notice_list_model.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/provider_widget.h"

#include "ui/widgets/refresh_list_view.h"

struct NoticeAction;
class ServiceNoticeListPage;

// The list of the notices. Assistive technology sees each message as a list item named by what its row
// shows, that can be pressed (as a tap: marked read, and its page opened where it has one) and, where
// the row shows "查看详情", holding it as a button that opens the message's page.
class ServiceNoticeList : public RefreshListView {
    Q_OBJECT
public:
    explicit ServiceNoticeList(ServiceNoticeListPage *page);
    ServiceNoticeListPage *page() const { return _page; }
    // Where a message's "查看详情" stands, in viewport coordinates; empty where its row shows none.
    QRect detailRect(int row) const;

private:
    ServiceNoticeListPage *_page;
};

class ServiceNoticeListPage : public QWidget {
    Q_OBJECT
public:
    explicit ServiceNoticeListPage(bool showAppBar, QWidget *parent = nullptr);

    NoticeListModel *model() const { return _provider->model(); }
    // The list while messages are shown, else null.
    ServiceNoticeList *listView() const;
    // The texts the message at `row` shows at the list's present width, as drawn (cut with "…" where cut).
    QStringList rowTexts(int row) const;
    // What a tap on the message at `row` does: the read mark, then its action.
    void tapRow(int row);
    // The message at `row`; null outside the list.
    const MessageInfo *messageAt(int row) const;

    // Opens a notice's target beside `opener` (the calendar's marks open their lists this way too).
    static void openAction(const NoticeAction &action, QWidget *opener);

private:
    QWidget *build(NoticeListModel *model, QWidget *current);
    ProviderWidget<NoticeListModel> *_provider;
    QPointer<ItemListAdapter<MessageInfo>> _adapter; // lives with the list it feeds
};
