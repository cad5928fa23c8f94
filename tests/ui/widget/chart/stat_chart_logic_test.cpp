/*
 * Checks the chart logic of the statistics pages and the dashboard card on plain models, with
 * nothing painted. Small helpers build stat rows for a day, month or year; builder functions turn
 * rows and a period into a bar, line or pie model, which in many cases passes on to the chart data
 * whose heights, titles, colours and tooltips are compared. Series numbers run through the cases:
 * 0 is spend, 1 income, -1 both side by side and -2 the balance, income minus spend. Rows mostly
 * come newest first, while points run oldest first. Dates depend on the local time zone, so cases
 * about daylight saving set the zone before they build any time.
 */
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/book.h"
#include "bean/category.h"
#include "logic/statistics/chart_helper_logic.h"
#include "logic/statistics/line_chart_helper_logic.h"
#include "logic/statistics/stat_chart_builder_logic.h"
#include "logic/statistics/stat_pie_logic.h"
#include "support/scoped_tz.h"
#include "ui/home_page/dashboard/dashboard_bar_chart_logic.h"
#include "ui/statistics/category/single_bar_chart_logic.h"
#include "ui/statistics/chart_wrapper_logic.h"
#include "ui/widget/chart/pie_chart_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/kv.h"

#include <gtest/gtest.h>

namespace stat_chart_logic_test {

using namespace stat_chart;

// Fills both sides of the set, so one row can serve the spend, income, pair and balance series
// alike.
StatSet sums(double spend, double income) {
    StatSet s;
    s.addPureSpend(spend);
    s.addPureIncome(income);
    return s;
}

// Noon local time lies well away from both midnights, so the time stays on the given date. The
// result depends on the zone in force at the call, so a zone must be set first.
qint64 at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }

// Returns the base type, because rows of all grains travel in the same list type. The time is
// noon, not the day's start, so a builder has to map it to its day itself.
std::shared_ptr<TimeGroupStat> day(int y, int m, int d, double spend, double income = 0) {
    auto r = std::make_shared<DayStat>();
    r->time = at(y, m, d);
    r->statSet = sums(spend, income);
    return r;
}
std::shared_ptr<TimeGroupStat> month(int y, int m, double spend, double income = 0) {
    auto r = std::make_shared<MonthStat>();
    r->year = y;
    r->month = m;
    r->statSet = sums(spend, income);
    return r;
}
// An average row is no real year: callers pass -1 as its year and set the flag, and the builders
// must keep it out of the points.
std::shared_ptr<TimeGroupStat> year(int y, double spend, double income = 0, bool average = false) {
    auto r = std::make_shared<YearStat>();
    r->year = y;
    r->isAverage = average;
    r->statSet = sums(spend, income);
    return r;
}

// Reads one rod from each group, left to right. With series -1 rod 0 is the spend and rod 1 the
// income; single series have only rod 0.
QList<double> values(const BarModel& m, int rod = 0) {
    QList<double> out;
    for (const auto& g : m.points)
        out << g.value(rod).y;
    return out;
}

// A hidden axis gives "-" for each group, which keeps it apart from a shown axis whose title is
// empty on purpose, as on every other day of a month.
QStringList bottomTitles(const chart::BarChartData& d) {
    QStringList out;
    for (int i = 0; i < d.groups.size(); ++i)
        out << (d.bottom.show ? d.bottom.text(d.groups[i].x, i) : QString("-"));
    return out;
}

} // namespace stat_chart_logic_test

using namespace stat_chart_logic_test;

TEST(SharedChartFunctions, LeftTitlesCornersAndTooltipValues) {
    // An interval of 0 means there is nothing to scale, as when all values are 0: the interval
    // stays unset and even a non-zero value such as 21 gets an empty title.
    const chart::SideTitles none = line_chart_helper::buildLeftChartTitle(chart::ChartColor::hint(), 0.0);
    EXPECT_FALSE(none.interval);
    EXPECT_EQ(none.reserved, 45);
    EXPECT_TRUE(none.includeEnds);
    EXPECT_EQ(none.text(21, -1), "");
    const chart::SideTitles every21 = line_chart_helper::buildLeftChartTitle(chart::ChartColor::hint(), 21.0);
    EXPECT_EQ(every21.interval, 21.0);
    // Zero gets no title even on an axis with a real interval.
    EXPECT_EQ(every21.text(0, -1), "");
    EXPECT_NE(every21.text(21, -1), "");
    // Both ranges split into five steps: 105 / 5 = 21 and 500 / 5 = 100, which gives six values
    // with the two ends among them.
    EXPECT_EQ(chart::axisValues(0, 105, 21.0, true), (QList<double>{0, 21, 42, 63, 84, 105}));
    EXPECT_EQ(chart::axisValues(-300, 200, 100.0, false), (QList<double>{-300, -200, -100, 0, 100, 200}));

    EXPECT_EQ(ChartHelper::getBarBorderRadius(false, 3.0), (chart::BarCorners{3, false}));
    EXPECT_EQ(ChartHelper::getBarBorderRadius(), (chart::BarCorners{2, true}));

    // A touched rod is drawn higher than its value, but the tooltip must tell the value itself.
    // The last two rows show why the drawn height is not enough: both rods stand at 100, one
    // because it is 100 and was not raised, the other because 95 was raised by 5.
    const struct {
        bool touched;
        double drawn, own, shown;
    } rods[] = {{false, 60, 60, 60}, {true, 65, 60, 60}, {true, 100, 100, 100}, {true, 100, 95, 95}};
    for (const auto& r : rods)
        EXPECT_EQ(chart_helper::getBarToolTipValue(r.touched, 5, r.drawn, 105, r.own), r.shown) << r.drawn;

    // The line width does not change the indicator: 1 and 0.5 give the same pair.
    EXPECT_EQ(line_chart_helper::defaultTouchedIndicators(1), std::make_pair(2.0, 4.0));
    EXPECT_EQ(line_chart_helper::defaultTouchedIndicators(0.5), std::make_pair(2.0, 4.0));
    // Points and colours are matched by index, so the second list of points takes the second
    // colour.
    const auto lines = line_chart_helper::buildLineBarDataList(
        {{{1, 2}}, {{1, 3}}}, {chart::ChartColor::bill(0), chart::ChartColor::bill(1)}, 0.5);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].color, chart::ChartColor::bill(1));
    EXPECT_EQ(lines[0].smoothness, 0.28);
    EXPECT_EQ(lines[0].areaOpacity, 0.2);
    EXPECT_EQ(lines[0].dotRadius, 1.5);
}

