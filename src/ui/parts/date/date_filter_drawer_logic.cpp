/*
 * Keeps the chosen period and a custom range still being picked as two separate things. A chip tap
 * clears the range and sets the period; a month pick changes only the range, until onConfirm()
 * turns both months into the period. Both paths call rebuild(), so the view redraws from the new
 * state, and only a change of period goes on to onChange.
 */
#include "ui/parts/date/date_filter_drawer_logic.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

DateFilterDrawerLogic::DateFilterDrawerLogic(const DateFilter& initial, Hooks hooks) : _hooks(std::move(hooks)) {
    // A default period is not stored, so even an initial filter of this year leaves its chip
    // unmarked; a later tap on that chip does mark it, as updateFilter() makes no such test.
    if (!isDefaultDateFilter(initial)) {
        DateFilter f;
        f.copy(initial);
        _period = f;
    }
}

bool DateFilterDrawerLogic::isDefaultDateFilter(const DateFilter& f) {
    return f.isThisMonth() || f.isLastMonth() || f.isLastYear() || f.isThisYear() || f.isThis2Year();
}

DateFilter DateFilterDrawerLogic::chipFilter(Chip c) {
    // In 2025 the first two chips give the years 2025 and 2024.
    const int thisYear = Clock::now().toLocalTime().date().year();
    switch (c) {
    case Chip::thisYear: return DateFilter::newYearFilter(thisYear);
    case Chip::lastYear: return DateFilter::newYearFilter(thisYear - 1);
    case Chip::twoYears: return DateFilter::newMonthFilter().convertThis2Year();
    case Chip::all: break;
    }
    return DateFilter::newAllFilter();
}

QString DateFilterDrawerLogic::chipLabel(Chip c) {
    switch (c) {
    case Chip::thisYear: return S::of().date_filter_this_year();
    case Chip::lastYear: return S::of().date_filter_last_year();
    case Chip::twoYears: return chipFilter(c).getTitle();
    case Chip::all: break;
    }
    return S::of().all();
}

bool DateFilterDrawerLogic::isMarked(Chip c) const {
    if (!_period) return false;
    switch (c) {
    case Chip::thisYear: return _period->isThisYear();
    case Chip::lastYear: return _period->isLastYear();
    case Chip::twoYears: return _period->isThis2Year();
    case Chip::all: break;
    }
    return _period->isAll();
}

QString DateFilterDrawerLogic::startLabel() const {
    return _start ? DateTimeExtension::formattedMonth(*_start) : S::of().common_start_month();
}

QString DateFilterDrawerLogic::endLabel() const {
    return _end ? DateTimeExtension::formattedMonth(*_end) : S::of().common_end_month();
}

void DateFilterDrawerLogic::onChipTapped(Chip c) {
    // Clearing comes first, because updateFilter() redraws the view, which would otherwise still
    // show the old months.
    clearCustom();
    updateFilter(chipFilter(c));
}

void DateFilterDrawerLogic::onStartTapped() { _startPickMonth(_period ? _period->start : std::nullopt, true); }

void DateFilterDrawerLogic::onEndTapped() { _startPickMonth(_period ? _period->end : std::nullopt, false); }

void DateFilterDrawerLogic::onConfirm() {
    if (!canConfirm()) return;
    // Passed on as chosen: the two months are not put in order.
    DateFilter f;
    f.setTimeRangeFilter(_start, _end);
    updateFilter(f);
}

void DateFilterDrawerLogic::updateFilter(const DateFilter& f) {
    _period = f;
    rebuild();
    if (_hooks.onChange) _hooks.onChange(f);
}

void DateFilterDrawerLogic::clearCustom() {
    _start.reset();
    _end.reset();
}

void DateFilterDrawerLogic::_startPickMonth(std::optional<QDateTime> date, bool start) {
    if (!_hooks.pickMonth) return;
    DateFilter initial = DateFilter::newMonthFilter();
    if (date && date->isValid()) {
        // The month is taken in local time: 31 January 23:00 UTC is already 1 February at UTC+2,
        // so the picker opens on February.
        const QDate d = date->toLocalTime().date();
        initial = DateFilter::newMonthFilter({.month = d.month(), .year = d.year()});
    }
    _hooks.pickMonth(initial, [this, start](const DateFilter& picked) {
        // The month face reports months only; anything else leaves the range as it is.
        if (!picked.isMonthFilter()) return;
        // A pick of March 2024 is stored as 1 March 2024, 00:00 local time, whichever end it is
        // for.
        const QDateTime first(QDate(picked.year, picked.month, 1), QTime(0, 0));
        (start ? _start : _end) = first;
        rebuild();
    });
}

void DateFilterDrawerLogic::rebuild() {
    if (_hooks.changed) _hooks.changed();
}
