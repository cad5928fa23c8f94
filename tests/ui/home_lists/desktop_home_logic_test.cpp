/*
 * Checks the calculations behind the desktop home's calendar and dashboard without a window or a
 * database. A case builds its input in memory (a date filter, sums, category figures or a
 * HomePageDataList refreshed from a list of bills), passes it to a free function and compares the
 * plain value that comes back. The cases share no state, just the category() helper, so they can
 * run in any order. Where a function depends on the present day, the case passes a fixed date.
 */
#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/category.h"
#include "bean/stat/time_range_statistics.h"
#include "ui/home_page/calendar/dashboard_calendar_logic.h"
#include "ui/home_page/dashboard/dashboard_bar_chart_logic.h"
#include "ui/home_page/dashboard/dashboard_logic.h"

#include <gtest/gtest.h>

namespace desktop_home_logic_test_impl {

// The amount goes straight into pureSpend, so the legend and pie cases need no bills. The category
// gets type 0, the type pieOf() takes for the expense side.
CategoryStat category(const QString& name, double spend) {
    auto c = std::make_shared<Category>(name, 0);
    CategoryStat s(c);
    s.statSet.pureSpend = spend;
    return s;
}

} // namespace desktop_home_logic_test_impl

using namespace desktop_home_logic_test_impl;

TEST(DashboardCalendarLogic, MonthGridStartsOnMonday) {
    // May 2024 begins on a Wednesday: two empty cells, then 31 days.
    EXPECT_EQ(dashboard_calendar::mondayOffset(2024, 5), 2);
    // The count is the blank cells plus the days, 2 + 31 = 33. The last week is not filled up to
    // 35.
    EXPECT_EQ(dashboard_calendar::cellCount(2024, 5), 33);
    // April 2024 begins on a Monday; September 2024 on a Sunday.
    EXPECT_EQ(dashboard_calendar::mondayOffset(2024, 4), 0);
    // Sunday is the far end of a week that starts on Monday, so six blanks is the largest offset a
    // month can have.
    EXPECT_EQ(dashboard_calendar::mondayOffset(2024, 9), 6);
    // The column heads must start on the same weekday as mondayOffset() counts from, or the days
    // would stand under the wrong names.
    EXPECT_EQ(dashboard_calendar::weekdayNames().first(), QStringLiteral("周一"));
    EXPECT_EQ(dashboard_calendar::weekdayNames().last(), QStringLiteral("周日"));
}

TEST(DashboardCalendarLogic, DayCellRatioByWindowWidth) {
    // The widths sit on both sides of the steps: 1100 still gives 0.85 and 1101 gives 1.0. Between
    // 930 and 960 the exact place of the change is left open.
    const std::vector<std::pair<int, double>> cases = {{929, 0.7},   {930, 0.75}, {960, 0.85}, {1100, 0.85},
                                                       {1101, 1.0},  {1300, 1.0}, {1301, 1.1}, {1500, 1.1},
                                                       {1501, 1.35}, {2000, 1.35}};
    for (const auto& [w, r] : cases)
        EXPECT_DOUBLE_EQ(dashboard_calendar::dailyCellRatio(w), r) << w;
}

TEST(DashboardCalendarLogic, AmountLinesOfADayCell) {
    // Sums takes the spend first, then the income. A fraction is written with two decimals (12.5
    // as -12.50), a whole amount with none (3 as +3).
    const dashboard_calendar::Sums both{12.5, 3};
    const auto v = dashboard_calendar::cellValues(&both);
    ASSERT_EQ(v.lines.size(), 2);
    EXPECT_EQ(v.lines[0].text, QStringLiteral("-12.50"));
    EXPECT_EQ(v.lines[0].billType, 0);
    EXPECT_EQ(v.lines[1].text, QStringLiteral("+3"));
    EXPECT_EQ(v.lines[1].billType, 1);
    // A side that is zero gets no line, so a day with income alone has one.
    const dashboard_calendar::Sums income{0, 8};
    EXPECT_EQ(dashboard_calendar::cellValues(&income).lines.size(), 1);
    // A group without spend or income: no line and no box; no group: a 4 by 4 box.
    const dashboard_calendar::Sums none{0, 0};
    EXPECT_TRUE(dashboard_calendar::cellValues(&none).lines.isEmpty());
    EXPECT_EQ(dashboard_calendar::cellValues(&none).emptyBox, 0);
    EXPECT_EQ(dashboard_calendar::cellValues(nullptr).emptyBox, 4);
}

TEST(DashboardCalendarLogic, SelectionAndArrows) {
    const QDate today(2025, 12, 8);
    EXPECT_EQ(dashboard_calendar::initialSelectedDay(DateFilter::create(2025, {.month = 12}), today), 8);
    EXPECT_EQ(dashboard_calendar::initialSelectedDay(DateFilter::create(2025, {.month = 11}), today), 1);
    // The first argument is the day now selected, the second the tapped one. Tapping the selected
    // day gives -1, which stands for no selection.
    EXPECT_EQ(dashboard_calendar::toggledDay(5, 5), -1);
    EXPECT_EQ(dashboard_calendar::toggledDay(-1, 5), 5);
    EXPECT_EQ(dashboard_calendar::toggledDay(3, 5), 5);

    const DateFilter next = dashboard_calendar::step(DateFilter::create(2024, {.month = 12}), 1, today);
    EXPECT_EQ(next.year, 2025);
    EXPECT_EQ(next.month, 1);
    const DateFilter prev = dashboard_calendar::step(DateFilter::create(2024, {.month = 1}), -1, today);
    EXPECT_EQ(prev.year, 2023);
    EXPECT_EQ(prev.month, 12);
    const DateFilter year = dashboard_calendar::step(DateFilter::newYearFilter(2024), -1, today);
    EXPECT_TRUE(year.isYearFilter());
    EXPECT_EQ(year.year, 2023);
    // The all filter has no month to step from, so the step starts at today's: December 2025 plus
    // one is January 2026.
    const DateFilter fromAll = dashboard_calendar::step(DateFilter::newAllFilter(), 1, today);
    EXPECT_EQ(fromAll.year, 2026);
    EXPECT_EQ(fromAll.month, 1);
}

