/*
 * Checks a date filter's bounds in seconds, its parameter text, its step to the previous period,
 * and the titles and counts that depend on the current day. Bounds are read back as local dates
 * and times, so the bounds tests repeat for each zone of a shared list, while others pin
 * Europe/Berlin. Tests that depend on today fix the shared clock before they query a filter.
 * Expected values therefore hold only for the zone and time in force at that point.
 */
#include "bean/filter/date_filter.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/tz_fixture.h"

#include <gtest/gtest.h>

namespace filter_date_test_impl {

// The result is in the system's local zone, so the same arguments name another instant when the
// zone changes.
QDateTime local(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Reads seconds back in the local zone, so a bound computed with a wrong offset shows up as a
// shifted date or hour.
QDate dateOf(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).date(); }
QTime timeOf(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).time(); }

// gtest builds the fixture before the test body, so the zone is set before the first date is made
// and stays until the body ends.
class DateFilterZones : public ::testing::TestWithParam<const char*> {
protected:
    ScopedTimeZone zone{GetParam()};
};

} // namespace filter_date_test_impl

using namespace filter_date_test_impl;

TEST_P(DateFilterZones, BoundsAreWholeLocalDays) {
    struct Case {
        DateFilter filter;
        QDate first, last;
    };
    // Neither end lies on a day boundary: 15:30 on 26 October must widen back to 00:00, and 08:00
    // on 27 October forward to 23:59:59.
    DateFilter range;
    range.setTimeRangeFilter(local(2024, 10, 26, 15, 30), local(2024, 10, 27, 8)); // autumn clock change
    // In Europe/Berlin 31 March 2024 has 23 hours, so adding 86,399 seconds to its midnight would
    // end at 00:59:59 on 1 April. The end has to come from the calendar date.
    DateFilter singleDay;
    singleDay.setSingleDayFilter(localSecs(2024, 3, 31, 13, 14, 15)); // spring clock change
    const Case cases[] = {
        {DateFilter::create(2024, {.month = 12}), QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {DateFilter::create(2024, {.month = 3}), QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {DateFilter::create(2024, {.month = 2}), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {DateFilter::newYearFilter(2023), QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {range, QDate(2024, 10, 26), QDate(2024, 10, 27)},
        {singleDay, QDate(2024, 3, 31), QDate(2024, 3, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString() + " " + c.filter.getValue().toStdString());
        const qint64 s = c.filter.getStartDayInSec();
        const qint64 e = c.filter.getEndDayInSec();
        EXPECT_EQ(dateOf(s), c.first);
        EXPECT_EQ(timeOf(s), QTime(0, 0));
        EXPECT_EQ(dateOf(e), c.last);
        EXPECT_EQ(timeOf(e), QTime(23, 59, 59));
        EXPECT_EQ(dateOf(e + 1), c.last.addDays(1)); // nothing of the next day is inside
        EXPECT_EQ(c.first.daysTo(c.last) + 1, c.first.daysTo(dateOf(e + 1)));
    }
}

TEST_P(DateFilterZones, MarchCoversThirtyOneWholeDays) {
    const DateFilter march = DateFilter::create(2024, {.month = 3});
    int days = 0;
    for (QDate d(2024, 3, 1); d <= QDate(2024, 3, 31); d = d.addDays(1)) {
        EXPECT_GE(date_utils::startOfDate(d), march.getStartDayInSec());
        EXPECT_LE(date_utils::endOfDate(d), march.getEndDayInSec());
        ++days;
    }
    EXPECT_EQ(days, 31);
    EXPECT_LT(march.getStartDayInSec() - 1, date_utils::startOfDate(QDate(2024, 3, 1)));
    // The end bound is inclusive, so April starts exactly one second later, with no gap or overlap
    // between the months.
    EXPECT_EQ(march.getEndDayInSec() + 1, date_utils::startOfDate(QDate(2024, 4, 1)));
}

INSTANTIATE_TEST_SUITE_P(Zones, DateFilterZones, ::testing::ValuesIn(kZonesUnderTest));

// The form of the value depends on the kind: year and month without zero padding, the plain year,
// or both bounds in seconds. Month 0 counts as no month, and a filter with nothing set gives -1.
TEST(DateFilterParam, KeysAndValuesOfEachKind) {
    ScopedTimeZone zone("Europe/Berlin");
    DateFilter day;
    day.setSingleDayFilter(localSecs(2024, 3, 5, 9));
    // The filter is set at 09:00 but its value spans the whole day, which in Berlin is
    // 1709593200,1709679599.
    const qint64 s = localSecs(2024, 3, 5), e = localSecs(2024, 3, 5, 23, 59, 59);
    struct Case {
        DateFilter filter;
        const char* key;
        QString value;
    };
    const Case cases[] = {
        {DateFilter::create(2024, {.month = 3}), "month", QStringLiteral("2024,3")},
        {DateFilter::create(2024, {.month = 12}), "month", QStringLiteral("2024,12")},
        {DateFilter::create(2024), "year", QStringLiteral("2024")},
        {DateFilter::create(2024, {.month = 0}), "year", QStringLiteral("2024")},
        {day, "date", QString::number(s) + "," + QString::number(e)},
        {DateFilter(), "date", QStringLiteral("-1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter.getKey(), QLatin1String(c.key));
        EXPECT_EQ(c.filter.getValue(), c.value);
    }
    EXPECT_EQ(DateFilter().getStartDayInSec(), 0);
}

// The text is compared exactly, so the order of the members is fixed as well as their content.
TEST(DateFilterParam, BuildsTheFltsObject) {
    const DateFilter march = DateFilter::create(2024, {.month = 3});
    const DateFilter year = DateFilter::create(2023);
    const DateFilter april = DateFilter::create(2024, {.month = 4});
    EXPECT_EQ(BaseFilter<QString>::buildFilterParams({&march}), QStringLiteral(R"({"month":"2024,3"})"));
    EXPECT_EQ(BaseFilter<QString>::buildFilterParams({}), QStringLiteral("{}"));
    // A later filter with the same key replaces the earlier value in its place.
    EXPECT_EQ(BaseFilter<QString>::buildFilterParams({&march, &year, &april}),
              QStringLiteral(R"({"month":"2024,4","year":"2023"})"));
}

// January steps back into December of the year before, and a year steps to the previous year with
// month at -1. A range or the all-time filter has no previous period and gives an empty result.
TEST(DateFilterPeriods, PreviousPeriodAndCopy) {
    struct Case {
        DateFilter filter;
        int year, month;
    };
    const Case cases[] = {
        {DateFilter::create(2024, {.month = 12}), 2024, 11},
        {DateFilter::create(2025, {.month = 1}), 2024, 12},
        {DateFilter::create(2024), 2023, -1},
    };
    for (const Case& c : cases) {
        const auto last = DateFilter::convertLastDateFilter(c.filter);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->year, c.year);
        EXPECT_EQ(last->month, c.month);
    }
    DateFilter range;
    range.setTimeRangeFilter(local(2024, 1, 1), local(2024, 2, 1));
    EXPECT_FALSE(DateFilter::convertLastDateFilter(range));
    EXPECT_FALSE(DateFilter::convertLastDateFilter(DateFilter()));

    DateFilter onlyStart;
    onlyStart.setTimeRangeFilter(local(2024, 1, 1), std::nullopt);
    DateFilter target = DateFilter::create(2024, {.month = 5});
    // A range without an end is not taken over: the target keeps its month.
    target.copy(onlyStart);
    EXPECT_EQ(target, DateFilter::create(2024, {.month = 5}));
    // A complete range replaces the month filter, and year drops to -1 so the target no longer
    // reads as a period of 2024.
    target.copy(range);
    EXPECT_TRUE(target.isRange());
    EXPECT_EQ(target.year, -1);
    target.copy(DateFilter());
    EXPECT_TRUE(target.isAll());
    target.copy(DateFilter::create(2022));
    EXPECT_TRUE(target.isYearFilter());
    EXPECT_FALSE(target.start);
}

TEST(DateFilterToday, RelativeTestsTitlesAndCounts) {
    ScopedTimeZone zone("Europe/Berlin");
    const S& s = S::of();
    Clock::setFixed(local(2024, 3, 31, 22, 30)); // summer time already
    EXPECT_EQ(DateFilter::create(2024, {.month = 2}).getTitle(), s.date_filter_last_month());
    EXPECT_EQ(DateFilter::create(2024, {.month = 3}).getTitle(), s.date_filter_this_month());
    EXPECT_EQ(DateFilter::create(2024).getTitle(), s.date_filter_this_year());
    EXPECT_EQ(DateFilter::create(2023).getTitle(), s.date_filter_last_year());
    EXPECT_EQ(DateFilter().getTitle(), s.all());
    // A past month counts all its days, 29 for February 2024, while the current one counts up to
    // today. Years do the same with months, so 2024 gives 3 in March and 2023 gives 12.
    EXPECT_EQ(DateFilter::create(2024, {.month = 2}).getDayCountOfMonthFilter(), 29);
    EXPECT_EQ(DateFilter::create(2024, {.month = 3}).getDayCountOfMonthFilter(), 31);
    EXPECT_EQ(DateFilter::create(2024).getMonthCountOfYearFilter(), 3);
    EXPECT_EQ(DateFilter::create(2023).getMonthCountOfYearFilter(), 12);
    EXPECT_EQ(DateFilter::newLastMonthFilter(), DateFilter::create(2024, {.month = 2}));
    EXPECT_EQ(DateFilter::newMonthFilter(), DateFilter::create(2024, {.month = 3}));
    EXPECT_EQ(DateFilter::newMonthFilter({.month = 7, .year = 2020}), DateFilter::create(2020, {.month = 7}));

    DateFilter two;
    two.convertThis2Year();
    EXPECT_TRUE(two.isThis2Year());
    EXPECT_EQ(two.getTitle({.isShort = true}), QStringLiteral("2023~2024"));
    EXPECT_EQ(two.getTitleForStat(), QStringLiteral("2023 ~ 2024"));
    EXPECT_EQ(dateOf(two.getStartDayInSec()), QDate(2023, 1, 1));
    EXPECT_EQ(dateOf(two.getEndDayInSec()), QDate(2024, 12, 31));

    DateFilter noEnd;
    noEnd.setTimeRangeFilter(local(2024, 3, 1), std::nullopt);
    EXPECT_EQ(noEnd.getTitle(), QStringLiteral("ErrorDate"));
    EXPECT_EQ(noEnd.getTitleForStat(), s.statistics_title());
    // No end: the second before now, in seconds like every other bound.
    EXPECT_EQ(noEnd.getEndDayInSec(), Clock::nowMs() / 100 - 1); // far ahead, not now
    EXPECT_LT(noEnd.getStartDayInSec(), noEnd.getEndDayInSec());
    DateFilter custom;
    custom.setTimeRangeFilter(local(2024, 3, 1), local(2024, 3, 9));
    EXPECT_EQ(custom.getTitle(), s.date_title_custom());

    // Moving the clock changes the answers without any other call. Five minutes into 10 January
    // the day count already includes that day, and last month lies in the year before.
    Clock::setFixed(local(2025, 1, 10, 0, 5));
    EXPECT_EQ(DateFilter::create(2024, {.month = 12}).getTitle(), s.date_filter_last_month());
    EXPECT_TRUE(DateFilter::create(2024, {.month = 12}).isLastMonth());
    EXPECT_EQ(DateFilter::create(2025, {.month = 1}).getDayCountOfMonthFilter(), 10);
    EXPECT_EQ(DateFilter::newLastMonthFilter(), DateFilter::create(2024, {.month = 12}));
}

TEST(DateFilterAll, NewAllFilterIsAllTime) {
    const DateFilter all = DateFilter::newAllFilter();
    EXPECT_TRUE(all.isAll());
    EXPECT_FALSE(all.isYearFilter());
    EXPECT_FALSE(all.isRange());
}

TEST(DateFilterAll, AllTimeReachesBillsDatedAheadAndARangeWithoutAnEndToo) {
    Clock::setFixedMs(1'765'000'000'000); // 2025-12-06
    const qint64 nextMonth = 1'765'000'000 + 31 * 86'400;
    // The LL matters: the sum is 2,711,080,000, more than a 32-bit int can hold.
    const qint64 planEnd = 1'765'000'000 + 30LL * 365 * 86'400; // the last period of a long plan
    DateFilter openRange;
    openRange.start = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    for (const DateFilter& f : {DateFilter::newAllFilter(), openRange}) {
        EXPECT_GE(f.getEndDayInSec(), nextMonth);
        EXPECT_GE(f.getEndDayInSec(), planEnd);
        // 1,765,000,000,000 ms divided by 100, less 1, is 17,649,999,999. That lies far above
        // planEnd, so bills dated decades ahead stay inside.
        EXPECT_EQ(f.getEndDayInSec(), 17'650'000'000 - 1);
    }
    Clock::reset();
}
