/*
 * Gives the statistics charts one shared look by filling the chart structures with fixed sizes and
 * the caller's colours, interval and line width. The line tooltip is built on the bar tooltip and
 * then adjusted.
 */
#include "logic/statistics/line_chart_helper_logic.h"

#include "utils/zv_money_formatter.h"

#include <algorithm>

namespace line_chart_helper {

chart::SideTitles buildLeftChartTitle(const chart::ChartColor& color, std::optional<double> interval) {
    chart::SideTitles t;
    t.show = true;
    t.reserved = 45;
    t.includeEnds = true;
    // Without an interval the labels below stay blank, so 0 ends up the same as none.
    if (interval && *interval == 0) interval.reset();
    t.interval = interval;
    t.color = color;
    t.fontSize = 10;
    t.space = 4;
    t.alignEnd = true;
    const bool labelled = interval.has_value();
    // Copies the flag, since the callback outlives this function.
    t.text = [labelled](double value, int) {
        if (!labelled || value == 0) return QString();
        return date_utils::formatChartValue(value, {.withSign = false});
    };
    return t;
}

chart::TooltipStyle buildBarTouchData() {
    chart::TooltipStyle s;
    s.padH = 8;
    s.padV = 4;
    s.margin = 24;
    return s;
}

std::pair<double, double> defaultTouchedIndicators(double lineWidth) {
    // The floors keep thin lines touchable: width 0.5 gives 2 and 4, width 2 gives 4 and 8.
    return {std::max(2 * lineWidth, 2.0), std::max(4 * lineWidth, 4.0)};
}

void buildLineTouchData(chart::LineChartData& data, double lineWidth) {
    // Replaces the whole tooltip, so the line chart's own values must follow it.
    data.tooltip = buildBarTouchData();
    data.tooltip.radius = 4;
    data.tooltip.maxWidth = 120;
    data.touchDistance = 10;
    const auto [width, radius] = defaultTouchedIndicators(lineWidth);
    data.indicatorWidth = width;
    data.indicatorRadius = radius;
}

QList<chart::LineSeries> buildLineBarDataList(const QList<QList<chart::LinePoint>>& lines,
                                              const QList<chart::ChartColor>& colours, double lineWidth) {
    QList<chart::LineSeries> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        chart::LineSeries s;
        s.points = lines[i];
        // A line beyond the end of the colour list gets a default colour instead of an
        // out-of-range read.
        s.color = colours.value(i);
        s.width = lineWidth;
        s.smoothness = 0.28;
        s.preventOvershoot = true;
        s.areaOpacity = 0.2;
        s.dotRadius = lineWidth + 1;
        out.append(s);
    }
    return out;
}

} // namespace line_chart_helper
