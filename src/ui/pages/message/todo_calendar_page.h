#pragma once
// The to-do calendar: the month title with "<" and ">", the month grid with the marks of every
// day, and, when the shown month could not be fetched, its error with "重试". A mark opens the list
// of cases behind it in the side window.
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/message/todo_calendar_model.h"

class QLabel;
class QPushButton;
class MonthGrid;

class TodoCalendarPage : public QWidget {
    Q_OBJECT
public:
    explicit TodoCalendarPage(QWidget *parent = nullptr, QDate initialDay = QDate::currentDate());

    TodoCalendarModel *model() const { return _provider->model(); }
    MonthGrid *grid() const { return _grid; }
    QLabel *title() const { return _title; }
    QWidget *errorBar() const { return _errorBar; }
    QPushButton *retryButton() const { return _retry; }
    QPushButton *previousButton() const { return _prev; }
    QPushButton *nextButton() const { return _next; }
    // Opens the to-dos behind mark `index` of `day`.
    void openMark(QDate day, int index);

private:
    QWidget *build(TodoCalendarModel *m, QWidget *current);
    ProviderWidget<TodoCalendarModel> *_provider;
    QWidget *_content = nullptr;
    QLabel *_title = nullptr;
    QPushButton *_prev = nullptr;
    QPushButton *_next = nullptr;
    QWidget *_errorBar = nullptr;
    QLabel *_errorText = nullptr;
    QPushButton *_retry = nullptr;
    MonthGrid *_grid = nullptr;
};
