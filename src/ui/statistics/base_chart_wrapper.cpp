/*
 * Draws one statistics card: a title, a chart and a switch for the series shown, plus a button on
 * the day and month cards that flips between bars and lines. The base class holds the rows,
 * filter, series and mode, while the subclasses supply buildChart(). A change of series or mode
 * goes through rebuildChart(), which drops the old chart widget and asks the subclass for a new
 * one; new rows may instead go into an existing bar chart. The base constructor leaves the card
 * without a chart, so a subclass constructor has to call start().
 */
#include "ui/statistics/base_chart_wrapper.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/statistics/common_stat_header_widget.h"
#include "ui/parts/statistics/stat_chart_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/chart/chart_view_base.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/switch_button.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

namespace base_chart_wrapper {

constexpr int kModeIcon = 16;
constexpr int kModeMargin = 12;
constexpr int kModeInner = 3;

// A chart inset on the left and right.
QWidget* inset(QWidget* chart, int side) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(side, 0, side, 0);
    l->addWidget(chart);
    // The layout makes the chart a child of the box, so this pointer holds as long as the box
    // lives. chartView() falls back on the property when chartViewIn() finds nothing in the box
    // itself.
    box->setProperty("insetChild", QVariant::fromValue(static_cast<QObject*>(chart)));
    return box;
}

} // namespace base_chart_wrapper

ChartModeButton::ChartModeButton(int mode, QWidget* parent) : PressableWidget(parent), _mode(mode) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    // _mode is already set by now; the call is needed for the accessible name and the tooltip.
    setMode(mode);
    AppTheme::watch(this, [this] { update(); });
}

// Changes what the button shows and announces, not the card's chart. The card keeps its own _mode,
// and onModeTapped() sets both so that they stay equal.
void ChartModeButton::setMode(int mode) {
    _mode = mode;
    const QString name =
        mode == chart_wrapper::kBars ? S::of().a11y_stat_chart_mode_bar() : S::of().a11y_stat_chart_mode_line();
    setAccessibleName(name);
    setToolTip(name);
    update();
}

QSize ChartModeButton::sizeHint() const {
    using namespace base_chart_wrapper;
    // 16 for the icon, 2 * 3 for the gap to the outline and 2 * 12 for the tap margin give a
    // square of 46.
    const int side = kModeIcon + 2 * kModeInner + 2 * kModeMargin;
    return {side, side};
}

void ChartModeButton::paintEvent(QPaintEvent*) {
    using namespace base_chart_wrapper;
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is a 22 by 22 square at (12, 12); taking kModeInner off each side below leaves
    // the icon 16 by 16 at (15, 15).
    const QRectF outline(kModeMargin, kModeMargin, kModeIcon + 2 * kModeInner, kModeIcon + 2 * kModeInner);
    QPen pen(t.hintColor);
    pen.setWidthF(1.8);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline, 5, 5);
    IconSet::paint(p, outline.adjusted(kModeInner, kModeInner, -kModeInner, -kModeInner),
                   _mode == chart_wrapper::kBars ? QStringLiteral("bar_chart") : QStringLiteral("stacked_line_chart"),
                   t.hintColor);
    // The ring lies 3 units outside the outline, from 9 to 37 in a widget of 46, so the tap margin
    // has room for it.
    if (hasFocus()) rowpaint::focusRing(p, outline.adjusted(-3, -3, 3, 3), 7);
}

// The year card is fixed to bars: it skips the stored mode and gets no mode button, so _modeButton
// stays null there and has to be checked before use.
BaseChartWrapper::BaseChartWrapper(CardKind kind, int initialSeries, const DateFilter& filter,
                                   const std::optional<BookConfig>& config, stat_chart::TimeRows rows, QWidget* parent)
    : QWidget(parent), _kind(kind), _filter(filter), _config(config), _rows(std::move(rows)), _series(initialSeries),
      _mode(kind == CardKind::Year ? chart_wrapper::kBars : chart_wrapper::readMode()) {
    _title = kind == CardKind::Day     ? S::of().stat_title_daily()
             : kind == CardKind::Month ? S::of().stat_title_month()
                                       : S::of().stat_title_annual();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::m);
    col->setSpacing(0);
    auto* head = new QGridLayout;
    head->setContentsMargins(0, 0, 0, 0);
    // Title and mode button share one grid cell, which centres the title on the full card width
    // instead of on the space left of the button.
    head->addWidget(new CommonStatHeaderWidget(_title), 0, 0, Qt::AlignCenter);
    if (kind != CardKind::Year) {
        _modeButton = new ChartModeButton(_mode);
        _modeButton->setObjectName(QStringLiteral("chartModeButton"));
        connect(_modeButton, &QAbstractButton::clicked, this, [this] { onModeTapped(); });
        head->addWidget(_modeButton, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    col->addLayout(head);
    _chartHost = new QVBoxLayout;
    _chartHost->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_chartHost);
    QStringList labels;
    for (const auto& e : chart_wrapper::switchEntries(kind))
        labels << e.label;
    // The switch works with positions and the card with series values. selectedIndex() and
    // seriesAt() convert between them for the card's kind, so labels must keep the order of
    // switchEntries().
    _switch = new SwitchButtonBase(labels, chart_wrapper::selectedIndex(kind, _series),
                                   [this](int index) { onSwitchType(chart_wrapper::seriesAt(_kind, index)); });
    _switch->setObjectName(QStringLiteral("chartSeriesSwitch"));
    col->addSpacing(metrics::space::s);
    col->addWidget(_switch, 0, Qt::AlignHCenter);
    AppTheme::watch(this, [this] { update(); });
}

// Kept out of the base constructor because buildChart() is pure virtual there; the subclass
// override can be reached only once the subclass constructor runs.
void BaseChartWrapper::start() { rebuildChart(); }

