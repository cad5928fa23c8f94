/*
 * Checks how a set of budgets becomes the comparison chart, its tooltips and the table. The tests
 * share one May set: buildChart turns its budgets into pairs of used and limit, chartData turns
 * those into bars, and tableRows builds the text rows. The total comes first in the chart but last
 * in the table, so positions in one do not fit the other.
 */
#include "budget_fixture.h"
#include "ui/home_page/budget/budget_category_compare_logic.h"

using namespace budget_compare;

class BudgetCompare : public BudgetTest {
protected:
    // May: a total of 500, Food 200 (120 spent) with Lunch 80 (80 spent) and Travel 100 (nothing).
    BudgetSetV2 maySet() {
        BudgetSetV2 set = setOf(may2024(), 500,
                                {{cate(1, -1, "Food"), 200}, {cate(11, 1, "Lunch"), 80}, {cate(2, -1, "Travel"), 100}});
        // Travel is left out on purpose, to have a category with nothing spent. The first argument
        // is the number of bills and the second the amount, as the table rows show later.
        for (UserBudget& b : set.budgets) {
            if (b.cateid == 1) b.setUseData(3, 120);
            if (b.cateid == 11) b.setUseData(2, 80);
        }
        if (UserBudget* t = set.getFullBudget()) {
            t->setUseData(5, 120);
            // Lunch's 80 is already part of Food's 120, so the categories together have used 120
            // and not 200.
            t->totalCateUsed = 120;
        }
        return set;
    }
};

TEST_F(BudgetCompare, ChartPairsUsedWithBudgetAndLabelsCategoriesOnly) {
    const BudgetSetV2 set = maySet();
    const ChartModel m = buildChart(set.budgets);
    ASSERT_EQ(m.pairs.size(), 4);
    EXPECT_EQ(m.pairs[0], (std::pair<double, double>{120, 500})) << "the total first";
    // Names are keyed by the group's x, which starts at 1, while pairs and groups are indexed from
    // 0: Travel is groups[3] with an x of 4.
    EXPECT_EQ(m.names.value(1), "") << "the total's group has no label";
    EXPECT_EQ(m.names.values(), (QList<QString>{"", "Food", "Lunch", "Travel"}));
    EXPECT_EQ(m.largest, 500);
    EXPECT_EQ(m.smallest, 0);
    // A fifth of the range: (500 - 0) / 5 = 100.
    EXPECT_EQ(m.interval, 100);

    const chart::BarChartData d = chartData(m);
    ASSERT_EQ(d.groups.size(), 4);
    const chart::BarGroup& travel = d.groups[3];
    EXPECT_EQ(travel.x, 4);
    EXPECT_EQ(travel.rodSpace, 2);
    ASSERT_EQ(travel.rods.size(), 2);
    EXPECT_EQ(travel.rods[0].width, 8);
    EXPECT_EQ(travel.rods[0].corners.radius, 0) << "square corners";
    EXPECT_EQ(travel.rods[0].color, chart::ChartColor::hint(0.3)) << "nothing spent: grey";
    EXPECT_EQ(travel.rods[1].color, chart::ChartColor::bill(1));
    EXPECT_EQ(d.groups[1].rods[0].color, chart::ChartColor::bill(0));
    // A touch darkens both rods of the group.
    EXPECT_EQ(travel.rods[0].touchedColor, chart::ChartColor::bill(0, true));
    EXPECT_EQ(travel.rods[1].touchedColor, chart::ChartColor::bill(1, true));
    EXPECT_EQ(d.grid.interval, 100);
    EXPECT_EQ(d.bottom.text(4, 3), "Travel");
    EXPECT_EQ(d.bottom.text(1, 0), "");
    // The tooltip takes the index from 0, not the x, so 1 is Food: 200 - 120 leaves 80.
    EXPECT_EQ(d.tooltipText(1), "支出 120.00\n预算 200.00\n可用 80.00");
}

TEST_F(BudgetCompare, TotalOnlyAndNegativeAmounts) {
    const BudgetSetV2 total = setOf(may2024(), 300, {});
    const ChartModel one = buildChart(total.budgets);
    EXPECT_EQ(one.pairs.size(), 1);
    EXPECT_EQ(one.names.value(1), "");
    const QList<TableRow> rows = tableRows(total);
    ASSERT_EQ(rows.size(), 1) << "the total row alone";
    EXPECT_TRUE(rows[0].total);

    QList<UserBudget> list = total.budgets;
    // A negative amount can come from refunds exceeding what was spent; the axis must then reach
    // below zero: (300 + 50) / 5 = 70.
    list[0].used = -50;
    list[0].money = 300;
    const ChartModel negative = buildChart(list);
    EXPECT_EQ(negative.smallest, -50);
    EXPECT_EQ(negative.interval, 70) << "a fifth of the whole range";
    EXPECT_TRUE(buildChart({}).isEmpty());
}

TEST_F(BudgetCompare, TooltipSaysAvailableOrExceeded) {
    // Spending exactly the budget still counts as available, with 0.00 left. Only beyond it does
    // the wording change, and the difference is then given without a minus sign.
    EXPECT_EQ(tooltipOf(50, 50), "支出 50.00\n预算 50.00\n可用 0.00");
    EXPECT_EQ(tooltipOf(130, 100), "支出 130.00\n预算 100.00\n超额 30.00");
}

TEST_F(BudgetCompare, TableRowsWithTheirLeftAndTotal) {
    const BudgetSetV2 set = maySet();
    const QList<TableRow> rows = tableRows(set);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].cells, (QStringList{"Food", "3", "200.00", "120.00", "80.00"}));
    EXPECT_FALSE(rows[0].leftInSpendColour);
    EXPECT_EQ(rows[1].cells, (QStringList{"Lunch", "2", "80.00", "80.00", "0.00"}));
    // The table is stricter than the tooltip: nothing left is enough for the spend colour.
    EXPECT_TRUE(rows[1].leftInSpendColour) << "spent equals the budget";
    EXPECT_EQ(rows[2].cells, (QStringList{"Travel", "0", "100.00", "0.00", "100.00"})) << "left is the budget";
    ASSERT_TRUE(rows[2].budget);
    EXPECT_EQ(rows[2].budget->cateid, 2);
    EXPECT_TRUE(rows[3].total);
    EXPECT_FALSE(rows[3].budget) << "the total row does not open";
    // The first cell, the row's label, is skipped. The rest is the count, the limit, the used
    // amount and what is left, 500 - 120 = 380.
    EXPECT_EQ(rows[3].cells.mid(1), (QStringList{"5", "500.00", "120.00", "380.00"}));
    EXPECT_TRUE(isFirstLevel(*rows[0].budget));
    EXPECT_FALSE(isFirstLevel(*rows[1].budget)) << "Lunch is under Food";
}
