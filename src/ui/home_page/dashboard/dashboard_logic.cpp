/*
 * Prepares what the dashboard shows as plain values: the three totals, the rows of the category
 * legend and the content of the pie. Each function works from the data passed in and takes its
 * wording from the current S texts, so results have to be computed again after a language change.
 */
#include "ui/home_page/dashboard/dashboard_logic.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/category.h"
#include "bean/stat/time_range_statistics.h"
#include "generated/s.h"

namespace dashboard_logic_impl {
constexpr int kLegendRows = 5;
} // namespace dashboard_logic_impl

namespace dashboard_logic {

using dashboard_logic_impl::kLegendRows;

QList<Total> totalsOf(const HomePageDataList* data) {
    const S& s = S::of();
    // Without data all three entries remain, with zero amounts.
    return {
        {s.spend(), QStringLiteral("assets/pc/ic_main_outcome.png"), 0, data ? data->totalSpend() : 0.0},
        {s.income(), QStringLiteral("assets/pc/ic_main_income.png"), 1, data ? data->totalIncome() : 0.0},
        {s.balance(), QStringLiteral("assets/pc/ic_main_balance.png"), 5, data ? data->getYuE() : 0.0},
    };
}

Legend legendOf(const QList<CategoryStat>& categories) {
    Legend l;
    // Five categories fit without the title; it appears from the sixth, while the rows stay capped
    // at five.
    l.showTitle = categories.size() > kLegendRows;
    for (int i = 0; i < categories.size() && i < kLegendRows; ++i) {
        const CategoryStat& c = categories[i];
        const double spend = c.statSet.totalSpend();
        LegendRow row;
        row.name = c.title();
        // A category without spending shows its income instead.
        row.amount = spend > 0 ? spend : c.statSet.totalIncome();
        row.paletteIndex = i;
        row.side = c.category && c.category->type == 1 ? 1 : 0;
        l.rows.append(row);
    }
    return l;
}

PieContent pieOf(const TimeRangeStatistics& stats, int side) {
    PieContent p;
    const auto& list = side == 1 ? stats.incomeCateStats : stats.spendCateStats;
    // The period counts as empty only when both sides are. If just the requested side has nothing,
    // noData is not set here and the category list is empty.
    const bool none = (!stats.spendCateStats || stats.spendCateStats->isEmpty()) &&
                      (!stats.incomeCateStats || stats.incomeCateStats->isEmpty());
    if (none) {
        p.noData = true;
        p.emptyText = side == 1 ? S::of().common_no_income_data() : S::of().common_no_spend_data();
        return p;
    }
    p.categories = list.value_or(QList<CategoryStat>{});
    p.total = side == 1 ? stats.getTotalIncome() : stats.getTotalSpend();
    return p;
}

} // namespace dashboard_logic