TEST(DashboardCalendarLogic, YearCardShowsPlainNumbers) {
    EXPECT_EQ(dashboard_calendar::plainNumber(0), QStringLiteral("0.0"));
    EXPECT_EQ(dashboard_calendar::plainNumber(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(dashboard_calendar::plainNumber(100), QStringLiteral("100.0"));
    // Seven digits keep their cents and get neither an exponent nor group separators.
    EXPECT_EQ(dashboard_calendar::plainNumber(1234567.25), QStringLiteral("1234567.25"));

    HomePageDataList data(DateFilter::newYearFilter(2024));
    Bill b;
    b.id = 1;
    b.money = 7;
    // Built from the local start of the day, the time falls on 9 March in whatever time zone the
    // test runs. The type stays at its default, which counts as spend here.
    b.time = QDate(2024, 3, 9).startOfDay().addSecs(3600).toSecsSinceEpoch();
    data.refresh(QList<Bill>{b}, data.dateFilter);
    const auto months = dashboard_calendar::monthsOf(data);
    ASSERT_EQ(months.size(), 1);
    // The result is keyed by month number, 1 to 12, and holds no entry for a month without bills,
    // so callers need a default for the missing ones.
    EXPECT_DOUBLE_EQ(months.value(3).spend, 7);
    EXPECT_FALSE(months.contains(4));
}

TEST(DashboardLogic, TotalsAreZeroWithoutBills) {
    HomePageDataList empty(DateFilter::create(2024, {.month = 5}));
    empty.refresh(QList<Bill>{}, empty.dateFilter);
    const QList<dashboard_logic::Total> totals = dashboard_logic::totalsOf(&empty);
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(totals[0].billType, 0);
    EXPECT_EQ(totals[1].billType, 1);
    EXPECT_EQ(totals[2].billType, 5);
    for (const auto& t : totals)
        EXPECT_EQ(t.amount, 0);
    EXPECT_EQ(totals[0].image, QStringLiteral("assets/pc/ic_main_outcome.png"));
    // Null data still yields the three entries, so a caller can index them without checking.
    EXPECT_EQ(dashboard_logic::totalsOf(nullptr).size(), 3);
}

TEST(DashboardLogic, LegendShowsTopFiveTitleOnlyOverFiveCategories) {
    QList<CategoryStat> five;
    for (int i = 0; i < 5; ++i)
        five << category(QStringLiteral("c%1").arg(i), 10 - i);
    const dashboard_logic::Legend l5 = dashboard_logic::legendOf(five);
    EXPECT_FALSE(l5.showTitle);
    EXPECT_EQ(l5.rows.size(), 5);
    QList<CategoryStat> six = five;
    // With amounts 10, 9, 8, 7, 6 and now 1, the added category is the smallest and the one the
    // five rows leave out.
    six << category(QStringLiteral("c5"), 1);
    const dashboard_logic::Legend l6 = dashboard_logic::legendOf(six);
    EXPECT_TRUE(l6.showTitle);
    ASSERT_EQ(l6.rows.size(), 5);
    EXPECT_EQ(l6.rows[4].paletteIndex, 4);
    EXPECT_EQ(l6.rows[0].name, QStringLiteral("c0"));
    EXPECT_DOUBLE_EQ(l6.rows[0].amount, 10);
}

TEST(DashboardLogic, PieTellsWhenThereIsNoCategoryOfEitherSide) {
    TimeRangeStatistics none;
    const auto spend = dashboard_logic::pieOf(none, 0);
    EXPECT_TRUE(spend.noData);
    EXPECT_EQ(spend.emptyText, QStringLiteral("No expenditure data"));
    EXPECT_EQ(dashboard_logic::pieOf(none, 1).emptyText, QStringLiteral("No revenue data"));
    // Only spend: income chosen draws an empty pie, not the empty text.
    TimeRangeStatistics onlySpend;
    onlySpend.spendCateStats = QList<CategoryStat>{category(QStringLiteral("Food"), 5)};
    const auto income = dashboard_logic::pieOf(onlySpend, 1);
    EXPECT_FALSE(income.noData);
    EXPECT_TRUE(income.categories.isEmpty());
    EXPECT_EQ(dashboard_logic::pieOf(onlySpend, 0).categories.size(), 1);
}

TEST(DashboardBarLogic, AYearWithOneMonthOfBillsStillDrawsItsTwelveMonths) {
    dashboard_bar::HomeSeries y;
    y.period = DateFilter::newYearFilter(2024);
    y.hasBills = true;
    StatSet s;
    s.pureSpend = 5;
    // The key is the local midnight of 1 March in seconds. The other eleven months have no group
    // and must come from the period passed to buildMonthBar().
    y.monthGroups = {{QDate(2024, 3, 1).startOfDay().toSecsSinceEpoch(), s}};
    const dashboard_bar::CardChart c = dashboard_bar::chartFor(y);
    const stat_chart::BarModel m = stat_chart::buildMonthBar(y.period, c.rows, -1, c.configs);
    EXPECT_FALSE(m.empty);
    EXPECT_EQ(m.points.size(), 12);
}
