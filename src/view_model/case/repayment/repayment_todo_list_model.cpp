/*
 * Fetches one page of repayment to-dos for the day in _day and returns the service's rows
 * unchanged.
 */
#include "view_model/case/repayment/repayment_todo_list_model.h"

#include "model/entity/todo_type.h"
#include "net/service/todo_service.h"

QCoro::Task<QList<CaseTodoRepaymentInfo>> RepaymentTodoListModel::loadData(int pageNum) {
    co_return co_await todoService().getTodoRepaymentList(getTodoTypeCode(TodoType::repayment), _day, pageNum);
}
