/*
 * Turns the grouped totals of a bill list into data for a bar chart, without creating a widget.
 * Both builders first collect one value per day or month number, let fillGroups() make a rod for
 * each number including the missing ones, and then add axes, labels and headroom. fillGroups()
 * leaves the plain maximum in maxY, and the builders read it from there before raising it. The
 * text callbacks carry copies of what they need, because they run after the builder has returned.
 */
#include "ui/statistics/category/single_bar_chart_logic.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_group.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/statistics/chart_helper_logic.h"
#include "logic/statistics/line_chart_helper_logic.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QMap>

namespace single_bar_chart_logic {

double valueOf(const StatSet& s, int kind) { return kind == 0 ? s.totalSpend() : s.totalIncome(); }

// Builds one rod per key from 1 to count: the group's value, or a faint full column.
void fillGroups(chart::BarChartData& d, const QMap<int, double>& values, int count, int kind, double width) {
    // The maximum starts at 0, so negative values never lower it: -50 and 20 give 20. any is kept
    // apart from it, so a chart with only negative values does not count as empty.
    double maximum = 0;
    bool any = false;
    for (double v : values) {
        maximum = std::max(maximum, v);
        any = any || v != 0;
    }
    // A scale of zero height would leave no room for the faint columns and give the day chart an
    // axis interval of 0. With 1000 that chart gets an interval of 250 and a top of 1250.
    if (maximum <= 0) maximum = 1000;
    for (int key = 1; key <= count; ++key) {
        chart::BarGroup g;
        g.x = key;
        chart::BarRod r;
        r.value = r.touchedValue = values.value(key, 0);
        r.width = width;
        r.corners = ChartHelper::getBarBorderRadius();
        r.color = r.touchedColor = chart::ChartColor::bill(kind == 0 ? 0 : 1);
        // The test is for the key, not the value. A day whose bills add up to 0 has a key and gets
        // no faint column, while a day without a group does.
        if (!values.contains(key)) {
            r.backgroundShown = true;
            r.backgroundTo = maximum;
            r.backgroundColor = chart::ChartColor::hint(0.05);
        }
        g.rods.append(r);
        d.groups.append(g);
    }
    d.spacing = chart::GroupSpacing::Around;
    d.minY = 0;
    d.maxY = maximum;
    if (!any) d.emptyText = S::of().no_bill_data_spend_income();
}

} // namespace single_bar_chart_logic

using namespace single_bar_chart_logic;

namespace single_bar_chart {

QString dayTooltip(int year, int month, int day, int valueKind, double value) {
    // The year is written as it is, while month and day go through twoDigits() so that the dates
    // line up.
    const QString date = QString::number(year) + QLatin1Char('-') + date_utils::twoDigits(month) + QLatin1Char('-') +
                         date_utils::twoDigits(day);
    const QString label = valueKind == 0 ? S::of().spend() : valueKind == 1 ? S::of().income() : S::of().balance();
    return ComposedTexts::chartTooltip(date, {{label, date_utils::formatMoney(value)}});
}

chart::BarChartData buildDayBarChart(int valueKind, int year, int month, const RangeBillListDay& list) {
    QMap<int, double> values;
    // Rows that hold something other than a day group fail the cast and are skipped. The key is
    // only the day of the month, so the list must cover a single month: the same day of two months
    // would share a key and the later row would win.
    for (const BillListRow& row : list.rows()) {
        if (const auto* g = dynamic_cast<const BillGroupDay*>(row.group))
            values.insert(date_utils::fromSeconds(g->time).date().day(), valueOf(g->statSet, valueKind));
    }
    const int days = date_utils::getLastDateOfMonth(year, month);
    chart::BarChartData d;
    fillGroups(d, values, days, valueKind, 6);
    // The maximum is saved before the headroom is added, so the interval stays a quarter of the
    // data's range. A maximum of 200 gives a top of 250 and steps of 50.
    const double maximum = d.maxY;
    d.maxY = maximum + maximum / 4;
    d.left.show = true;
    d.left.reserved = 40;
    d.left.interval = maximum / 4;
    d.left.fontSize = 10;
    d.left.color = chart::ChartColor::hint();
    d.left.alignEnd = true;
    d.left.space = 4;
    d.left.text = [](double v, int) { return date_utils::formatChartValue(v); };
    d.bottom.show = true;
    d.bottom.reserved = 22;
    d.bottom.fontSize = 10;
    d.bottom.space = 6;
    d.bottom.text = [days](double, int index) {
        // Only the first, middle and last day are labelled to keep the axis readable. With 31 days
        // these are 1, 15 and 31, with 28 days 1, 14 and 28; the other days return an empty text.
        const int day = index + 1;
        return day == 1 || day == days / 2 || day == days ? date_utils::twoDigits(day) : QString();
    };
    d.border.bottom = d.border.left = true;
    d.border.color = chart::ChartColor::hint(0.4);
    d.border.width = 0.5;
    d.tooltip = line_chart_helper::buildBarTouchData();
    // The callback needs its own copy, as d is handed to the caller. QList shares its data, so the
    // copy costs little.
    const QList<chart::BarGroup> groups = d.groups;
    d.tooltipText = [groups, year, month, valueKind](int group) {
        if (group < 0 || group >= groups.size()) return QString();
        // Group 0 is day 1, hence the + 1. fillGroups() puts one rod in each group, so first() has
        // an element to read.
        return dayTooltip(year, month, group + 1, valueKind, groups[group].rods.first().value);
    };
    return d;
}

chart::BarChartData buildMonthBarChart(int valueKind, const RangeBillListMonth& list) {
    QMap<int, double> values;
    // As in the day chart, a later row replaces an earlier one with the same key, so the list must
    // stay within one year.
    for (const BillListRow& row : list.rows()) {
        if (const auto* g = dynamic_cast<const BillGroupMonth*>(row.group))
            values.insert(date_utils::fromSeconds(g->time).date().month(), valueOf(g->statSet, valueKind));
    }
    chart::BarChartData d;
    fillGroups(d, values, 12, valueKind, 16);
    const double maximum = d.maxY;
    // A fifth is added on top here, so a maximum of 500 gives 600. This chart shows no left axis
    // and writes the amounts as labels instead.
    d.maxY = maximum + maximum / 5;
    d.bottom.show = true;
    d.bottom.reserved = 22;
    d.bottom.fontSize = 12;
    d.bottom.space = 6;
    d.bottom.text = [](double, int index) { return ComposedTexts::monthNumber(QString::number(index + 1)); };
    d.border.bottom = true;
    d.border.color = chart::ChartColor::hint(0.5);
    d.border.width = 0.5;
    d.labels.show = true;
    d.labels.fontSize = 10;
    d.labels.gap = 2;
    const QList<chart::BarGroup> groups = d.groups;
    d.labels.text = [groups](int group, int) {
        // value() returns a default-built entry for an index out of range, where operator[] would
        // assert or read past the end.
        const double v = groups.value(group).rods.value(0).value;
        return v > 0 ? date_utils::formatChartValue(v) : QString();
    };
    // Folded to 0 or 1 in the same way as in fillGroups(), so a label has the colour of its rod.
    const int kind = valueKind == 0 ? 0 : 1;
    d.labels.color = [kind](int, int) { return chart::ChartColor::bill(kind); };
    return d;
}

} // namespace single_bar_chart
