#include "ui/widgets/elapsed_time_text.h"

#include "util/date_util.h"

TimerText::TimerText(const std::optional<QString> &prefix, const std::optional<QString> &startTime, QWidget *parent)
    : QLabel(parent), _prefix(prefix.value_or(QString())) {
    setTextFormat(Qt::PlainText);
    if (startTime)
        _start = DateUtil::getDateTime(*startTime);
    _timer.setInterval(10 * 1000);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    refresh();
}

QString TimerText::elapsedText(const QDateTime &start, const QDateTime &now) {
    const qint64 minutes = qMax<qint64>(0, start.secsTo(now) / 60);
    const qint64 days = minutes / (60 * 24);
    const qint64 hours = (minutes / 60) % 24;
    return QString::number(days) + QStringLiteral("天") + QString::number(hours) + QStringLiteral("小时") +
           QString::number(minutes % 60) + QStringLiteral("分钟");
}

void TimerText::showEvent(QShowEvent *event) {
    if (_start && !_timer.isActive()) {
        refresh();
        _timer.start();
    }
    QLabel::showEvent(event);
}

void TimerText::refresh() {
    if (_start)
        _elapsed = elapsedText(*_start, QDateTime::currentDateTime());
    setText(_prefix + _elapsed);
}