TEST(StatBarCharts, StepAxisIntervalAndTheTouchedRaise) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    const TimeRows rows =
        QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 3, 60), day(2024, 5, 2, 100), day(2024, 5, 1, 95)};
    const BarModel m = buildDailyBar(may, nullptr, rows, 0);
    // The highest value is 100 and the step 5, so the axis ends at 100 + 5 = 105 and its interval
    // is 105 / 5 = 21. The extra step leaves room for a touched rod to grow.
    EXPECT_EQ(m.step, 5);
    EXPECT_EQ(m.maximum, 105);
    EXPECT_EQ(m.interval, 21);
    // Each day of May has a point, also the 28 without a row, so the group index is the day of the
    // month minus one.
    ASSERT_EQ(m.points.size(), 31);
    const chart::BarChartData d = barChartData(m);
    // 95 drawn at 100 when touched, 100 never raised, 60 at 65; tooltips show the own values.
    EXPECT_EQ(d.groups[0].rods[0].touchedValue, 100);
    EXPECT_EQ(d.groups[1].rods[0].touchedValue, 100);
    EXPECT_EQ(d.groups[2].rods[0].touchedValue, 65);
    EXPECT_TRUE(d.tooltipText(0).endsWith("95.00"));
    EXPECT_TRUE(d.tooltipText(2).endsWith("60.00"));
    EXPECT_TRUE(d.tooltipText(2).startsWith("2024-05-03\n"));
    // Empty days are faint; touched rods dark.
    EXPECT_EQ(d.groups[5].rods[0].color, chart::ChartColor::hint(0.3));
    // A rod has its normal and its touched colour from the start; touching only switches between
    // them, just as it does between the two heights.
    EXPECT_EQ(d.groups[0].rods[0].color, chart::ChartColor::bill(0));
    EXPECT_EQ(d.groups[0].rods[0].touchedColor, chart::ChartColor::bill(0, true));
    EXPECT_TRUE(d.autoMaxY);
    EXPECT_TRUE(d.groups[0].rods[0].backgroundHidden);
    EXPECT_TRUE(d.border.left);
    EXPECT_EQ(d.left.reserved, 45);
    // Every other day is titled so that 31 labels fit; the days between keep an empty string, not
    // a missing entry, so indexes still match the groups.
    EXPECT_EQ(bottomTitles(d).mid(0, 4), (QStringList{"01", "", "03", ""}));

    // All values 0: everything 0, the grid at its own spacing, empty left titles.
    const BarModel zero = buildDailyBar(may, nullptr, std::nullopt, 0);
    // Without rows the month still has its 31 points. Step, maximum and interval must all be 0
    // here, and the chart data then leaves the grid and title intervals unset instead of passing
    // on a spacing of 0.
    EXPECT_EQ(zero.step, 0);
    EXPECT_EQ(zero.maximum, 0);
    EXPECT_EQ(zero.interval, 0);
    EXPECT_EQ(zero.points.size(), 31);
    const chart::BarChartData zd = barChartData(zero);
    EXPECT_FALSE(zd.grid.interval);
    EXPECT_FALSE(zd.left.interval);
}

