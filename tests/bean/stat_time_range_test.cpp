/*
 * Checks how TimeRangeStatistics maps its lists to row positions of one long list, how prepare
 * sorts them, and how a statistic picks its spend or income value. The category rows depend on the
 * chosen side, and every later position moves with their number. The average row is an ordinary
 * time group marked with isAverage, and its place in the list matters.
 */
#include "bean/stat/time_range_statistics.h"

#include "generated/s.h"

#include <gtest/gtest.h>

namespace stat_time_range_test_impl {

// Both amounts go through the add methods, so the entry counters follow their rules too; a spend
// or income of 0 adds no entry.
CategoryStat cate(double spend, double income = 0) {
    CategoryStat c;
    c.statSet.addPureSpend(spend);
    c.statSet.addPureIncome(income);
    return c;
}

// Returned as a pointer to the base type, because the lists hold time groups of different kinds.
std::shared_ptr<TimeGroupStat> month(bool average = false) {
    auto m = std::make_shared<MonthStat>();
    m->isAverage = average;
    return m;
}

} // namespace stat_time_range_test_impl

using namespace stat_time_range_test_impl;

TEST(TimeRangeStatisticsPositions, RowsOfEachSide) {
    TimeRangeStatistics stats;
    stats.spendCateStats = QList<CategoryStat>{cate(1), cate(2), cate(3)};
    stats.incomeCateStats = QList<CategoryStat>{cate(0, 1), cate(0, 2)};
    stats.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{};
    for (int i = 0; i < 12; ++i)
        stats.timeGroupStats->append(month());
    stats.timeGroupStats->append(month(true));

    struct Case {
        int side, cateStart, cateEnd, header, timeStart, timeEnd, entry, footer, count;
    };
    // On side 0 the three categories take rows 5 to 7, the header row 8, and the 12 months plus
    // the average rows 9 to 21. The bill entry, the footer and the count follow as 22, 23 and 24.
    // Side 1 has one category less, so everything after it moves up by one. Side -2 gives the same
    // rows as side 0.
    const Case cases[] = {
        {0, 5, 7, 8, 9, 21, 22, 23, 24}, {1, 5, 6, 7, 8, 20, 21, 22, 23}, {-2, 5, 7, 8, 9, 21, 22, 23, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(stats.getCateStartPos(c.side), c.cateStart) << c.side;
        EXPECT_EQ(stats.getCateEndPos(c.side), c.cateEnd) << c.side;
        EXPECT_EQ(stats.getTimeStatHeaderPos(c.side), c.header) << c.side;
        EXPECT_EQ(stats.getTimeStatStartPos(c.side), c.timeStart) << c.side;
        EXPECT_EQ(stats.getTimeStatEndPos(c.side), c.timeEnd) << c.side;
        EXPECT_EQ(stats.getBillListEntryPos(c.side), c.entry) << c.side;
        EXPECT_EQ(stats.getFooterPos(c.side), c.footer) << c.side;
        EXPECT_EQ(stats.getListCount(c.side), c.count) << c.side;
    }
    EXPECT_TRUE(stats.hasTimeGroupOfMonth());
    EXPECT_FALSE(stats.hasTimeGroupOfYear());
    ASSERT_TRUE(stats.getAverageSpend());
    EXPECT_EQ(stats.getAverageSpend()->getTitleStr(), S::of().stat_month_average_spend());

    // Without lists the start and end positions are -1, but the header, the bill entry and the
    // footer keep their rows, so the count is still 8.
    TimeRangeStatistics empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getCateStartPos(0), -1);
    EXPECT_EQ(empty.getCateEndPos(1), -1);
    EXPECT_EQ(empty.getTimeStatStartPos(0), -1);
    EXPECT_EQ(empty.getTimeStatEndPos(0), -1);
    EXPECT_EQ(empty.getTimeStatHeaderPos(0), 5);
    EXPECT_EQ(empty.getBillListEntryPos(0), 6);
    EXPECT_EQ(empty.getFooterPos(0), 7);
    EXPECT_EQ(empty.getListCount(0), 8);
    EXPECT_FALSE(empty.getAverageSpend());
}

TEST(TimeRangeStatisticsPrepare, LargestFirstAndAverageRow) {
    TimeRangeStatistics stats;
    stats.spendCateStats = QList<CategoryStat>{cate(5), cate(50), cate(20)};
    stats.incomeCateStats = QList<CategoryStat>{cate(0, 1), cate(0, 9)};
    MemberStat a, b;
    a.userid = "a";
    a.statSet.addPureSpend(3);
    b.userid = "b";
    b.statSet.addPureSpend(30);
    stats.memberStats = QList<MemberStat>{a, b};
    // Sorts each list from the largest value down. The income list has to be ordered by income,
    // since its spend is 0 throughout; reading it back needs billType 1 for the same reason.
    stats.prepare();
    EXPECT_EQ(stats.spendCateStats->at(0).getValue(), 50);
    EXPECT_EQ(stats.spendCateStats->at(2).getValue(), 5);
    EXPECT_EQ(stats.incomeCateStats->at(0).getValue({.billType = 1}), 9);
    EXPECT_EQ(stats.memberStats->first().userid, QStringLiteral("b"));

    // The average row is found when it closes the list, but not when an ordinary month follows it.
    stats.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{month(true)};
    EXPECT_TRUE(stats.getAverageSpend());
    stats.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{month(true), month()};
    EXPECT_FALSE(stats.getAverageSpend());
}

TEST(BaseStatValue, SideOfTheValue) {
    struct Case {
        double spend, income;
        int billType;
        double value;
    };
    // Type 0 reads the spend and type 1 the income, even when that is 0. Type -2 takes the spend
    // and falls back to the income only if there is no spend: {0, 50} gives 50, {10, 50} gives 10.
    const Case cases[] = {{0, 50, -2, 50}, {10, 50, -2, 10}, {10, 0, 1, 0}, {10, 50, 1, 50}, {10, 50, 0, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(cate(c.spend, c.income).getValue({.billType = c.billType}), c.value);
    // A statistic without a category has an empty title.
    EXPECT_EQ(CategoryStat().title(), QString());
    EXPECT_EQ(YearStat().getTitleStr(), S::of().stat_year_average_spend());
    EXPECT_EQ(DayStat().getTitleStr(), S::of().stat_daily_average_spend());
}
