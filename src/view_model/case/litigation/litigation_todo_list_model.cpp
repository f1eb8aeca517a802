/*
 * Loads the rows of one to-do kind and day page by page and carries out the row actions. A chip
 * choice is stored first and then read by loadData during the refresh, while the answer to page 1
 * feeds the chips back. The two row actions turn exceptions into a toast and false, whereas
 * loadData lets them through.
 */
#include "view_model/case/litigation/litigation_todo_list_model.h"

#include "net/service/todo_service.h"
#include "view_model/base/my_toast.h"

#include <QPointer>

namespace {
// One holder shared by every model instance, created on first use; setting an empty call makes
// delayReminder refuse again.
LitigationTodoListModel::ReminderDelayCall &reminderDelayCall() {
    static LitigationTodoListModel::ReminderDelayCall call;
    return call;
}
} // namespace

LitigationTodoListModel::LitigationTodoListModel(TodoType type, QDate day, QObject *parent)
    : BaseRefreshListModel<CaseTodoInfo>(parent), _type(type), _day(day) {}

void LitigationTodoListModel::setReminderDelayCall(ReminderDelayCall call) { reminderDelayCall() = std::move(call); }
bool LitigationTodoListModel::hasReminderDelayCall() { return bool(reminderDelayCall()); }

// An empty list leaves caseCount untouched instead of setting it to 0. A missing number counts as
// 0, so stages with 3, none and 2 give 5.
CaseSearchCondition LitigationTodoListModel::zipSearchCondition(const QList<LitigationStatusAndNumber> &list) {
    CaseSearchCondition c;
    if (list.isEmpty())
        return c;
    c.litigationStatusList = list;
    qint64 sum = 0;
    for (const auto &s : list)
        sum += s.number.value_or(0);
    c.caseCount = sum;
    return c;
}

QCoro::Task<void> LitigationTodoListModel::onSingleFilter(CaseSearchCondition condition) {
    _chipCondition = std::move(condition);
    co_await refresh();
}

QCoro::Task<QList<CaseTodoInfo>> LitigationTodoListModel::loadData(int pageNum) {
    QPointer<LitigationTodoListModel> self(this);
    std::optional<LitigationStatus> stage;
    if (_type == TodoType::update && _chipCondition && !_chipCondition->litigationStatusList.isEmpty())
        stage = _chipCondition->litigationStatusList.first().status;
    // Numbers each page 1 request: if a second starts while the first is pending, the first holds
    // 1 against a current 2 and may not replace the chips. Further pages never write them.
    const std::uint64_t generation = pageNum == 1 ? ++_firstPageGeneration : 0;
    // A failure reaches the base: a failed first page shows the error with "重试" (never "暂无数据"),
    // a failed further page lets the footer offer the page again.
    // Every kind names a stage: the chosen one, or "" for every stage.
    const std::optional<QString> caseStage = getLitigationStatusCode(stage);
    const auto rows =
        co_await todoService().getCalendarEventDetailList(caseStage, getTodoTypeCode(_type), _day, pageNum);
    // The model may be gone after the await, so self is tested before any member is read. Empty
    // rows keep the previous chips, so a stage without cases does not remove the choices.
    if (self && !self->isDisposed() && pageNum == 1 && generation == _firstPageGeneration && !rows.isEmpty())
        _filterOptions = zipSearchCondition(rows.first().processNumber);
    co_return rows;
}

QCoro::Task<bool> LitigationTodoListModel::payTheCourt(std::optional<QString> id) {
    if (!id)
        co_return false;
    try {
        co_await todoService().payTheCourt(id);
    } catch (...) {
        MyToast::showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> LitigationTodoListModel::delayReminder(CaseTodoInfo row, int days) {
    if (days <= 0) {
        MyToast::showInfo(QStringLiteral("请选择天数"));
        co_return false;
    }
    // The copy lives in the coroutine frame, so replacing the shared call during the await cannot
    // destroy the one running.
    const ReminderDelayCall call = reminderDelayCall();
    if (!call) {
        MyToast::show(QStringLiteral("暂不支持延长提醒"));
        co_return false;
    }
    try {
        co_await call(std::move(row), days);
    } catch (...) {
        MyToast::showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
