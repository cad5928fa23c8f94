#include "ui/home_page/dashboard/daily_bar_chart_dashboard.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/statistics/stat_chart_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

QWidget* HomePageBarChartDaily::build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period,
                                      const std::optional<BookConfig>& config) {
    return DailyChartBuilderBar::buildDailyChart(context, period, config ? &*config : nullptr, c.rows, -1, c.chartRatio,
                                                 c.configs);
}

QWidget* HomePageBarChartMonthly::build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period) {
    return MonthChartBuilderBar::buildChart(context, period, c.rows, -1, c.configs);
}

QWidget* HomePageBarChartYearly::build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period) {
    if (c.grain == stat_chart::Grain::Month)
        return MonthChartBuilderBar::buildChart(context, period, c.rows, -1, c.configs);
    return YearChartBuilderBar::buildChart(context, c.rows, -1, c.configs);
}

DailyBarChartDashBoard::DailyBarChartDashBoard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardBarCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(0);
    QLabel* title = themedLabel([] { return S::of().home_bar_chart_title(); }, textformat::title.bold(), false);
    title->setObjectName(QStringLiteral("dashboardBarTitle"));
    col->addWidget(title);
    col->addSpacing(metrics::space::xl);
    _host = new QVBoxLayout;
    _host->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_host);
    AppTheme::watch(this, [this] { update(); });
    hide();
}

void DailyBarChartDashBoard::setSeries(const dashboard_bar::HomeSeries& series,
                                       const std::optional<BookConfig>& config) {
    const dashboard_bar::CardChart c = dashboard_bar::chartFor(series);
    if (_chart) {
        _host->removeWidget(_chart);
        _chart->deleteLater();
        _chart = nullptr;
    }
    switch (c.kind) {
    case dashboard_bar::ChartKind::None: hide(); return;
    case dashboard_bar::ChartKind::Daily: _chart = HomePageBarChartDaily::build(this, c, series.period, config); break;
    case dashboard_bar::ChartKind::Monthly: _chart = HomePageBarChartMonthly::build(this, c, series.period); break;
    case dashboard_bar::ChartKind::Yearly: _chart = HomePageBarChartYearly::build(this, c, series.period); break;
    }
    if (auto* view = chartViewIn(_chart)) view->setAccessibleName(S::of().home_bar_chart_title());
    _host->addWidget(_chart);
    show();
}

void DailyBarChartDashBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
}
