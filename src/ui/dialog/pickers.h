#pragma once
// The pickers of the forms: the action sheet and the pickers built on it (payment method, single
// choice), the multiple-choice dialog, the date (and time) picker and the area wheels. Each opens on
// the nearest page stack of its opener; a click on the barrier or Escape closes it without a choice.
//
//   if (auto day = co_await showCupertinoDatePicker(this, {.lessThanCurrentTime = true}))
//       _dateField->setText(day->toString("yyyy-MM-dd"));
#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "model/entity/address_info.h"
#include "model/entity/repayment_info.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/page_stack.h"

class QCalendarWidget;
class QScrollArea;
class WheelPicker;

// ---- Action sheet --------------------------------------------------------------------------------

// One row of the sheet: 44 high, its content centred, a light grey line along its lower edge.
class ActionSheetRow : public QAbstractButton {
    Q_OBJECT
public:
    // `content` is the row's control; without one the row shows `text` in 13 px black.
    ActionSheetRow(const QString &text, QWidget *content, bool withLine, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 44}; }
    QWidget *content() const { return _content; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *_content = nullptr;
    bool _withLine;
};

class ActionSheet : public ModalOverlay {
    Q_OBJECT
public:
    // Hands over the index of the chosen row as an int, or nothing for "取消".
    ActionSheet(const QList<ActionSheetRow *> &rows, QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    QList<ActionSheetRow *> rows() const { return _rows; }
    ActionSheetRow *cancelRow() const { return _cancel; }
    QWidget *box() const { return _box; }
    // Moves the focus to the next (1) or previous (-1) row, "取消" included, round the end.
    void moveFocus(int delta);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void layoutBox();
    QWidget *_box;
    QScrollArea *_scroll;
    QList<ActionSheetRow *> _rows;
    ActionSheetRow *_cancel;
};

// Rows from `children` when it is not empty, else from `items`. The index of a text row is that of
// the first equal text. `name` is what the sheet chooses (the field or menu that opened it, as it is
// labelled there): the sheet shows no title, and a screen reader announces the sheet by it.
QCoro::Task<std::optional<int>> showCupertinoActionSheets(QWidget *opener, QStringList items = {},
                                                          QList<QWidget *> children = {}, QString name = {});

// The five payment methods; `onSelected` runs only when one was chosen.
QCoro::Task<void> showPaymentModelPicker(QWidget *opener, std::function<void(PaymentModeEnum)> onSelected);

template <typename T>
QCoro::Task<void> showSingleChoicePicker(QWidget *opener, std::function<QWidget *(const T &)> rowBuilder,
                                         QList<T> items, std::function<void(const T &)> onSelected) {
    QList<QWidget *> rows;
    rows.reserve(items.size());
    for (const T &item : items)
        rows << rowBuilder(item);
    const std::optional<int> index = co_await showCupertinoActionSheets(opener, {}, rows);
    if (index && *index >= 0 && *index < items.size() && onSelected)
        onSelected(items.at(*index));
}

// ---- Multiple choice -------------------------------------------------------------------------------

namespace pickers {
// The body of the multiple-choice dialog: one tick row per label, reporting each tick.
QWidget *buildMultipleChoiceBody(const QStringList &labels, std::function<void(int index, bool ticked)> onTick);
} // namespace pickers

// A 400 by 280 dialog of tick rows; nothing is ticked at first. "确认" hands the ticked items, in the
// order they were ticked, to `onConfirm` and closes the dialog; "取消" closes it and runs nothing.
template <typename T>
void showMultipleChoicePicker(QWidget *opener, std::function<QString(const T &)> labelBuilder, QList<T> items,
                              std::function<void(const QList<T> &)> onConfirm) {
    auto chosen = std::make_shared<QList<T>>();
    QStringList labels;
    for (const T &item : items)
        labels << labelBuilder(item);
    QWidget *body = pickers::buildMultipleChoiceBody(labels, [chosen, items](int index, bool ticked) {
        if (ticked) {
            chosen->append(items.at(index));
        } else {
            for (qsizetype i = 0; i < chosen->size(); ++i) {
                if (chosen->at(i) == items.at(index)) {
                    chosen->removeAt(i);
                    break;
                }
            }
        }
    });
    QPointer<QWidget> guard(body);
    CenterDialogOptions o;
    o.height = 280;
    o.width = 400;
    openCenterDialog(body, opener, [guard, chosen, onConfirm] {
        if (onConfirm)
            onConfirm(*chosen);
        if (guard)
            PageStack::maybePopFrom(guard);
    }, o);
}

// ---- Date picker ---------------------------------------------------------------------------------

struct CupertinoDatePickerOptions {
    bool lessThanCurrentTime = false; // nothing after today (after now + 10 minutes)
    bool showDateAndTime = false;     // hour and minute wheels beside the calendar
    int yearInterval = 10;
};

namespace pickers {
struct DateRange {
    QDate first, last; // both included
};
// From 1 January of (now's year - interval) to the day of now + 10 minutes, or to 1 January of
// (now's year + interval).
DateRange datePickerRange(const QDateTime &now, bool lessThanCurrentTime, int yearInterval);
// The clock the date picker reads (the local time); tests set their own, an empty one restores it.
void setClock(std::function<QDateTime()> clock);
QDateTime now();
// Labels "00" to "<count - 1>", two digits at least.
QStringList twoDigitRows(int count);
} // namespace pickers

// The content of the date picker: the month calendar, and with times the hour and minute wheels.
class DatePickerContent : public QWidget {
    Q_OBJECT
public:
    DatePickerContent(const QDateTime &now, const CupertinoDatePickerOptions &options, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return _calendar; }
    WheelPicker *hourWheel() const { return _hour; }
    WheelPicker *minuteWheel() const { return _minute; }
    // What "确认" hands over now.
    QDateTime result() const;

signals:
    // Enter on a day: the day is chosen as "确认" would choose it.
    void dayActivated();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QCalendarWidget *_calendar;
    bool _focused = false;
    WheelPicker *_hour = nullptr;
    WheelPicker *_minute = nullptr;
    QDateTime _stored;
    bool _withTime;
};

// The chosen day (at 00:00 once a day was clicked; now itself before), or with times the chosen day
// at the wheels' hour and minute; nothing when cancelled.
QCoro::Task<std::optional<QDateTime>> showCupertinoDatePicker(QWidget *opener,
                                                              CupertinoDatePickerOptions options = {});

// ---- Area wheels ---------------------------------------------------------------------------------

// [province, city] or [province, city, district] of the tree; nothing when cancelled or when fewer
// than two levels could be chosen. `name` (the field it fills) is the dialog's name for a screen reader.
QCoro::Task<std::optional<QList<AddressInfo>>> showAddressSelected(QWidget *opener, const QList<AddressInfo> &tree,
                                                                   const QString &name = {});
// The same over the platform's region tree, loaded when the dialog opens: the dialog shows the
// loading, and a failed load shows the error with its retry in place of the wheels.
QCoro::Task<std::optional<QList<AddressInfo>>> showAddressSelected(QWidget *opener);
