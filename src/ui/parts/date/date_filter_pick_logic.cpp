/*
 * Works out the period next to a month or year and where the month picker opens, from the
 * arguments alone; an empty result refuses the step.
 */
#include "ui/parts/date/date_filter_pick_logic.h"

namespace date_filter_pick {

bool supportQuickSwitch(const DateFilter& filter) { return filter.year >= 1; }

std::optional<DateFilter> stepped(const DateFilter& filter, bool previous, const std::optional<QDate>& maxDate) {
    if (filter.isYearFilter()) {
        const int target = filter.year + (previous ? -1 : 1);
        if (target < 0) return std::nullopt;
        if (maxDate && target > maxDate->year()) return std::nullopt;
        return DateFilter::newYearFilter(target);
    }
    if (filter.isMonthFilter()) {
        int year = filter.year;
        // From December 2023 a step forward gives month 13, which becomes January 2024.
        int month = filter.month + (previous ? -1 : 1);
        if (month < 1) {
            month = 12;
            --year;
        } else if (month > 12) {
            month = 1;
            ++year;
        }
        if (year < 1) return std::nullopt;
        // The first day is compared: with a maxDate of May 10, May is still reachable and June is
        // not.
        if (maxDate && QDate(year, month, 1) > *maxDate) return std::nullopt;
        DateFilter f;
        f.setMonthFilter(year, month);
        return f;
    }
    return std::nullopt;
}

DateFilter pickerStart(const DateFilter& filter) {
    if (filter.isMonthFilter() || filter.isYearFilter()) return filter;
    return DateFilter::newMonthFilter();
}

} // namespace date_filter_pick
