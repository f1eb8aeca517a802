/*
 * Checks how the time between two moments is written as days, hours and minutes. The formatter is
 * called directly with a fixed pair of moments, so its rows don't depend on the clock; the widget
 * is given a start as text and counts from it to the present. A start it cannot read must leave
 * the prefix alone and start no ticking.
 */
#include <QtTest>
#include "ui/widgets/elapsed_time_text.h"

class TestElapsedTimeText : public QObject {
    Q_OBJECT
private slots:
    void elapsedText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << qint64(0) << "0天0小时0分钟";
        QTest::newRow("under a minute") << qint64(59) << "0天0小时0分钟";
        QTest::newRow("five minutes") << qint64(5 * 60 + 30) << "0天0小时5分钟";
        QTest::newRow("one hour") << qint64(3600) << "0天1小时0分钟";
        QTest::newRow("a day less a minute") << qint64(24 * 3600 - 60) << "0天23小时59分钟";
        QTest::newRow("one day one minute") << qint64(24 * 3600 + 60) << "1天0小时1分钟";
        QTest::newRow("1d 2h 3m") << qint64(26 * 3600 + 3 * 60) << "1天2小时3分钟";
        QTest::newRow("many days") << qint64(400LL * 24 * 3600 + 7 * 60) << "400天0小时7分钟";
        // A negative span puts the start one hour after now; the text stays at zero instead of
        // showing negative parts.
        QTest::newRow("start in the future") << qint64(-3600) << "0天0小时0分钟";
    }
    void elapsedText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime);
        QCOMPARE(TimerText::elapsedText(now.addSecs(-seconds), now), expected);
    }

    void showsWaitingTime() {
        // One day and 90 seconds ago: half a minute past the full minute, so the milliseconds the
        // format drops and a slow run of up to about 30 seconds leave the text at one minute.
        const QString start = QDateTime::currentDateTime().addDays(-1).addSecs(-90).toString("yyyy-MM-dd HH:mm:ss");
        TimerText text(QStringLiteral("等待时间："), start);
        text.setTickInterval(5);
        text.show();
        QCOMPARE(text.text(), QStringLiteral("等待时间：1天0小时1分钟"));
        QVERIFY(text.isTicking());
        // The ISO text of a UTC time ends in "Z". Read as local time it would give other hours
        // wherever the local zone is not UTC.
        const QString zoned = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600 - 120).toString(Qt::ISODate);
        TimerText utc(std::nullopt, zoned);
        QCOMPARE(utc.text(), QStringLiteral("0天3小时2分钟"));
    }

    void unreadableStartShowsPrefixOnly_data() {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::newRow("absent") << std::optional<QString>{};
        QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("昨天"));
        QTest::newRow("empty") << std::optional<QString>(QString());
    }
    void unreadableStartShowsPrefixOnly() {
        QFETCH(std::optional<QString>, start);
        TimerText text(QStringLiteral("等待时间："), start);
        text.setTickInterval(2);
        text.show();
        QTest::qWait(20); // elapsed time is the point: ten intervals pass without a tick
        QCOMPARE(text.text(), QStringLiteral("等待时间："));
        QVERIFY(!text.isTicking());
        TimerText bare(std::nullopt, start);
        QCOMPARE(bare.text(), QString());
    }
};

QTEST_MAIN(TestElapsedTimeText)
#include "tst_elapsed_time_text.moc"
