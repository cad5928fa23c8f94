#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QDate>
#include <optional>

// Stepping rules of the period bar.
namespace date_filter_pick {

// A month or a whole year: the arrows are shown.
bool supportQuickSwitch(const DateFilter& filter);
// The period before (previous) or after; none when it may not be reached: below year 0, after
// maxDate's year (years) or starting after maxDate (months), or a period that does not step.
std::optional<DateFilter> stepped(const DateFilter& filter, bool previous, const std::optional<QDate>& maxDate);
// Where the month picker starts: the period when it is a month or a year, else the current month.
DateFilter pickerStart(const DateFilter& filter);

} // namespace date_filter_pick
