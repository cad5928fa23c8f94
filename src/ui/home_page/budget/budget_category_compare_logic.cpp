/*
 * Turns a budget set into plain data for the chart and the table. The chart takes two steps:
 * buildChart() collects pairs, names and bounds, and chartData() turns that model into rods, axes
 * and tooltips. The table rows are made separately, straight from the set, with amounts already
 * formatted as text. Group x values start at 1 while list indexes start at 0, and both occur in
 * the chart code.
 */
#include "ui/home_page/budget/budget_category_compare_logic.h"

#include "bean/category.h"
#include "generated/s.h"
#include "logic/statistics/line_chart_helper_logic.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <algorithm>

namespace budget_compare {

namespace budget_category_compare_logic_impl {
constexpr int kSpendColour = 0;
constexpr int kIncomeColour = 1;
constexpr double kRodWidth = 8;
constexpr double kRodSpace = 2;

QString money(double v) { return date_utils::formatMoney(v); }

chart::BarRod rod(double value, int colourType) {
    chart::BarRod r;
    // The touched value equals the normal one, so a touch changes the rod's colour but not its
    // height.
    r.value = r.touchedValue = value;
    r.width = kRodWidth;
    r.corners = {0, true};
    r.color = value == 0 ? chart::ChartColor::hint(0.3) : chart::ChartColor::bill(colourType);
    r.touchedColor = chart::ChartColor::bill(colourType, true);
    return r;
}

chart::ChartColor bodyText(double opacity) {
    chart::ChartColor c = chart::ChartColor::bodyLarge();
    c.opacity = opacity;
    return c;
}
} // namespace budget_category_compare_logic_impl

using namespace budget_category_compare_logic_impl;

ChartModel buildChart(const QList<UserBudget>& budgets) {
    ChartModel m;
    int x = 0;
    for (const UserBudget& b : budgets) {
        ++x;
        m.pairs.append({b.used, b.money});
        // The bounds start at 0, so the axis includes zero. Pairs (30, 100) and (150, 120) give
        // largest 150, smallest 0 and interval 150 / 5 = 30.
        m.largest = std::max({m.largest, b.used, b.money});
        m.smallest = std::min({m.smallest, b.used, b.money});
        // A budget without a category still gets an entry, an empty name, so its place on the axis
        // stays unlabelled.
        if (!m.names.contains(x)) m.names.insert(x, b.category ? b.category->name.value_or(QString()) : QString());
    }
    m.interval = (m.largest - m.smallest) / 5;
    return m;
}

chart::BarChartData chartData(const ChartModel& m) {
    chart::BarChartData d;
    for (int i = 0; i < m.pairs.size(); ++i) {
        chart::BarGroup g;
        // Must match the keys buildChart() gave the names, which count from 1.
        g.x = i + 1;
        g.rodSpace = kRodSpace;
        g.rods = {rod(m.pairs[i].first, kSpendColour), rod(m.pairs[i].second, kIncomeColour)};
        d.groups.append(g);
    }
    d.spacing = chart::GroupSpacing::Around;
    d.minY = m.smallest;
    d.maxY = m.largest;
    d.grid.horizontal = true;
    // The interval is 0 when there are no budgets or all amounts are 0; the grid then keeps its
    // default step, and the left titles get none.
    if (m.interval > 0) d.grid.interval = m.interval;
    d.grid.color = bodyText(0.4);
    d.grid.width = 0.4;
    d.border.left = d.border.bottom = true;
    d.border.color = bodyText(0.4);
    d.border.width = 0.4;
    d.left =
        line_chart_helper::buildLeftChartTitle(bodyText(1), m.interval > 0 ? std::optional(m.interval) : std::nullopt);
    d.bottom.show = true;
    d.bottom.reserved = 22;
    d.bottom.space = 6;
    d.bottom.fontSize = 10;
    d.bottom.color = bodyText(1);
    // The label function outlives this call, so it captures its own copy and not the model passed
    // by reference; the pairs below are copied for the same reason.
    const QMap<int, QString> names = m.names;
    d.bottom.text = [names](double x, int) { return names.value(int(x)); };
    d.tooltip = line_chart_helper::buildBarTouchData();
    const QList<std::pair<double, double>> pairs = m.pairs;
    d.tooltipText = [pairs](int group) {
        // This is the index of the group, from 0, not its x; an index outside the list gives an
        // empty text.
        if (group < 0 || group >= pairs.size()) return QString();
        return tooltipOf(pairs[group].first, pairs[group].second);
    };
    d.animationMs = 150;
    return d;
}

QString tooltipOf(double used, double budget) {
    QString text = QStringLiteral("支出 ") + money(used) + QLatin1Char('\n') + QStringLiteral("预算 ") + money(budget) +
                   QLatin1Char('\n');
    // The smaller is taken from the larger, so the amount shown is not negative. Used 80 of 100
    // gives 可用 20, used 120 gives 超额 20; at exactly 100 it is 可用 0.
    if (used <= budget)
        text += QStringLiteral("可用 ") + money((Money::of(budget) - Money::of(used)).value());
    else
        text += QStringLiteral("超额 ") + money((Money::of(used) - Money::of(budget)).value());
    return text;
}

bool isFirstLevel(const UserBudget& b) {
    // A missing level counts as 1 and a missing parent as -1, so a category with neither is
    // first-level; a budget without a category is not.
    return b.category && b.category->level.value_or(1) == 1 && b.category->parentId.value_or(-1) == -1;
}

QList<TableRow> tableRows(const BudgetSetV2& set) {
    QList<TableRow> rows;
    for (const UserBudget& b : set.budgets) {
        // The total is left out here and added after the loop, so it ends the table wherever it
        // stands in the list.
        if (b.flag.value_or(0) == UserBudget::Total) continue;
        const Money left = Money::of(b.money) - Money::of(b.used);
        TableRow r;
        r.cells = {b.category ? b.category->name.value_or(QStringLiteral("-")) : QStringLiteral("-"),
                   QString::number(b.count), money(b.money), money(b.used), money(left.value())};
        // Equality counts too: a budget used up exactly is coloured like an overspent one.
        r.leftInSpendColour = left <= Money();
        // The budget is what makes a row open its bills, so a row without a category shows "-" and
        // gets none.
        if (b.category) r.budget = b;
        rows.append(r);
    }
    if (const UserBudget* t = set.getFullBudget()) {
        // The total's spending comes from getHasUsed(), where the category rows read the used
        // field directly.
        const double used = t->getHasUsed();
        const Money left = Money::of(t->money) - Money::of(used);
        TableRow r;
        r.cells = {S::of().budget_total(), QString::number(t->count), money(t->money), money(used),
                   money(left.value())};
        r.leftInSpendColour = left <= Money();
        r.total = true;
        rows.append(r);
    }
    return rows;
}

} // namespace budget_compare
