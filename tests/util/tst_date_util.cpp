/*
 * Checks date formatting, date parsing and the day comparison of DateUtil, along with the
 * fixed-format helpers of StringUtils. Most tests are table driven: Qt Test runs the function
 * ending in _data first, then the test of the same name once for each row. Expected values are
 * built with an explicit local or UTC time spec, so that a result in the wrong spec can be told
 * apart.
 */
#include <QtTest>
#include "util/date_util.h"
#include "util/string_utils.h"

namespace {
// Omitted time fields are zero, so a call with only a date means midnight, which is also what a
// parsed text without a time must give.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
} // namespace

class TestDateUtil : public QObject {
    Q_OBJECT
private slots:
    // The column names and types must match the QFETCH calls in formatDate(), since they are
    // looked up by name at run time.
    void formatDate_data() {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Month, day, hour, minute, second and millisecond are all single digits, so missing or
        // extra padding shows in the result.
        const QDateTime t = local(2024, 3, 5, 9, 7, 3, 4);
        QTest::newRow("full") << t << "yyyy-MM-dd HH:mm:ss" << "2024-03-05 09:07:03";
        QTest::newRow("chinese month") << t << "yyyy年MM月" << "2024年03月";
        QTest::newRow("short forms") << t << "yy/M/d" << "24/3/5";
        QTest::newRow("time") << t << "HH:mm:ss" << "09:07:03";
        QTest::newRow("millis single") << t << "S" << "4";
        // A long S pattern pads 4 to "04", not "004"; the next two rows show that 45 and 450 stay
        // as they are.
        QTest::newRow("millis long gets one zero") << t << "SSS" << "04";
        QTest::newRow("millis two digits") << local(2024, 3, 5, 0, 0, 0, 45) << "SSS" << "45";
        QTest::newRow("millis three digits") << local(2024, 3, 5, 0, 0, 0, 450) << "SSS" << "450";
        // Only the MM is replaced here. The single M stays as a letter, although "M" alone is a
        // valid field in the "short forms" row.
        QTest::newRow("lone M stays beside MM") << t << "MM M" << "03 M";
        QTest::newRow("two-digit fields") << local(2024, 12, 25, 23, 59, 58) << "yyyy-MM-dd HH:mm:ss"
                                          << "2024-12-25 23:59:58";
        QTest::newRow("midnight") << local(2024, 1, 1) << "yyyy-MM-dd HH:mm" << "2024-01-01 00:00";
        QTest::newRow("m is minute, M is month") << local(2024, 2, 3, 4, 5) << "M-m" << "2-5";
        QTest::newRow("no yy leaves y") << t << "y MM" << "y 03";
        // The fields are printed as the value holds them, with no conversion to local time, so the
        // row passes in every time zone.
        QTest::newRow("utc shows its own fields") << utc(2024, 3, 5, 23, 30) << "yyyy-MM-dd HH:mm"
                                                  << "2024-03-05 23:30";
        QTest::newRow("other text stays") << t << "第dd天" << "第05天";
        QTest::newRow("invalid date") << QDateTime() << "yyyy" << "";
    }
    void formatDate() {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(DateUtil::formatDate(dateTime, format), expected);
    }

    void formatDateAbsent() {
        // A missing date gives an empty string rather than an error, and the four helpers below
        // must behave the same way.
        QCOMPARE(DateUtil::formatDate(std::nullopt, QStringLiteral("yyyy-MM-dd")), QString());
        QCOMPARE(StringUtils::getYMDDayFromDate(std::nullopt), QString());
        QCOMPARE(StringUtils::getYMDHMFromDate(std::nullopt), QString());
        QCOMPARE(StringUtils::getYMDDay(std::nullopt), QString());
        QCOMPARE(StringUtils::getYMDHMDateString(std::nullopt), QString());
    }