TEST(StatBarCharts, GroupsOfEachGrain) {
    {
        // The zone object lives only in this block, so the cases below run outside it.
        testenv::ScopedTz berlin("Europe/Berlin");
        // October in Berlin has 31 days, the 27th with 25 hours.
        const BarModel oct = buildDailyBar(DateFilter::newMonthFilter({.month = 10, .year = 2024}), nullptr, {}, 0);
        ASSERT_EQ(oct.points.size(), 31);
        // Counting in steps of 24 hours would fail here: 27 such steps from the start of 1 October
        // end at 23:00 on the 27th, because that day has 25 hours. Index 27 has to be the 28th.
        EXPECT_EQ(date_utils::time2Date(qint64(oct.points[27].first().x)), "2024-10-28");
        const BarModel march = buildDailyBar(DateFilter::newMonthFilter({.month = 3, .year = 2024}), nullptr, {}, 0);
        // March is one hour short of 31 times 24 hours, so dividing its length by whole days would
        // give 30.
        EXPECT_EQ(march.points.size(), 31);
    }
    // A book from the 15th: the 15th to the 14th of the next month.
    BookConfig m15(QString("m15"));
    const BarModel book = buildDailyBar(DateFilter::newMonthFilter({.month = 5, .year = 2024}), &m15, {}, 0);
    // The period takes 17 days from May (15 to 31) and 14 from June, 31 in all.
    ASSERT_EQ(book.points.size(), 31);
    EXPECT_EQ(date_utils::time2Date(qint64(book.points.first().first().x)), "2024-05-15");
    EXPECT_EQ(date_utils::time2Date(qint64(book.points.last().first().x)), "2024-06-14");
    EXPECT_EQ(bottomTitles(barChartData(book)).mid(0, 3), (QStringList{"15", "", "17"}));
    // A date range: no bottom titles.
    DateFilter range;
    range.setTimeRangeFilter(QDate(2024, 5, 1).startOfDay(), QDate(2024, 5, 10).startOfDay());
    EXPECT_FALSE(barChartData(buildDailyBar(range, nullptr, {}, 0)).bottom.show);

    // Balance months between -300 and 200.
    const TimeRows months = QList<std::shared_ptr<TimeGroupStat>>{month(2024, 7, 300, 0), month(2024, 3, 0, 200)};
    const BarModel balance = buildMonthBar(DateFilter::newYearFilter(2024), months, -2);
    // With negative values the axis takes the exact ends and no step is added: the interval is
    // (200 + 300) / 5 = 100.
    EXPECT_EQ(balance.step, 0);
    EXPECT_EQ(balance.maximum, 200);
    EXPECT_EQ(balance.minimum, -300);
    EXPECT_EQ(balance.interval, 100);
    EXPECT_EQ(balance.points.size(), 12);
    const chart::BarChartData bd = barChartData(balance);
    // Group 6 is July, whose bar hangs below zero, so its rounded end is at the bottom; group 2 is
    // March, whose bar stands up. The background of the July rod reaches down to the minimum.
    EXPECT_FALSE(bd.groups[6].rods[0].corners.top);
    EXPECT_TRUE(bd.groups[2].rods[0].corners.top);
    EXPECT_EQ(bd.minY, -300);
    EXPECT_EQ(bd.maxY, 200);
    EXPECT_EQ(bd.groups[6].rods[0].backgroundTo, -300);
    EXPECT_EQ(bd.groups[2].rods[0].color, chart::ChartColor::bill(5));
    EXPECT_EQ(bd.groups[0].rods[0].width, 8);
    // The pair series puts two rods in each group, so each is narrower: 6 instead of 8.
    EXPECT_EQ(barChartData(buildMonthBar(DateFilter::newYearFilter(2024), months, -1)).groups[0].rods[0].width, 6);
    // One entry: no chart.
    EXPECT_TRUE(
        buildMonthBar(DateFilter::newYearFilter(2024), QList<std::shared_ptr<TimeGroupStat>>{month(2024, 3, 1)}, 0)
            .empty);

    // Years newest first with the average: oldest left, titles at the ends and the middle.
    const TimeRows years = QList<std::shared_ptr<TimeGroupStat>>{year(2024, 10), year(2023, 20), year(2022, 30),
                                                                 year(2021, 40), year(-1, 25, 0, true)};
    const BarModel y = buildYearBar(years, 0);
    // The average row has no bar: five rows give four values, turned round to run from oldest to
    // newest.
    EXPECT_EQ(values(y), (QList<double>{40, 30, 20, 10}));
    // Four years have two middle ones, and the title goes to the earlier, 2022.
    EXPECT_EQ(bottomTitles(barChartData(y)), (QStringList{"2021", "2022", "", "2024"}));
    EXPECT_TRUE(buildYearBar(std::nullopt, 0).empty);
}

