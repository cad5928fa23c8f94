/*
 * Holds a window of at most five years and moves it by whole windows. A move sets _firstYear
 * alone; _ensureRange() then clamps it and derives _lastYear, so onChange receives a pair that is
 * already in bounds.
 */
#include "ui/widget/yearswitch/range_year_switch_logic.h"

#include "utils/date_utils.h"

#include <QtCore/QDateTime>

namespace range_year_switch_logic_impl {
constexpr int kSpan = 5;

QString yearText(int year) { return DateTimeExtension::formattedYear(QDateTime(QDate(year, 1, 1), QTime(0, 0))); }
} // namespace range_year_switch_logic_impl

RangeYearSwitchLogic::RangeYearSwitchLogic(int currentYear, Options o)
    : _o(std::move(o)), _firstYear(currentYear - (range_year_switch_logic_impl::kSpan - 1)), _lastYear(currentYear) {
    _ensureRange();
}

// The last year is derived only after the first is clamped. With minYear 2020, going left from
// 2022-2026 tries 2017, is raised to 2020 and gives 2020-2024, which overlaps the old window.
void RangeYearSwitchLogic::_ensureRange() {
    if (_o.minYear > 0 && _firstYear < _o.minYear) _firstYear = _o.minYear;
    if (_o.maxYear > 0 && _o.maxYear < _firstYear) _firstYear = _o.maxYear;
    _lastYear = _firstYear + range_year_switch_logic_impl::kSpan - 1;
    // Cuts the window short instead of shifting it: a first year of 2025 with maxYear 2026 shows
    // two years.
    if (_o.maxYear > 0 && _o.maxYear < _lastYear) _lastYear = _o.maxYear;
}

bool RangeYearSwitchLogic::canGoLeft() const { return !(_o.minYear >= 1 && _firstYear <= _o.minYear); }

bool RangeYearSwitchLogic::canGoRight() const { return !(_o.maxYear >= 1 && _lastYear >= _o.maxYear); }

void RangeYearSwitchLogic::_goLeft() {
    if (!canGoLeft()) return;
    _firstYear -= range_year_switch_logic_impl::kSpan;
    onCallback();
}

void RangeYearSwitchLogic::_goRight() {
    if (!canGoRight()) return;
    _firstYear = _lastYear + 1;
    onCallback();
}

void RangeYearSwitchLogic::onCallback() {
    _ensureRange();
    if (_o.onChange) _o.onChange({_firstYear, _lastYear});
}

QString RangeYearSwitchLogic::_getTitle() const {
    using range_year_switch_logic_impl::yearText;
    if (_firstYear < _lastYear) return yearText(_firstYear) + "-" + yearText(_lastYear);
    return yearText(_firstYear);
}
