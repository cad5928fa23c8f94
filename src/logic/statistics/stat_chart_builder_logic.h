#pragma once

#include "bean/filter/date_filter.h"
#include "bean/stat/stat_rows.h"
#include "ui/widget/chart/chart_data_logic.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

class BookConfig;

// Optional settings of a compact bar chart (the dashboard's).
struct ChartConfigs {
    bool showLeftAxis = false;
    double barSpace = 2;
    double barWidth = 6;
    double barRadius = 2;
    double aspectRatio = 3.5;
};

// The statistics charts of a time series: values per series code (0 expense, 1 income, -1 both,
// -2 balance), extremes, step, interval, groups, colours and tooltips.
namespace stat_chart {

enum class Grain { Day, Month, Year };
using TimeRows = std::optional<QList<std::shared_ptr<TimeGroupStat>>>;

// Expense, income, balance, or both (expense first).
QList<double> seriesValues(const StatSet& set, int series);
// Bill types of the rod colours of a series.
QList<int> seriesColourTypes(int series, Grain grain);

struct BarModel {
    Grain grain = Grain::Day;
    bool empty = false; // no chart at all
    int step = 0;
    double maximum = 0; // the axis maximum, step included
    double minimum = 0;
    double interval = 0;
    QList<QList<chart::LinePoint>> points; // one list per group, one point per rod
    QList<std::pair<int, int>> yearMonth;  // month groups: the year and month of each
    QList<int> colourTypes;
    int series = 0;
    DateFilter filter;
    std::optional<ChartConfigs> configs;
    double aspectRatio = 0; // 0: the window's default
};

BarModel buildDailyBar(const DateFilter& filter, const BookConfig* config, const TimeRows& days, int series,
                       double chartRatio = 0, const std::optional<ChartConfigs>& configs = std::nullopt);
BarModel buildMonthBar(const DateFilter& filter, const TimeRows& months, int series,
                       const std::optional<ChartConfigs>& configs = std::nullopt);
BarModel buildYearBar(const TimeRows& years, int series, const std::optional<ChartConfigs>& configs = std::nullopt);

// The drawing of a model: rods (touched colour and raise), background rods, titles, grid.
chart::BarChartData barChartData(const BarModel& m);
// The tooltip of a group, amounts from the points (never the raised heights).
QString barTooltip(const BarModel& m, int group);
// The title line of a group's tooltip.
QString barTooltipTitle(const BarModel& m, int group);

struct LineModel {
    Grain grain = Grain::Day;
    bool empty = false;
    double lineWidth = 1;
    double maximum = 0, minimum = 0, interval = 0;
    QList<QList<chart::LinePoint>> lines;
    QList<int> colourTypes;
    int series = 0;
    DateFilter filter;
};

LineModel buildDailyLine(const DateFilter& filter, const BookConfig* config, const TimeRows& days, int series,
                         double lineWidth = 1);
LineModel buildMonthLine(const DateFilter& filter, const TimeRows& months, int series, double lineWidth = 0.5);
chart::LineChartData lineChartData(const LineModel& m);
QString lineTooltip(const LineModel& m, const QList<chart::TouchedSpot>& spots);

// The body lines of a tooltip for one group's values.
QList<std::pair<QString, QString>> tooltipLines(int series, const QList<double>& values);

} // namespace stat_chart
