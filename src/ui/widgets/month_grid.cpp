/*
 * Draws a month as 42 day cells and turns mouse, keyboard and screen reader input into signals.
 * Marks are not stored: the function given to setMarks is asked again for each paint, hit test and
 * description. cellRect and markRect are the one source of geometry for painting, clicks and
 * accessible rectangles, so the three agree. For assistive technology the grid is a list of marked
 * days with their marks as children; these entries are built on request, kept by day and mark, and
 * dropped when the month or the marks function is set.
 */
#include "ui/widgets/month_grid.h"

#include "ui/widgets/focus_frame.h"

#include "ui/widgets/accessible_registry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "res/theme.h"

#include <QPointer>

namespace {
constexpr int kCircle = 26;
// Together with kMarkRow this sets the height a row needs for one line of text: 32 + 14 = 46.
// Further marks follow in steps of 14 + 2 = 16.
constexpr int kMarksTop = 32;
constexpr int kMarkRow = 14;
constexpr int kMarkGap = 2;

QString dayName(QDate day) { return QStringLiteral("%1月%2日").arg(day.month()).arg(day.day()); }

// A day with marks, or one of its marks, as a screen reader sees it: the day is a list item named by its
// date whose children are its marks, each a button named by its text that opens it when pressed.
class MonthGridEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MonthGridEntryAccessible(MonthGrid *grid, QDate day, int mark) : _grid(grid), _day(day), _mark(mark) {}
    // The pointer to the grid clears itself when the grid is destroyed, so an entry that outlives
    // it reports itself invalid instead of reaching into freed memory.
    bool isValid() const override { return _grid; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _grid ? _grid->window()->windowHandle() : nullptr; }
    // parent() and child() are defined further down, since they need the complete
    // MonthGridAccessible type.
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    // Only a day has children. The count is asked from the grid each time, so it follows the marks
    // as they are now.
    int childCount() const override { return _mark < 0 && _grid ? int(_grid->marksOf(_day).size()) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override {
        auto *c = dynamic_cast<const MonthGridEntryAccessible *>(child);
        // A mark's own number is its child index. A day passed in here carries -1 and so comes out
        // as "not a child".
        return c && _mark < 0 && c->_day == _day ? c->_mark : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!_grid)
            return {};
        const QList<MonthGridMark> marks = _grid->marksOf(_day);
        // value() yields an empty mark when the index is past the end, so an entry whose mark has
        // gone reads as an empty name.
        if (t == QAccessible::Name)
            return _mark < 0 ? dayName(_day) : marks.value(_mark).text;
        if (t == QAccessible::Description && _mark < 0) {
            QStringList kinds;
            for (const auto &m : marks)
                kinds << m.text;
            return kinds.join(QStringLiteral("、"));
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!_grid)
            return {};
        // Both rectangles are in grid coordinates and are moved to the screen below; a day outside
        // the 42 cells gives an empty rectangle.
        const QRect r = _mark < 0 ? _grid->cellRect(_day) : _grid->markRect(_day, _mark);
        return QRect(_grid->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return _mark < 0 ? QAccessible::ListItem : QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!_grid || !_grid->isVisible())
            s.invisible = true;
        // The grid itself holds the keyboard focus, so a day counts as focused when it is the
        // cursor's day and the grid has focus. selected is true only with a live grid, which
        // guards the hasFocus() call.
        if (_mark < 0) {
            s.selectable = true;
            s.selected = _grid && _grid->cursor() == _day;
            s.focused = s.selected && _grid->hasFocus();
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        // The cast must happen before the result becomes a void pointer: the action base sits at
        // another address inside the object than the first base.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (!_grid || name != pressAction() || !_grid->isEnabled())
            return; // a grid under an overlay takes no press
        // A day press moves the cursor there before the signal goes out; a mark press leaves the
        // cursor alone.
        if (_mark < 0)
            _grid->activateDay(_day);
        else
            _grid->activateMark(_day, _mark);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    QPointer<MonthGrid> _grid;
    QDate _day;
    int _mark; // -1: the day itself
};

// The children are the marked days of the shown month only, numbered by their place in
// markedDays(): with marks on the 3rd and the 10th, child 1 is the 10th.
class MonthGridAccessible : public QAccessibleWidget {
public:
    explicit MonthGridAccessible(MonthGrid *g) : QAccessibleWidget(g, QAccessible::List) {}
    ~MonthGridAccessible() override { clear(); }
    MonthGrid *grid() const { return static_cast<MonthGrid *>(widget()); }
    int childCount() const override { return int(grid()->markedDays().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QDate> days = grid()->markedDays();
        return index >= 0 && index < days.size() ? entry(days.at(index), -1) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // Mark entries are refused because they belong to their day, not to the list. A day that
        // has lost its marks gives -1 from indexOf.
        auto *c = dynamic_cast<const MonthGridEntryAccessible *>(child);
        return c && c->_mark < 0 ? int(grid()->markedDays().indexOf(c->_day)) : -1;
    }
    QAccessibleInterface *focusChild() const override {
        const QDate cursor = grid()->cursor();
        // A cursor on a day without marks has no entry to return; describeCursor() still puts that
        // day into the grid's own description.
        return grid()->hasFocus() && grid()->markedDays().contains(cursor) ? entry(cursor, -1) : nullptr;
    }
    // One interface per day and mark, registered once so that its id stays while it is shown.
    QAccessibleInterface *entry(QDate day, int mark) const {
        // The key looks like 2024-03-05#-1 for a day and 2024-03-05#0 for its first mark, so a day
        // and its marks never collide.
        const QString key = day.toString(Qt::ISODate) + QLatin1Char('#') + QString::number(mark);
        return _entries.get(key, [&] { return new MonthGridEntryAccessible(grid(), day, mark); });
    }
    void clear() { _entries.clear(); }

private:
    AccessibleRegistry<QString> _entries;
};

// A day's parent is the list; a mark's parent is the day entry, fetched through the same entry()
// store so that both directions of the tree meet the same objects.
QAccessibleInterface *MonthGridEntryAccessible::parent() const {
    if (!_grid)
        return nullptr;
    auto *list = dynamic_cast<MonthGridAccessible *>(QAccessible::queryAccessibleInterface(_grid.data()));
    if (_mark < 0 || !list)
        return list;
    return list->entry(_day, -1);
}

QAccessibleInterface *MonthGridEntryAccessible::child(int index) const {
    // A mark is a leaf, and the upper bound is checked against the current number of marks.
    if (!_grid || _mark >= 0 || index < 0 || index >= childCount())
        return nullptr;
    auto *list = dynamic_cast<MonthGridAccessible *>(QAccessible::queryAccessibleInterface(_grid.data()));
    return list ? list->entry(_day, index) : nullptr;
}

QAccessibleInterface *monthGridFactory(const QString &className, QObject *o) {
    // Returning null for other classes lets Qt go on to its other factories. The class name check
    // is what makes the static casts to MonthGrid valid.
    if (className == QLatin1String("MonthGrid") && o && o->isWidgetType())
        return new MonthGridAccessible(static_cast<MonthGrid *>(o));
    return nullptr;
}
} // namespace

MonthGrid::MonthGrid(QWidget *parent) : QWidget(parent) {
    // Before anything here can make Qt build this widget's accessible interface.
    static const bool installed = [] {
        // The static initialiser runs once per process, so further grids do not install the
        // factory again.
        QAccessible::installFactory(monthGridFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("日程月历"));
    // _today already holds the current date from its member initialiser, so the cursor starts on
    // today.
    setMonth(QDate::currentDate());
}

void MonthGrid::setMonth(QDate day) {
    if (!day.isValid())
        return;
    // Home, End, firstShownDay() and markedDays() rely on _month being the first of the month: 17
    // March is stored as 1 March.
    _month = QDate(day.year(), day.month(), 1);
    // A cursor already inside the month stays. Otherwise it goes to today if today is in that
    // month, else to the first: switching to April on 9 April gives the 9th, on any day of May the
    // 1st.
    if (!_cursor.isValid() || _cursor.year() != _month.year() || _cursor.month() != _month.month())
        _cursor = (_today.year() == _month.year() && _today.month() == _month.month()) ? _today : _month;
    describeCursor();
    accessibleContentChanged();
    update();
}

void MonthGrid::setToday(QDate today) {
    _today = today;
    update();
}

// The function runs very often, at least 42 times per paint, so it should be quick and give the
// same order between calls, as marks are known by index. The grid does not notice changed data
// behind it; setting it again refreshes the description, the accessible entries and the picture.
void MonthGrid::setMarks(MarksOf marks) {
    _marks = std::move(marks);
    describeCursor();
    accessibleContentChanged();
    update();
}

// Unlike moveCursor(), this neither checks the shown month nor emits cursorLeftMonth.
void MonthGrid::setCursor(QDate day) {
    if (!day.isValid())
        return;
    _cursor = day;
    describeCursor();
    update();
}

// Calling an empty std::function would throw, hence the check.
QList<MonthGridMark> MonthGrid::marksOf(QDate day) const { return _marks ? _marks(day) : QList<MonthGridMark>{}; }

QList<QDate> MonthGrid::markedDays() const {
    QList<QDate> days;
    // The validity check also ends the matter for a null month: its month() is 0 for each further
    // step, so the loop below would not stop.
    if (!_marks || !_month.isValid())
        return days;
    for (QDate d = _month; d.month() == _month.month(); d = d.addDays(1))
        if (!_marks(d).isEmpty())
            days << d;
    return days;
}

void MonthGrid::accessibleContentChanged() {
    if (!QAccessible::isActive())
        return;
    // Old entries go before the event is sent, so that a reader asking again in response gets new
    // ones.
    if (auto *list = dynamic_cast<MonthGridAccessible *>(QAccessible::queryAccessibleInterface(this)))
        list->clear();
    QAccessibleEvent e(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&e);
}

// Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 steps back. 1 March
// 2024 is a Friday (5), so the grid starts on Sunday 25 February.
QDate MonthGrid::firstShownDay() const { return _month.addDays(-(_month.dayOfWeek() % 7)); }

// True for rows under 46 pixels, that is, a widget lower than 32 + 6 * 46 = 308. The minimum size
// hint has rows of 40 and falls under it, the normal size hint with 90 does not.
bool MonthGrid::compact() const { return rowHeight() < kMarksTop + kMarkRow; }

double MonthGrid::colWidth() const { return width() / 7.0; }
double MonthGrid::rowHeight() const { return (height() - kWeekdayRowHeight) / 6.0; }

QRect MonthGrid::cellRect(QDate day) const {
    const qint64 n = firstShownDay().daysTo(day);
    // Days outside the six weeks get a null rectangle, which markRect() tests for.
    if (n < 0 || n >= 42)
        return {};
    // With the grid starting on 25 February, 5 March is n = 9: row 1, column 2. In a 560 x 572
    // widget that cell begins at x 160, y 32 + 90 = 122. Fractional sizes are rounded outwards, so
    // neighbouring cells can overlap by a pixel.
    const int row = int(n / 7), col = int(n % 7);
    return QRectF(col * colWidth(), kWeekdayRowHeight + row * rowHeight(), colWidth(), rowHeight()).toAlignedRect();
}

QRect MonthGrid::markRect(QDate day, int index) const {
    const QRect cell = cellRect(day);
    if (cell.isNull())
        return {};
    // Dots are 6 wide and 8 apart with index 2 in the middle, so five dots are centred under the
    // number; fewer stand towards the left.
    if (compact())
        return QRect(cell.center().x() - 3 + (index - 2) * 8, cell.bottom() - 6, 6, 6);
    // The marks stand as a block under the number, at most 84 wide.
    const int w = std::min(cell.width() - 12, 84);
    // In a cell 80 wide the block is 68 wide, and mark 1 starts 32 + 16 = 48 below the cell's top.
    // The index is not limited here; painting clips to the cell.
    return QRect(cell.center().x() - w / 2, cell.top() + kMarksTop + index * (kMarkRow + kMarkGap), w, kMarkRow);
}

void MonthGrid::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QColor grey = Colours::argb(Colours::kLabelGrey);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(grey);
    const QLocale zh(QLocale::Chinese, QLocale::China);
    for (int c = 0; c < 7; ++c) {
        const int weekday = c == 0 ? 7 : c; // Sunday first
        p.drawText(QRectF(c * colWidth(), 0, colWidth(), kWeekdayRowHeight), Qt::AlignCenter,
                   zh.dayName(weekday, QLocale::ShortFormat));
    }
    const QDate first = firstShownDay();
    for (int i = 0; i < 42; ++i) {
        const QDate day = first.addDays(i);
        const QRect cell = cellRect(day);
        const bool inMonth = day.month() == _month.month() && day.year() == _month.year();
        const QRectF circle(cell.center().x() - kCircle / 2.0, cell.top() + 3, kCircle, kCircle);
        if (day == _today) {
            p.setPen(Qt::NoPen);
            p.setBrush(Colours::argb(Colours::kThemeWash));
            p.drawEllipse(circle);
        }
        if (day == _cursor && focusframe::shows(this)) {
            p.setPen(QPen(Colours::argb(Colours::kTheme), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(cell).adjusted(2, 1, -2, -1), 4, 4);
        }
        // The size is set anew for each cell because the marks of the cell before left the font at
        // 10.
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(day == _today ? Colours::argb(Colours::kTheme) : (inMonth ? QColor(Qt::black) : grey));
        p.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
        if (!_marks)
            continue;
        // Days of the neighbouring months show their marks too, although markedDays() leaves them
        // out.
        const QList<MonthGridMark> marks = _marks(day);
        f.setPixelSize(10);
        p.setFont(f);
        const QFontMetrics fm(f);
        // Keeps this cell's clip, pen and brush from reaching the next one; both ways out of the
        // cell must restore.
        p.save();
        if (compact()) {
            // Too low for text: one dot per kind in a row under the number.
            p.setPen(Qt::NoPen);
            for (int m = 0; m < marks.size(); ++m) {
                p.setBrush(marks[m].color);
                p.drawEllipse(QRectF(markRect(day, m)));
            }
            p.restore();
            continue;
        }
        // Marks that do not fit are cut at the cell's lower edge: a row of 90 shows three in full
        // and 10 pixels of the fourth.
        p.setClipRect(cell.adjusted(0, kMarksTop, 0, 0));
        for (int m = 0; m < marks.size(); ++m) {
            const QRect r = markRect(day, m);
            p.setPen(Qt::NoPen);
            p.setBrush(marks[m].color);
            p.drawEllipse(QRectF(r.left(), r.center().y() - 2.5, 6, 6));
            p.setPen(grey);
            p.drawText(QRect(r.left() + 12, r.top(), r.width() - 12, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(marks[m].text, Qt::ElideRight, r.width() - 12));
        }
        p.restore();
    }
}

void MonthGrid::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    const QDate first = firstShownDay();
    for (int i = 0; i < 42; ++i) {
        const QDate day = first.addDays(i);
        // The first cell containing the point wins, which settles the shared pixel between rounded
        // cells.
        if (!cellRect(day).contains(e->pos()))
            continue;
        // In compact mode the loop only asks whether the day has marks: its first pass reports the
        // day, and a day without marks does nothing.
        const int count = _marks ? int(_marks(day).size()) : 0;
        for (int m = 0; m < count; ++m) {
            if (compact()) {
                emit dayActivated(day); // the dots are too small to aim at: the day's kinds are offered
                return;
            }
            if (markRect(day, m).contains(e->pos())) {
                emit markActivated(day, m);
                return;
            }
        }
        return; // a tap on a day itself selects nothing
    }
}

void MonthGrid::moveCursor(int days) {
    const QDate next = _cursor.addDays(days);
    // The cursor is stored before the signal, so a receiver that calls setMonth() with the new day
    // finds the cursor already in that month and keeps it there. The shown month is not changed
    // here: Right on 31 March only reports 1 April.
    _cursor = next;
    if (next.month() != _month.month() || next.year() != _month.year())
        emit cursorLeftMonth(next);
    describeCursor();
    update();
}

void MonthGrid::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left: moveCursor(-1); return;
    case Qt::Key_Right: moveCursor(1); return;
    case Qt::Key_Up: moveCursor(-7); return;
    case Qt::Key_Down: moveCursor(7); return;
    case Qt::Key_Home: setCursor(_month); return;
    // The day before the next month's first is the last day whatever the length: 1 February 2024
    // gives 1 March, then 29 February.
    case Qt::Key_End: setCursor(_month.addMonths(1).addDays(-1)); return;
    case Qt::Key_PageUp: emit monthStepRequested(-1); return;
    case Qt::Key_PageDown: emit monthStepRequested(1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit dayActivated(_cursor); return;
    // Keys not used here go to the base class, so that a parent can still handle them.
    default: QWidget::keyPressEvent(e);
    }
}

// The cursor's frame depends on the focus, so gaining or losing it needs a repaint.
void MonthGrid::focusInEvent(QFocusEvent *) { update(); }
void MonthGrid::focusOutEvent(QFocusEvent *) { update(); }

// Has to run after each change of the cursor or the marks function, as the text is stored on the
// widget and not worked out when read.
void MonthGrid::describeCursor() {
    // Screen readers hear the cursor's day and its marks.
    QString text = QLocale(QLocale::Chinese, QLocale::China).toString(_cursor, QStringLiteral("yyyy年M月d日 dddd"));
    if (_marks) {
        QStringList kinds;
        for (const auto &m : _marks(_cursor))
            kinds << m.text;
        if (!kinds.isEmpty())
            text += QStringLiteral("：") + kinds.join(QStringLiteral("、"));
    }
    setAccessibleDescription(text);
}
