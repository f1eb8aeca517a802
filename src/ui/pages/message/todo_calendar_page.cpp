#include "ui/pages/message/todo_calendar_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/month_grid.h"
#include "ui/widgets/view_state_widget.h"
#include "util/date_util.h"
#include "view_model/message/notice_action.h"

namespace {
QPushButton *headerButton(const QString &text, const QString &name) {
    auto *b = new QPushButton(text);
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setFixedSize(36, 32);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{border:1px solid " QSS_DIVIDER ";border-radius:4px;background:white;font-size:15px;}"
        "QPushButton:hover{background:" QSS_CHIP_BACKGROUND ";}QPushButton[keyboardFocus=true]:focus{border-color:" QSS_THEME ";}"));
    return b;
}
} // namespace

TodoCalendarPage::TodoCalendarPage(QWidget *parent, QDate initialDay) : QWidget(parent) {
    setObjectName(QStringLiteral("TodoCalendarPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 5));
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<TodoCalendarModel>(
        new TodoCalendarModel(initialDay),
        [this](ProviderWidget<TodoCalendarModel> *, TodoCalendarModel *m, QWidget *current) { return build(m, current); },
        [](TodoCalendarModel *m) { (void)m->loadCalendarEvents(true); });
    cl->addWidget(_provider);
    l->addWidget(card);
}

QWidget *TodoCalendarPage::build(TodoCalendarModel *m, QWidget *current) {
    // The busy widget appears only until the calendar exists; later loads leave the calendar in
    // place. A failed first load also goes on to the calendar, where the bar above the grid tells
    // of it.
    if (m->isBusy() && !_content)
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    // Runs once. The title, error bar and grid are created together here, so the updates below can
    // use them without checks.
    if (!_content) {
        _content = new QWidget;
        auto *col = new QVBoxLayout(_content);
        col->setContentsMargins(16, 0, 16, 12);
        col->setSpacing(0);
        auto *header = new QWidget;
        header->setFixedHeight(70);
        auto *hl = new QHBoxLayout(header);
        hl->setContentsMargins(4, 0, 4, 0);
        hl->setSpacing(10);
        _title = new QLabel;
        _title->setObjectName(QStringLiteral("calendarTitle"));
        _title->setStyleSheet(QStringLiteral("color:" QSS_TEXT_BLACK ";font-size:17px;font-weight:bold;"));
        _prev = headerButton(QStringLiteral("<"), QStringLiteral("上个月"));
        _next = headerButton(QStringLiteral(">"), QStringLiteral("下个月"));
        connect(_prev, &QPushButton::clicked, this, [m] { m->goPreviousMonth(); });
        connect(_next, &QPushButton::clicked, this, [m] { m->goNextMonth(); });
        hl->addWidget(_title);
        hl->addStretch(1);
        hl->addWidget(_prev);
        hl->addWidget(_next);
        col->addWidget(header);

        _errorBar = new QWidget;
        _errorBar->setObjectName(QStringLiteral("calendarError"));
        _errorBar->setStyleSheet(
            QStringLiteral("#calendarError{background:" QSS_DANGER_BACKGROUND ";border-radius:4px;}"));
        auto *el = new QHBoxLayout(_errorBar);
        el->setContentsMargins(12, 6, 8, 6);
        _errorText = new QLabel;
        _errorText->setStyleSheet(Qss::text(QSS_ERROR, Dimens::font_sp13));
        _errorText->setAccessibleName(QStringLiteral("加载失败"));
        _retry = new QPushButton(QStringLiteral("重试"));
        _retry->setAccessibleName(QStringLiteral("重试"));
        _retry->setCursor(Qt::PointingHandCursor);
        connect(_retry, &QPushButton::clicked, this, [m] { (void)m->retry(); });
        el->addWidget(_errorText, 1);
        el->addWidget(_retry);
        col->addWidget(_errorBar);

        _grid = new MonthGrid;
        _grid->setObjectName(QStringLiteral("monthGrid"));
        const QDate today = QDate::currentDate();
        _grid->setToday(today);
        _grid->setMarks([m, today](QDate day) {
            QList<MonthGridMark> marks;
            const auto todos = m->getDayTodoInfoList(day);
            if (!todos)
                return marks;
            // Today itself still counts as current: if it is the 15th, the 14th is grey while the
            // 15th and 16th have the colour of their type.
            for (const TodoInfo &t : *todos) {
                // Marks of days gone by are grey.
                const QColor color = day < today ? Colours::argb(Colours::kDisabledFill)
                                                 : QColor::fromRgba(getTodoTypeColor(t.todoType));
                marks.append({color, getTodoTypeDesc(t.todoType)});
            }
            return marks;
        });
        // Only the sign of the step counts: -1 goes back a month, 1 or 3 goes forward by one.
        connect(_grid, &MonthGrid::monthStepRequested, this, [m](int step) {
            step < 0 ? m->goPreviousMonth() : m->goNextMonth();
        });
        // The model moves to the first of the new month, then the cursor goes to the day reached:
        // on stepping to the 3rd, the model gets the 1st and the cursor the 3rd. The cursor comes
        // last, so that it is placed after the month has been changed.
        connect(_grid, &MonthGrid::cursorLeftMonth, this, [this, m](QDate day) {
            m->updateSelectedDay(QDate(day.year(), day.month(), 1));
            _grid->setCursor(day);
        });
        connect(_grid, &MonthGrid::markActivated, this, [this](QDate day, int i) { openMark(day, i); });
        connect(_grid, &MonthGrid::dayActivated, this, [this, m](QDate day) {
            const auto todos = m->getDayTodoInfoList(day);
            if (!todos || todos->isEmpty())
                return;
            if (todos->size() == 1) {
                openMark(day, 0);
                return;
            }
            // Several kinds on one day: the user picks one.
            QMenu menu(this);
            for (int i = 0; i < todos->size(); ++i)
                menu.addAction(getTodoTypeDesc(todos->at(i).todoType), this, [this, day, i] { openMark(day, i); });
            menu.exec(_grid->mapToGlobal(_grid->cellRect(day).center()));
        });
        col->addWidget(_grid, 1);
    }
    const QDate day = m->selectedDay();
    _title->setText(DateUtil::formatDate(QDateTime(day, QTime(0, 0)), QStringLiteral("yyyy年MM月")));
    _grid->setMonth(day);
    const auto error = m->shownMonthError();
    _errorBar->setVisible(error.has_value());
    if (error)
        _errorText->setText(QStringLiteral("本月日程加载失败：") + *error);
    _grid->update();
    return _content;
}

void TodoCalendarPage::openMark(QDate day, int index) {
    const auto todos = model()->getDayTodoInfoList(day);
    if (!todos || index < 0 || index >= todos->size() || !todos->at(index).todoType)
        return;
    ServiceNoticeListPage::openAction(todoListAction(*todos->at(index).todoType, day), this);
}
