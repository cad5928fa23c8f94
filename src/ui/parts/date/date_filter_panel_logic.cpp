/*
 * Holds the period being edited, derives from it what the panel shows, and turns taps into new
 * periods. A chip replaces the working copy, then rebuild() updates the view and callback() tells
 * the owner, whereas a custom start or end only rebuilds until onConfirm() reports the range.
 * Selection is not stored but worked out from the working copy on each call. The callbacks given
 * to the pickers hold a plain pointer to this object, so they must not run after it is destroyed.
 */
#include "ui/parts/date/date_filter_panel_logic.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

namespace date_filter_panel_logic_impl {

// The local day, read from the clock at each call, so a panel left open past midnight uses the new
// day.
QDate todayDate() { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date(); }

QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

QDateTime firstOf(int year, int month) { return midnight(QDate(year, month, 1)); }

} // namespace date_filter_panel_logic_impl

DateFilterPanelLogic::DateFilterPanelLogic(const DateFilter& filter, Hooks hooks)
    : _working(filter), _hooks(std::move(hooks)) {}

bool DateFilterPanelLogic::isSelected(Chip c) const {
    const DateFilter& w = _working;
    switch (c) {
    case Chip::all: return w.isAll();
    case Chip::thisMonth: return w.isThisMonth();
    case Chip::lastMonth: return w.isLastMonth();
    case Chip::thisYear: return w.isThisYear();
    case Chip::lastYear: return w.isLastYear();
    case Chip::twoYears: return w.isThis2Year();
    // A year that the this-year or last-year chip already covers is left out, so that one period
    // does not light two chips. With today in 2024, 2021 lights this chip but 2023 does not. The
    // month chip follows the same rule.
    case Chip::aYear: return w.isYearFilter() && !w.isThisYear() && !w.isLastYear();
    case Chip::aMonth: return w.isMonthFilter() && !w.isThisMonth() && !w.isLastMonth();
    }
    return false;
}

QString DateFilterPanelLogic::chipTitle(Chip c) const {
    using namespace date_filter_panel_logic_impl;
    const S& t = S::of();
    switch (c) {
    case Chip::all: return t.all();
    case Chip::thisMonth: return t.date_filter_this_month();
    case Chip::lastMonth: return t.date_filter_last_month();
    case Chip::thisYear: return t.date_filter_this_year();
    case Chip::lastYear: return t.date_filter_last_year();
    // Built from a fresh filter and not from the working copy, so the title does not depend on
    // what is selected.
    case Chip::twoYears: return DateFilter().convertThis2Year().getTitle();
    // The formatter takes a date and time, so January 1 stands in for the whole year.
    case Chip::aYear: return isSelected(c) ? DateTimeExtension::formattedYear(firstOf(_working.year, 1)) : t.x_year();
    case Chip::aMonth:
        return isSelected(c) ? DateTimeExtension::formattedMonth(firstOf(_working.year, _working.month))
                             : t.x_year_y_month();
    }
    return {};
}

void DateFilterPanelLogic::onChipTapped(Chip c) {
    using namespace date_filter_panel_logic_impl;
    const QDate today = todayDate();
    switch (c) {
    case Chip::all: _working = DateFilter::newAllFilter(); break;
    case Chip::thisMonth: _working = DateFilter::newMonthFilter(); break;
    case Chip::lastMonth: _working = DateFilter::newLastMonthFilter(); break;
    case Chip::thisYear: _working = DateFilter::newYearFilter(today.year()); break;
    case Chip::lastYear: _working = DateFilter::newYearFilter(today.year() - 1); break;
    case Chip::twoYears: _working = DateFilter().convertThis2Year(); break;
    case Chip::aYear:
    case Chip::aMonth: {
        // The picker opens on the working period when it is of the kind being picked, else on
        // today's year or month. With May 2022 as the working period, the month chip opens at May
        // 2022.
        DateFilter initial;
        if (c == Chip::aYear)
            initial.setYearFilter(_working.isYearFilter() ? _working.year : today.year());
        else if (_working.isMonthFilter())
            initial.setMonthFilter(_working.year, _working.month);
        else
            initial.setMonthFilter(today.year(), today.month());
        if (!_hooks.pickPeriod) return;
        _hooks.pickPeriod(initial, [this](const DateFilter& picked) {
            _working.copy(picked);
            rebuild();
            callback();
        });
        // Returns without a rebuild or a report, as nothing has changed yet. Both happen in the
        // callback above, so a picker closed without a pick leaves the working copy as it was.
        return;
    }
    }
    rebuild();
    callback();
}

bool DateFilterPanelLogic::isCustomMode() const {
    // Having a start or an end is not enough: the two-year range, months and years belong to chips
    // and must not light the custom buttons or offer Confirm as well.
    return (_working.start || _working.end) && !_working.isThis2Year() && !_working.isMonthFilter() &&
           !_working.isYearFilter();
}

bool DateFilterPanelLogic::startSelected() const { return isCustomMode() && _working.start.has_value(); }
bool DateFilterPanelLogic::endSelected() const { return isCustomMode() && _working.end.has_value(); }

QString DateFilterPanelLogic::startLabel() const {
    // Converted to local time so that the label names the same day onStartTapped() gives the
    // picker.
    return startSelected() ? DateTimeExtension::formattedDate(_working.start->toLocalTime())
                           : S::of().common_start_date();
}

QString DateFilterPanelLogic::endLabel() const {
    return endSelected() ? DateTimeExtension::formattedDate(_working.end->toLocalTime()) : S::of().common_end_date();
}

bool DateFilterPanelLogic::canConfirm() const { return _working.start && _working.end && isCustomMode(); }

void DateFilterPanelLogic::onStartTapped() {
    using namespace date_filter_panel_logic_impl;
    const QDate at = startSelected() ? _working.start->toLocalTime().date() : todayDate();
    if (_hooks.pickDate) _hooks.pickDate(at, [this](const QDate& d) { pickStart(d); });
}

void DateFilterPanelLogic::onEndTapped() {
    using namespace date_filter_panel_logic_impl;
    const QDate at = endSelected() ? _working.end->toLocalTime().date() : todayDate();
    if (_hooks.pickDate) _hooks.pickDate(at, [this](const QDate& d) { pickEnd(d); });
}

void DateFilterPanelLogic::pickStart(const QDate& day) {
    using namespace date_filter_panel_logic_impl;
    // The other end is kept only if it was itself a custom one. After the two-year chip, picking a
    // start gives a range with no end yet, not one that borrows the chip's end.
    const std::optional<QDateTime> end = isCustomMode() ? _working.end : std::nullopt;
    _working.setTimeRangeFilter(midnight(day), end);
    // Only the view is updated here; the owner hears of the range through onConfirm().
    rebuild();
}

void DateFilterPanelLogic::pickEnd(const QDate& day) {
    using namespace date_filter_panel_logic_impl;
    const std::optional<QDateTime> start = isCustomMode() ? _working.start : std::nullopt;
    _working.setTimeRangeFilter(start, midnight(day));
    rebuild();
}

void DateFilterPanelLogic::onConfirm() {
    if (canConfirm()) callback();
}

void DateFilterPanelLogic::callback() {
    // The owner receives a temporary copy that lasts for the call, so it must copy what it wants
    // to keep.
    if (_hooks.onChanged) _hooks.onChanged(DateFilter(_working));
}

void DateFilterPanelLogic::rebuild() {
    if (_hooks.changed) _hooks.changed();
}
