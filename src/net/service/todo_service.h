#pragma once
// The user's to-do calendar: the kinds of to-do on each day of a month, the rows of one kind on one
// day, and the confirmation that a court fee was paid.
#include "model/entity/case_repayment_info.h"
#include "model/entity/case_todo_info.h"
#include "model/entity/todo_info.h"
#include "net/api/http_response.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Each day of the month as the server writes it, in the answer's order, with at most one entry per
// kind, in the order the kinds first appear that day.
using CalendarEvents = QList<QPair<QString, QList<TodoInfo>>>;

class TodoService {
public:
    QCoro::Task<CalendarEvents> getCalendarEvents(int month, int year) const;
    // caseStage: the litigation stage code for the "update" kind, null for every other kind.
    QCoro::Task<QList<CaseTodoInfo>> getCalendarEventDetailList(std::optional<QString> caseStage, QString code,
                                                                QDate date, int pageNumber) const;
    QCoro::Task<QList<CaseTodoRepaymentInfo>> getTodoRepaymentList(QString code, QDate date, int pageNumber) const;
    // The client's own request future, completing with the whole reply.
    QCoro::Task<HttpResponse> payTheCourt(std::optional<QString> id) const;

    // The calendar answer's data read into days (exposed for the reading rules alone).
    static CalendarEvents readCalendar(json::value data);
};

TodoService &todoService();
