/*
 * Turns an asset's month snapshots or a list of balance sheets into the data of a line chart. Both
 * chart functions reduce their input to time and value pairs, oldest first, and pass them to
 * build, which sets up the axes, the month labels and the tooltip. Points stand at their index and
 * not at their time, so the label and tooltip callbacks look the month up by index in their own
 * copies of the lists. What differs between the two charts is passed to build or set on its
 * result.
 */
#include "assetrecord/assetline/card/asset_record_chart_logic.h"

#include "assetrecord/data/asset_record_format_logic.h"
#include "generated/s.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace asset_record_chart_impl {

struct Point {
    // In seconds; used for the month texts, while the x position is the index.
    qint64 time;
    double value;
};

// Bounds rounded outward to round numbers.
std::pair<double, double> niceRange(double lo, double hi) {
    // A flat line has no span, and the logarithm below needs one above zero. A constant 500 is
    // widened to 450 and 550, a constant 0 to -1 and 1.
    if (lo == hi) {
        const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double span = hi - lo;
    // The power of ten at or below a quarter of the span. For 120 to 980 the span is 860, a
    // quarter is 215 and the step 100, so the bounds become 100 and 1000.
    const double step = std::pow(10, std::floor(std::log10(span / 4)));
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

chart::LineChartData build(const QList<Point>& points, const QString& series, chart::ChartColor color, double width,
                           double dot, bool nice) {
    chart::LineChartData d;
    chart::LineSeries line;
    // Starts with the bounds crossed, so the first value replaces both.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int i = 0; i < points.size(); ++i) {
        line.points.append({double(i), points[i].value});
        lo = std::min(lo, points[i].value);
        hi = std::max(hi, points[i].value);
    }
    // Without points the crossed limits would otherwise reach the range computation.
    if (points.isEmpty()) lo = hi = 0;
    line.color = color;
    line.width = width;
    line.dotRadius = dot / 2;
    line.areaOpacity = 0;
    d.lines = {line};
    d.minX = 0;
    d.maxX = std::max(0, int(points.size()) - 1);
    if (nice) {
        std::tie(d.minY, d.maxY) = niceRange(lo, hi);
    } else {
        // Pads by 8% of the span on both sides: 0 to 1000 becomes -80 to 1080. A flat line gets
        // 10% of its value but at least 1, so the axis keeps a height.
        const double pad = hi == lo ? std::max(1.0, std::fabs(hi) * 0.1) : (hi - lo) * 0.08;
        d.minY = lo - pad;
        d.maxY = hi + pad;
    }
    d.left.show = true;
    d.left.reserved = 48;
    d.left.includeEnds = false;
    d.left.alignEnd = true;
    d.left.space = 4;
    d.left.text = [](double value, int) { return ::beautyValue(value); };
    const QList<int> ticks = asset_record_chart::tickPositions(int(points.size()));
    QList<qint64> times;
    for (const Point& p : points)
        times << p.time;
    d.bottom.show = true;
    d.bottom.reserved = 22;
    d.bottom.interval = 1;
    // Asked for each step of 1, but gives text just for the chosen ticks. The lists are captured
    // by value because the callback outlives this function.
    d.bottom.text = [ticks, times](double, int index) {
        if (!ticks.contains(index) || index < 0 || index >= times.size()) return QString();
        return asset_record_format::monthSlash(times[index]);
    };
    d.grid.horizontal = true;
    d.border.bottom = true;
    d.tooltip.radius = 4;
    d.tooltipText = [times, points, series](const QList<chart::TouchedSpot>& spots) {
        if (spots.isEmpty()) return QString();
        // The chart has a single line, so the first touched spot is enough to find the month.
        const int i = spots.first().index;
        if (i < 0 || i >= points.size()) return QString();
        return asset_record_format::monthSlash(times[i]) + QLatin1Char('\n') + series + QStringLiteral(": ") +
               date_utils::formatMoney(points[i].value);
    };
    return d;
}

} // namespace asset_record_chart_impl

using namespace asset_record_chart_impl;

namespace asset_record_chart {

QList<int> tickPositions(int count) {
    QList<int> out;
    if (count <= 0) return out;
    out << 0;
    // Six points give 0, 2 and 5. Two points would put the middle at 0 again, so it is left out
    // and the result is 0 and 1.
    if (count % 2 == 0 && count / 2 - 1 > 0) out << count / 2 - 1;
    if (count - 1 > 0) out << count - 1;
    return out;
}

double pointSize(int count) {
    if (count <= 29) return 5;
    if (count <= 49) return 4;
    return 3;
}

double trendValue(const BalanceSheet& sheet, int mode) {
    switch (mode) {
    case 1: return sheet.totalAsset;
    case 2: return sheet.getTotalBalance();
    case 3: return sheet.totalLiability;
    default: return 0;
    }
}

QString trendSeriesName(int mode) {
    const S& s = S::of();
    switch (mode) {
    case 1: return s.balance_sheet_asset();
    case 2: return s.balance_sheet_balance();
    case 3: return s.balance_sheet_liability();
    default: return {};
    }
}

QRgb trendColor(int mode) {
    return mode == 3 ? asset_record_format::kLiabilityOrange : asset_record_format::kAssetBlue;
}

chart::LineChartData assetLineChart(const QList<SnapshotPtr>& line) {
    QList<Point> points;
    for (const SnapshotPtr& s : line)
        points.append({s->time, s->getDisplayValue()});
    // Dots and line shrink together: 30 points give a dot size of 4, hence a radius of 2 and a
    // line width of 4/3.
    const double d = pointSize(int(points.size()));
    chart::LineChartData data =
        build(points, S::of().yue(), chart::ChartColor::rgb(asset_record_format::kAssetBlue), d / 3, d, true);
    return data;
}

chart::LineChartData trendChart(const QList<SheetPtr>& newestFirst, int mode) {
    QList<Point> points;
    // Walks the list backwards, as build draws the points from left to right in the order given.
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        points.append({(*it)->timeInSec, trendValue(**it, mode)});
    chart::LineChartData data =
        build(points, trendSeriesName(mode), chart::ChartColor::rgb(trendColor(mode)), 1.8, 6, false);
    // The fill is set here because build leaves the area at opacity 0. It makes one line even
    // without points, so first() has an element.
    data.lines.first().areaOpacity = 208.0 / 255.0;
    data.lines.first().areaGradient = true;
    data.dashedIndicator = true;
    data.indicatorWidth = 1;
    return data;
}

} // namespace asset_record_chart
