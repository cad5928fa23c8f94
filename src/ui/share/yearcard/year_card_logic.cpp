/*
 * Turns a year filter and a date into the report year to offer, or -1.
 */
#include "ui/share/yearcard/year_card_logic.h"

#include "bean/filter/date_filter.h"

namespace year_card_logic {

int shareVisibleYear(const DateFilter& period, const QDate& today) {
    if (!period.isYearFilter()) return -1;
    const int y = period.year;
    const int current = today.year();
    if (y > current) return -1;
    // On 10 January 2025 both 2023 and 2024 pass, 2025 does not.
    if (today.month() == 1) return y < current ? y : -1;
    return today.month() == 12 && today.day() >= 25 ? y : -1;
}

} // namespace year_card_logic
