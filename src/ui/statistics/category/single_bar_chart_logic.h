#pragma once

#include "ui/widget/chart/chart_data_logic.h"

class RangeBillListDay;
class RangeBillListMonth;

// The time bar charts of one category, tag, member or asset: one value kind (0 expense, else
// income) per day of a month or per month of a year, faint columns where no bills are, and an
// empty text when every value is 0.
namespace single_bar_chart {

chart::BarChartData buildDayBarChart(int valueKind, int year, int month, const RangeBillListDay& list);
chart::BarChartData buildMonthBarChart(int valueKind, const RangeBillListMonth& list);
// The day chart's tooltip: the date, then the value kind's label and amount.
QString dayTooltip(int year, int month, int day, int valueKind, double value);

constexpr double kDayChartRatio = 1.7;

} // namespace single_bar_chart
