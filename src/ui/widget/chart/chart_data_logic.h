#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <functional>
#include <optional>

// What a bar or line chart draws, without any widget: groups of rods or lines of points, the
// axis titles, grid, borders, value range and tooltips. Colours are named by kind and resolved
// by the view when it paints, so they follow the theme and the money-colour switch.
namespace chart {

struct ChartColor {
    enum class Kind { None, Bill, Hint, BodyLarge, Fixed };
    Kind kind = Kind::None; // None: transparent
    int billType = 0;
    bool dark = false; // the dark variant of a bill colour (a touched rod)
    double opacity = 1;
    QRgb fixed = 0;

    static ChartColor bill(int type, bool dark = false) { return {Kind::Bill, type, dark, 1, 0}; }
    static ChartColor hint(double opacity = 1) { return {Kind::Hint, 0, false, opacity, 0}; }
    static ChartColor bodyLarge() { return {Kind::BodyLarge, 0, false, 1, 0}; }
    static ChartColor rgb(QRgb c) { return {Kind::Fixed, 0, false, 1, c}; }
    bool operator==(const ChartColor&) const = default;
};

// Which corners of a rod are rounded.
struct BarCorners {
    double radius = 2;
    bool top = true; // the top corners; else the bottom ones
    bool operator==(const BarCorners&) const = default;
};

struct BarRod {
    double value = 0;        // the rod's own value
    double touchedValue = 0; // the height drawn while its group is touched
    double width = 6;
    BarCorners corners;
    ChartColor color;
    ChartColor touchedColor;
    // The background rod behind it, from 0 to backgroundTo; hidden ones draw nothing and do not
    // widen the value range.
    bool backgroundShown = false;
    bool backgroundHidden = false;
    double backgroundTo = 0;
    ChartColor backgroundColor;
};

struct BarGroup {
    double x = 0;
    QList<BarRod> rods;
    double rodSpace = 2;
};

enum class GroupSpacing { Evenly, Around };

struct SideTitles {
    bool show = false;
    double reserved = 0;
    std::optional<double> interval; // none: the chart's own spacing
    bool includeEnds = false;       // the minimum and maximum get a title too
    double space = 0;               // from the axis
    double fontSize = 10;
    ChartColor color = ChartColor::hint();
    bool alignEnd = false;
    // Text at a position (an axis value, or for bottom titles a group or point index).
    std::function<QString(double value, int index)> text;
};

struct GridLines {
    bool horizontal = false;
    std::optional<double> interval; // none: the chart's own spacing
    ChartColor color = ChartColor::hint(0.4);
    double width = 0.4;
};

struct Borders {
    bool left = false, top = false, right = false, bottom = false;
    ChartColor color = ChartColor::hint(0.4);
    double width = 0.4;
};

// The box of a tooltip; its colours are the ChartTooltip roles.
struct TooltipStyle {
    double fontSize = 12;
    double padH = 8, padV = 4;
    double margin = 24; // above the rod or point
    double radius = 0;
    double maxWidth = 0; // 0: as wide as the text
};

// Always-shown labels above bars (the single-item month chart).
struct ValueLabels {
    bool show = false;
    double fontSize = 10;
    double gap = 2;
    std::function<QString(int group, int rod)> text;
    std::function<ChartColor(int group, int rod)> color;
};

struct BarChartData {
    QList<BarGroup> groups;
    GroupSpacing spacing = GroupSpacing::Around;
    double minY = 0, maxY = 0; // the value range; maxY from the rods when autoMaxY
    bool autoMaxY = false;
    SideTitles left, bottom, top, right;
    double bottomNameSpace = 0;
    GridLines grid;
    Borders border;
    TooltipStyle tooltip;
    std::function<QString(int group)> tooltipText; // empty text: no tooltip
    ValueLabels labels;
    QString emptyText; // drawn centred over the chart when not empty
    int animationMs = 150;
};

struct LinePoint {
    double x = 0, y = 0;
};

struct LineSeries {
    QList<LinePoint> points;
    ChartColor color;
    double width = 1;
    double smoothness = 0.28;
    bool preventOvershoot = true;
    double areaOpacity = 0.2;  // 0: no area
    bool areaGradient = false; // the area fades from areaOpacity at the line to nothing at the bottom
    double dotRadius = 2;      // 0: no dots
};

struct TouchedSpot {
    int line = 0;
    int index = 0;
    LinePoint point;
};

struct LineChartData {
    QList<LineSeries> lines;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    SideTitles left, bottom, top, right;
    GridLines grid;
    Borders border;
    TooltipStyle tooltip;
    std::function<QString(const QList<TouchedSpot>&)> tooltipText;
    double touchDistance = 10;    // pixels, by horizontal distance
    double indicatorWidth = 2;    // the touched point's vertical line
    double indicatorRadius = 4;   // and its dot
    bool dashedIndicator = false; // the touched point's line dashed, across the whole plot height
    int animationMs = 150;
};

// ---- geometry shared by painting and hit tests

// The drawing area inside the reserved title strips.
QRectF plotArea(const QRectF& bounds, const SideTitles& left, const SideTitles& top, const SideTitles& right,
                const SideTitles& bottom);
// The value range a bar chart draws with the given touched group (autoMaxY takes the drawn rods).
std::pair<double, double> barRange(const BarChartData& d, int touched);
// Pixel y of a value.
double yOf(double value, double minY, double maxY, const QRectF& plot);
// Total width of a group's rods and spaces.
double groupWidth(const BarGroup& g);
// The factor rod widths and spaces are drawn at: 1, or less when the groups would not fit.
double rodScale(const BarChartData& d, const QRectF& plot);
// Centre x of each group.
QList<double> groupCentres(const BarChartData& d, const QRectF& plot);
// The group whose slot holds x (slots split the gaps between neighbours), else -1.
int barGroupAt(const BarChartData& d, const QRectF& plot, double x);
// Pixel x of a line point's x value.
double xOf(double x, const LineChartData& d, const QRectF& plot);
// Index of the point nearest to x by horizontal distance within touchDistance, else -1.
int linePointAt(const LineChartData& d, const QRectF& plot, double x);
// The touched points at that index, one per line that has it.
QList<TouchedSpot> spotsAt(const LineChartData& d, int index);
// Axis positions from min to max at the interval (both ends when includeEnds), or about
// five positions when no interval is given.
QList<double> axisValues(double minY, double maxY, const std::optional<double>& interval, bool includeEnds);
// Control points of a smooth curve through the points (cubic segments, overshoot kept inside
// each segment's value range when asked).
struct CurveSegment {
    QPointF from, c1, c2, to;
};
QList<CurveSegment> curveThrough(const QList<QPointF>& pts, double smoothness, bool preventOvershoot);

} // namespace chart
