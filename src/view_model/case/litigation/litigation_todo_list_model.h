#pragma once
// The litigation cases with a to-do of one kind on one day (overdue updates, court fees, hearings,
// judgments taking effect), page by page, with the stage chips of the overdue updates, and the
// actions of a row: confirming a court fee and putting off a judgment reminder.
#include "model/entity/case_search_condition.h"
#include "model/entity/case_todo_info.h"
#include "model/entity/todo_type.h"
#include "view_model/base/base_refresh_list_model.h"

#include <QDate>
#include <cstdint>
#include <functional>
#include <optional>

class LitigationTodoListModel : public BaseRefreshListModel<CaseTodoInfo> {
    Q_OBJECT
public:
    LitigationTodoListModel(TodoType type, QDate day, QObject *parent = nullptr);

    TodoType type() const { return _type; }
    QDate day() const { return _day; }
    // The chips' stages and counts: those of the first row of the last page 1 that had rows.
    const std::optional<CaseSearchCondition> &filterOptions() const { return _filterOptions; }
    const std::optional<CaseSearchCondition> &chipCondition() const { return _chipCondition; }

    // A chip of the overdue updates: its stage narrows the list, which reloads from page 1.
    QCoro::Task<void> onSingleFilter(CaseSearchCondition condition);

    // A new condition with the given stages and, as its count, the sum of theirs.
    static CaseSearchCondition zipSearchCondition(const QList<LitigationStatusAndNumber> &list);

    // Confirms that the court fee of the to-do was paid; a failure has shown its error toast. No id
    // sends nothing.
    QCoro::Task<bool> payTheCourt(std::optional<QString> id);

    // Puts the judgment reminder of a row off by `days` (1..30). 0 asks for a choice ("请选择天数").
    // True only once the platform took the change (the page then shows "延长成功"); a failure
    // shows its error toast.
    QCoro::Task<bool> delayReminder(CaseTodoInfo row, int days);

    // The platform call that moves a reminder. The platform's interface has none yet: until one is
    // set, the client says so instead of claiming a change it did not make.
    using ReminderDelayCall = std::function<QCoro::Task<void>(CaseTodoInfo row, int days)>;
    static void setReminderDelayCall(ReminderDelayCall call);
    static bool hasReminderDelayCall();

protected:
    QCoro::Task<QList<CaseTodoInfo>> loadData(int pageNum) override;

private:
    TodoType _type;
    QDate _day;
    std::optional<CaseSearchCondition> _filterOptions;
    std::optional<CaseSearchCondition> _chipCondition;
    std::uint64_t _firstPageGeneration = 0;
};
