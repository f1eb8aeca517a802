#pragma once
// What tapping a service notice opens, worked out from its command and its extras. The notice list
// marks the message read first and then opens the target in the side window; pages of other areas
// are reached by their route name.
#include "model/entity/message_info.h"
#include "model/entity/todo_type.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

enum class NoticeTarget {
    none,                   // a tap only marks the message read
    todoList,               // the to-do list of one kind on one day
    applyManager,           // "新的成员"
    companyJoinReview,      // "申请结果" of a join application
    companyReviewDetail,    // "申请结果" of an organisation review
    caseReviewDetail,       // "审核详情"
    repaymentNote,          // "被告还款单"
    caseIndexEdit,          // "立案指标登记"
    newsDetail,             // "最新公告"
    applyReceiveCaseDetail, // "案件申领详情"
    feedback,               // "问题反馈"
};

struct NoticeAction {
    NoticeTarget target = NoticeTarget::none;
    bool actionable = false;        // whether "查看详情" is shown
    bool opens = false;             // whether a tap opens anything after the read mark
    QString windowTitle;            // the side window's title
    double widthFlex = 2.6;         // the side window's width factor
    QString routeName;              // the route of the page opened
    QVariantMap arguments;          // the values the page is opened with
    std::optional<TodoType> todoType; // set for the five to-do commands

    // A short, stable text for tests and diagnostics: "target title flex route args".
    QString describe() const;
};

// The whole command table.
NoticeAction noticeActionFor(const MessageInfo &message);

// The to-do list of a kind on a day: the repayment list for `repayment`, the litigation list else;
// in a side window titled with the kind's text, width factor 1.8. The calendar uses it too.
NoticeAction todoListAction(TodoType type, QDate day);

// The one grey line under an ordinary notice's title: every content entry as key, "：", value and
// six blanks, in the map's order ("extras" never part of it).
QString noticeContentLine(const MessageInfo &message);
