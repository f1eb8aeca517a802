#pragma once
// How long ago a moment was, in days, hours and minutes ("等待时间：1天2小时3分钟"), kept current.
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <optional>

class TimerText : public QLabel {
    Q_OBJECT
public:
    // `startTime` is read as the platform writes dates; an absent or unreadable one shows `prefix` alone.
    explicit TimerText(const std::optional<QString> &prefix, const std::optional<QString> &startTime,
                       QWidget *parent = nullptr);

    // "<days>天<hours>小时<minutes>分钟" for the whole minutes from `start` to `now`; a start after `now`
    // counts as no time at all.
    static QString elapsedText(const QDateTime &start, const QDateTime &now);

    std::optional<QDateTime> startMoment() const { return _start; }
    bool isTicking() const { return _timer.isActive(); }
    // Ten seconds normally; tests shorten it.
    void setTickInterval(int msec) { _timer.setInterval(msec); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QString _prefix;
    std::optional<QDateTime> _start;
    QString _elapsed;
    QTimer _timer;
};
