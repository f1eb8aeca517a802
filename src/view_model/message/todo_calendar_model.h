#pragma once
// The to-do calendar: the marks of the selected month and its two neighbours, fetched once per
// month. A month whose fetch failed is not taken for a month without to-dos: it is remembered as
// failed (the page shows the error with a retry) and asked for again at the next load.
#include "model/entity/todo_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

class TodoCalendarModel : public BaseModel {
    Q_OBJECT
public:
    explicit TodoCalendarModel(QDate selectedDay = QDate::currentDate(), QObject *parent = nullptr);

    QDate selectedDay() const { return _selectedDay; }
    // "2024-5": the key of a month.
    static QString monthKey(int year, int month);
    bool isMonthLoaded(int year, int month) const { return _loadedMonths.contains(monthKey(year, month)); }
    QStringList loadedMonths() const;

    // Busy first when isFirst; then the three months around the selected day at once; then idle.
    // Never fails.
    QCoro::Task<void> loadCalendarEvents(bool isFirst = true);
    // Empty at once for a month already loaded; otherwise the platform's days of that month. Throws
    // when the fetch fails (the caller records the month as failed).
    QCoro::Task<QList<QPair<QString, QList<TodoInfo>>>> getCalendarEvents(int month, int year);

    void updateSelectedDay(QDate day);
    void goNextMonth();
    void goPreviousMonth();

    // The marks stored for the day, or none.
    std::optional<QList<TodoInfo>> getDayTodoInfoList(QDate day) const;

    // The error of the selected month's last fetch, while that month is not loaded.
    std::optional<QString> shownMonthError() const;
    // Fetches again what is missing around the selected month (the error's "重试").
    QCoro::Task<void> retry() { return loadCalendarEvents(false); }

private:
    QDate _selectedDay;
    QSet<QString> _loadedMonths;
    QSet<QString> _inFlight;
    QHash<QString, QString> _failedMonths; // month key -> the error's text
    QHash<QString, QList<TodoInfo>> _dayTodos;
};