// Each day's point sits at the day's start and carries the first row of that local date: a year
// through both daylight-saving changes, rows at the first and last second of their day, two rows
// on one day, rows outside the period.
TEST(StatBarCharts, DailyPointsFollowTheLocalDaysOfTheRows) {
    // Set before any time is computed, since the period, the rows and the expected starts must all
    // use the same zone.
    testenv::ScopedTz berlin("Europe/Berlin");
    DateFilter year;
    year.setTimeRangeFilter(QDate(2024, 1, 1).startOfDay(), QDate(2024, 12, 31).startOfDay());
    QList<std::shared_ptr<TimeGroupStat>> list;
    // Income is half the spend, so a mix-up of the two series shows in each point.
    auto row = [&list](qint64 time, double spend) {
        auto r = std::make_shared<DayStat>();
        r->time = time;
        r->statSet = sums(spend, spend / 2);
        list.append(r);
    };
    // The spend is the day's number in the year, so a value in the wrong place tells which row it
    // came from. Every third day has its row at the start of the day and the others at the end,
    // which catches an error at either midnight.
    for (QDate d(2024, 12, 31); d.year() == 2024; d = d.addDays(-1))
        row(d.dayOfYear() % 3 == 0 ? date_utils::startOfDate(d) : date_utils::endOfDate(d), d.dayOfYear());
    // 31 March is day 91 and loses an hour that night. This row comes later in the list than the
    // day's first one, so the point must stay 91, neither 999 nor the sum 1090.
    row(date_utils::startOfDate(QDate(2024, 3, 31)) + 3600 * 5, 999); // a second row of one day
    // This row and the next lie just beyond the two ends of the period. If either leaked in, 777
    // would turn up on 1 January or 31 December.
    row(date_utils::endOfDate(QDate(2023, 12, 31)), 777);
    row(date_utils::startOfDate(QDate(2025, 1, 1)), 777);
    const TimeRows rows = list;
    const BarModel bar = buildDailyBar(year, nullptr, rows, -1);
    const LineModel line = buildDailyLine(year, nullptr, rows, -1);
    // 2024 is a leap year, so there are 366 points. Series -1 gives the bar model two values per
    // point, but the line model two separate lines.
    ASSERT_EQ(bar.points.size(), 366);
    ASSERT_EQ(line.lines.size(), 2);
    ASSERT_EQ(line.lines[0].size(), 366);
    QDate d(2024, 1, 1);
    // The date advances by calendar day and its start is computed anew each time; adding 86400
    // seconds would be an hour off after the change in March.
    for (int i = 0; i < 366; ++i, d = d.addDays(1)) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        const double x = double(date_utils::startOfDate(d));
        const double spend = d.dayOfYear();
        ASSERT_EQ(bar.points[i].size(), 2);
        EXPECT_EQ(bar.points[i][0].x, x);
        EXPECT_EQ(bar.points[i][0].y, spend);
        EXPECT_EQ(bar.points[i][1].y, spend / 2);
        EXPECT_EQ(line.lines[0][i].x, x);
        EXPECT_EQ(line.lines[0][i].y, spend);
        EXPECT_EQ(line.lines[1][i].y, spend / 2);
    }
}

TEST(StatBarCharts, TheDashboardConfigurationAndMonthsOfSeveralYears) {
    // The values reach the chart data as a hidden left axis, a space of 1 between the rods of a
    // pair, a rod width of 5 and a corner radius of 1.5.
    const ChartConfigs configs{false, 1, 5, 1.5, 3.5};
    const BarModel m = buildDailyBar(DateFilter::newMonthFilter({.month = 5, .year = 2024}), nullptr,
                                     QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 2, 10, 20)}, -1, 3.5, configs);
    const chart::BarChartData d = barChartData(m);
    EXPECT_FALSE(d.left.show);
    EXPECT_FALSE(d.border.left);
    EXPECT_TRUE(d.border.bottom);
    EXPECT_EQ(d.groups[1].rods.size(), 2);
    EXPECT_EQ(d.groups[1].rods[0].width, 5);
    EXPECT_EQ(d.groups[1].rods[0].corners.radius, 1.5);
    EXPECT_EQ(d.groups[1].rodSpace, 1);
    EXPECT_EQ(m.aspectRatio, 3.5);

    // All time with bills in May 2024 and May 2023 only: a pair for each, titled by its year.
    dashboard_bar::HomeSeries all;
    all.hasBills = true;
    // The two rows of May 2024 add up to 11 spent and 5 earned; May 2023 has 7 and 3.
    all.dayGroups = {{at(2024, 5, 20), sums(10, 5)}, {at(2024, 5, 2), sums(1, 0)}, {at(2023, 5, 9), sums(7, 3)}};
    const dashboard_bar::CardChart c = dashboard_bar::chartFor(all);
    EXPECT_EQ(c.kind, dashboard_bar::ChartKind::Yearly);
    // The card counts as yearly, yet its rows are still months, because few months have bills.
    EXPECT_EQ(c.grain, stat_chart::Grain::Month);
    const BarModel two = buildMonthBar(all.period, c.rows, -1, c.configs);
    // Only months with bills get a group here; the empty ones between May 2023 and May 2024 are
    // left out, unlike in a period of one year, which shows all twelve.
    ASSERT_EQ(two.points.size(), 2);
    EXPECT_EQ(values(two), (QList<double>{7, 11}));
    EXPECT_EQ(values(two, 1), (QList<double>{3, 5}));
    EXPECT_EQ(barTooltipTitle(two, 0), DateTimeExtension::formattedMonth(QDate(2023, 5, 1).startOfDay()));
    EXPECT_EQ(barTooltipTitle(two, 1), DateTimeExtension::formattedMonth(QDate(2024, 5, 1).startOfDay()));
    // The balance is 5 - 11 = -6.
    EXPECT_TRUE(barTooltip(two, 1).endsWith("Balance -6.00"));
    // One year: twelve groups.
    dashboard_bar::HomeSeries y;
    y.period = DateFilter::newYearFilter(2024);
    y.hasBills = true;
    y.monthGroups = {{at(2024, 7, 1), sums(5, 0)}, {at(2024, 2, 1), sums(3, 0)}};
    const dashboard_bar::CardChart yc = dashboard_bar::chartFor(y);
    EXPECT_EQ(yc.kind, dashboard_bar::ChartKind::Monthly);
    EXPECT_EQ(buildMonthBar(y.period, yc.rows, -1, yc.configs).points.size(), 12);
    // 25 months or more: years; a range or no bill: no card.
    dashboard_bar::HomeSeries many;
    many.hasBills = true;
    // Walks back month by month: index 0 is December 2024, 12 is December 2023 and 24 is December
    // 2022, which makes exactly 25 months and so the smallest count that switches to years.
    for (int i = 0; i < 25; ++i)
        many.dayGroups.append({at(2024 - i / 12, 12 - i % 12, 1), sums(1, 0)});
    EXPECT_EQ(dashboard_bar::chartFor(many).grain, stat_chart::Grain::Year);
    EXPECT_EQ(dashboard_bar::chartFor(many).configs.barSpace, 3);
    EXPECT_EQ(dashboard_bar::yearConfigs(31).barWidth, 6);
    EXPECT_EQ(dashboard_bar::yearConfigs(13).barSpace, 2);
    // Copies the one-year series with its bills and rows, so only the changed period can be the
    // reason for no card.
    dashboard_bar::HomeSeries range = y;
    range.period.setTimeRangeFilter(QDate(2024, 1, 1).startOfDay(), QDate(2024, 2, 1).startOfDay());
    EXPECT_EQ(dashboard_bar::chartFor(range).kind, dashboard_bar::ChartKind::None);
    // The month rows are still there; the flag alone decides that there is no card.
    y.hasBills = false;
    EXPECT_EQ(dashboard_bar::chartFor(y).kind, dashboard_bar::ChartKind::None);
}

