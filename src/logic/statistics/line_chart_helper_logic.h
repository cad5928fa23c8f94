#pragma once

#include "ui/widget/chart/chart_data_logic.h"

#include <optional>

// The left axis, tooltip boxes, line style and touch indicators every statistics chart shares.
namespace line_chart_helper {

// 45 reserved, both ends included; an interval of 0 counts as none; a position other than 0 gets
// the axis value (no sign) only when an interval is given.
chart::SideTitles buildLeftChartTitle(const chart::ChartColor& color, std::optional<double> interval);
// The tooltip box of a bar chart: 0xFF21263F, 8 by 4 inside, 24 above the rod.
chart::TooltipStyle buildBarTouchData();
// The tooltip box of a line chart (radius 4, at most 120 wide) and its touch indicators.
void buildLineTouchData(chart::LineChartData& data, double lineWidth);
// The touched point's vertical line width and dot radius for a line width.
std::pair<double, double> defaultTouchedIndicators(double lineWidth);
// One curved line per point list, smoothness 0.28 without overshoot, area at 20 %, dots of
// radius width + 1.
QList<chart::LineSeries> buildLineBarDataList(const QList<QList<chart::LinePoint>>& lines,
                                              const QList<chart::ChartColor>& colours, double lineWidth);

} // namespace line_chart_helper
