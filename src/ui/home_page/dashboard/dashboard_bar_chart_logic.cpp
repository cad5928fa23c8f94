/*
 * Reduces the home data to a small series and decides from it which bar chart the card draws.
 * seriesOf copies out the period, the day and month groups and whether there is any bill; chartFor
 * then turns the groups into statistics rows and picks kind, grain and bar sizes. A month period
 * uses day rows, a year period month rows, and all time uses months or years depending on how many
 * months occur. Splitting the two steps means that chartFor needs no bill list, just the series.
 */
#include "ui/home_page/dashboard/dashboard_bar_chart_logic.h"

#include "bean/billlist/bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/stat/stat_rows.h"
#include "utils/date_utils.h"

namespace dashboard_bar_chart_logic {

const ChartConfigs kDayConfigs{false, 1, 5, 1.5, 3.5};
const ChartConfigs kMonthConfigs{false, 3, 12, 3, 3.5};

// Fills in the title and date only; the caller copies the sums into statSet.
std::shared_ptr<MonthStat> monthRow(qint64 time) {
    auto m = std::make_shared<MonthStat>();
    const QDateTime dt = date_utils::fromSeconds(time);
    m->title = DateTimeExtension::formattedMonthShort(dt);
    m->year = dt.date().year();
    m->month = dt.date().month();
    return m;
}

} // namespace dashboard_bar_chart_logic

using namespace dashboard_bar_chart_logic;

namespace dashboard_bar {

HomeSeries seriesOf(const HomePageDataList& data) {
    HomeSeries s;
    s.period = data.dateFilter;
    if (!data.billList) return s;
    for (const BillListRow& row : data.billList->rows()) {
        if (row.bill) s.hasBills = true;
        // A dynamic_cast of a null group gives null, so rows without a group pass through both
        // tests unharmed.
        if (const auto* d = dynamic_cast<const BillGroupDay*>(row.group)) s.dayGroups.append({d->time, d->statSet});
        if (const auto* m = dynamic_cast<const BillGroupMonth*>(row.group)) s.monthGroups.append({m->time, m->statSet});
    }
    return s;
}

ChartConfigs yearConfigs(int n) {
    ChartConfigs c;
    // The steps fall at 13 and 31 rows: 12 years get a space of 3, 13 years a space of 2, and 31
    // years a space of 1 with bars half as wide.
    c.barSpace = n < 13 ? 3 : (n < 31 ? 2 : 1);
    c.barWidth = n < 31 ? 12 : 6;
    c.barRadius = n < 31 ? 3 : 1.5;
    c.aspectRatio = 3.5;
    return c;
}

CardChart chartFor(const HomeSeries& series) {
    CardChart out;
    if (!series.hasBills) return out;
    const DateFilter& p = series.period;
    QList<std::shared_ptr<TimeGroupStat>> rows;
    if (p.isMonthFilter()) {
        for (const GroupSums& g : series.dayGroups) {
            auto d = std::make_shared<DayStat>();
            d->time = g.time;
            d->statSet.copy(g.statSet);
            rows.append(d);
        }
        out.kind = ChartKind::Daily;
        out.grain = stat_chart::Grain::Day;
        out.configs = kDayConfigs;
    } else if (p.isYearFilter()) {
        for (const GroupSums& g : series.monthGroups) {
            auto m = monthRow(g.time);
            m->statSet.copy(g.statSet);
            rows.append(m);
        }
        out.kind = ChartKind::Monthly;
        out.grain = stat_chart::Grain::Month;
        out.configs = kMonthConfigs;
    } else if (p.isAll()) {
        QList<std::shared_ptr<TimeGroupStat>> years, months;
        // No month is -1, so the first group opens both a year and a month row before last() is
        // called on either list.
        int lastYear = -1, lastMonth = -1;
        for (const GroupSums& g : series.dayGroups) {
            const QDate d = date_utils::fromSeconds(g.time).date();
            // A new row starts when the year differs from that of the group before, so groups of
            // one year must be adjacent. Out of order, the same year would get several rows.
            if (d.year() != lastYear) {
                auto y = std::make_shared<YearStat>();
                y->title = DateTimeExtension::formattedYear(date_utils::fromSeconds(g.time));
                y->year = d.year();
                years.append(y);
            }
            years.last()->statSet.copy(g.statSet);
            // The year is compared too: March 2024 followed directly by March 2023 is a new month
            // although the number is the same.
            if (d.year() != lastYear || d.month() != lastMonth) months.append(monthRow(g.time));
            months.last()->statSet.copy(g.statSet);
            // Updated after both tests, because the month test still needs the previous year.
            lastYear = d.year();
            lastMonth = d.month();
        }
        out.kind = ChartKind::Yearly;
        // Up to 24 months that have a group are drawn singly; from the 25th on the chart changes
        // to years. The average row is added later and does not count here.
        if (months.size() < 25) {
            rows = months;
            out.grain = stat_chart::Grain::Month;
            out.configs = kMonthConfigs;
        } else {
            rows = years;
            out.grain = stat_chart::Grain::Year;
            out.configs = yearConfigs(int(years.size()));
        }
    } else {
        // Other filters, such as a date range, keep the kind None even when there are bills.
        return out;
    }
    if (out.grain == stat_chart::Grain::Month) {
        // The month chart reads rows as the statistics give them, closed by an average row; a
        // zero one lets a single month be drawn and counts as no bar.
        auto average = std::make_shared<MonthStat>();
        average->isAverage = true;
        rows.append(average);
    }
    out.rows = rows;
    return out;
}

} // namespace dashboard_bar
