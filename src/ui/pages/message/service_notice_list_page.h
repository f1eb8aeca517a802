#pragma once
// The service notices: the platform's messages, newest first, 40 to a page in the recycling list.
// A tap marks the message read and opens what its command points at in the side window. Shown
// inside the message tab (no title bar) and as the route "serviceNotice" (title bar "服务通知").
#include <QPointer>
#include <QWidget>

#include "view_model/message/notice_list_model.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/provider_widget.h"

class RefreshListView;
struct NoticeAction;

class ServiceNoticeListPage : public QWidget {
    Q_OBJECT
public:
    explicit ServiceNoticeListPage(bool showAppBar, QWidget *parent = nullptr);

    NoticeListModel *model() const { return _provider->model(); }
    // The list while messages are shown, else null.
    RefreshListView *listView() const;
    // The texts the message at `row` shows at the list's present width, as drawn (cut with "…" where cut).
    QStringList rowTexts(int row) const;
    // What a tap on the message at `row` does: the read mark, then its action.
    void tapRow(int row);

    // Opens a notice's target beside `opener` (the calendar's marks open their lists this way too).
    static void openAction(const NoticeAction &action, QWidget *opener);

private:
    QWidget *build(NoticeListModel *model, QWidget *current);
    ProviderWidget<NoticeListModel> *_provider;
    QPointer<ItemListAdapter<MessageInfo>> _adapter; // lives with the list it feeds
};