TEST(StatLineCharts, PointsIntervalsAndTooltips) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    // A single row is too little for a line, though the daily bar chart draws it. Adding the
    // average row below is enough to get a chart, but the average gives no point: the line has the
    // 31 days of May only.
    EXPECT_TRUE(buildDailyLine(may, nullptr, QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 2, 1)}, 0).empty);
    auto avg = std::make_shared<DayStat>();
    avg->isAverage = true;
    const LineModel one =
        buildDailyLine(may, nullptr, QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 2, 1), avg}, 0);
    ASSERT_FALSE(one.empty);
    EXPECT_EQ(one.lines.first().size(), 31);

    const TimeRows balance = QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 2, 50, 0), day(2024, 5, 1, 0, 80)};
    // The balances are 80 and -50, so the interval is (80 + 50) / 5 = 26; in the next case 80 / 5
    // = 16.
    EXPECT_EQ(buildDailyLine(may, nullptr, balance, -2).interval, 26);
    EXPECT_EQ(buildDailyLine(may, nullptr, QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 2, 80), avg}, 0).interval,
              16);
    const TimeRows months = QList<std::shared_ptr<TimeGroupStat>>{month(2024, 7, 120), month(2024, 3, 40)};
    const LineModel ml = buildMonthLine(DateFilter::newYearFilter(2024), months, 0);
    // The month line works out at a quarter of the highest value here, 120 / 4 = 30, not a fifth
    // as in the day line.
    EXPECT_EQ(ml.interval, 30);
    ASSERT_EQ(ml.lines.first().size(), 12);
    // The ten months without a row are points at 0, not gaps.
    EXPECT_EQ(std::count_if(ml.lines.first().begin(), ml.lines.first().end(), [](auto p) { return p.y == 0; }), 10);
    const chart::LineChartData md = lineChartData(ml);
    EXPECT_TRUE(md.right.show);
    EXPECT_EQ(md.right.reserved, 22);
    EXPECT_EQ(md.bottom.interval, 1.0);
    EXPECT_EQ(md.lines.first().width, 0.5);
    EXPECT_EQ(md.tooltip.maxWidth, 120);
    EXPECT_EQ(md.lines.first().color, chart::ChartColor::bill(0));
    EXPECT_EQ(lineChartData(buildMonthLine(DateFilter::newYearFilter(2024), months, -2)).lines.first().color,
              chart::ChartColor::bill(5));

    const LineModel both =
        buildDailyLine(may, nullptr, QList<std::shared_ptr<TimeGroupStat>>{day(2024, 5, 2, 30, 100), avg}, -1);
    const chart::LineChartData bd = lineChartData(both);
    EXPECT_EQ(bd.lines.first().color, chart::ChartColor::bill(0));
    EXPECT_EQ(bd.lines[1].color, chart::ChartColor::bill(1));
    // Group 1 is 2 May. With both series the tooltip adds a balance line, 100 - 30 = 70.
    EXPECT_EQ(bd.tooltipText(chart::spotsAt(bd, 1)), "2024-05-02\nExpense 30.00\nIncome 100.00\nBalance 70.00");
    // With no spots under the pointer the text is empty.
    EXPECT_EQ(bd.tooltipText({}), "");
}

