#pragma once
// The service notices: the user's platform messages, newest first, 40 to a page.
#include "model/entity/message_info.h"
#include "view_model/base/base_refresh_list_model.h"

class NoticeListModel : public BaseRefreshListModel<MessageInfo> {
    Q_OBJECT
public:
    // The page size asked of the platform (loading more stays open after 20 or more, as for every list).
    static constexpr int kNoticePageSize = 40;
    using BaseRefreshListModel<MessageInfo>::BaseRefreshListModel;

protected:
    QCoro::Task<QList<MessageInfo>> loadData(int pageNum) override;
};