// Null before start() and whenever the built widget holds no chart view, so callers have to test
// the result.
chart::ChartViewBase* BaseChartWrapper::chartView() const {
    if (!_chart) return nullptr;
    if (auto* v = chartViewIn(_chart)) return v;
    if (QObject* inner = _chart->property("insetChild").value<QObject*>())
        return chartViewIn(qobject_cast<QWidget*>(inner));
    return nullptr;
}

void BaseChartWrapper::onSwitchType(int series) {
    if (series == _series) return;
    _series = series;
    // Keeps the switch in step when the series is changed from code. _series is already updated,
    // so a nested call with the same series would return at the check above.
    _switch->setSelectedIndex(chart_wrapper::selectedIndex(_kind, _series));
    rebuildChart();
}

void BaseChartWrapper::onModeTapped() {
    _mode = chart_wrapper::toggleMode(_mode);
    _modeButton->setMode(_mode);
    rebuildChart();
}

// Only a bar chart whose new model has data is updated in place. A line chart, an empty model or a
// card without a chart view goes through rebuildChart(), after the new filter, config and rows are
// stored.
void BaseChartWrapper::setTimeStats(const DateFilter& filter, const std::optional<BookConfig>& config,
                                    const stat_chart::TimeRows& rows) {
    _filter = filter;
    _config = config;
    _rows = rows;
    if (auto* bars = qobject_cast<StatBarChartView*>(chartView())) {
        stat_chart::BarModel m = _kind == CardKind::Day
                                     ? stat_chart::buildDailyBar(_filter, _config ? &*_config : nullptr, _rows, _series)
                                 : _kind == CardKind::Month ? stat_chart::buildMonthBar(_filter, _rows, _series)
                                                            : stat_chart::buildYearBar(_rows, _series);
        if (!m.empty) {
            bars->setModel(std::move(m));
            return;
        }
    }
    rebuildChart();
}

// Also runs for the first chart, so _rebuilds is 1 after start(); updates in place are not
// counted.
void BaseChartWrapper::rebuildChart() {
    ++_rebuilds;
    // Read before the old chart is hidden, because hiding a widget that has the focus takes the
    // focus from it.
    const bool hadFocus = _chart && _chart->isAncestorOf(QApplication::focusWidget());
    if (_chart) {
        _chartHost->removeWidget(_chart);
        // Deletion waits for the event loop, as the old chart may still be handling an event.
        // Hiding it keeps it from showing beside the new chart until then.
        _chart->deleteLater();
        _chart->hide();
    }
    _chart = buildChart(_kind == CardKind::Year ? chart_wrapper::kBars : _mode, _rows);
    _chartHost->addWidget(_chart);
    if (chart::ChartViewBase* view = chartView()) {
        view->setAccessibleName(_title);
        // Tab goes from the mode button to the chart and on to the first switch segment. A new
        // chart widget is not in that chain yet, so the order is set again after each rebuild.
        if (_modeButton) QWidget::setTabOrder(_modeButton, view);
        const QList<SwitchButtonSegment*> segments = _switch->segments();
        if (!segments.isEmpty()) QWidget::setTabOrder(view, segments.first());
        if (hadFocus) view->setFocus();
    }
}

void BaseChartWrapper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
}

DailyChartWrapper::DailyChartWrapper(int initialSeries, const DateFilter& filter,
                                     const std::optional<BookConfig>& config, stat_chart::TimeRows days,
                                     QWidget* parent)
    : BaseChartWrapper(CardKind::Day, initialSeries, filter, config, std::move(days), parent) {
    setObjectName(QStringLiteral("dailyChartWrapper"));
    start();
}

QWidget* DailyChartWrapper::buildChart(int mode, const stat_chart::TimeRows& rows) {
    // Points into _config, or is null when there is none, so it is good only until _config is next
    // assigned.
    const BookConfig* config = _config ? &*_config : nullptr;
    if (mode == chart_wrapper::kBars)
        return DailyChartBuilderBar::buildDailyChart(this, _filter, config, rows, series());
    return DailyChartBuilderLine{1}.buildDailyChart(this, _filter, config, rows, series());
}

MonthChartWrapper::MonthChartWrapper(int initialSeries, const DateFilter& filter, stat_chart::TimeRows months,
                                     QWidget* parent)
    : BaseChartWrapper(CardKind::Month, initialSeries, filter, std::nullopt, std::move(months), parent) {
    setObjectName(QStringLiteral("monthChartWrapper"));
    start();
}

QWidget* MonthChartWrapper::buildChart(int mode, const stat_chart::TimeRows& rows) {
    QWidget* chart = mode == chart_wrapper::kBars
                         ? MonthChartBuilderBar::buildChart(this, _filter, rows, series())
                         : MonthChartBuilderLine{0.5}.buildChart(this, _filter, rows, series());
    // Month and year charts come back wrapped in a box, while the day chart is returned as built;
    // chartView() copes with both.
    return base_chart_wrapper::inset(chart, metrics::space::m);
}

YearChartWrapper::YearChartWrapper(int initialSeries, const DateFilter& filter, stat_chart::TimeRows years,
                                   QWidget* parent)
    : BaseChartWrapper(CardKind::Year, initialSeries, filter, std::nullopt, std::move(years), parent) {
    setObjectName(QStringLiteral("yearChartWrapper"));
    start();
}

// The mode is ignored, as this card has bars alone; the filter is not passed on either, since the
// year bars are built from the rows and the series.
QWidget* YearChartWrapper::buildChart(int, const stat_chart::TimeRows& rows) {
    return base_chart_wrapper::inset(YearChartBuilderBar::buildChart(this, rows, series()), metrics::space::m);
}