TEST(SingleItemCharts, FaintColumnsEmptyTextTitlesAndLabels) {
    const struct {
        int year, month;
        QStringList titles;
    } months[] = {{2024, 4, {"01", "15", "30"}}, {2024, 5, {"01", "15", "31"}}, {2023, 2, {"01", "14", "28"}}};
    // Titles stand at the first day, at half the number of days rounded down, and at the last day:
    // 30 / 2 and 31 / 2 give 15, 28 / 2 gives 14.
    for (const auto& c : months) {
        RangeBillListDay empty;
        empty.refresh({});
        const chart::BarChartData d = single_bar_chart::buildDayBarChart(0, c.year, c.month, empty);
        EXPECT_EQ(d.groups.size(), date_utils::getLastDateOfMonth(c.year, c.month));
        // The faint columns of an empty month reach 1000, and the axis leaves 250 above them.
        EXPECT_EQ(d.maxY, 1250);
        EXPECT_TRUE(d.groups[0].rods[0].backgroundShown);
        EXPECT_EQ(d.groups[0].rods[0].backgroundTo, 1000);
        EXPECT_EQ(d.groups[0].rods[0].backgroundColor, chart::ChartColor::hint(0.05));
        EXPECT_FALSE(d.emptyText.isEmpty());
        QStringList titles;
        // The value passed is 0 for every column, so the titles must come from the index alone.
        for (int i = 0; i < d.groups.size(); ++i)
            if (const QString t = d.bottom.text(0, i); !t.isEmpty()) titles << t;
        EXPECT_EQ(titles, c.titles);
    }
    // A day of income only in an expense chart: a bar of 0, no faint column.
    Bill income;
    income.id = 1;
    income.type = 1;
    income.money = 40;
    income.time = at(2024, 5, 6);
    RangeBillListDay list;
    list.refresh({income});
    const chart::BarChartData spend = single_bar_chart::buildDayBarChart(0, 2024, 5, list);
    // The faint column marks a day without bills. 6 May has one, though not on the expense side,
    // so it gets a real bar of 0 instead.
    EXPECT_FALSE(spend.groups[5].rods[0].backgroundShown);
    EXPECT_EQ(spend.groups[5].rods[0].value, 0);
    const chart::BarChartData earned = single_bar_chart::buildDayBarChart(1, 2024, 5, list);
    EXPECT_EQ(earned.groups[5].rods[0].color, chart::ChartColor::bill(1));
    EXPECT_TRUE(earned.emptyText.isEmpty());
    EXPECT_EQ(earned.tooltipText(5), "2024-05-06\nIncome 40.00");

    // No type is set, and the bill counts as spending: the chart of side 0 shows it.
    Bill big;
    big.id = 2;
    big.money = 2500;
    big.time = at(2024, 3, 6);
    RangeBillListMonth year;
    year.refresh({big});
    const chart::BarChartData md = single_bar_chart::buildMonthBarChart(0, year);
    // The axis ends above the highest bar, 3000 for 2500, which leaves room for the label on top
    // of it.
    EXPECT_EQ(md.maxY, 3000);
    // Index 2 is March. Its label is shortened, while a month at 0 gets no label at all.
    EXPECT_TRUE(md.labels.text(2, 0).contains("2.5K"));
    EXPECT_EQ(md.labels.text(0, 0), "");
    EXPECT_EQ(md.groups[2].rods[0].width, 16);
    EXPECT_TRUE(md.border.bottom && !md.border.left);
}

TEST(ChartCards, ModeRulesAndSwitchTables) {
    const qint64 cut = QDateTime(QDate(2022, 12, 12), QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(chart_wrapper::defaultMode(false, std::nullopt), 1);
    // The boundary itself still belongs to the earlier side: at exactly this second the mode is 0,
    // one second later it is 1.
    EXPECT_EQ(chart_wrapper::defaultMode(true, cut), 0);
    EXPECT_EQ(chart_wrapper::defaultMode(true, cut + 1), 1);
    // A stored value would win over the default, so it has to go before the default can be read.
    KV::removeSys(chart_wrapper::kModeKey);
    EXPECT_EQ(chart_wrapper::readMode(), 1); // nobody signed in
    KV::saveSysInt(chart_wrapper::kModeKey, 2);
    EXPECT_EQ(chart_wrapper::readMode(), 2);
    // The modes go round from 2 to 0 to 1. Toggling also stores the new mode, which the read below
    // confirms.
    EXPECT_EQ(chart_wrapper::toggleMode(2), 0);
    EXPECT_EQ(chart_wrapper::toggleMode(0), 1);
    EXPECT_EQ(KV::getSysInt(chart_wrapper::kModeKey), 1);
    // The setting outlives this case, so it is removed again to keep later ones from reading it.
    KV::removeSys(chart_wrapper::kModeKey);

    using chart_wrapper::CardKind;
    EXPECT_EQ(chart_wrapper::initialSeries(CardKind::Day, 0), 1);
    EXPECT_EQ(chart_wrapper::initialSeries(CardKind::Month, 3), 0);
    EXPECT_EQ(chart_wrapper::initialSeries(CardKind::Year, 3), -1);
    const struct {
        CardKind kind;
        QList<int> series;
    } tables[] = {{CardKind::Day, {0, 1, -1}}, {CardKind::Month, {0, 1, -2, -1}}, {CardKind::Year, {0, 1, -2, -1}}};
    for (const auto& t : tables) {
        const auto entries = chart_wrapper::switchEntries(t.kind);
        ASSERT_EQ(entries.size(), t.series.size());
        // The three functions must agree: the entry at a position, the series at that position and
        // the position found for that series.
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].series, t.series[i]);
            EXPECT_EQ(chart_wrapper::seriesAt(t.kind, i), t.series[i]);
            EXPECT_EQ(chart_wrapper::selectedIndex(t.kind, t.series[i]), i);
        }
    }
    // A series the card does not offer falls back to the last entry: the day card has no balance,
    // so -2 gives index 2, and the unknown 7 gives index 3 on the month card.
    EXPECT_EQ(chart_wrapper::selectedIndex(CardKind::Day, -2), 2);
    EXPECT_EQ(chart_wrapper::selectedIndex(CardKind::Month, 7), 3);
}

