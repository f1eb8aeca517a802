#include "view_model/message/notice_list_model.h"

#include "net/service/message_service.h"

QCoro::Task<QList<MessageInfo>> NoticeListModel::loadData(int pageNum) {
    return messageService().getMessages(pageNum, kNoticePageSize);
}
