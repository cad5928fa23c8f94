/*
 * Chooses the period whose budgets the home cards show, by asking the query for one candidate
 * after another until the rule is satisfied. Today's date is passed in, so the rules read no clock
 * themselves. Returned rows may be empty; the period then still tells what the empty set stands
 * for.
 */
#include "logic/budget/home_budget_rules_logic.h"

namespace home_budget_rules {

namespace home_budget_rules_logic_impl {

DateFilter monthOf(const QDate& d) { return DateFilter().setMonthFilter(d.year(), d.month()); }
DateFilter yearOf(int year) { return DateFilter().setYearFilter(year); }

Pick asked(const DateFilter& period, const Query& query) { return {period, query(period)}; }

Pick byDefault(const DateFilter& period, const QDate& today, const Query& query) {
    Pick own = asked(period, query);
    if (!own.rows.isEmpty()) return own;
    if (period.isAll()) {
        Pick year = asked(yearOf(today.year()), query);
        if (!year.rows.isEmpty()) return year;
        // Last candidate, returned even when empty: the pick then names this month rather than the
        // home period.
        return asked(monthOf(today), query);
    }
    if (period.isYearFilter() && period.year == today.year()) {
        Pick month = asked(monthOf(today), query);
        if (!month.rows.isEmpty()) return month;
        return {period, {}};
    }
    if (period.isMonthFilter() && period.year == today.year() && period.month == today.month()) {
        // With today in March 2024, a March 2024 without budgets falls back to 2024, while
        // February 2024 gets no fallback.
        Pick year = asked(yearOf(today.year()), query);
        if (!year.rows.isEmpty()) return year;
        return {period, {}};
    }
    return {period, {}};
}

} // namespace home_budget_rules_logic_impl

using namespace home_budget_rules_logic_impl;

Pick pick(const DateFilter& period, std::optional<int> type, const QDate& today, const Query& query) {
    if (!type) return asked(period, query);
    switch (*type) {
    case kDefault: return byDefault(period, today, query);
    case kMonthFirst:
        if (period.isAll()) return asked(monthOf(today), query);
        if (period.isYearFilter()) {
            return period.year == today.year() ? asked(monthOf(today), query) : asked(period, query);
        }
        if (period.isMonthFilter()) return asked(period, query);
        return {period, {}};
    case kYearFirst:
        if (period.isAll()) return asked(yearOf(today.year()), query);
        // April 2023 asks for the year 2023, whatever today is.
        if (period.isMonthFilter() || period.isYearFilter()) return asked(yearOf(period.year), query);
        return {period, {}};
    default: return {period, {}};
    }
}

} // namespace home_budget_rules
