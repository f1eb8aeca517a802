#pragma once
// The delay of a judgment reminder: a read-only field "延长生效提醒时间" whose tap shows or hides a
// wheel of 1 to 30 days. "确认" closes the dialog and hands the chosen days (0 when none was chosen)
// to the handler; "取消" closes it without.
#include <QCoroTask>
#include <QWidget>
#include <functional>

class TitleTextFieldItem;
class WheelPicker;

class ReminderTimeDaysWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReminderTimeDaysWidget(QWidget *parent = nullptr);
    // The number shown in the field; 0 while it is empty.
    int days() const { return _days; }
    TitleTextFieldItem *field() const { return _field; }
    WheelPicker *wheel() const { return _wheel; }
    // A tap on the field: "1" when empty, then the wheel shows or hides.
    void toggleWheel();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TitleTextFieldItem *_field;
    WheelPicker *_wheel;
    int _days = 0;
};

QCoro::Task<void> showReminderTimeUpdateDialog(QWidget *opener, std::function<void(int days)> onConfirm);
