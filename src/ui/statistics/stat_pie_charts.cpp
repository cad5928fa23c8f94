/*
 * Turns statistics rows into pie widgets: stat_pie computes the slices, a new chart view takes
 * them, and the view is returned inside an aspect box that has no parent yet, so the caller has to
 * place it.
 */
#include "ui/statistics/stat_pie_charts.h"

#include "responsive/responsive.h"
#include "ui/statistics/stat_pie_logic.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/chart/pie_chart_view.h"

QWidget* CategoryPieChartWrapperState::buildCategoryPieChart(QWidget* context, const QList<CategoryStat>& stats,
                                                             int side, double total, const Options& o) {
    auto* view = new chart::PieChartView;
    view->setObjectName(QStringLiteral("categoryPie"));
    // A null context counts as not mobile and is never passed to the responsive check.
    view->setData(stat_pie::buildCategoryPie(stats, side, total,
                                             {.showValueLabel = o.showValueLabel,
                                              .withTotal = o.withTotal,
                                              .mobile = context && Responsive::isMobile(context)}));
    // An absent, zero or negative ratio becomes 0, the value the member pie passes as well.
    return new chart::ChartAspectBox(view, o.chartRatio && *o.chartRatio > 0 ? *o.chartRatio : 0);
}

QWidget* buildMemberPieChart(QWidget*, const QList<MemberStat>& members, int side, double total) {
    auto* view = new chart::PieChartView;
    view->setObjectName(QStringLiteral("memberPie"));
    view->setData(stat_pie::buildMemberPie(members, side, total));
    return new chart::ChartAspectBox(view, 0);
}