    void getDateTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: unreadable
        QTest::newRow("date only") << "2023-01-05" << local(2023, 1, 5);
        QTest::newRow("blank and time") << "2023-01-05 13:27:00" << local(2023, 1, 5, 13, 27);
        QTest::newRow("T and minutes only") << "2023-01-05T13:27" << local(2023, 1, 5, 13, 27);
        QTest::newRow("hours only") << "2023-01-05T13" << local(2023, 1, 5, 13);
        QTest::newRow("compact") << "20230105T132700" << local(2023, 1, 5, 13, 27);
        // Digits past the millisecond are cut: .123456 becomes 123 ms. In the next row ",5" is a
        // fraction of a second, so it means 500 ms, not 5.
        QTest::newRow("fraction") << "2023-01-05 13:27:00.123456" << local(2023, 1, 5, 13, 27, 0, 123);
        QTest::newRow("comma fraction") << "2023-01-05 13:27:00,5" << local(2023, 1, 5, 13, 27, 0, 500);
        QTest::newRow("Z is UTC") << "2023-01-05T13:27:00Z" << utc(2023, 1, 5, 13, 27);
        // The offset is subtracted to reach UTC: 13:27 less 8:00 is 05:27. A negative offset adds,
        // so 13:27 with -0530 becomes 18:57.
        QTest::newRow("offset to UTC") << "2023-01-05T13:27:00+08:00" << utc(2023, 1, 5, 5, 27);
        QTest::newRow("negative offset") << "2023-01-05 13:27:00-0530" << utc(2023, 1, 5, 18, 57);
        QTest::newRow("offset crosses midnight") << "2023-01-01T02:00:00+08:00" << utc(2022, 12, 31, 18);
        // February 2023 has 28 days, so day 30 lies two days past its end and becomes 2 March
        // instead of being refused.
        QTest::newRow("day rolls over") << "2023-02-30" << local(2023, 3, 2);
        QTest::newRow("hour 24 rolls over") << "2023-12-31T24:00" << local(2024, 1, 1);
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("letters") << "abc" << QDateTime();
        QTest::newRow("single-digit month") << "2023-1-5" << QDateTime();
        // A zone is accepted only after a time; this row and the two after it must be refused
        // whole, not read up to the part that fails.
        QTest::newRow("zone without time") << "2023-01-05Z" << QDateTime();
        QTest::newRow("trailing text") << "2023-01-05 13:27:00 x" << QDateTime();
        QTest::newRow("slashes") << "2023/01/05" << QDateTime();
    }
    void getDateTime() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = DateUtil::getDateTime(text);
        // An invalid expected value stands for "no result", so one column covers both the readable
        // and the unreadable texts.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime equality compares instants, so on a machine running in UTC a local result
            // would equal a UTC one. The spec is therefore checked separately.
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        }
    }

    void formatDateStr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "yyyy-MM-dd" << "";
        QTest::newRow("unreadable") << "abc" << "yyyy-MM-dd" << "";
        QTest::newRow("date gets midnight") << "2023-01-05" << "yyyy-MM-dd HH:mm" << "2023-01-05 00:00";
        // 01:27 at +08:00 is 17:27 UTC on the day before, so the printed date changes as well as
        // the hour.
        QTest::newRow("zone shown in UTC, not local") << "2023-01-05T01:27:00+08:00" << "yyyy-MM-dd HH:mm"
                                                      << "2023-01-04 17:27";
    }
    void formatDateStr() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(DateUtil::formatDateStr(text, format), expected);
    }

    void fixedDateTexts() {
        QCOMPARE(StringUtils::getYMDDay(QStringLiteral("2023-01-05 13:27:00")), QStringLiteral("2023-01-05"));
        // The seconds are dropped, not rounded, and the T becomes a blank.
        QCOMPARE(StringUtils::getYMDHMDateString(QStringLiteral("2023-01-05T13:27:09")),
                 QStringLiteral("2023-01-05 13:27"));
        QCOMPARE(StringUtils::getYMDDay(QStringLiteral("")), QString());
        QCOMPARE(StringUtils::getYMDDayFromDate(local(2024, 2, 29, 23, 59)), QStringLiteral("2024-02-29"));
        QCOMPARE(StringUtils::getYMDHMFromDate(local(2024, 2, 29, 23, 59)), QStringLiteral("2024-02-29 23:59"));
    }

    void isBefore_data() {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<bool>("expected");
        // Today is 5 March 2024.
        QTest::newRow("today at midnight") << local(2024, 3, 5) << false;
        QTest::newRow("today late") << local(2024, 3, 5, 23, 59, 59) << false;
        QTest::newRow("yesterday") << local(2024, 3, 4, 23, 59) << true;
        QTest::newRow("31 December last year") << local(2023, 12, 31) << true;
        // Day 29 is greater than today's 5, so comparing day numbers before months would get this
        // row wrong. The 2025 row does the same for months and years.
        QTest::newRow("earlier month, later day") << local(2024, 2, 29) << true;
        QTest::newRow("later day this month") << local(2024, 3, 6) << false;
        QTest::newRow("first of next month") << local(2024, 4, 1) << false;
        QTest::newRow("next year, earlier month") << local(2025, 1, 1) << false;
    }
    void isBefore() {
        QFETCH(QDateTime, dateTime);
        QFETCH(bool, expected);
        // Passing today's date explicitly keeps the rows independent of the day the test runs.
        QCOMPARE(DateUtil::isBefore(dateTime, QDate(2024, 3, 5)), expected);
    }

    // Covers the call without a second argument, which compares with the current date, so its
    // inputs are derived from today.
    void isBeforeAgainstTheClock() {
        const QDate today = QDate::currentDate();
        QVERIFY(!DateUtil::isBefore(QDateTime(today, QTime(0, 0))));
        QVERIFY(!DateUtil::isBefore(QDateTime::currentDateTime()));
        QVERIFY(DateUtil::isBefore(QDateTime(today.addDays(-1), QTime(23, 59))));
        // Month and day are at their highest here, so only the year makes this date earlier.
        QVERIFY(DateUtil::isBefore(QDateTime(QDate(today.year() - 1, 12, 31), QTime(12, 0))));
        // Starting from the first of the month keeps addMonths() from shortening the day, and in
        // December it moves on to 1 January of the next year.
        const QDate firstOfNext = QDate(today.year(), today.month(), 1).addMonths(1);
        QVERIFY(!DateUtil::isBefore(QDateTime(firstOfNext, QTime(0, 0))));
    }
};

QTEST_GUILESS_MAIN(TestDateUtil)
#include "tst_date_util.moc"
