/*
 * Maps a period to its segment and a chosen segment back to a period, filling what the period
 * lacks from the clock.
 */
#include "ui/parts/date/date_picker_title_logic.h"

#include "utils/clock.h"

namespace date_picker_title {

int selectedSegment(const DateFilter& shown) { return shown.isYearFilter() ? kYearSegment : kMonthSegment; }

DateFilter periodForSegment(const DateFilter& shown, int segment) {
    if (shown.year >= 1) {
        DateFilter f;
        // With 2021 shown and today in June, this gives June 2021.
        if (segment == kMonthSegment) return f.setMonthFilter(shown.year, Clock::now().toLocalTime().date().month());
        return f.setYearFilter(shown.year);
    }
    if (segment == kMonthSegment) return DateFilter::newMonthFilter();
    return DateFilter::newYearFilter(Clock::now().toLocalTime().date().year());
}

} // namespace date_picker_title