TEST(StatPies, SlicesPaletteLabelsAndRing) {
    QList<CategoryStat> stats;
    for (const auto& [name, v] : {std::pair{"Food", 50.0}, std::pair{"Rent", 30.0}, std::pair{"Fun", 20.0}}) {
        CategoryStat s(std::make_shared<const Category>(QString(name), 0));
        s.statSet.addPureSpend(v);
        stats << s;
    }
    const chart::PieData d = stat_pie::buildCategoryPie(stats, 0, 100, {.withTotal = true});
    ASSERT_EQ(d.slices.size(), 3);
    EXPECT_EQ(d.slices[0].label, "Food 50.00%");
    EXPECT_EQ(d.slices[2].color, 0xFF28C384u);
    EXPECT_EQ(d.centreValue, "100.00");
    EXPECT_EQ(d.ringWidth, 20.0);
    // The mobile option widens the ring from 20 to 30.
    EXPECT_EQ(stat_pie::buildCategoryPie(stats, 0, 100, {.mobile = true}).ringWidth, 30.0);
    // With no data there is still a slice to draw, in a neutral grey.
    EXPECT_EQ(stat_pie::buildCategoryPie({}, 0, 0, {}).slices.first().color, 0xFFE0E0E0u);
    // The palette starts again when it runs out, and the two sides do so at different lengths:
    // index 13 for income and 11 for spending.
    EXPECT_EQ(stat_pie::paletteColor(1, 13), stat_pie::paletteColor(1, 0));
    EXPECT_EQ(stat_pie::paletteColor(0, 11), stat_pie::paletteColor(0, 0));
    CategoryStat twelve(std::make_shared<const Category>(QString("Tea"), 0));
    twelve.statSet.addPureSpend(12);
    // With this option the label carries the amount in place of the percentage.
    EXPECT_EQ(stat_pie::buildCategoryPie({twelve}, 0, 12, {.showValueLabel = true}).slices[0].label, "Tea 12");

    // Spending without a category is a slice of its own: ring and labels share the total.
    struct Case {
        const char* name;
        QList<CategoryStat> stats;
        int side;
        double total;
        QList<std::pair<double, QString>> slices;
    };
    // The remainder slice is the total minus the categories: 223.46 - 12 = 211.46, and the shares
    // are 12 / 223.46 = 5.37% and 94.63%. When the categories use up the total, no such slice is
    // added.
    const QList<Case> cases{
        {"one category of a larger spend", {twelve}, 0, 223.46, {{12, "Tea 5.37%"}, {211.46, "Expense 94.63%"}}},
        {"income without any category", {}, 1, 4200, {{4200, "Income 100.00%"}}},
        {"every amount in a category", {twelve}, 0, 12, {{12, "Tea 100.00%"}}},
    };
    for (const Case& c : cases) {
        const chart::PieData pie = stat_pie::buildCategoryPie(c.stats, c.side, c.total, {});
        QList<std::pair<double, QString>> got;
        for (const chart::PieSlice& s : pie.slices)
            got.append({s.size, s.label});
        // Sizes are compared exactly. That works for 223.46 - 12 because both it and 211.46 lie
        // between 128 and 256, where doubles are evenly spaced; other amounts may need a
        // tolerance.
        EXPECT_EQ(got, c.slices) << c.name;
    }

    MemberStat a, b;
    a.userid = "a";
    a.userName = "Ann";
    a.statSet.addPureSpend(40);
    b.userid = "b";
    b.userName = "Bob";
    const chart::PieData members = stat_pie::buildMemberPie({a, b}, 0, 40);
    // Bob has no spending, so he gets no slice.
    ASSERT_EQ(members.slices.size(), 1);
    EXPECT_EQ(members.slices[0].label, "Ann 100.00%");
    EXPECT_EQ(members.ringWidth, 30.0);
    EXPECT_FALSE(stat_pie::buildMemberPie({b}, 0, 0).ringWidth);

    // Hit test: the ring only, clockwise from the top.
    const QRectF box(0, 0, 240, 240);
    const QRectF circle = chart::pieCircle(box);
    // Both points lie just inside the outer edge, within the ring of 20. A little right of the top
    // is the start of the first slice, a little left of it the end of the last.
    EXPECT_EQ(chart::pieSliceAt(d, box, QPointF(circle.center().x() + 5, circle.top() + 5)), 0);
    EXPECT_EQ(chart::pieSliceAt(d, box, QPointF(circle.center().x() - 5, circle.top() + 5)), 2);
    // The centre is in the hole and the corner of the box outside the circle; neither hits a
    // slice.
    EXPECT_EQ(chart::pieSliceAt(d, box, circle.center()), -1);
    EXPECT_EQ(chart::pieSliceAt(d, box, QPointF(1, 1)), -1);

    // A ring of 30 on a circle of radius 35 (a narrow card) keeps a hole; a large circle keeps the
    // asked width; no width asked is a full disc.
    EXPECT_DOUBLE_EQ(chart::pieRing(members, 100), 30.0);
    // The ring is held to 60% of the radius, 35 * 0.6 = 21, which leaves a hole of radius 14.
    EXPECT_DOUBLE_EQ(chart::pieRing(members, 35), 21.0);
    EXPECT_DOUBLE_EQ(chart::pieRing(stat_pie::buildMemberPie({b}, 0, 0), 35), 35.0);
    const QRectF narrow(0, 0, 110, 110);
    EXPECT_EQ(chart::pieSliceAt(members, narrow, chart::pieCircle(narrow).center()), -1);
}

