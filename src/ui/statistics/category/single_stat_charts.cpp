/*
 * Shows one item's statistics as a bar chart over time and as a category ring, each with a switch
 * between expense and income where both apply. The constructors copy what they need out of the
 * bill list, so the widgets never go back to it. A tap changes _type or _amounts and calls
 * rebuild(), which empties the layout and creates the chart and switches anew from the copied
 * data. Each rebuild passes the wanted type through chosenType(), so _type holds the type that is
 * really shown.
 */
#include "ui/statistics/category/single_stat_charts.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/clear_layout.h"
#include "ui/parts/statistics/stat_pie_charts.h"
#include "ui/statistics/category/single_bar_chart_logic.h"
#include "ui/theme/metrics.h"
#include "ui/widget/chart/bar_chart_view.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/switch_button.h"
#include "utils/currency_helper.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace single_stat_charts_impl {

constexpr double kBesideBarsRatio = 1.6;

// A type counts as present when its category map has at least one entry. Both charts hand this
// list to single_stat to pick the type and to decide whether a switch is shown.
QList<int> presentTypes(const AbsRangeBillList& list) {
    QList<int> out;
    for (auto it = list.cateStats.cbegin(); it != list.cateStats.cend(); ++it)
        if (!it.value().isEmpty()) out << it.key();
    return out;
}

SwitchButtonBase* typeSwitch(int type, std::function<void(int)> onTap) {
    const S& s = S::of();
    // Position 0 is expense and position 1 stands for every other type, so a type of 2 would also
    // select income.
    auto* sw = new SwitchButton<QString>({s.spend(), s.income()}, type != 0 ? 1 : 0, std::move(onTap));
    sw->setObjectName(QStringLiteral("singleStatTypeSwitch"));
    return sw;
}

} // namespace single_stat_charts_impl

using namespace single_stat_charts_impl;

SingleStatTimeBarChart::SingleStatTimeBarChart(const single_stat::Item& item, const DateFilter& period,
                                               const AbsRangeBillList& list, QWidget* parent)
    : QWidget(parent), _item(item), _present(presentTypes(list)) {
    setObjectName(QStringLiteral("singleStatTimeBarChart"));
    // timeChartOf() is told whether this cast worked, because the Day branch below dereferences
    // days with no check of its own.
    const auto* days = dynamic_cast<const RangeBillListDay*>(&list);
    _kind = single_stat::timeChartOf(period, days != nullptr);
    // Both types are prepared now, while the list is at hand, so switching later only picks
    // another entry of _data. If neither branch applies, _data stays empty.
    for (int type : {0, 1}) {
        if (_kind == single_stat::TimeChart::Day)
            _data.insert(type, single_bar_chart::buildDayBarChart(type, period.year, period.month, *days));
        else if (const auto* months = dynamic_cast<const RangeBillListMonth*>(&list);
                 months && _kind == single_stat::TimeChart::Month)
            _data.insert(type, single_bar_chart::buildMonthBarChart(type, *months));
    }
    _type = single_stat::chosenType(_item, _present, 0);
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(metrics::space::m);
    rebuild();
}

void SingleStatTimeBarChart::chooseType(int type) {
    _type = type;
    rebuild();
}

void SingleStatTimeBarChart::rebuild() {
    kit::clearLayout(_col);
    // The pointers are cleared before the early return, so the getters give null when there is no
    // chart, and never a widget from the previous build.
    _chart = nullptr;
    _switch = nullptr;
    if (_kind == single_stat::TimeChart::None) return;
    _type = single_stat::chosenType(_item, _present, _type);
    auto* view = new chart::BarChartView;
    view->setObjectName(_kind == single_stat::TimeChart::Day ? QStringLiteral("singleDayBarChart")
                                                             : QStringLiteral("singleMonthBarChart"));
    // The data is keyed by 0 and 1 only, so the type is folded to one of these before the lookup.
    view->setData(_data.value(_type != 0 ? 1 : 0));
    // The ratio is asked for on each rebuild rather than stored, so a rebuilt chart follows the
    // current answer of getChartRatio().
    _chart = new chart::ChartAspectBox(view, getChartRatio(this));
    _col->addWidget(_chart);
    if (single_stat::typeSwitchShown(_item, _present)) {
        _switch = single_stat_charts_impl::typeSwitch(_type, [this](int i) { chooseType(i == 1 ? 1 : 0); });
        _col->addWidget(_switch, 0, Qt::AlignHCenter);
    }
}

// Static, so the page can ask before it creates a chart that would have nothing to draw.
bool SingleStatCategoryPieChart::shown(const AbsRangeBillList& list) { return !presentTypes(list).isEmpty(); }

SingleStatCategoryPieChart::SingleStatCategoryPieChart(const single_stat::Item& item, const AbsRangeBillList& list,
                                                       bool besideBars, QWidget* parent)
    : QWidget(parent), _item(item), _present(presentTypes(list)), _spend(list.statSet.totalSpend()),
      _income(list.statSet.totalIncome()), _besideBars(besideBars) {
    setObjectName(QStringLiteral("singleStatPieChart"));
    // The inner map's values are flattened into a list for each type. A type with no categories
    // gets an empty list, which rebuild() treats the same as a missing one.
    for (auto it = list.cateStats.cbegin(); it != list.cateStats.cend(); ++it)
        _stats.insert(it.key(), it.value().values());
    _type = single_stat::chosenType(_item, _present, 0);
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(metrics::space::m);
    rebuild();
}

void SingleStatCategoryPieChart::chooseType(int type) {
    _type = type;
    rebuild();
}

void SingleStatCategoryPieChart::flipLabels() {
    // The flag changes before the rebuild because both the ring's labels and the new switch's
    // position are read from it.
    _amounts = !_amounts;
    rebuild();
}

void SingleStatCategoryPieChart::rebuild() {
    kit::clearLayout(_col);
    _pie = nullptr;
    _switch = nullptr;
    _labels = nullptr;
    _type = single_stat::chosenType(_item, _present, _type);
    const QList<CategoryStat> stats = _stats.value(_type);
    // Without categories for the type the widget stays empty, with neither the type switch nor the
    // label switch.
    if (stats.isEmpty()) return;
    // The total is the list's own expense or income figure, not a sum over the category entries.
    const double total = _type != 0 ? _income : _spend;
    _pie = CategoryPieChartWrapperState::buildCategoryPieChart(
        this, stats, _type, total,
        {.chartRatio = _besideBars ? std::optional<double>(kBesideBarsRatio) : std::nullopt,
         .showValueLabel = _amounts,
         .withTotal = true});
    _col->addWidget(_pie);
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::m);
    // This stretch and the one after the switches centre the row, whether it holds one switch or
    // two.
    row->addStretch(1);
    if (single_stat::typeSwitchShown(_item, _present)) {
        _switch = single_stat_charts_impl::typeSwitch(_type, [this](int i) { chooseType(i == 1 ? 1 : 0); });
        row->addWidget(_switch);
    }
    const QString sign = CurrencyHelper::getBaseCurrencySign(QStringLiteral("¥"));
    // Position 0 shows percentages and position 1 amounts. The callback ignores the position and
    // toggles the flag, so it counts on being called once for each change of the switch.
    _labels = new SwitchButton<QString>({QStringLiteral(" % "), QLatin1Char(' ') + sign + QLatin1Char(' ')},
                                        _amounts ? 1 : 0, [this](int) { flipLabels(); });
    _labels->setObjectName(QStringLiteral("singleStatLabelSwitch"));
    row->addWidget(_labels);
    row->addStretch(1);
    _col->addLayout(row);
}
