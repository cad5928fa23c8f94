#pragma once

class QWidget;
class RangeBillListDay;
class RangeBillListMonth;

namespace daily_bar_chart_helper {
// The day chart of a calendar month in a box of ratio 1.7.
QWidget* buildDayBarChart(QWidget* context, int valueKind, int year, int month, const RangeBillListDay& list);
} // namespace daily_bar_chart_helper

namespace month_bar_chart_helper {
// The month chart of a year with its empty text; the caller gives it its ratio.
QWidget* buildMonthBarChart(QWidget* context, int valueKind, const RangeBillListMonth& list);
} // namespace month_bar_chart_helper
