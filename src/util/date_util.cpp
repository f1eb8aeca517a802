#include "util/date_util.h"

#include <QRegularExpression>

namespace {

// The single-letter / double-token rule: a value below 10 gets exactly one leading zero in the long
// token; a format without the long token takes the bare value for every single letter.
void replacePair(QString &format, int value, QChar single, const QString &full) {
    if (!format.contains(single))
        return;
    if (format.contains(full))
        format.replace(full, value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value));
    else
        format.replace(single, QString::number(value));
}

} // namespace

QString DateUtil::formatDate(const std::optional<QDateTime> &dateTime, const QString &format) {
    if (!dateTime || !dateTime->isValid())
        return {};
    const QDate date = dateTime->date();
    const QTime time = dateTime->time();
    QString out = format;
    if (out.contains(QLatin1String("yy"))) {
        const QString year = QString::number(date.year());
        if (out.contains(QLatin1String("yyyy")))
            out.replace(QLatin1String("yyyy"), year);
        else
            out.replace(QLatin1String("yy"), year.right(2));
    }
    replacePair(out, date.month(), u'M', QStringLiteral("MM"));
    replacePair(out, date.day(), u'd', QStringLiteral("dd"));
    replacePair(out, time.hour(), u'H', QStringLiteral("HH"));
    replacePair(out, time.minute(), u'm', QStringLiteral("mm"));
    replacePair(out, time.second(), u's', QStringLiteral("ss"));
    replacePair(out, time.msec(), u'S', QStringLiteral("SSS"));
    return out;
}

QString DateUtil::formatDateStr(const QString &text, const QString &format) {
    return formatDate(getDateTime(text), format);
}

std::optional<QDateTime> DateUtil::getDateTime(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                    // day
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?" // time
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));         // zone, only after a time
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto num = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const int year = m.capturedView(1).toInt();
    if (year == 0)
        return std::nullopt; // the calendar has no year 0
    qint64 msecs = 0;
    const QStringView fraction = m.capturedView(7);
    if (!fraction.isEmpty()) {
        // Milliseconds from the first three digits; finer digits are dropped.
        QString millis = fraction.left(3).toString();
        while (millis.size() < 3)
            millis += u'0';
        msecs = millis.toInt();
    }
    msecs += (qint64(num(4)) * 3600 + qint64(num(5)) * 60 + num(6)) * 1000;
    const bool hasZone = !m.capturedView(8).isEmpty();
    if (hasZone && !m.capturedView(9).isEmpty()) {
        const qint64 offsetMinutes = qint64(num(10)) * 60 + num(11);
        msecs -= (m.capturedView(9) == u'-' ? -offsetMinutes : offsetMinutes) * 60 * 1000;
    }
    // Fields outside their ranges roll over into the next unit, as the platform's reader does.
    constexpr qint64 dayMsecs = 24 * 3600 * 1000;
    qint64 extraDays = msecs / dayMsecs;
    msecs %= dayMsecs;
    if (msecs < 0) {
        msecs += dayMsecs;
        --extraDays;
    }
    const QDate date = QDate(year, 1, 1).addMonths(num(2) - 1).addDays(num(3) - 1 + extraDays);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime result(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), hasZone ? Qt::UTC : Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

bool DateUtil::isBefore(const QDateTime &dateTime) { return isBefore(dateTime, QDate::currentDate()); }

bool DateUtil::isBefore(const QDateTime &dateTime, const QDate &today) {
    const QDate day = dateTime.date();
    if (day.year() != today.year())
        return day.year() < today.year();
    if (day.month() != today.month())
        return day.month() < today.month();
    return day.day() < today.day();
}
