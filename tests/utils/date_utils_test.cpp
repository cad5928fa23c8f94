/*
 * Checks the date helpers against local time in several zones, above all where a day does not have
 * 24 hours. The parameterised tests set a zone, build their times with localSecs and, where a
 * function depends on the present, hold the clock at a fixed moment. The last two tests compare
 * the faster helpers, a remembered day and a run of day starts, with a plain look-up through
 * QDateTime or QDate for each value.
 */
#include "utils/date_utils.h"

#include "tz_fixture.h"

#include <gtest/gtest.h>

using namespace date_utils;

class DateUtilsInZone : public ::testing::TestWithParam<const char*> {
protected:
    // The zone has to be in place before the test body runs, since localSecs and the functions
    // under test both read local time.
    void SetUp() override { _tz = std::make_unique<ScopedTimeZone>(GetParam()); }
    void TearDown() override { _tz.reset(); }
    std::unique_ptr<ScopedTimeZone> _tz;
};

// Runs each TEST_P below once for every zone in the list, so expected values must hold in all of
// them or be built with localSecs.
INSTANTIATE_TEST_SUITE_P(Zones, DateUtilsInZone, ::testing::ValuesIn(kZonesUnderTest));

TEST_P(DateUtilsInZone, DayBoundsAreLocalMidnightAndLastSecond) {
    // Ordinary days and both daylight-saving change days of Berlin (23 and 25 hour days).
    const QDate days[] = {QDate(2024, 3, 5), QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(2024, 12, 31)};
    for (const QDate& d : days) {
        const qint64 start = localSecs(d.year(), d.month(), d.day());
        const qint64 end = localSecs(d.year(), d.month(), d.day(), 23, 59, 59);
        for (qint64 t : {start, start + 3600 * 12, end}) {
            EXPECT_EQ(getStartOfDay(t), start) << d.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(getEndOfDay(t), end) << d.toString(Qt::ISODate).toStdString();
        }
        // One second after the end is the start of the next day. In Berlin 2024-03-31 has 82,800
        // seconds, so its end is start + 82,799; adding a fixed 86,399 would land in the next day.
        EXPECT_EQ(getStartOfDay(end + 1), end + 1);
    }
}

TEST_P(DateUtilsInZone, MonthBounds) {
    EXPECT_EQ(getLastDateOfMonth(2024, 2), 29);
    EXPECT_EQ(getLastDateOfMonth(2023, 2), 28);
    EXPECT_EQ(getLastDateOfMonth(2024, 12), 31);
    EXPECT_EQ(getLastDateOfMonth(2024, 4), 30);
    // The result is a direction: 0 inside the month, 1 after it and -1 before it. The last second
    // of the 31st still counts as inside.
    EXPECT_EQ(isInMonth(2024, 3, localSecs(2024, 3, 31, 23, 59, 59)), 0);
    EXPECT_EQ(isInMonth(2024, 3, localSecs(2024, 3, 1)), 0);
    EXPECT_EQ(isInMonth(2024, 3, localSecs(2024, 4, 1)), 1);
    EXPECT_EQ(isInMonth(2024, 3, localSecs(2024, 2, 29, 23, 59, 59)), -1);
    EXPECT_EQ(isInMonth(2024, 10, localSecs(2024, 10, 31, 23, 59, 59)), 0);
}

TEST_P(DateUtilsInZone, WeekStartKeepsTimeOfDayAcrossDaylightSaving) {
    // Sunday 2024-03-31 10:00 local (Berlin switches to summer time that night).
    Clock::setFixedMs(localSecs(2024, 3, 31, 10) * 1000);
    // From Sunday back to Monday is six days by the calendar, with the wall clock kept at 10:00.
    // Taking off 6 * 86,400 seconds would give 09:00 in Berlin, because the change lies in
    // between.
    const QDateTime monday = getStartOfWeek(1);
    EXPECT_EQ(monday.date(), QDate(2024, 3, 25));
    EXPECT_EQ(monday.time(), QTime(10, 0));
    // The week may begin on any weekday. With 7 it begins on Sunday, which is today, so nothing is
    // taken off.
    EXPECT_EQ(getStartOfWeek(7), Clock::now());
    // The end is six days after the given start, 25 + 6 = 31, again with the time of day kept.
    const QDateTime end = getEndOfWeek(monday);
    EXPECT_EQ(end.date(), QDate(2024, 3, 31));
    EXPECT_EQ(end.time(), QTime(10, 0));

    Clock::setFixedMs(localSecs(2024, 4, 1, 8, 30) * 1000); // a Monday
    EXPECT_EQ(getStartOfWeek(1), Clock::now());
    // From Monday, April 1, back to a week that begins on Saturday is two days, across the end of
    // the month.
    EXPECT_EQ(getStartOfWeek(6).date(), QDate(2024, 3, 30));
}

