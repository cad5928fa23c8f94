#pragma once

#include "bean/stat/budget_set_v2.h"
#include "ui/widget/chart/chart_data_logic.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <optional>

// The desktop dashboard's budget chart and table of a set: spent against budget, budget by budget.
namespace budget_compare {

// The chart's input: a (used, budget) pair per budget in list order at x = 1, 2, ...
struct ChartModel {
    QList<std::pair<double, double>> pairs;
    double largest = 0;
    double smallest = 0;
    double interval = 0;      // (largest - smallest) / 5
    QMap<int, QString> names; // x -> category name; the total budget has none
    bool isEmpty() const { return pairs.isEmpty(); }
};

ChartModel buildChart(const QList<UserBudget>& budgets);
// The painted bar chart of the model: 8 px rods 2 apart, spend and income colours, zero rods in
// the hint colour at 30 %, the touched group in the dark variants.
chart::BarChartData chartData(const ChartModel& m);
// "支出 …\n预算 …\n可用 …" (or "超额 …" once spent is above the budget).
QString tooltipOf(double used, double budget);

// One table row: category, bill count, budget, actual expense, left.
struct TableRow {
    QStringList cells;
    bool leftInSpendColour = false;
    bool total = false;
    std::optional<UserBudget> budget; // a category budget's row opens its bills
};
// The category rows in list order, then the total row when the set has a total budget.
QList<TableRow> tableRows(const BudgetSetV2& set);
// Whether a budget's category is a first-level one.
bool isFirstLevel(const UserBudget& b);

} // namespace budget_compare
