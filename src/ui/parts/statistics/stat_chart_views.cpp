/*
 * Puts statistics models on screen as chart widgets. A builder asks stat_chart for a model, gives
 * it to a view, and wraps the view in a ChartAspectBox that controls its proportions. The views
 * keep their model and convert it to chart data whenever a new one is set. Callers hold the outer
 * box as a plain QWidget and reach the chart through chartViewIn.
 */
#include "ui/parts/statistics/stat_chart_views.h"

#include "ui/widget/chart/chart_ratio_box.h"

#include <QtWidgets/QWidget>

namespace stat_chart_views {

// A widget fixed at 0 by 0 takes no room in a layout. It is not a ChartAspectBox, so chartViewIn
// gives null for it.
QWidget* emptyBox() {
    auto* w = new QWidget;
    w->setFixedSize(0, 0);
    return w;
}

} // namespace stat_chart_views

using stat_chart_views::emptyBox;

StatBarChartView::StatBarChartView(stat_chart::BarModel model, QWidget* parent) : chart::BarChartView(parent) {
    // Going through setModel keeps the stored model and the drawn data in step from the start.
    setModel(std::move(model));
}

void StatBarChartView::setModel(stat_chart::BarModel model) {
    _model = std::move(model);
    // The data is made from _model, since the parameter has already been moved from.
    setData(stat_chart::barChartData(_model));
}

StatLineChartView::StatLineChartView(stat_chart::LineModel model, QWidget* parent) : chart::LineChartView(parent) {
    setModel(std::move(model));
}

void StatLineChartView::setModel(stat_chart::LineModel model) {
    _model = std::move(model);
    setData(stat_chart::lineChartData(_model));
}

QWidget* DailyChartBuilderBar::buildDailyChart(QWidget*, const DateFilter& filter, const BookConfig* config,
                                               const stat_chart::TimeRows& days, int series, double chartRatio,
                                               const std::optional<ChartConfigs>& configs) {
    auto* view = new DailyChartBarWrapper(stat_chart::buildDailyBar(filter, config, days, series, chartRatio, configs));
    view->setObjectName(QStringLiteral("dailyBarChart"));
    // A negative ratio is turned into 0, the value for "no ratio given": 1.5 stays 1.5, -1 becomes
    // 0. The margins are left, top, right, bottom, so the 24 is on the right.
    return new chart::ChartAspectBox(view, chartRatio > 0 ? chartRatio : 0, QMargins(0, 0, 24, 0));
}

QWidget* MonthChartBuilderBar::buildChart(QWidget*, const DateFilter& filter, const stat_chart::TimeRows& months,
                                          int series, const std::optional<ChartConfigs>& configs) {
    stat_chart::BarModel m = stat_chart::buildMonthBar(filter, months, series, configs);
    if (m.empty) return emptyBox();
    // The ratio is read before the model is moved into the view; the box needs it afterwards.
    const double ratio = m.aspectRatio;
    auto* view = new MonthChartBarWidget(std::move(m));
    view->setObjectName(QStringLiteral("monthBarChart"));
    return new chart::ChartAspectBox(view, ratio);
}

QWidget* YearChartBuilderBar::buildChart(QWidget*, const stat_chart::TimeRows& years, int series,
                                         const std::optional<ChartConfigs>& configs) {
    stat_chart::BarModel m = stat_chart::buildYearBar(years, series, configs);
    if (m.empty) return emptyBox();
    // Copied out before the move, as for the month chart.
    const double ratio = m.aspectRatio;
    auto* view = new YearChartBarWidget(std::move(m));
    view->setObjectName(QStringLiteral("yearBarChart"));
    return new chart::ChartAspectBox(view, ratio);
}

QWidget* DailyChartBuilderLine::buildDailyChart(QWidget*, const DateFilter& filter, const BookConfig* config,
                                                const stat_chart::TimeRows& days, int series) const {
    // lineWidth is the builder's own field, so set it before this call; a later change does not
    // reach a chart already built.
    stat_chart::LineModel m = stat_chart::buildDailyLine(filter, config, days, series, lineWidth);
    if (m.empty) return emptyBox();
    auto* view = new StatLineChartView(std::move(m));
    view->setObjectName(QStringLiteral("dailyLineChart"));
    // The same right margin as the daily bar chart, with no ratio of its own.
    return new chart::ChartAspectBox(view, 0, QMargins(0, 0, 24, 0));
}

QWidget* MonthChartBuilderLine::buildChart(QWidget*, const DateFilter& filter, const stat_chart::TimeRows& months,
                                           int series) const {
    stat_chart::LineModel m = stat_chart::buildMonthLine(filter, months, series, lineWidth);
    if (m.empty) return emptyBox();
    auto* view = new StatLineChartView(std::move(m));
    view->setObjectName(QStringLiteral("monthLineChart"));
    return new chart::ChartAspectBox(view, 0);
}

// Both casts give null on a mismatch, so a null box, an empty box or a box around another kind of
// widget all end in null.
chart::ChartViewBase* chartViewIn(QWidget* box) {
    auto* b = qobject_cast<chart::ChartAspectBox*>(box);
    return b ? qobject_cast<chart::ChartViewBase*>(b->child()) : nullptr;
}
