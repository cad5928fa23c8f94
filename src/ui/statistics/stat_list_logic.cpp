/*
 * Turns a statistics result into the plan of the page's list: which positions exist, which are
 * shown, what they say and what a tap opens. It keeps no state, so the answers depend on the
 * arguments, plus the current language for titles. The side is 1 for income, and any other value
 * means expense.
 */
#include "ui/statistics/stat_list_logic.h"

#include "bean/category.h"
#include "generated/s.h"

namespace stat_list {

QList<CategoryStat> categoryRows(const TimeRangeStatistics& result, int side) {
    const auto& list = side == 1 ? result.incomeCateStats : result.spendCateStats;
    return list ? *list : QList<CategoryStat>();
}

int fixSide(const TimeRangeStatistics& result, int side) {
    // The other side is not checked: when both are empty, side 0 still becomes 1 and side 1
    // becomes 0.
    if (!categoryRows(result, side).isEmpty()) return side;
    return side == 1 ? 0 : 1;
}

bool noticeShown(const DateFilter& period, int bookCount, bool booksShareConfig) {
    return period.isMonthFilter() && bookCount > 1 && !booksShareConfig;
}

QList<Position> positions(const TimeRangeStatistics& result, int side, bool notice) {
    const int c = int(categoryRows(result, side).size());
    const int t = result.timeGroupStats ? int(result.timeGroupStats->size()) : 0;
    const int members = result.memberStats ? int(result.memberStats->size()) : 0;
    QList<Position> out;
    out.reserve(result.getListCount(side));
    // Hidden positions are appended too, so the place of a row depends only on the two list
    // lengths. With 3 category and 2 time rows there are 8 fixed positions plus 5, 13 in all, and
    // the time rows stand at 9 and 10.
    out.append({RowKind::Notice, notice});
    out.append({RowKind::Grid, true});
    out.append({RowKind::Chart, t > 0});
    // A pie of a single member would be one full circle, so it takes two.
    out.append({RowKind::MemberPie, members >= 2});
    out.append({RowKind::CategoryPie, c > 0});
    for (int i = 0; i < c; ++i)
        out.append({RowKind::Category, true, i});
    out.append({RowKind::TimeHeader, t > 0});
    for (int i = 0; i < t; ++i)
        out.append({RowKind::Time, true, i});
    out.append({RowKind::AllRecords, result.billCount > 0});
    out.append({RowKind::Footer, true});
    return out;
}

TimeHeaderTitles timeHeaderTitles(const TimeRangeStatistics& result) {
    if (result.hasTimeGroupOfYear()) return {S::of().stat_title_table_annual(), S::of().year_stat()};
    if (result.hasTimeGroupOfMonth()) return {S::of().stat_title_table_month(), S::of().month_stat()};
    if (result.hasTimeGroupOfDay()) return {S::of().stat_title_table_daily(), S::of().date()};
    return {};
}

std::optional<double> previousValue(const TimeRangeStatistics& result, int side, const CategoryStat& row) {
    if (!result.lastPeriodStat || !row.category) return std::nullopt;
    for (const CategoryStat& before : categoryRows(*result.lastPeriodStat, side)) {
        // Rows are matched by category id, not by place, since the order can differ between
        // periods. Rows without a category are passed over.
        if (before.category && before.category->id == row.category->id) return before.getValue();
    }
    return std::nullopt;
}

CategoryTap categoryTap(const CategoryStat& row) {
    // The special types are tested first, so such a row never opens the sub-list sheet, even when
    // it has sub-rows.
    if (row.category && row.category->isSpecialType) {
        switch (row.category->type) {
        case Category::FeeCode: return CategoryTap::FeeSheet;
        case Category::BaoxiaoSpendCode: return CategoryTap::BxManageSpend;
        case Category::BaoxiaoIncomeCode: return CategoryTap::BxManageIncome;
        case Category::RefundSpendCode:
        case Category::RefundIncomeCode: return CategoryTap::RefundDiff;
        default: return CategoryTap::Unsupported;
        }
    }
    return row.hasSubList() ? CategoryTap::SubSheet : CategoryTap::CategorySheet;
}

QString timeRowTitle(const TimeGroupStat& row) {
    // The cast gives null for another row type, so the tests fall through to the next one and an
    // unknown type ends with an empty title.
    if (const auto* day = dynamic_cast<const DayStat*>(&row)) return day->title;
    if (const auto* month = dynamic_cast<const MonthStat*>(&row)) return month->title;
    if (const auto* year = dynamic_cast<const YearStat*>(&row)) return year->title;
    return {};
}

std::optional<DateFilter> timeRowPeriod(const TimeGroupStat& row) {
    // This comes before the casts, so an average row opens nothing whatever its type is.
    if (row.isAverage) return std::nullopt;
    if (const auto* day = dynamic_cast<const DayStat*>(&row)) return DateFilter().setSingleDayFilter(day->time);
    if (const auto* month = dynamic_cast<const MonthStat*>(&row))
        return DateFilter::newMonthFilter({.month = month->month, .year = month->year});
    if (const auto* year = dynamic_cast<const YearStat*>(&row)) return DateFilter::newYearFilter(year->year);
    return std::nullopt;
}

} // namespace stat_list
