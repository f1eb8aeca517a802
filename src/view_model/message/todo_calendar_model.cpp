#include "view_model/message/todo_calendar_model.h"

#include "net/service/todo_service.h"
#include "view_model/base/my_toast.h"

#include <QPointer>
#include <vector>

TodoCalendarModel::TodoCalendarModel(QDate selectedDay, QObject *parent)
    : BaseModel(parent), _selectedDay(selectedDay) {}

QString TodoCalendarModel::monthKey(int year, int month) { return QStringLiteral("%1-%2").arg(year).arg(month); }

QStringList TodoCalendarModel::loadedMonths() const {
    QStringList l(_loadedMonths.cbegin(), _loadedMonths.cend());
    l.sort();
    return l;
}

QCoro::Task<QList<QPair<QString, QList<TodoInfo>>>> TodoCalendarModel::getCalendarEvents(int month, int year) {
    const QString key = monthKey(year, month);
    if (_loadedMonths.contains(key) || _inFlight.contains(key))
        co_return {}; // its days are in the map already, or on their way
    QPointer<TodoCalendarModel> self(this);
    _inFlight.insert(key);
    std::exception_ptr failure;
    CalendarEvents days;
    try {
        days = co_await todoService().getCalendarEvents(month, year);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return {};
    _inFlight.remove(key);
    if (failure) {
        _failedMonths.insert(key, MyToast::errorText(failure, QStringLiteral("出现未知错误")).value_or(QString()));
        std::rethrow_exception(failure);
    }
    _failedMonths.remove(key);
    _loadedMonths.insert(key);
    co_return days;
}

QCoro::Task<void> TodoCalendarModel::loadCalendarEvents(bool isFirst) {
    QPointer<TodoCalendarModel> self(this);
    if (isFirst)
        setBusy();
    const QDate first(_selectedDay.year(), _selectedDay.month(), 1);
    const QDate months[3] = {first.addMonths(-1), first, first.addMonths(1)};
    // All three start before any is awaited, so they run at the same time.
    std::vector<QCoro::Task<QList<QPair<QString, QList<TodoInfo>>>>> tasks;
    for (const QDate &m : months)
        tasks.push_back(getCalendarEvents(m.month(), m.year()));
    for (auto &task : tasks) {
        QList<QPair<QString, QList<TodoInfo>>> days;
        try {
            days = co_await std::move(task);
        } catch (...) {
            // Recorded as failed by getCalendarEvents; the other months still count.
        }
        if (!self)
            co_return;
        for (auto &[day, todos] : days)
            _dayTodos.insert(day, todos);
    }
    if (!self || isDisposed())
        co_return;
    setIdle();
}

void TodoCalendarModel::updateSelectedDay(QDate day) {
    if (!day.isValid())
        return;
    _selectedDay = day;
    notifyListeners(); // the title and grid follow at once; the marks when the load ends
    (void)loadCalendarEvents(false);
}

void TodoCalendarModel::goNextMonth() {
    const QDate first(_selectedDay.year(), _selectedDay.month(), 1);
    updateSelectedDay(first.addMonths(1));
}

void TodoCalendarModel::goPreviousMonth() {
    const QDate first(_selectedDay.year(), _selectedDay.month(), 1);
    updateSelectedDay(first.addMonths(-1));
}

std::optional<QList<TodoInfo>> TodoCalendarModel::getDayTodoInfoList(QDate day) const {
    const auto it = _dayTodos.constFind(day.toString(QStringLiteral("yyyy-MM-dd")));
    if (it == _dayTodos.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> TodoCalendarModel::shownMonthError() const {
    const QString key = monthKey(_selectedDay.year(), _selectedDay.month());
    if (_loadedMonths.contains(key))
        return std::nullopt;
    const auto it = _failedMonths.constFind(key);
    if (it == _failedMonths.cend())
        return std::nullopt;
    return *it;
}
