/*
 * Declares the chart views of the statistics pages and the builders that make them from rows of
 * figures. The bar and line views each pair a stored model with the data drawn from it, and the
 * builders choose the model and the view for a day, month or year chart. The context argument is
 * not read by any of the builders.
 */
#pragma once

#include "logic/statistics/stat_chart_builder_logic.h"
#include "ui/widget/chart/bar_chart_view.h"
#include "ui/widget/chart/line_chart_view.h"

class BookConfig;

// The bar view of a statistics series; the touched group survives new data.
class StatBarChartView : public chart::BarChartView {
    Q_OBJECT
public:
    explicit StatBarChartView(stat_chart::BarModel model, QWidget* parent = nullptr);
    // Replaces the model and the drawn data together; calling setData directly would leave model()
    // out of date.
    void setModel(stat_chart::BarModel model);
    const stat_chart::BarModel& model() const { return _model; }

private:
    stat_chart::BarModel _model;
};

// The three subclasses add no behaviour. They give each period its own type and take over the base
// constructors.
class DailyChartBarWrapper : public StatBarChartView {
    Q_OBJECT
public:
    using StatBarChartView::StatBarChartView;
};
class MonthChartBarWidget : public StatBarChartView {
    Q_OBJECT
public:
    using StatBarChartView::StatBarChartView;
};
class YearChartBarWidget : public StatBarChartView {
    Q_OBJECT
public:
    using StatBarChartView::StatBarChartView;
};

// The line counterpart of StatBarChartView, used for both the daily and the monthly lines.
class StatLineChartView : public chart::LineChartView {
    Q_OBJECT
public:
    explicit StatLineChartView(stat_chart::LineModel model, QWidget* parent = nullptr);
    void setModel(stat_chart::LineModel model);

private:
    stat_chart::LineModel _model;
};

// The builders hand back the chart in its aspect-ratio box, or an empty box when there is no
// chart to draw.
struct DailyChartBuilderBar {
    // A chartRatio of 0 or less means that no ratio is given.
    static QWidget* buildDailyChart(QWidget* context, const DateFilter& filter, const BookConfig* config,
                                    const stat_chart::TimeRows& days, int series, double chartRatio = 0,
                                    const std::optional<ChartConfigs>& configs = std::nullopt);
};
struct MonthChartBuilderBar {
    static QWidget* buildChart(QWidget* context, const DateFilter& filter, const stat_chart::TimeRows& months,
                               int series, const std::optional<ChartConfigs>& configs = std::nullopt);
};
struct YearChartBuilderBar {
    static QWidget* buildChart(QWidget* context, const stat_chart::TimeRows& years, int series,
                               const std::optional<ChartConfigs>& configs = std::nullopt);
};
struct DailyChartBuilderLine {
    // Passed on to the line model. The default is twice that of the month chart, 1 against 0.5.
    double lineWidth = 1;
    QWidget* buildDailyChart(QWidget* context, const DateFilter& filter, const BookConfig* config,
                             const stat_chart::TimeRows& days, int series) const;
};
struct MonthChartBuilderLine {
    double lineWidth = 0.5;
    QWidget* buildChart(QWidget* context, const DateFilter& filter, const stat_chart::TimeRows& months,
                        int series) const;
};

// The chart view inside a box built above, or null.
chart::ChartViewBase* chartViewIn(QWidget* box);