// Small slices side by side put their labels outside the ring; no label covers another, and each
// one shown lies in the chart. Where the room near a slice runs out, its label is left out.
TEST(StatPies, LabelsOfSmallAdjacentSlicesDoNotCoverOneAnother) {
    struct Case {
        const char* name;
        QList<double> sizes;
        QRectF bounds;
    };
    const QList<Case> cases = {
        {"two small after a large one", {9990, 4, 6}, {0, 0, 300, 220}},
        {"many small ones", {900, 3, 3, 3, 3, 3, 3, 3, 3}, {0, 0, 300, 220}},
        {"a narrow phone chart", {500, 1, 2, 2, 495}, {0, 0, 180, 180}},
    };
    for (const Case& c : cases) {
        chart::PieData d;
        d.ringWidth = 30;
        QList<QSizeF> sizes;
        for (int i = 0; i < c.sizes.size(); ++i) {
            d.slices << chart::PieSlice{i, c.sizes[i], 0xFF000000u, i % 2 ? "Reimb. Expenses" : "Fee 0.04%"};
            // Label sizes are given as fixed numbers, so the placement does not depend on the
            // fonts of the machine.
            sizes << QSizeF(i % 2 ? 90 : 60, 14);
        }
        const auto boxes = chart::pieLabelBoxes(d, c.bounds, sizes);
        // The result has one entry per slice in the same order; a label left out is an empty
        // entry, so indexes stay aligned.
        ASSERT_EQ(boxes.size(), c.sizes.size()) << c.name;
        EXPECT_TRUE(boxes[0]) << c.name << ": the large slice keeps its label";
        int shown = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            if (!boxes[i]) continue;
            ++shown;
            EXPECT_TRUE(c.bounds.contains(boxes[i]->box)) << c.name << " " << i;
            // Starting at the next index checks each pair once. Boxes that only touch along an
            // edge do not count as intersecting.
            for (int j = i + 1; j < boxes.size(); ++j)
                if (boxes[j])
                    EXPECT_FALSE(boxes[i]->box.intersects(boxes[j]->box)) << c.name << ": " << i << " and " << j;
        }
        // Without this floor, leaving out nearly all labels would pass. The first case has just
        // three slices, so there all of them must be shown.
        EXPECT_GE(shown, 3) << c.name;
    }
}

// A month's day labels name the local day of each column (every other day), through a change to and
// from daylight saving time.
TEST(StatBarCharts, DayLabelsOfAMonthAcrossADaylightSavingChange) {
    struct Case {
        const char* tz;
        int year, month;
    };
    // Berlin loses an hour on 29 March 2026; New York gains one on 2 November 2025. In the second
    // case steps of 24 hours from the 1st would put the third column at 23:00 on the 2nd and shift
    // its label.
    for (const Case& c : {Case{"Europe/Berlin", 2026, 3}, Case{"America/New_York", 2025, 11}}) {
        SCOPED_TRACE(c.tz);
        testenv::ScopedTz zone(c.tz);
        const DateFilter month = DateFilter::create(c.year, {.month = c.month});
        QList<std::shared_ptr<TimeGroupStat>> list;
        const QDate first(c.year, c.month, 1);
        for (QDate d = first; d.month() == c.month; d = d.addDays(1)) {
            auto r = std::make_shared<DayStat>();
            // Rows sit at the last second of their day, where an hour's error most easily pushes
            // them into the next one.
            r->time = date_utils::endOfDate(d);
            r->statSet = sums(d.day(), 0);
            list.append(r);
        }
        const TimeRows rows = list;
        const chart::BarChartData d = barChartData(buildDailyBar(month, nullptr, rows, -1));
        QStringList expected;
        // The expected labels come from calendar dates alone: odd days as two digits, even days
        // empty.
        for (QDate day = first; day.month() == c.month; day = day.addDays(1))
            expected << (day.day() % 2 == 1 ? QString::asprintf("%02d", day.day()) : QString());
        EXPECT_EQ(bottomTitles(d), expected);
    }
}
