#pragma once
// Dates as the platform writes them and as the pages show them.
#include <QDateTime>
#include <QString>
#include <optional>

class DateUtil {
public:
    // Rewrites the tokens yyyy/yy, M/MM, d/dd, H/HH, m/mm, s/ss, S/SSS of `format` with the fields of
    // `dateTime` itself (a UTC value shows its UTC fields). No date gives an empty text.
    static QString formatDate(const std::optional<QDateTime> &dateTime, const QString &format);
    // formatDate of getDateTime(text); an unreadable text gives an empty text.
    static QString formatDateStr(const QString &text, const QString &format);
    // Lenient ISO 8601: "2023-01-05", "20230105", an optional time after a blank or "T" (":" optional),
    // fractions of a second after "." or ",", and an optional "Z" or offset, which gives a UTC value.
    // Out-of-range fields roll over into the next unit, as the platform's own reader does.
    static std::optional<QDateTime> getDateTime(const QString &text);
    // True when the calendar day of `dateTime` lies before today's local calendar day.
    static bool isBefore(const QDateTime &dateTime);
    static bool isBefore(const QDateTime &dateTime, const QDate &today);
};
