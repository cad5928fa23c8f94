#pragma once

#include "bean/filter/date_filter.h"

// The monthly / annual switch of a period title: segment 0 is the month, segment 1 the year.
namespace date_picker_title {
inline constexpr int kMonthSegment = 0;
inline constexpr int kYearSegment = 1;

// 1 for a whole year, else 0.
int selectedSegment(const DateFilter& shown);
// The period a chosen segment gives: the shown year with the current month or as a whole year;
// without a year, the current month or the current year.
DateFilter periodForSegment(const DateFilter& shown, int segment);
} // namespace date_picker_title