TEST_P(DateUtilsInZone, SameDayTestsAndRelativeDays) {
    EXPECT_TRUE(isSameDay(localSecs(2024, 3, 5), localSecs(2024, 3, 5, 23, 59, 59)));
    EXPECT_FALSE(isSameDay(localSecs(2024, 3, 5, 23, 59, 59), localSecs(2024, 3, 6)));
    EXPECT_TRUE(isSameMonth(localSecs(2024, 3, 1), localSecs(2024, 3, 31, 23)));
    // The same month number in another year does not count as the same month.
    EXPECT_FALSE(isSameMonth(localSecs(2024, 3, 1), localSecs(2023, 3, 1)));
    EXPECT_TRUE(isSameYear(localSecs(2024, 1, 1), localSecs(2024, 12, 31, 23, 59, 59)));
    EXPECT_FALSE(isSameYear(localSecs(2024, 12, 31, 23, 59, 59), localSecs(2025, 1, 1)));

    // Just after midnight on the day after the change to winter time (a 25-hour day before it).
    Clock::setFixedMs(localSecs(2024, 10, 28, 0, 10) * 1000);
    EXPECT_TRUE(isToday(localSecs(2024, 10, 28, 23, 59, 59)));
    EXPECT_TRUE(isYesterday(localSecs(2024, 10, 27, 21)));
    // The first second of the long day is the hard case. In Berlin, midnight of the 28th minus
    // 86,400 seconds is 01:00 on the 27th, so a fixed day length would miss the hour before it.
    EXPECT_TRUE(isYesterday(localSecs(2024, 10, 27, 0, 0, 0)));
    EXPECT_FALSE(isYesterday(localSecs(2024, 10, 26, 23, 59, 59)));
    EXPECT_TRUE(isTheDayBeforeYesterday(localSecs(2024, 10, 26, 23, 59, 59)));
    // Late evening: yesterday evening is yesterday.
    Clock::setFixedMs(localSecs(2024, 3, 31, 23, 59) * 1000);
    EXPECT_TRUE(isYesterday(localSecs(2024, 3, 30, 20)));
    // Less than 24 hours separate this time from the evening before, but the local date decides,
    // not the distance.
    EXPECT_FALSE(isYesterday(localSecs(2024, 3, 31, 0, 30)));
}

