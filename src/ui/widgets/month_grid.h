#pragma once
// A month as a 6 x 7 grid of days, weeks from Sunday, with coloured marks listed under each day
// (the calendar widget of Qt draws one format per day, not several marks). Painted in one widget;
// the keyboard moves a day cursor (arrows, Home/End), Page Up/Down ask for the previous/next month,
// Enter opens the marks of the cursor's day; a click on a mark opens that mark.
#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>

struct MonthGridMark {
    QColor color;
    QString text;
};

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    using MarksOf = std::function<QList<MonthGridMark>(QDate)>;
    explicit MonthGrid(QWidget *parent = nullptr);

    // Shows the month of `day`; the cursor moves into it when it lies outside.
    void setMonth(QDate day);
    QDate month() const { return _month; }
    void setToday(QDate today);
    void setMarks(MarksOf marks);
    QDate cursor() const { return _cursor; }
    void setCursor(QDate day);

    // The first day shown (a Sunday) and the rectangle of a day's cell.
    QDate firstShownDay() const;
    QRect cellRect(QDate day) const;
    // The rectangle of a day's mark row `index`, for clicks.
    QRect markRect(QDate day, int index) const;

    static constexpr int kWeekdayRowHeight = 32;

    // The marks of a day (none without marks); the shown month's days that have marks.
    QList<MonthGridMark> marksOf(QDate day) const;
    QList<QDate> markedDays() const;
    // As a click on a mark or Enter on a day does (assistive technology presses them so).
    void activateMark(QDate day, int index) { emit markActivated(day, index); }
    void activateDay(QDate day) {
        setCursor(day);
        emit dayActivated(day);
    }

signals:
    void monthStepRequested(int step);    // -1 previous, +1 next
    void cursorLeftMonth(QDate day);      // the cursor went into the neighbouring month
    void markActivated(QDate day, int index);
    void dayActivated(QDate day);         // Enter on the cursor's day

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    QSize sizeHint() const override { return {7 * 80, kWeekdayRowHeight + 6 * 90}; }
    QSize minimumSizeHint() const override { return {7 * 40, kWeekdayRowHeight + 6 * 40}; }

private:
    void moveCursor(int days);
    void describeCursor();
    // The days and marks screen readers were shown are made anew (another month, other marks).
    void accessibleContentChanged();
    double rowHeight() const;
    // Rows too low for the marks' texts show coloured dots only.
    bool compact() const;
    double colWidth() const;
    QDate _month; // the first day of the shown month
    QDate _today = QDate::currentDate();
    QDate _cursor;
    MarksOf _marks;
};
