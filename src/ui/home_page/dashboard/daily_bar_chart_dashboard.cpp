/*
 * Shows the bar chart of the home period on a painted card and hides the card when there is
 * nothing to chart. setSeries is the entry point: it asks chartFor which chart fits, tries to hand
 * the new figures to the existing view, and otherwise drops the old widget and builds another. The
 * kind, grain and ratio recorded at build time decide whether the view can be reused. modelOf and
 * the build functions choose their builder by the same kind and grain, and must stay in step or an
 * update in place would draw a different chart than a rebuild.
 */
#include "ui/home_page/dashboard/daily_bar_chart_dashboard.h"

#include "generated/s.h"
#include "logic/statistics/stat_chart_builder_logic.h"
#include "ui/base/decorations.h"
#include "ui/parts/statistics/stat_chart_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace daily_bar_chart_dashboard_impl {

// The model the builders below draw for the card's chart, and the ratio of its box.
std::pair<stat_chart::BarModel, double> modelOf(const dashboard_bar::CardChart& c, const DateFilter& period,
                                                const std::optional<BookConfig>& config) {
    switch (c.kind) {
    case dashboard_bar::ChartKind::Daily:
        return {stat_chart::buildDailyBar(period, config ? &*config : nullptr, c.rows, -1, c.chartRatio, c.configs),
                c.chartRatio};
    // Leaves the switch for the month bar model below, which a Yearly chart drawn at month grain
    // shares.
    case dashboard_bar::ChartKind::Monthly: break;
    case dashboard_bar::ChartKind::Yearly:
        if (c.grain != stat_chart::Grain::Month) {
            stat_chart::BarModel m = stat_chart::buildYearBar(c.rows, -1, c.configs);
            // Read before the model is moved into the pair, since a moved-from model should not be
            // relied on.
            const double ratio = m.aspectRatio;
            return {std::move(m), ratio};
        }
        break;
    case dashboard_bar::ChartKind::None: return {};
    }
    stat_chart::BarModel m = stat_chart::buildMonthBar(period, c.rows, -1, c.configs);
    const double ratio = m.aspectRatio;
    return {std::move(m), ratio};
}

} // namespace daily_bar_chart_dashboard_impl

QWidget* HomePageBarChartDaily::build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period,
                                      const std::optional<BookConfig>& config) {
    return DailyChartBuilderBar::buildDailyChart(context, period, config ? &*config : nullptr, c.rows, -1, c.chartRatio,
                                                 c.configs);
}

QWidget* HomePageBarChartMonthly::build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period) {
    return MonthChartBuilderBar::buildChart(context, period, c.rows, -1, c.configs);
}

QWidget* HomePageBarChartYearly::build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period) {
    // A period covering all time comes as month rows when there are few months, so the kind alone
    // does not settle the builder.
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
    // A nested layout keeps the chart's place below the title and gap while the chart widget
    // itself is swapped.
    _host = new QVBoxLayout;
    _host->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_host);
    AppTheme::watch(this, [this] { update(); });
    // There is no chart yet; setSeries shows the card once it has one.
    hide();
}

bool DailyBarChartDashBoard::updateInPlace(const dashboard_bar::CardChart& c, const DateFilter& period,
                                           const std::optional<BookConfig>& config) {
    // _kind and _grain still describe the chart on screen here, because setSeries overwrites them
    // only after this check fails.
    if (!_chart || c.kind != _kind || c.grain != _grain) return false;
    auto* view = qobject_cast<StatBarChartView*>(chartViewIn(_chart));
    if (!view) return false;
    auto [model, ratio] = daily_bar_chart_dashboard_impl::modelOf(c, period, config);
    // The box keeps the ratio it was built with, so a model that needs another one calls for a
    // rebuild. With year rows the ratio comes from the model, not from the card.
    if (model.empty || ratio != _ratio) return false;
    view->setModel(std::move(model));
    return true;
}

void DailyBarChartDashBoard::setSeries(const dashboard_bar::HomeSeries& series,
                                       const std::optional<BookConfig>& config) {
    const dashboard_bar::CardChart c = dashboard_bar::chartFor(series);
    if (c.kind != dashboard_bar::ChartKind::None && updateInPlace(c, series.period, config)) {
        show();
        return;
    }
    if (_chart) {
        // deleteLater acts only once control is back in the event loop. Until then the old chart
        // would still take up space and be visible, so it is taken out of the layout and hidden at
        // once.
        _host->removeWidget(_chart);
        _chart->hide();
        _chart->deleteLater();
        _chart = nullptr;
    }
    _kind = c.kind;
    _grain = c.grain;
    // Stays 0 if the new widget is not a ChartAspectBox; a model with a non-zero ratio then fails
    // the comparison in updateInPlace and the chart is rebuilt.
    _ratio = 0;
    switch (c.kind) {
    // Returns with _chart null, so the code after the switch can count on a widget built by one of
    // the other cases.
    case dashboard_bar::ChartKind::None: hide(); return;
    case dashboard_bar::ChartKind::Daily: _chart = HomePageBarChartDaily::build(this, c, series.period, config); break;
    case dashboard_bar::ChartKind::Monthly: _chart = HomePageBarChartMonthly::build(this, c, series.period); break;
    case dashboard_bar::ChartKind::Yearly: _chart = HomePageBarChartYearly::build(this, c, series.period); break;
    }
    if (auto* box = qobject_cast<chart::ChartAspectBox*>(_chart)) _ratio = box->givenRatio();
    if (auto* view = chartViewIn(_chart)) view->setAccessibleName(S::of().home_bar_chart_title());
    _host->addWidget(_chart);
    show();
}

void DailyBarChartDashBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour is read from the theme at paint time, which is why the repaint requested by the
    // theme watch is enough to follow a theme change.
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
}