TEST_P(DateUtilsInZone, FixedTexts) {
    const qint64 t = localSecs(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(time2Date(t), "2024-03-05");
    EXPECT_EQ(time2Date(t, "/"), "2024/03/05");
    EXPECT_EQ(time2DateTime(t), "2024-03-05 14:07:09");
    EXPECT_EQ(time2DateTimeNoSecond(t), "2024-03-05 14:07");
    EXPECT_EQ(time2ShortDate(t), "03-05");
    EXPECT_EQ(date2Short(fromSeconds(t)), "03-05");
    EXPECT_EQ(format2Time(fromSeconds(t)), "14:07");
    // A year below 1000 is padded to four digits, which keeps the texts equal in length.
    EXPECT_EQ(format2Date(QDateTime(QDate(999, 1, 2), QTime(0, 0))), "0999-01-02");
    EXPECT_EQ(twoDigits(7), "07");
    // The width is a minimum: longer numbers are not cut.
    EXPECT_EQ(twoDigits(123), "123");
    EXPECT_EQ(fourDigits(42), "0042");
}

TEST_P(DateUtilsInZone, TimeAgo) {
    const qint64 now = localSecs(2024, 5, 1, 12) * 1000;
    Clock::setFixedMs(now);
    struct Case {
        qint64 agoMs;
        QString want;
    };
    // Units are cut down, not rounded: 59 minutes 59 seconds stays at 59 minutes, and 3 hours 59
    // minutes at 3 hours. Times in the future count as just now. At 4 hours the text changes to
    // the date and time, here 12:00 minus 4 hours, so 08:00.
    const Case cases[] = {
        {-5000, "刚刚"},
        {0, "刚刚"},
        {59'999, "刚刚"},
        {61'000, "1分钟前"},
        {59 * 60'000 + 59'000, "59分钟前"},
        {3600'000, "1小时前"},
        {3 * 3600'000 + 59 * 60'000, "3小时前"},
        {4 * 3600'000, "2024-05-01 08:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatUtils::formatTimeAgo(QDateTime::fromMSecsSinceEpoch(now - c.agoMs)), c.want) << c.agoMs;
}

TEST_P(DateUtilsInZone, SkeletonFormatsFollowLocaleAndLocalDay) {
    // 23:30 local on March 5: the local day, not the UTC one, is shown.
    const QDateTime d = fromSeconds(localSecs(2024, 3, 5, 23, 30));
    // The format locale is shared state rather than an argument, so each group of checks has to
    // set it first.
    setFormatLocale("en_US");
    EXPECT_EQ(DateTimeExtension::formattedYear(d), "2024");
    EXPECT_EQ(DateTimeExtension::formattedMonth(d), "3/2024");
    EXPECT_EQ(DateTimeExtension::formattedMonthShort(d), "Mar");
    EXPECT_EQ(DateTimeExtension::formattedMonthDate(d), "3/5");
    EXPECT_EQ(DateTimeExtension::formattedDate(d), "3/5/2024");
    setFormatLocale("zh_CN");
    EXPECT_EQ(DateTimeExtension::formattedMonth(d), "2024年3月");
    EXPECT_EQ(DateTimeExtension::formattedDate(d), "2024/3/5");
    setFormatLocale("de_DE");
    EXPECT_EQ(DateTimeExtension::formattedDate(d), "5.3.2024");
    // Puts the setting back to empty, so that later tests do not inherit the German formats.
    setFormatLocale({});
}

TEST(DateUtils, WeekNamesMondayFirst) {
    const QStringList weeks = getWeeks();
    ASSERT_EQ(weeks.size(), 7);
    EXPECT_EQ(weeks.first(), "Mon");
    EXPECT_EQ(weeks.last(), "Sun");
}

// The remembered day must give what a fresh look-up gives: times walked forwards, backwards and
// jumping over whole days, through daylight-saving days and a change at midnight (Sao Paulo, 2018).
TEST(DateUtils, RememberedLocalDatesMatchAFreshLookUp) {
    struct Walk {
        const char* zone;
        QDate from;
        int days;
    };
    const Walk walks[] = {{"Europe/Berlin", QDate(2024, 3, 29), 4},
                          {"Europe/Berlin", QDate(2024, 10, 25), 4},
                          {"Asia/Shanghai", QDate(2024, 2, 28), 3},
                          {"America/Sao_Paulo", QDate(2018, 11, 2), 4},
                          {"America/Sao_Paulo", QDate(2019, 2, 15), 3}};
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.zone);
        ScopedTimeZone tz(w.zone);
        // Begins two hours before midnight, so the walk crosses into the first day instead of
        // starting on its edge. With the 7200 added back, the end lies the given number of
        // 86,400-second days after that midnight.
        const qint64 first = QDateTime(w.from, QTime(0, 0)).toSecsSinceEpoch() - 7200;
        const qint64 last = first + qint64(w.days) * 86'400 + 7200;
        QList<qint64> times;
        // Steps of 599 seconds are just short of ten minutes, so the samples drift against the
        // clock and do not always hit the same minutes.
        for (qint64 t = first; t <= last; t += 599)
            times << t;
        for (qint64 t = last; t >= first; t -= 1801)
            times << t;
        // Each jump skips more than a whole day, and the neighbours one second before and after
        // make the times step back and forth around it.
        for (qint64 t = first; t <= last; t += 86'400 + 3599)
            times << t << t - 1 << t + 1;
        // One object serves the whole list. Its remembered day has to carry over from one time to
        // the next, since a new object for each time would never use it.
        LocalDates dates;
        for (qint64 t : times)
            ASSERT_EQ(dates.of(t), fromSeconds(t).date()) << t;
    }
}

// The starts of a run of days must be each day's own start: whole years through daylight-saving
// changes, a change at midnight (Sao Paulo, 2018), a zone without changes, a POSIX rule the zone
// database reads too, and runs of one day and none.
TEST(DateUtils, StartsOfDaysMatchEachDaysOwnStart) {
    struct Run {
        const char* zone;
        QDate first, last;
    };
    // Lord Howe shifts by only half an hour, so a helper that corrects in whole hours fails there.
    // The last run is a single day, the one on which Berlin loses an hour.
    const Run runs[] = {{"Europe/Berlin", QDate(2023, 12, 30), QDate(2025, 1, 2)},
                        {"America/Sao_Paulo", QDate(2018, 1, 1), QDate(2019, 3, 1)},
                        {"Asia/Shanghai", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                        {"Australia/Lord_Howe", QDate(2024, 3, 1), QDate(2024, 10, 31)},
                        {"EST5EDT,M3.2.0,M11.1.0", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                        {"Europe/Berlin", QDate(2024, 3, 31), QDate(2024, 3, 31)}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.zone);
        ScopedTimeZone tz(r.zone);
        const QList<qint64> starts = startsOfDays(r.first, r.last);
        // Both ends belong to the run, hence the + 1: a run from one day to the same day has 0 + 1
        // = 1 start.
        ASSERT_EQ(starts.size(), r.first.daysTo(r.last) + 1);
        QDate d = r.first;
        for (qint64 s : starts) {
            // startOfDay gives the first moment that exists. Where the clock jumps at midnight, as
            // in Sao Paulo on 2018-11-04, that is 01:00 and not 00:00.
            ASSERT_EQ(s, d.startOfDay().toSecsSinceEpoch()) << d.toString(Qt::ISODate).toStdString();
            d = d.addDays(1);
        }
    }
    // A last day before the first, or an invalid date, gives an empty list instead of an endless
    // or negative run.
    EXPECT_TRUE(startsOfDays(QDate(2024, 5, 2), QDate(2024, 5, 1)).isEmpty());
    EXPECT_TRUE(startsOfDays(QDate(), QDate(2024, 5, 1)).isEmpty());
}
