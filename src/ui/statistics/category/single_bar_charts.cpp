/*
 * Wraps the data from single_bar_chart in chart widgets, the day chart inside a box of fixed ratio
 * and the month chart bare.
 */
#include "ui/statistics/category/single_bar_charts.h"

#include "ui/statistics/category/single_bar_chart_logic.h"
#include "ui/widget/chart/bar_chart_view.h"
#include "ui/widget/chart/chart_ratio_box.h"

namespace daily_bar_chart_helper {

QWidget* buildDayBarChart(QWidget*, int valueKind, int year, int month, const RangeBillListDay& list) {
    auto* view = new chart::BarChartView;
    view->setObjectName(QStringLiteral("singleDayBarChart"));
    view->setData(single_bar_chart::buildDayBarChart(valueKind, year, month, list));
    // No parent is passed on, so the caller owns the box until it places it in a layout.
    return new chart::ChartAspectBox(view, single_bar_chart::kDayChartRatio);
}

} // namespace daily_bar_chart_helper

namespace month_bar_chart_helper {

QWidget* buildMonthBarChart(QWidget*, int valueKind, const RangeBillListMonth& list) {
    auto* view = new chart::BarChartView;
    view->setObjectName(QStringLiteral("singleMonthBarChart"));
    view->setData(single_bar_chart::buildMonthBarChart(valueKind, list));
    // Returned without a ratio box, so its shape is up to the layout that receives it.
    return view;
}

} // namespace month_bar_chart_helper
